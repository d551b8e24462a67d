"""Meshes built in the tests and measurements of results, all in numpy."""

import numpy as np
import pytest

# The unit cube's corners, index = 4x + 2y + z, and its 12 outward triangles.
CUBE_FACES = np.array([[0, 1, 3], [0, 3, 2], [4, 6, 7], [4, 7, 5], [0, 4, 5], [0, 5, 1],
                       [2, 3, 7], [2, 7, 6], [0, 2, 6], [0, 6, 4], [1, 5, 7], [1, 7, 3]], np.int32)


def box(lo, hi, dtype=np.float32):
    """(vertices, faces) of the axis-aligned box from corner lo to corner hi."""
    lo = np.asarray(lo, np.float64)
    hi = np.asarray(hi, np.float64)
    corners = np.array([[x, y, z] for x in (0, 1) for y in (0, 1) for z in (0, 1)], np.float64)
    return (lo + corners * (hi - lo)).astype(dtype), CUBE_FACES.copy()


def icosphere(centre, radius, subdivisions):
    """(vertices, faces) of an icosahedron subdivided `subdivisions` times onto a sphere."""
    g = (1 + 5 ** 0.5) / 2
    dirs = [[-1, g, 0], [1, g, 0], [-1, -g, 0], [1, -g, 0], [0, -1, g], [0, 1, g],
            [0, -1, -g], [0, 1, -g], [g, 0, -1], [g, 0, 1], [-g, 0, -1], [-g, 0, 1]]
    dirs = [list(np.asarray(d) / np.linalg.norm(d)) for d in dirs]
    tris = [[0, 11, 5], [0, 5, 1], [0, 1, 7], [0, 7, 10], [0, 10, 11], [1, 5, 9], [5, 11, 4],
            [11, 10, 2], [10, 7, 6], [7, 1, 8], [3, 9, 4], [3, 4, 2], [3, 2, 6], [3, 6, 8],
            [3, 8, 9], [4, 9, 5], [2, 4, 11], [6, 2, 10], [8, 6, 7], [9, 8, 1]]
    for _ in range(subdivisions):
        mid = {}

        def midpoint(a, b):
            key = (min(a, b), max(a, b))
            if key not in mid:
                d = np.asarray(dirs[a]) + np.asarray(dirs[b])
                dirs.append(list(d / np.linalg.norm(d)))
                mid[key] = len(dirs) - 1
            return mid[key]

        nxt = []
        for a, b, c in tris:
            ab, bc, ca = midpoint(a, b), midpoint(b, c), midpoint(c, a)
            nxt += [[a, ab, ca], [b, bc, ab], [c, ca, bc], [ab, bc, ca]]
        tris = nxt
    v = np.asarray(centre, np.float64) + radius * np.asarray(dirs, np.float64)
    return v.astype(np.float32), np.asarray(tris, np.int32)


def signed_volume(mesh):
    """Volume enclosed by the faces (outward wound gives a positive value), in float64."""
    p = np.asarray(mesh.vertices, np.float64)[np.asarray(mesh.faces)]
    return float(np.einsum("ij,ij->i", p[:, 0], np.cross(p[:, 1], p[:, 2])).sum() / 6.0)


def area(mesh):
    p = np.asarray(mesh.vertices, np.float64)[np.asarray(mesh.faces)]
    return float(np.linalg.norm(np.cross(p[:, 1] - p[:, 0], p[:, 2] - p[:, 0]), axis=1).sum() / 2.0)


def open_edges(mesh):
    """Directed edges without the opposite edge, after merging exactly equal positions."""
    v = np.asarray(mesh.vertices)
    _, ids = np.unique(v, axis=0, return_inverse=True)
    f = ids.reshape(-1)[np.asarray(mesh.faces)]
    edges = {}
    for a, b, c in f:
        for e in ((a, b), (b, c), (c, a)):
            edges[e] = edges.get(e, 0) + 1
    return sum(n for (a, b), n in edges.items() if edges.get((b, a), 0) != n)


@pytest.fixture
def cube():
    return box((0, 0, 0), (1, 1, 1))


def torus(major, minor, around, across, closed=True):
    """(vertices, faces) of a torus about the z axis, `around` x `across` quads cut in two.

    closed=False leaves out the last ring of quads around the tube's length,
    so `across` edges are open on each of its two rims.
    """
    u = 2 * np.pi * np.arange(around) / around
    w = 2 * np.pi * np.arange(across) / across
    uu, ww = np.meshgrid(u, w, indexing="ij")
    r = major + minor * np.cos(ww)
    v = np.stack([r * np.cos(uu), r * np.sin(uu), minor * np.sin(ww)], axis=-1).reshape(-1, 3)
    faces = []
    for i in range(around if closed else around - 1):
        for j in range(across):
            a, b = i * across + j, ((i + 1) % around) * across + j
            c, d = ((i + 1) % around) * across + (j + 1) % across, i * across + (j + 1) % across
            faces += [[a, b, c], [a, c, d]]
    return v.astype(np.float32), np.asarray(faces, np.int32)
