"""Per-vertex attributes by name, through the cuts of a Boolean."""

import numpy as np
import pytest

import meshcsg
from conftest import CUBE_FACES, box


def uv_at(p):
    return np.stack([0.1 * p[:, 0] + 0.2 * p[:, 1], 0.3 * p[:, 2] - 0.1 * p[:, 0]], axis=1)


def colour_at(p):
    return np.stack([p[:, 0] / 3, p[:, 1] / 3, (p[:, 2] + 1) / 4, np.full(len(p), 0.5)], axis=1)


def faceted_box(lo, hi):
    """A box whose faces have vertices of their own, each with the face's normal,
    and texture coordinates and colours that are affine functions of position."""
    v, f = box(lo, hi)
    p = v[f].reshape(-1, 3)
    faces = np.arange(len(p), dtype=np.int32).reshape(-1, 3)
    e1, e2 = p[1::3] - p[0::3], p[2::3] - p[0::3]
    n = np.cross(e1, e2)
    n /= np.linalg.norm(n, axis=1, keepdims=True)
    return dict(vertices=p, faces=faces, normals=np.repeat(n, 3, axis=0).astype(np.float32),
                uv=uv_at(p).astype(np.float32), colors=colour_at(p).astype(np.float32),
                colors2=colour_at(p)[:, :3].astype(np.float32))


A = faceted_box((0, 0, 0), (2, 2, 2))
B = faceted_box((1, 0.5, -1), (3, 1.5, 1))
FORMS = [True, False]


@pytest.mark.parametrize("raw", FORMS)
@pytest.mark.parametrize("kind", ["intersection", "union", "difference", "inside", "outside"])
def test_attributes_are_interpolated_at_every_cut_point(kind, raw):
    r = meshcsg.boolean(kind, A, B, raw=raw)
    for name in ("uv", "normals", "colors", "colors2"):
        assert getattr(r, name) is not None, name
        assert getattr(r, name).shape[0] == len(r.vertices)
    used = np.unique(r.faces)
    p = r.vertices[used].astype(np.float64)
    np.testing.assert_allclose(r.uv[used], uv_at(p), atol=1e-5)
    np.testing.assert_allclose(r.colors[used], colour_at(p), atol=1e-5)
    np.testing.assert_allclose(r.colors2[used][:, :3], colour_at(p)[:, :3], atol=1e-5)
    assert np.all(r.colors2[used][:, 3] == 1.0)  # three colour columns: opaque


@pytest.mark.parametrize("kind", ["intersection", "union"])
def test_normals_stay_the_faces_normals(kind):
    r = meshcsg.boolean(kind, A, B, raw=True)
    p = r.vertices[r.faces].astype(np.float64)
    n = np.cross(p[:, 1] - p[:, 0], p[:, 2] - p[:, 0])
    n /= np.linalg.norm(n, axis=1, keepdims=True)
    for k in range(3):
        np.testing.assert_allclose(r.normals[r.faces[:, k]], n, atol=1e-5)


def test_an_attribute_of_one_operand_only_is_present_in_the_result():
    plain = box((1, 0.5, -1), (3, 1.5, 1))
    r = meshcsg.union({k: A[k] for k in ("vertices", "faces", "uv")}, plain, raw=True)
    assert r.uv is not None and r.normals is None and r.colors is None


def test_integer_colours_are_8_bit_channels():
    v, f = box((0, 0, 0), (1, 1, 1))
    colours = np.tile(np.array([255, 0, 51, 255], np.uint8), (8, 1))
    m = meshcsg.Mesh(v, f, colors=colours, colors2=colours[:, :3].astype(np.int64))
    np.testing.assert_allclose(m.colors[0], [1.0, 0.0, 0.2, 1.0], rtol=1e-6)
    np.testing.assert_allclose(m.colors2[0], [1.0, 0.0, 0.2, 1.0], rtol=1e-6)


def test_mesh_attributes_come_back_by_name():
    m = meshcsg.Mesh(A["vertices"], A["faces"], uv=A["uv"], normals=A["normals"])
    assert np.array_equal(m.uv, A["uv"]) and np.array_equal(m.normals, A["normals"])
    assert m.colors is None and m.colors2 is None
    assert "uv, normals" in repr(m)
