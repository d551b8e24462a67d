"""The five kinds on boxes against volumes and areas worked out by hand."""

import numpy as np
import pytest

import meshcsg
from conftest import area, box, open_edges, signed_volume

# A = [0,2]^3 (volume 8, area 24). B crosses A's corner region: the common
# part is [1,2] x [0.5,1.5] x [0,1] (volume 1); A's surface inside B is one
# unit square on A's face x = 2 and one on its face z = 0.
CROSSING = dict(a=((0, 0, 0), (2, 2, 2)), b=((1, 0.5, -1), (3, 1.5, 1)),
                intersection=1.0, union=11.0, difference=7.0, inside=2.0, outside=22.0)
# B shares four face planes with A and overlaps half of it.
SHARED_PLANES = dict(a=((0, 0, 0), (2, 2, 2)), b=((1, 0, 0), (3, 2, 2)),
                     intersection=4.0, union=12.0, difference=4.0, inside=None, outside=None)

PLACES = [(1.0, 0.0), (0.001, 0.0), (1000.0, 0.0), (1.0, 1e4), (0.001, 0.5)]
KINDS = ["intersection", "union", "difference", "inside", "outside"]
FORMS = [True, False]


def placed(corners, scale, shift):
    lo, hi = corners
    return box(np.asarray(lo) * scale + shift, np.asarray(hi) * scale + shift)


# The one-sided kinds on shared planes depend on the rule for shared surface
# and are left to the library's own tests.
CASES = [pytest.param(kind, case, id=f"{kind}-{name}")
         for name, case in (("crossing", CROSSING), ("shared_planes", SHARED_PLANES))
         for kind in KINDS if case[kind] is not None]


@pytest.mark.parametrize("raw", FORMS, ids=lambda r: "raw" if r else "conforming")
@pytest.mark.parametrize("scale,shift", PLACES, ids=lambda x: repr(x))
@pytest.mark.parametrize("kind,case", CASES)
def test_kind_gives_the_analytic_measure(kind, case, scale, shift, raw):
    expected = case[kind]
    a = placed(case["a"], scale, shift)
    b = placed(case["b"], scale, shift)
    r = meshcsg.boolean(kind, a, b, raw=raw)
    assert r.status == 1
    assert r.vertices.dtype == np.float32 and r.faces.dtype == np.int32
    assert r.vertices.shape[1] == 3 and r.faces.shape[1] == 3
    if kind in ("inside", "outside"):
        # Open surfaces: measured by area. Taken about the boxes' corner so
        # the shift does not cost digits.
        assert area(r) == pytest.approx(expected * scale ** 2, rel=1e-4)
    else:
        assert signed_volume(Shifted(r, shift)) == pytest.approx(expected * scale ** 3, rel=1e-4)


class Shifted:
    """A result moved back by -shift in float64, for measuring."""

    def __init__(self, mesh, shift):
        self.vertices = np.asarray(mesh.vertices, np.float64) - shift
        self.faces = mesh.faces


def test_named_functions_equal_boolean():
    a, b = placed(CROSSING["a"], 1, 0), placed(CROSSING["b"], 1, 0)
    for kind in KINDS:
        named = getattr(meshcsg, kind)(a, b, raw=True)
        by_kind = meshcsg.boolean(kind, a, b, raw=True)
        by_code = meshcsg.boolean(KINDS.index(kind), a, b, raw=True)
        for other in (by_kind, by_code):
            assert np.array_equal(named.vertices, other.vertices)
            assert np.array_equal(named.faces, other.faces)


def test_volumes_add_up():
    a, b = placed(CROSSING["a"], 1, 0), placed(CROSSING["b"], 1, 0)
    va, vb = signed_volume(meshcsg.Mesh(*a)), signed_volume(meshcsg.Mesh(*b))
    u = signed_volume(meshcsg.union(a, b))
    i = signed_volume(meshcsg.intersection(a, b))
    assert va + vb == pytest.approx(u + i, rel=1e-6)


def test_disjoint_solids_give_status_zero_and_whole_inputs():
    a = box((0, 0, 0), (1, 1, 1))
    b = box((5, 0, 0), (6, 1, 1))
    u = meshcsg.union(a, b, raw=True)
    assert u.status == 0
    assert signed_volume(u) == pytest.approx(2.0)
    i = meshcsg.intersection(a, b, raw=True)
    assert i.status == 0 and len(i.faces) == 0


def test_conforming_union_is_closed_and_raw_is_not():
    a, b = placed(CROSSING["a"], 1, 0), placed(CROSSING["b"], 1, 0)
    conforming = meshcsg.union(a, b)
    assert conforming.conforming
    assert open_edges(conforming) == 0
    plain = meshcsg.union(a, b, raw=True)
    assert not plain.conforming
    assert signed_volume(plain) == pytest.approx(signed_volume(conforming), rel=1e-6)
