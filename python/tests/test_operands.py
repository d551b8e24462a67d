"""The forms an operand may take, and results passed on as operands."""

import numpy as np
import pytest

import meshcsg
from conftest import box, signed_volume


class TrackedArray(np.ndarray):
    """An ndarray subclass, as trimesh hands out its arrays."""


class DuckMesh:
    """Only .vertices and .faces, like a trimesh.Trimesh (float64 and int64 arrays)."""

    def __init__(self, vertices, faces):
        self.vertices = np.asarray(vertices, np.float64).view(TrackedArray)
        self.faces = np.asarray(faces, np.int64).view(TrackedArray)
        self.vertex_normals = np.zeros_like(self.vertices)  # other names are not read


A = box((0, 0, 0), (2, 2, 2))
B = box((1, 0.5, -1), (3, 1.5, 1))

OPERANDS = {
    "pair": lambda m: (m[0], m[1]),
    "list": lambda m: [m[0].tolist(), m[1].tolist()],
    "dict": lambda m: {"vertices": m[0], "faces": m[1]},
    "duck": lambda m: DuckMesh(*m),
    "Mesh": lambda m: meshcsg.Mesh(*m),
}


@pytest.mark.parametrize("form", list(OPERANDS))
def test_every_operand_form_gives_the_same_result(form):
    expected = meshcsg.difference(A, B, raw=True)
    r = meshcsg.difference(OPERANDS[form](A), OPERANDS[form](B), raw=True)
    assert np.array_equal(r.vertices, expected.vertices)
    assert np.array_equal(r.faces, expected.faces)
    assert signed_volume(r) == pytest.approx(7.0, rel=1e-5)


def test_duck_typed_object_with_attributes():
    class Textured:
        def __init__(self, v, f):
            self.vertices, self.faces = v, f
            self.uv = v[:, :2]
    r = meshcsg.union(Textured(*A), B, raw=True)
    assert r.uv is not None and r.uv.shape == (len(r.vertices), 2)


def test_result_is_an_operand_of_the_next_call():
    first = meshcsg.union(A, B)
    second = meshcsg.difference(first, box((-1, -1, -1), (3.5, 3, 0.5)))
    # Union volume 11 less everything below z = 0.5: A keeps 2*2*1.5 = 6, B
    # (z in [-1, 1]) keeps 2*1*0.5 = 1 of which [1,2]x[0.5,1.5]x[0.5,1] (0.5) is in A.
    assert signed_volume(second) == pytest.approx(6.5, rel=1e-5)


def test_result_arrays_view_the_mesh_and_outlive_it():
    r = meshcsg.union(A, B)
    v, f = r.vertices, r.faces
    assert not v.flags.owndata and v.base is not None
    expected = v.copy()
    del r
    assert np.array_equal(v, expected) and f.max() < len(v)


def test_mesh_holds_its_own_copy_of_the_arrays():
    v, f = box((0, 0, 0), (1, 1, 1))
    m = meshcsg.Mesh(v, f)
    v[:] = 7
    assert m.vertices.max() == 1.0
    assert m.status is None and not m.conforming and m.messages == ()
    assert "8 vertices, 12 faces" in repr(m)


def test_attributes_absent_are_none():
    r = meshcsg.union(A, B)
    assert r.uv is None and r.normals is None and r.colors is None and r.colors2 is None


def test_empty_operand_is_the_empty_solid():
    empty = (np.zeros((0, 3), np.float32), np.zeros((0, 3), np.int32))
    r = meshcsg.union(A, empty, raw=True)
    assert signed_volume(r) == pytest.approx(8.0)
    assert len(meshcsg.intersection(A, empty, raw=True).faces) == 0


@pytest.mark.parametrize("raw", [True, False])
@pytest.mark.parametrize(
    "kind, empty_first, volume, faces",
    [
        ("union", False, 8.0, True),
        ("union", True, 8.0, True),
        ("intersection", False, 0.0, False),
        ("intersection", True, 0.0, False),
        ("difference", False, 8.0, True),
        ("difference", True, 0.0, False),
        ("inside", False, None, False),
        ("outside", False, None, True),
        ("outside", True, None, False),
    ],
)
def test_empty_operand_in_every_kind_and_form(kind, empty_first, volume, faces, raw):
    empty = (np.zeros((0, 3), np.float32), np.zeros((0, 3), np.int32))
    a, b = (empty, A) if empty_first else (A, empty)
    with pytest.warns(meshcsg.MeshcsgWarning) if not faces else _no_warning():
        r = getattr(meshcsg, kind)(a, b, raw=raw)
    assert (len(r.faces) > 0) == faces
    if volume is not None:
        assert signed_volume(r) == pytest.approx(volume)
    if faces:
        # The other operand comes back as it is.
        assert np.array_equal(np.sort(r.vertices, axis=0), np.sort(np.unique(A[0], axis=0), axis=0))


def test_a_file_without_triangles_loads_as_the_empty_solid(tmp_path):
    path = tmp_path / "points.obj"
    path.write_text("v 0 0 0\nv 1 0 0\nv 0 1 0\n")
    m = meshcsg.load(str(path))
    assert len(m.faces) == 0
    assert signed_volume(meshcsg.union(A, m)) == pytest.approx(8.0)


class _no_warning:
    def __enter__(self):
        import warnings

        self._catch = warnings.catch_warnings()
        self._catch.__enter__()
        warnings.simplefilter("error", meshcsg.MeshcsgWarning)

    def __exit__(self, *exc):
        return self._catch.__exit__(*exc)


def _joined(*parts):
    vertices, faces, base = [], [], 0
    for v, f in parts:
        vertices.append(v)
        faces.append(f + base)
        base += len(v)
    return np.concatenate(vertices), np.concatenate(faces)


def test_a_solid_touching_itself_along_an_edge_is_a_valid_operand():
    # Two unit boxes meeting along the edge x = y = 1, each with vertices of
    # its own: by its indices a closed manifold.
    touching = _joined(box((0, 0, 0), (1, 1, 1)), box((1, 1, 0), (2, 2, 1)))
    r = meshcsg.union(touching, box((0.25, 0.25, 0.5), (0.75, 0.75, 1.5)))
    assert signed_volume(r) == pytest.approx(2.125)
    # The same shape with the edge's two vertices shared is not.
    v, f = touching
    shared = f.copy()
    for i in range(8, 16):
        same = np.flatnonzero((v[:8] == v[i]).all(axis=1))
        if len(same):
            shared[f == i] = same[0]
    with pytest.raises(ValueError, match="non-manifold edge"):
        meshcsg.union((v, shared), box((0.25, 0.25, 0.5), (0.75, 0.75, 1.5)))
