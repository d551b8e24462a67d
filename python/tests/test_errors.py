"""Every bad input raises ValueError with a message that names the fault."""

import threading

import numpy as np
import pytest

import meshcsg
from conftest import box

V, F = box((0, 0, 0), (1, 1, 1))
GOOD = (V, F)


def bad_vertices(v):
    return (v, F)


def bad_faces(f):
    return (V, f)


BAD_OPERANDS = [
    ("vertices (n, 2)", bad_vertices(V[:, :2]), "vertices must have shape (n, 3), not (8, 2)"),
    ("vertices 1-D", bad_vertices(V.reshape(-1)), "not (24,)"),
    ("vertices 3-D", bad_vertices(V.reshape(2, 4, 3)), "not (2, 4, 3)"),
    ("vertices complex", bad_vertices(V.astype(np.complex64)), "must hold floats or integers, not complex64"),
    ("vertices bool", bad_vertices(V > 0), "not bool"),
    ("vertices strings", bad_vertices(V.astype(str)), "must hold floats or integers"),
    ("vertices objects", bad_vertices(V.astype(object)), "not object"),
    ("vertices ragged", bad_vertices([[0, 0, 0], [1, 1]]), "vertices is not an array of numbers"),
    ("vertices None", bad_vertices(None), "vertices"),
    ("faces float", bad_faces(F.astype(np.float64)), "faces must hold integers, not float64"),
    ("faces (m, 4)", bad_faces(np.zeros((3, 4), np.int32)), "faces must have shape (n, 3)"),
    ("face index too large", bad_faces(F + 8), "triangle 0 names vertex 8, but the mesh has 8 vertices"),
    ("face index negative", bad_faces(F - 1), "names vertex -1"),
    ("face index beyond 32 bits", bad_faces(F.astype(np.int64) + 2**32), "does not fit in 32 bits"),
    ("unsigned index beyond 32 bits", bad_faces(F.astype(np.uint64) + 2**31), "does not fit in 32 bits"),
    ("position NaN", bad_vertices(np.where(np.arange(8)[:, None] == 3, np.nan, V)), "vertex 3 has a position that is not a finite number"),
    ("position inf", bad_vertices(V - np.inf), "vertex 0 has a position that is not a finite number"),
    ("position beyond float32", bad_vertices(V.astype(np.float64) * 1e39), "is not a finite number"),
    ("uv rows", {"vertices": V, "faces": F, "uv": np.zeros((7, 2))}, "uv has 7 rows, but vertices has 8"),
    ("normals columns", {"vertices": V, "faces": F, "normals": np.zeros((8, 2))}, "normals must have shape (n, 3)"),
    ("colors columns", {"vertices": V, "faces": F, "colors": np.zeros((8, 5))}, "(n, 3) or (n, 4)"),
    ("colors2 strings", {"vertices": V, "faces": F, "colors2": np.full((8, 4), "red")}, "colors2 must hold"),
    ("pair of three", (V, F, F), "a pair (vertices, faces) has 2 items, not 3"),
    ("dict without faces", {"vertices": V}, "expected (vertices, faces)"),
    ("an array", V, "got ndarray"),
    ("None", None, "got NoneType"),
    ("a number", 3, "got int"),
]


@pytest.mark.parametrize("operand,message", [pytest.param(o, m, id=n) for n, o, m in BAD_OPERANDS])
def test_bad_operand_raises_value_error(operand, message):
    with pytest.raises(ValueError) as as_a:
        meshcsg.union(operand, GOOD)
    assert message in str(as_a.value)
    assert str(as_a.value).startswith("mesh A: ")
    with pytest.raises(ValueError) as as_b:
        meshcsg.intersection(GOOD, operand)
    assert message.replace("mesh A", "mesh B") in str(as_b.value)
    assert str(as_b.value).startswith("mesh B: ")


# Without the checks the library's own refusals name the mesh and the fault in English.
UNCHECKED = [
    ("face index too large", bad_faces(F + 8), "mesh B: triangle 0 names vertex 8, but the mesh has 8 vertices"),
    ("face index negative", bad_faces(F - 1), "mesh B: triangle 0 names vertex -1"),
    ("position NaN", bad_vertices(np.where(np.arange(8)[:, None] == 3, np.nan, V)), "mesh B: position 3 is not finite"),
]


@pytest.mark.parametrize("operand,message", [pytest.param(o, m, id=n) for n, o, m in UNCHECKED])
def test_unchecked_operand_is_refused_by_the_library_in_english(operand, message):
    with pytest.raises(ValueError) as e:
        meshcsg.union(GOOD, operand, check=False)
    assert str(e.value).startswith(message)
    assert "::" not in str(e.value)


@pytest.mark.parametrize("operand,message", [pytest.param(o, m, id=n) for n, o, m in BAD_OPERANDS
                                             if "names vertex" not in m and "finite" not in m])
def test_bad_arrays_raise_in_the_mesh_constructor_and_check(operand, message):
    with pytest.raises(ValueError, match="^mesh: "):
        meshcsg.check(operand)
    if isinstance(operand, dict) and "faces" in operand:
        with pytest.raises(ValueError, match="^mesh: "):
            meshcsg.Mesh(**operand)


@pytest.mark.parametrize("kind", ["xor", "Union", "", 5, -1, 2**70, 1.0, True, None, b"union"])
def test_bad_kind_raises_value_error(kind):
    with pytest.raises(ValueError, match="unknown kind"):
        meshcsg.boolean(kind, GOOD, GOOD)


def test_numpy_integer_kind_is_accepted():
    r = meshcsg.boolean(np.int64(1), GOOD, box((0.5, 0.5, 0.5), (2, 2, 2)))
    assert r.status == 1


def test_raw_is_keyword_only():
    with pytest.raises(TypeError):
        meshcsg.union(GOOD, GOOD, True)


def test_messages_are_utf8_text():
    # The library logs in GBK; what reaches Python is the same text in UTF-8.
    text = "CTriSplitter::SplitOneTriByPlane,参数出错！"
    assert meshcsg._library_text(text.encode("gbk")) == text
    assert meshcsg._library_text(b"ok \xff") == "ok ?"


def test_error_messages_stay_with_their_thread():
    errors = {}

    def run(i):
        try:
            meshcsg.union(GOOD, (V, F + 8 + i))
        except ValueError as e:
            errors[i] = str(e)

    threads = [threading.Thread(target=run, args=(i,)) for i in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for i in range(8):
        assert errors[i] == (f"mesh B: unfit as a solid: triangle 0 names vertex {8 + i}, but the mesh has 8 "
                             "vertices (meshcsg.check(mesh) tells more; check=False runs anyway, the result may be "
                             "wrong)")


def test_random_triangle_soups_give_a_mesh_or_value_error():
    # Not solids at all, faces naming missing vertices now and then: each call
    # returns a mesh whose faces name its own vertices, or raises ValueError.
    rng = np.random.default_rng(1)
    for i in range(200):
        nv, nf = int(rng.integers(0, 12)), int(rng.integers(0, 20))
        va = rng.normal(size=(nv, 3)).astype(np.float32)
        fa = rng.integers(-1 if i % 3 else 0, nv + (1 if i % 3 else 0), size=(nf, 3)) if nv else np.zeros((nf, 3), int)
        vb = (rng.normal(size=(nv, 3)) * 0.7).astype(np.float32)
        fb = np.clip(fa, 0, max(nv - 1, 0))
        for kind in range(5):
            try:
                r = meshcsg.boolean(kind, (va, fa), (vb, fb), raw=bool(i % 2))
            except ValueError as e:
                assert "mesh A" in str(e) or "mesh B" in str(e)
                continue
            assert r.faces.size == 0 or (r.faces.min() >= 0 and r.faces.max() < len(r.vertices))
        meshcsg.check((va, fa))
