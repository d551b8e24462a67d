"""Every public function documents itself with an example, and the examples run."""

import doctest

import numpy as np
import pytest

import meshcsg
from conftest import CUBE_FACES, box

PUBLIC = ["intersection", "union", "difference", "inside", "outside", "boolean", "check", "Mesh", "load", "batch"]
METHODS = ["Mesh.translate", "Mesh.rotate", "Mesh.scale", "Mesh.transform", "Mesh.check", "Mesh.save"]


@pytest.mark.parametrize("name", PUBLIC + METHODS)
def test_docstring_has_an_example(name):
    obj = meshcsg
    for part in name.split("."):
        obj = getattr(obj, part)
    doc = obj.__doc__
    assert doc and "Example" in doc and ">>> " in doc


def test_module_metadata():
    assert meshcsg.__version__.count(".") == 2
    assert meshcsg.__doc__ and "ValueError" in meshcsg.__doc__


@pytest.mark.parametrize("name", PUBLIC + ["Mesh.__init__", "Mesh.render", "_library_text"])
def test_examples_run(name):
    obj = meshcsg
    for part in name.split("."):
        obj = getattr(obj, part)
    v, f = box((0, 0, 0), (1, 1, 1))
    assert np.array_equal(f, CUBE_FACES)
    globs = {"meshcsg": meshcsg, "np": np, "v": v, "f": f}
    finder = doctest.DocTestFinder(recurse=False)
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    tests = finder.find(obj, name, globs=globs)
    assert tests and tests[0].examples
    for t in tests:
        runner.run(t)
    assert runner.failures == 0
