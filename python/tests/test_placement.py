"""Placement (translate, rotate, scale, transform), the n-ary calls and the
operators, against volumes worked out by hand, at several scales and places."""

import numpy as np
import pytest

import meshcsg
from conftest import box

PLACES = [(1.0, 0.0), (0.001, 0.0), (1000.0, 0.0), (1.0, 1e4), (0.001, 0.5)]
OCTAGON = 2 * (np.sqrt(2) - 1)  # the unit square and itself turned 45 degrees about its centre share this area


def tolerance(scale, shift):
    """Relative error that float positions allow at this scale and place (a few roundings)."""
    return max(1e-6, 8 * float(np.spacing(np.float32(abs(shift) + 3 * scale))) / scale)


def box_volume(bounds):
    return float(np.prod(np.maximum(bounds[1] - bounds[0], 0.0)))


def cube(lo=(0, 0, 0), hi=(1, 1, 1)):
    return meshcsg.Mesh(*box(lo, hi))


@pytest.mark.parametrize("scale,shift", PLACES)
def test_operators_and_functions_agree_with_box_volumes(scale, shift):
    # A = [0,2]^3, B = [1,3] x [0.5,1.5] x [-1,1]: they share [1,2] x [0.5,1.5] x [0,1].
    a = cube((0, 0, 0), (2, 2, 2)).scale(scale).translate((shift,) * 3)
    b = cube((1, 0.5, -1), (3, 1.5, 1)).scale(scale).translate((shift,) * 3)
    # Exact in double for the boxes as float holds them.
    va, vb = box_volume(a.bounds), box_volume(b.bounds)
    common = box_volume(np.array([np.maximum(a.bounds[0], b.bounds[0]), np.minimum(a.bounds[1], b.bounds[1])]))
    assert common / scale ** 3 == pytest.approx(1, rel=tolerance(scale, shift))
    rel = tolerance(scale, shift)
    for r, volume in ((a | b, va + vb - common), (a + b, va + vb - common), (a & b, common), (a - b, va - common),
                      (b - a, vb - common), (meshcsg.union(a, b), va + vb - common),
                      (meshcsg.intersection(a, b), common), (meshcsg.difference(a, b), va - common)):
        assert r.volume == pytest.approx(volume, rel=rel)
        assert r.is_closed and r.status == 1
    assert (a | b).area / scale ** 2 == pytest.approx(24 + 16 - 2 - 4, rel=rel)
    assert np.allclose((a | b).bounds, np.array([[0, 0, -1], [3, 2, 2]]) * scale + shift, rtol=1e-6)


@pytest.mark.parametrize("scale,shift", PLACES)
def test_rotation_about_a_centre(scale, shift):
    c = cube().scale(scale).translate((shift,) * 3)
    centre = (np.full(3, 0.5) * scale + shift).tolist()
    turned = c.rotate(45, (0, 0, 1), about=centre)
    rel = tolerance(scale, shift)
    assert turned.volume == pytest.approx(c.volume, rel=rel)
    assert (c & turned).volume / scale ** 3 == pytest.approx(OCTAGON, rel=rel)
    assert (c | turned).volume / scale ** 3 == pytest.approx(2 - OCTAGON, rel=rel)
    # A quarter turn about the centre gives the same box back.
    assert np.allclose(c.rotate(90, (1, 0, 0), about=centre).bounds, c.bounds, atol=1e-6 * scale)


def test_placement_returns_new_meshes_and_keeps_the_original():
    c = cube()
    moved = c.translate((1, 2, 3))
    assert moved is not c and moved.bounds.tolist() == [[1, 2, 3], [2, 3, 4]]
    assert c.bounds.tolist() == [[0, 0, 0], [1, 1, 1]]
    assert np.round(c.rotate(90, (0, 0, 1)).bounds, 6).tolist() == [[-1, 0, 0], [0, 1, 1]]
    assert c.scale(2).volume == pytest.approx(8)
    assert c.scale((2, 3, 4), about=(1, 1, 1)).bounds.tolist() == [[-1, -2, -3], [1, 1, 1]]


def test_mirrors_stay_outward():
    c = cube()
    for mirrored in (c.scale((-1, 1, 1)), c.scale((2, -3, -1)), c.transform(np.diag([1.0, -1.0, 1.0, 1.0]))):
        assert mirrored.volume > 0 and mirrored.check().ok
    assert c.scale((2, 3, -1)).volume == pytest.approx(6.0)


def test_transform_is_an_affine_matrix_with_column_vectors():
    c = meshcsg.Mesh(*box((0, 0, 0), (1, 1, 1)), normals=np.tile([1.0, 0.0, 0.0], (8, 1)))
    t = np.radians(30)
    m = np.array([[np.cos(t), -np.sin(t), 0, 1], [np.sin(t), np.cos(t), 0, 2], [0, 0, 1, 3], [0, 0, 0, 1]])
    placed = c.transform(m)
    expected = c.rotate(30, (0, 0, 1)).translate((1, 2, 3))
    assert np.allclose(placed.vertices, expected.vertices, atol=1e-6)
    assert np.array_equal(placed.faces, expected.faces)
    # Normals go by the inverse transpose: under x += z the planes x = c become x - z = c.
    shear = np.eye(4)
    shear[0, 2] = 1.0
    n = c.transform(shear).normals
    assert np.allclose(np.linalg.norm(n, axis=1), 1) and np.allclose(n[0], np.array([1, 0, -1]) / np.sqrt(2))
    assert c.transform(np.diag([2.0, 2.0, 2.0, 1.0])).volume == pytest.approx(8)


@pytest.mark.parametrize("call,message", [
    (lambda c: c.translate((1, 2)), "3 numbers"),
    (lambda c: c.translate("abc"), "numbers"),
    (lambda c: c.translate((np.nan, 0, 0)), "finite"),
    (lambda c: c.rotate(90, (0, 0, 0)), "no direction"),
    (lambda c: c.rotate(np.inf, (0, 0, 1)), "finite"),
    (lambda c: c.rotate(90, (0, 0, 1), about=(1, 2)), "about"),
    (lambda c: c.scale(0), "flattens"),
    (lambda c: c.scale((1, 2)), "a number or 3 numbers"),
    (lambda c: c.transform(np.eye(3)), "4 x 4"),
    (lambda c: c.transform(np.diag([1.0, 1.0, 0.0, 1.0])), "flattens"),
    (lambda c: c.transform(np.array([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 1, 1.0]])), "not affine"),
    (lambda c: c.transform(np.full((4, 4), np.nan)), "finite"),
])
def test_bad_placements_raise_value_error(call, message):
    with pytest.raises(ValueError, match=message):
        call(cube())


def test_n_ary_calls_fold_every_operand():
    # Five unit cubes in a row, each overlapping the next by a quarter.
    row = [cube((0.75 * i, 0, 0), (0.75 * i + 1, 1, 1)) for i in range(5)]
    assert meshcsg.union(*row).volume == pytest.approx(4 * 0.75 + 1, rel=1e-6)
    assert sum(row).volume == pytest.approx(4 * 0.75 + 1, rel=1e-6)
    # The square turned 0, 30 and 60 degrees about its centre has a regular
    # dodecagon in common, of inradius 1/2: area 12 * (1/2)^2 * tan(15 deg).
    c = cube((-0.5, -0.5, 0), (0.5, 0.5, 1))
    common = meshcsg.intersection(c, c.rotate(30, (0, 0, 1)), c.rotate(60, (0, 0, 1)))
    assert common.volume == pytest.approx(12 * 0.25 * np.tan(np.radians(15)), rel=1e-5)
    # A block with three rods through it, minus all of them at once.
    block = cube((0, 0, 0), (3, 1, 1))
    rods = [cube((0.25 + i, 0.25, -1), (0.75 + i, 0.75, 2)) for i in range(3)]
    drilled = meshcsg.difference(block, *rods)
    assert drilled.volume == pytest.approx(3 - 3 * 0.25, rel=1e-6) and drilled.check().ok
    assert (block - rods[0] - rods[1] - rods[2]).volume == pytest.approx(drilled.volume, rel=1e-6)


def test_one_operand_and_none():
    c = cube()
    alone = meshcsg.union(c)
    assert alone is not c and alone.volume == pytest.approx(1) and alone.status is None
    assert meshcsg.difference(c).volume == pytest.approx(1)
    with pytest.raises(TypeError, match="at least 1 mesh"):
        meshcsg.union()
    with pytest.raises(TypeError, match="keyword-only"):
        meshcsg.union(c, c, True)
    with pytest.raises(TypeError):
        c | 3


def test_inward_operand_in_an_n_ary_call_is_repaired_and_named():
    v, f = box((0.5, 0, 0), (1.5, 1, 1))
    with pytest.warns(meshcsg.MeshcsgWarning, match="^mesh C: wound inward; turned outward$"):
        r = meshcsg.union(cube(), cube((3, 0, 0), (4, 1, 1)), meshcsg.Mesh(v, f[:, ::-1]))
    assert r.volume == pytest.approx(2.5, rel=1e-6)
    assert r.messages == ("mesh C: wound inward; turned outward",)


def test_a_list_of_meshes_is_the_operands_as_trimesh_writes_it():
    row = [cube((0.75 * i, 0, 0), (0.75 * i + 1, 1, 1)) for i in range(3)]
    assert meshcsg.union(row).volume == pytest.approx(meshcsg.union(*row).volume)
    assert meshcsg.intersection(tuple(row[:2])).volume == pytest.approx(0.25)
    assert meshcsg.difference(row[:2]).volume == pytest.approx(0.75)
    # A pair of arrays stays one operand.
    v, f = box((0, 0, 0), (1, 1, 1))
    assert meshcsg.union((v, f)).volume == pytest.approx(1)
    assert meshcsg.union([v.tolist(), f.tolist()]).volume == pytest.approx(1)
