"""Mesh.render: the tool's picture of a mesh, decoded here with zlib alone."""

import struct
import zlib

import numpy as np
import pytest

import meshcsg
from conftest import box

MAGENTA = (255, 0, 255)


def decode_png(data):
    """(height, width, 3) uint8 pixels of an 8-bit RGB PNG without interlacing."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert (depth, colour, interlace) == (8, 2, 0)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    rows = np.zeros((height, stride), np.int32)
    prev = np.zeros(stride, np.int32)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = np.frombuffer(raw, np.uint8, stride, y * (stride + 1) + 1).astype(np.int32)
        out = np.zeros(stride, np.int32)
        for i in range(stride):
            a = out[i - 3] if i >= 3 else 0
            b = prev[i]
            c = prev[i - 3] if i >= 3 else 0
            if kind == 0:
                pred = 0
            elif kind == 1:
                pred = a
            elif kind == 2:
                pred = b
            elif kind == 3:
                pred = (a + b) // 2
            else:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            out[i] = (line[i] + pred) & 0xFF
        rows[y] = out
        prev = out
    return rows.reshape(height, width, 3).astype(np.uint8)


def magenta_pixels(pixels):
    return int(np.all(pixels == MAGENTA, axis=2).sum())


def test_open_edges_in_magenta_none_on_a_closed_cube(tmp_path):
    v, f = box((0, 0, 0), (1, 1, 1))
    closed = meshcsg.Mesh(v, f).render(str(tmp_path / "closed.png"), size=(160, 120))
    opened = meshcsg.Mesh(v, f[:-2]).render(str(tmp_path / "open.png"), size=(160, 120))
    assert closed == {"triangles": 12, "volume": pytest.approx(1.0), "closed": True, "open_edges": 0,
                      "non_manifold_edges": 0}
    assert opened["open_edges"] == 4 and not opened["closed"]
    assert magenta_pixels(decode_png((tmp_path / "closed.png").read_bytes())) == 0
    assert magenta_pixels(decode_png((tmp_path / "open.png").read_bytes())) > 50


def test_same_mesh_same_bytes(tmp_path):
    v, f = box((0, 0, 0), (2, 1, 1))
    m = meshcsg.Mesh(v, f)
    m.render(str(tmp_path / "a.png"), view=(0, -1, 0.5), size=(100, 80), title="box")
    m.render(str(tmp_path / "b.png"), view=(0, -1, 0.5), size=(100, 80), title="box")
    assert (tmp_path / "a.png").read_bytes() == (tmp_path / "b.png").read_bytes()
    assert decode_png((tmp_path / "a.png").read_bytes()).shape == (80, 100, 3)


@pytest.mark.parametrize("kwargs, error", [
    ({"size": (10, 10)}, ValueError),
    ({"view": (0, 0, 0)}, ValueError),
    ({"view": (1, 2)}, ValueError),
    ({"view": (float("nan"), 0, 1)}, ValueError),
])
def test_bad_options_raise(tmp_path, kwargs, error):
    v, f = box((0, 0, 0), (1, 1, 1))
    with pytest.raises(error):
        meshcsg.Mesh(v, f).render(str(tmp_path / "x.png"), **kwargs)


def test_unwritable_path_raises_oserror(tmp_path):
    v, f = box((0, 0, 0), (1, 1, 1))
    with pytest.raises(OSError):
        meshcsg.Mesh(v, f).render(str(tmp_path / "no" / "such" / "x.png"))
