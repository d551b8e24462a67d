"""Boolean operations on closed triangle meshes, numpy arrays in and out."""

from . import _meshcsg
from ._meshcsg import (CheckResult, Mesh, MeshcsgWarning, __version__, _library_text, boolean, check,
                       difference, inside, intersection, load, outside, union)
# Primitives and model files.
from ._meshcsg import box, cone, cylinder, eval_model, extrude, icosphere, revolve, sphere, torus
from .batch import BatchResult, batch

__doc__ = _meshcsg.__doc__

__all__ = ["BatchResult", "CheckResult", "Mesh", "MeshcsgWarning", "batch", "boolean", "check", "difference",
           "inside", "intersection", "load", "outside", "union",
           "box", "cone", "cylinder", "eval_model", "extrude", "icosphere", "revolve", "sphere", "torus"]
