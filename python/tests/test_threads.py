"""Booleans on four threads at once give what they give on one."""

import threading

import numpy as np

import meshcsg
from conftest import box, icosphere

SPHERE_A = icosphere((0, 0, 0), 1.0, 3)
SPHERE_B = icosphere((0.5, 0.31, 0.17), 1.0, 3)
BOX = box((-0.2, -0.3, -0.4), (0.9, 0.8, 0.7))
JOBS = [(kind, a, b) for kind in ("intersection", "union", "difference", "inside", "outside")
        for a, b in ((SPHERE_A, SPHERE_B), (SPHERE_B, BOX))]


def run(job):
    kind, a, b = job
    r = meshcsg.boolean(kind, a, b)
    return r.vertices.copy(), r.faces.copy(), r.status


def test_four_threads_give_the_results_of_one():
    expected = [run(job) for job in JOBS]
    results = [[None] * len(JOBS) for _ in range(4)]
    start = threading.Barrier(4)

    def worker(t):
        start.wait()
        # Each thread takes the jobs in another order, so different kinds overlap.
        for j in np.roll(np.arange(len(JOBS)), 3 * t):
            results[t][j] = run(JOBS[j])

    threads = [threading.Thread(target=worker, args=(t,)) for t in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for t in range(4):
        for j, (v, f, status) in enumerate(expected):
            got = results[t][j]
            assert got is not None, (t, j)
            assert np.array_equal(got[0], v) and np.array_equal(got[1], f) and got[2] == status, (t, JOBS[j][0])


def test_one_mesh_object_shared_by_threads():
    shared = meshcsg.Mesh(*SPHERE_A)
    expected = meshcsg.union(shared, SPHERE_B)
    out = [None] * 4

    def worker(t):
        out[t] = meshcsg.union(shared, SPHERE_B)

    threads = [threading.Thread(target=worker, args=(t,)) for t in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for r in out:
        assert np.array_equal(r.vertices, expected.vertices) and np.array_equal(r.faces, expected.faces)
