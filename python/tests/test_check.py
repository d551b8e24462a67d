"""check(mesh): the library's check and consistency test as fields."""

import numpy as np
import pytest

import meshcsg
from conftest import box, icosphere

V, F = box((0, 0, 0), (1, 1, 1))
EMPTY = (np.zeros((0, 3), np.float32), np.zeros((0, 3), np.int32))
ONE_TURNED = F.copy()
ONE_TURNED[5] = ONE_TURNED[5][::-1]
DEGENERATE = np.vstack([F, [[0, 1, 1]]])

CASES = [
    # name, mesh, check code, consistent
    ("cube", (V, F), 1, True),
    ("sphere", icosphere((0, 0, 0), 1, 2), 1, True),
    ("inside out", (V, F[:, ::-1]), 1, False),
    ("one triangle turned", (V, ONE_TURNED), 1, False),
    ("a triangle without area", (V, DEGENERATE), -2, True),
    ("a corner naming a missing vertex", (V, np.vstack([F, [[0, 1, 9]]])), -2, False),
    # The rays of the triangles at the NaN corner meet nothing: the test finds no imbalance.
    ("a corner that is not finite", (np.vstack([V[:7], [[np.nan, 1, 1]]]), F), -2, True),
    ("empty", EMPTY, -1, True),
    ("no triangles", (V, EMPTY[1]), -1, True),
]


@pytest.mark.parametrize("mesh,code,consistent", [pytest.param(m, c, k, id=n) for n, m, c, k in CASES])
def test_check_reports_the_library_verdicts(mesh, code, consistent):
    c = meshcsg.check(mesh)
    assert c.check == code
    assert c.usable == (code == 1)
    assert c.consistent == consistent
    assert c.ok == (code == 1 and consistent)
    assert isinstance(c.reason, str) and c.reason
    assert f"check={code}" in repr(c)


def test_check_of_a_result():
    r = meshcsg.union((V, F), box((0.5, 0.5, 0.5), (2, 2, 2)))
    c = meshcsg.check(r)
    assert c.usable and c.consistent
