"""Primitives and model files through the module: the tool's code, the same
volumes, the same bytes for any thread count, faults naming the JSON path."""

import doctest
import json
import math

import numpy as np
import pytest

import meshcsg
from conftest import open_edges, signed_volume


def s(n):
    return n * math.sin(2 * math.pi / n) / (2 * math.pi)


PRIMITIVES = [
    (lambda: meshcsg.box(size=[2, 3, 4]), 24.0),
    (lambda: meshcsg.box(2, True), 8.0),
    (lambda: meshcsg.cylinder(r=1, h=2, segments=48), s(48) * math.pi * 2),
    (lambda: meshcsg.cone(r1=1, r2=0.5, h=3, segments=40, center=True), s(40) * math.pi * 3 * 1.75 / 3),
    (lambda: meshcsg.torus(R=3, r=1, segments=60, minor_segments=30), s(60) * s(30) * 2 * math.pi ** 2 * 3),
    (lambda: meshcsg.extrude([[0, 0], [4, 0], [4, 4], [0, 4]], holes=[[[1, 1], [3, 1], [3, 3], [1, 3]]], h=2), 24.0),
    (lambda: meshcsg.revolve([[1, 0], [2, 0], [2, 1], [1, 1]], segments=36), s(36) * math.pi * 3),
]


@pytest.mark.parametrize("make, volume", PRIMITIVES)
def test_primitives_are_closed_with_their_closed_form_volume(make, volume):
    m = make()
    assert open_edges(m) == 0
    assert signed_volume(m) == pytest.approx(volume, rel=2e-6)
    assert meshcsg.check(m).ok


def test_spheres_lie_below_the_analytic_volume_within_the_documented_error():
    exact = 4 / 3 * math.pi * 8
    uv = signed_volume(meshcsg.sphere(r=2, segments=64, rings=32))
    ico = signed_volume(meshcsg.icosphere(r=2, subdivisions=4))
    assert exact * (1 - 0.0053) < uv < exact
    assert exact * (1 - 0.0023) < ico < exact


def plate(n):
    pitch = 10 / n
    holes = [{"cylinder": {"r": 0.3 * pitch, "h": 2, "segments": 24},
              "transform": {"translate": [pitch * (i + 0.5), pitch * (k + 0.5), 0]}}
             for i in range(n) for k in range(n)]
    return {"meshcsg_model": 1, "root": {"difference": [{"box": {"size": [10, 10, 2]}}] + holes}}


def test_eval_model_from_a_dict_and_from_a_file_the_same_for_any_thread_count(tmp_path):
    doc = plate(4)
    path = tmp_path / "plate.json"
    path.write_text(json.dumps(doc))
    one = meshcsg.eval_model(doc, threads=1)
    for other in (meshcsg.eval_model(doc, threads=4), meshcsg.eval_model(str(path), threads=2),
                  meshcsg.eval_model(path)):
        assert np.array_equal(one.vertices, other.vertices)
        assert np.array_equal(one.faces, other.faces)
    assert open_edges(one) == 0
    assert signed_volume(one) == pytest.approx(200 - 16 * s(24) * math.pi * (0.3 * 2.5) ** 2 * 2, rel=1e-5)


@pytest.mark.parametrize("doc, says", [
    ({"meshcsg_model": 1, "root": {"union": [{"box": {}}, {"cube": {}}]}}, "root.union[1].cube: unknown node kind"),
    ({"meshcsg_model": 1, "root": {"difference": []}}, "root.difference: needs at least one child"),
    ({"meshcsg_model": 1, "root": {"box": {}, "transform": {"matrix": [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 0, 0],
                                                                       [0, 0, 0, 1]]}}},
     "root.transform.matrix: is singular"),
    ({"meshcsg_model": 1, "root": {"sphere": {"r": -2}}}, "root.sphere.r: must be a positive number"),
])
def test_malformed_models_raise_value_error_naming_the_path(doc, says):
    with pytest.raises(ValueError, match=r"^" + says.replace("[", r"\[").replace("]", r"\]").replace(".", r"\.")):
        meshcsg.eval_model(doc)


def test_bad_primitive_parameters_raise_value_error():
    for make, says in [(lambda: meshcsg.cylinder(r=0), "cylinder.r:"),
                       (lambda: meshcsg.sphere(r=float("nan")), "sphere.r:"),
                       (lambda: meshcsg.torus(R=1, r=2), "torus.r:"),
                       (lambda: meshcsg.extrude([[0, 0], [3, 3], [3, 0], [0, 2]]), "extrude.points:"),
                       (lambda: meshcsg.box(size="big"), "box.size:")]:
        with pytest.raises(ValueError, match=says):
            make()
    with pytest.raises(TypeError):
        meshcsg.box(1, True, 3)


@pytest.mark.parametrize("name", ["eval_model", "box", "sphere", "icosphere", "cylinder", "cone", "torus",
                                  "extrude", "revolve"])
def test_examples_run(name):
    obj = getattr(meshcsg, name)
    assert "Example" in obj.__doc__
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    tests = doctest.DocTestFinder(recurse=False).find(obj, name, globs={"meshcsg": meshcsg, "np": np})
    assert tests and tests[0].examples
    for t in tests:
        runner.run(t)
    assert runner.failures == 0


def test_file_leaves_are_read_and_checked_as_the_tool_does(tmp_path):
    cube = meshcsg.box(size=1)
    cube.save(str(tmp_path / "cube.obj"))
    (tmp_path / "open.obj").write_text("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 2 3 4\n")
    doc = {"meshcsg_model": 1, "root": {"union": [
        {"file": "cube.obj", "transform": {"scale": 2}},
        {"file": "cube.obj", "transform": {"translate": [1, 1, 1]}}]}}
    (tmp_path / "model.json").write_text(json.dumps(doc))
    r = meshcsg.eval_model(tmp_path / "model.json")
    assert signed_volume(r) == pytest.approx(8 + 1 - 1, rel=1e-6)
    doc["root"]["union"][1] = {"file": "open.obj"}
    (tmp_path / "bad.json").write_text(json.dumps(doc))
    with pytest.raises(ValueError, match=r"root\.union\[1\]: unfit as a solid"):
        meshcsg.eval_model(tmp_path / "bad.json")
