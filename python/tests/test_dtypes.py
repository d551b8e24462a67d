"""Any float or integer dtype, any memory layout: the same result as float32 / int32."""

import numpy as np
import pytest

import meshcsg
from conftest import box

# Integer corners, so every dtype below holds them exactly.
A = box((0, 0, 0), (4, 4, 4))
B = box((2, 1, 1), (6, 3, 5))  # no negative coordinate: unsigned dtypes too
EXPECTED = meshcsg.difference(A, B, raw=True)

FLOATS = [np.float16, np.float32, np.float64, np.longdouble, ">f4", ">f8"]
INTEGERS = [np.int8, np.int16, np.int32, np.int64, np.uint8, np.uint16, np.uint32, np.uint64, ">i4", ">u8"]


def same_as_expected(r):
    return np.array_equal(r.vertices, EXPECTED.vertices) and np.array_equal(r.faces, EXPECTED.faces)


@pytest.mark.parametrize("dtype", FLOATS + INTEGERS, ids=str)
def test_vertex_dtype(dtype):
    a = (A[0].astype(dtype), A[1])
    b = (B[0].astype(dtype), B[1])
    assert same_as_expected(meshcsg.difference(a, b, raw=True))


@pytest.mark.parametrize("dtype", INTEGERS, ids=str)
def test_face_dtype(dtype):
    a = (A[0], A[1].astype(dtype))
    b = (B[0], B[1].astype(dtype))
    assert same_as_expected(meshcsg.difference(a, b, raw=True))


LAYOUTS = {
    "fortran": lambda x: np.asfortranarray(x),
    "every other row": lambda x: np.repeat(x, 2, axis=0)[::2],
    "reversed columns": lambda x: x[:, ::-1].copy()[:, ::-1],
    "rows of a wider array": lambda x: np.concatenate([x, x], axis=1)[:, :3],
    "unaligned": lambda x: np.frombuffer(b"\0" + x.tobytes(), x.dtype, offset=1).reshape(x.shape),
}


@pytest.mark.parametrize("layout", list(LAYOUTS))
def test_memory_layout(layout):
    change = LAYOUTS[layout]
    for dtype_v, dtype_f in ((np.float32, np.int32), (np.float64, np.int64)):
        a = (change(A[0].astype(dtype_v)), change(A[1].astype(dtype_f)))
        b = (change(B[0].astype(dtype_v)), change(B[1].astype(dtype_f)))
        assert not (a[0].flags.c_contiguous and a[0].flags.aligned) or layout == "reversed columns"
        assert same_as_expected(meshcsg.difference(a, b, raw=True))


def test_float64_positions_are_rounded_to_float32():
    v = A[0].astype(np.float64) + 1e-9
    m = meshcsg.Mesh(v, A[1])
    assert m.vertices.dtype == np.float32
    assert np.array_equal(m.vertices, v.astype(np.float32))


def test_python_lists():
    r = meshcsg.difference((A[0].tolist(), A[1].tolist()), (B[0].tolist(), B[1].tolist()), raw=True)
    assert same_as_expected(r)
