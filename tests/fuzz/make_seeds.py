#!/usr/bin/env python3
"""Writes seed inputs for meshcsg_fuzz (tests/fuzz/mesh_fuzzer.cpp) into a directory:
valid operand pairs in the harness's byte layout, so that the fuzzer starts
from inputs that reach the cut, the classification and the conforming pass.

    python3 tests/fuzz/make_seeds.py /tmp/fuzz/seeds
"""

import os
import sys


def coord(v):
    """Byte of a grid coordinate (quarter steps in [-4, 4])."""
    b = round(v * 4) + 16
    assert 0 <= b <= 32, v
    return b


def extent(v):
    """Byte of a solid's extent (quarter steps in [0.25, 3])."""
    b = round(v * 4) - 1
    assert 0 <= b < 12, v
    return b


def point(p):
    return [coord(c) for c in p]


SOLID_BOX, SOLID_TET, SOLID_TURNED, SOLID_SPHERE, SOLID_TESSELLATED = 0, 2, 3, 4, 5


def solid(kind, mn, size, extra=(), nudge=None):
    """nudge: None, or 0 to 7 for a shift of 1e-7 to 1e-3 off the grid."""
    scale = 0 if nudge is None else (8 + nudge) << 4
    return [kind] + point(mn) + [extent(s) for s in size] + [scale] + list(extra)


def mesh(solids, attributes=None):
    """A mesh of the given solids, optionally with every attribute array
    of the right size; meshType 4."""
    header = len(solids) | (8 if attributes else 0)
    out = [header]
    for s in solids:
        out += s
    if attributes:
        out += [0x55, 0]  # normals, both colours, texture coordinates: right size, no bad values
    out += [1]
    return out


def box(mn, size, nudge=None):
    return solid(SOLID_BOX, mn, size, nudge=nudge)


def tet(p0, p1, p2, p3):
    return solid(SOLID_TET, p0, (1, 1, 1), point(p1) + point(p2) + point(p3))


def single(flags, a, b):
    return bytes([flags] + a + b + [0, 0, 0, 0])


def seeds():
    yield "boxes", single(0, mesh([box((0, 0, 0), (2, 2, 2))]), mesh([box((1, 1, 1), (2, 2, 2))]))
    yield "boxes_attributes", single(
        16, mesh([box((0, 0, 0), (2, 2, 2))], True), mesh([box((1, 0.5, 0.25), (2, 1, 2))], True))
    yield "same_box", single(0, mesh([box((0, 0, 0), (1, 1, 1))]), mesh([box((0, 0, 0), (1, 1, 1))]))
    yield "box_tet_face_plane", single(
        0, mesh([box((0, 0, 0), (2, 2, 2))]), mesh([tet((0.5, 0.5, 2), (1.5, 0.5, 2), (0.5, 1.5, 2), (0.5, 0.5, 1))]))
    yield "box_tet_on_top", single(
        0, mesh([box((0, 0, 0), (2, 2, 2))]), mesh([tet((0, 0, 2), (2, 0, 2), (0, 2, 2), (1, 1, 3))]))
    yield "box_turned_box", single(
        64, mesh([box((0, 0, 0), (2, 2, 2))]), mesh([solid(SOLID_TURNED, (1, 1, 0), (2, 2, 2), [16])]))
    yield "sphere_box", single(
        0, mesh([solid(SOLID_SPHERE | 8, (1, 1, 1), (1.5, 1, 1))], True), mesh([box((1, 0, 0), (2, 2, 2))]))
    yield "tessellated_shifted", single(
        0, mesh([solid(SOLID_TESSELLATED | 8, (0, 0, 0), (2, 2, 2))]),
        mesh([solid(SOLID_TESSELLATED, (0.5, 0, 0), (2, 2, 2))]))
    yield "boxes_a_band_apart", single(
        0, mesh([box((0, 0, 0), (2, 2, 2), nudge=3)], True), mesh([box((2, 0.5, 0.5), (1, 1, 1))]))
    yield "boxes_faces_a_band_off", single(
        0, mesh([box((0, 0, 0), (2, 2, 2))]), mesh([box((1, 0, 0), (2, 2, 2), nudge=2)]))
    yield "box_turned_slightly", single(
        0, mesh([box((0, 0, 0), (2, 2, 2))]), mesh([solid(SOLID_TURNED, (1, 0, 0), (2, 2, 2), [253])]))
    yield "two_boxes_each", single(
        0, mesh([box((0, 0, 0), (1, 1, 1)), box((2, 0, 0), (1, 1, 1))]),
        mesh([box((0.5, 0.5, 0.5), (2, 1, 1))]))
    yield "super", bytes([4, 2] + mesh([box((0, 0, 0), (2, 2, 2))]) + mesh([box((3, 0, 0), (1, 1, 1))])
                         + [1] + mesh([box((1, 1, 1), (3, 2, 2))]))
    yield "checks", bytes([5] + mesh([box((0, 0, 0), (2, 2, 2))]) + mesh([box((1, 1, 1), (2, 2, 2))]))
    yield "pairs", bytes([6] + mesh([box((0, 0, 0), (2, 2, 2))]) + mesh([box((1, 1, 1), (2, 2, 2))])
                         + [8] + [i % 12 for i in range(16)] + [0])


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "seeds"
    os.makedirs(out, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
