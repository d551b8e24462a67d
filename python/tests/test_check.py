"""check(mesh): the tool's verdict on a mesh as a solid, as .ok and the fault found."""

import json
import os
import subprocess
from pathlib import Path

import numpy as np
import pytest

import meshcsg
from conftest import box, icosphere, torus

V, F = box((0, 0, 0), (1, 1, 1))
EMPTY = (np.zeros((0, 3), np.float32), np.zeros((0, 3), np.int32))
ONE_TURNED = F.copy()
ONE_TURNED[5] = ONE_TURNED[5][::-1]
DEGENERATE = np.vstack([F, [[0, 1, 1]]])
# Two unit cubes sharing the edge x = 1, y = 1: four triangles on that edge.
# With vertices of their own each, the cubes touch along it (by the indices
# a closed manifold); with the edge's two vertices shared, the edge is
# non-manifold.
EDGE_V = np.vstack([V, V + np.float32([1, 1, 0])])
EDGE_F = np.vstack([F, F + 8])
EDGE_SHARED_F = EDGE_F.copy()
for _i in range(8, 16):
    _same = np.flatnonzero((V == EDGE_V[_i]).all(axis=1))
    if len(_same):
        EDGE_SHARED_F[EDGE_F == _i] = _same[0]
# A tetrahedron flattened into the plane z = 0: every edge count is sound,
# but the faces along the edge 0-2 lie folded onto each other.
FLAT = (np.float32([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0.25, 0.25, 0]]),
        np.int32([[0, 1, 2], [0, 2, 3], [0, 3, 1], [1, 3, 2]]))
OPEN_TORUS = torus(1.0, 0.3, 24, 12, closed=False)

CASES = [
    # name, mesh, ok, the first fault (a part of it), library code
    ("cube", (V, F), True, None, 1),
    ("sphere", icosphere((0, 0, 0), 1, 2), True, None, 1),
    ("torus", torus(1.0, 0.3, 24, 12), True, None, 1),
    ("inside out", (V, F[:, ::-1]), False, "wound inward (signed volume -1)", 1),
    ("one triangle turned", (V, ONE_TURNED), False, "inconsistent orientation: 3 edges run the same way", 1),
    ("a triangle without area", (V, DEGENERATE), False, "the library rejects it (a triangle has no normal", -2),
    ("a corner naming a missing vertex", (V, np.vstack([F, [[0, 1, 9]]])), False,
     "the library rejects it", -2),
    ("a corner that is not finite", (np.vstack([V[:7], [[np.nan, 1, 1]]]), F), False,
     "the library rejects it", -2),
    ("empty", EMPTY, False, "the library rejects it (no positions or no triangles)", -1),
    ("open torus", OPEN_TORUS, False, "not closed: 24 open edges", 1),
    ("two cubes touching along an edge", (EDGE_V, EDGE_F), True, None, 1),
    ("two cubes sharing an edge's vertices", (EDGE_V, EDGE_SHARED_F), False, "1 non-manifold edge", 1),
    ("folded flat", FLAT, False, "the surface crosses itself", 1),
]


@pytest.mark.parametrize("mesh,ok,fault,code", [pytest.param(*c[1:], id=c[0]) for c in CASES])
def test_check_gives_the_verdict_and_the_fault(mesh, ok, fault, code):
    c = meshcsg.check(mesh)
    assert c.ok == ok and bool(c) == ok
    assert c.check == code and c.usable == (code == 1)
    if ok:
        assert c.fault is None and c.problems == () and c.reason == "fit as a solid"
    else:
        assert fault in c.fault and c.fault == c.problems[0]
        assert c.fault in c.reason and "ok=False" in repr(c)


def test_every_fault_is_listed():
    c = meshcsg.check((V, np.vstack([F[:-1], [[0, 1, 1]]])))
    assert any("open edge" in p for p in c.problems)
    assert any("degenerate triangle" in p for p in c.problems)


def test_check_of_results():
    a = meshcsg.Mesh(V, F)
    b = a.translate((0.5, 0.5, 0.5))
    for r in (a | b, a & b, a - b):
        c = r.check()
        assert c.ok, c.reason
        assert c.is_closed and c.consistent
        assert c.volume == pytest.approx(r.volume)
    # The one-sided kinds are open surfaces by design: not solids.
    assert not meshcsg.inside(a, b).check().ok


# --- the same verdict as the tool's `check` -------------------------------

TOOL = os.environ.get("MESHCSG_TOOL")


def tool_check(path):
    run = subprocess.run([TOOL, "check", str(path), "--json"], capture_output=True, text=True, timeout=120)
    assert run.returncode in (0, 3), run.stderr
    return json.loads(run.stdout)


def corpus():
    """The shared sample meshes, when this checkout has them beside it."""
    root = Path(__file__).resolve().parents[2]
    for candidate in (os.environ.get("MESHCSG_SAMPLES"), root.parent / "shared" / "corpus",
                      root.parent.parent / "shared" / "corpus"):
        if candidate and Path(candidate).is_dir():
            return sorted(Path(candidate).glob("*/*.obj"))
    return []


needs_tool = pytest.mark.skipif(not TOOL or not os.path.exists(TOOL), reason="the tool is not built")


@needs_tool
@pytest.mark.parametrize("path", corpus() or [pytest.param(None, marks=pytest.mark.skip("no sample meshes"))],
                         ids=lambda p: p.name if p else "none")
def test_check_equals_the_tools_on_every_sample_mesh(path):
    expected = tool_check(path)
    c = meshcsg.check(meshcsg.load(path))
    assert c.ok == expected["fit"]
    assert list(c.problems) == expected["problems"]
    assert c.check == expected["library_check"]


@needs_tool
def test_check_equals_the_tools_on_results(tmp_path):
    a = meshcsg.Mesh(*icosphere((0, 0, 0), 1.0, 2))
    b = meshcsg.Mesh(*box((0.2, -0.4, -0.5), (1.4, 0.6, 0.7)))
    results = {"union": a | b, "intersection": a & b, "difference": a - b, "inside": meshcsg.inside(a, b),
               "open": meshcsg.Mesh(V, F[:-1]), "inward": meshcsg.Mesh(V, F[:, ::-1])}
    for name, r in results.items():
        path = tmp_path / f"{name}.obj"
        r.save(path)
        expected = tool_check(path)
        c = r.check()
        assert (c.ok, list(c.problems)) == (expected["fit"], expected["problems"]), name
