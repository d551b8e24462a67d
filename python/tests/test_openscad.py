"""eval_model on OpenSCAD CSG files: the fixtures agree with OpenSCAD's own render."""

import os

import numpy as np
import pytest

import meshcsg

MODELS = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "tools", "openscad_models")


def reference_volumes():
    with open(os.path.join(MODELS, "volumes.txt")) as f:
        return {name: float(volume) for name, volume in (line.split() for line in f if line.strip())}


def signed_volume(mesh):
    v = mesh.vertices.astype("float64")[mesh.faces]
    return float((v[:, 0] * np.cross(v[:, 1], v[:, 2])).sum() / 6.0)


@pytest.mark.parametrize("name", sorted(reference_volumes()))
def test_csg_file_agrees_with_openscad(name):
    volume = reference_volumes()[name]
    result = meshcsg.eval_model(os.path.join(MODELS, name + ".csg"), threads=2)
    assert signed_volume(result) == pytest.approx(volume, rel=1e-6)


def test_faults_name_the_line(tmp_path):
    path = tmp_path / "model.csg"
    path.write_text("cube(size = [1, 1, 1]);\nhull() { sphere(r = 1); }\n")
    with pytest.raises(ValueError, match=r"model\.csg:2: hull is not supported"):
        meshcsg.eval_model(str(path))
