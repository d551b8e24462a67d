"""batch(): many pairs through a thread pool or Dask's distributed scheduler,
one record per pair, in the order of the pairs, equal to the serial run."""

import numpy as np
import pytest

import meshcsg
from conftest import box, icosphere


SPHERE = icosphere((0, 0, 0), 1.0, 2)


def pairs(n):
    """n pairs: a sphere against a box moved a little further each time."""
    out = []
    for i in range(n):
        d = 0.04 * i
        out.append((SPHERE, box((0.2 + d, -0.4, -0.5), (1.5 + d, 0.6, 0.7))))
    return out


def serial(kind, items):
    return [meshcsg.boolean(kind, a, b) for a, b in items]


def same(record, expected):
    assert record.ok and record.error is None
    assert np.array_equal(record.mesh.vertices, expected.vertices)
    assert np.array_equal(record.mesh.faces, expected.faces)
    assert record.mesh.status == expected.status


@pytest.mark.parametrize("kind", ["difference", 0])
def test_thread_pool_gives_the_serial_results_in_order(kind):
    items = pairs(12)
    expected = serial(kind, items)
    records = meshcsg.batch(kind, items, max_workers=4, progress=False)
    assert [r.index for r in records] == list(range(12))
    for r, e in zip(records, expected):
        same(r, e)
        assert r.seconds >= 0


def test_a_failing_pair_is_a_record_not_an_exception(tmp_path):
    v, f = box((0, 0, 0), (1, 1, 1))
    meshcsg.Mesh(v, f).save(tmp_path / "cube.ply")
    cube = str(tmp_path / "cube.ply")
    items = [((v, f), (v + 0.5, f)), ((v, f[:-1]), (v, f)), (cube, (v + 0.5, f)),
             (tmp_path / "missing.obj", (v, f)), ((v, f[:, ::-1]), (v + 0.5, f)), ((v, f),)]
    records = meshcsg.batch("union", items, progress=False)
    assert [r.ok for r in records] == [True, False, True, False, True, False]
    assert records[1].error.startswith("mesh A: unfit as a solid: not closed: 3 open edges")
    assert records[1].mesh is None
    assert records[2].mesh.volume == pytest.approx(records[0].mesh.volume)
    assert "missing.obj: no such file" in records[3].error
    assert records[4].notes == ("mesh A: wound inward; turned outward",)
    assert "unpack" in records[5].error or "values" in records[5].error


def test_bad_kind_is_refused_before_anything_runs():
    with pytest.raises(ValueError, match="unknown kind"):
        meshcsg.batch("xor", pairs(2), progress=False)
    with pytest.raises(ValueError, match="unknown kind"):
        meshcsg.batch(True, pairs(2), progress=False)


def test_progress_bar_counts_every_pair(capsys):
    meshcsg.batch("union", pairs(3), progress=True)
    err = capsys.readouterr().err
    assert "meshcsg union" in err and "3/3" in err


def test_local_cluster_of_two_workers_gives_the_serial_results(tmp_path):
    distributed = pytest.importorskip("distributed")
    items = pairs(20)
    expected = serial("intersection", items)
    # Operands travel as arrays, as pickled meshes, and as file paths the workers read.
    meshcsg.Mesh(*SPHERE).save(tmp_path / "sphere.glb")
    for i in range(1, 20, 3):
        items[i] = (meshcsg.Mesh(*items[i][0]), meshcsg.Mesh(*items[i][1]))
    for i in range(2, 20, 3):
        items[i] = (str(tmp_path / "sphere.glb"), items[i][1])
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                  silence_logs=50) as cluster, distributed.Client(cluster) as client:
        records = meshcsg.batch("intersection", items, client=client, progress=False)
        assert len(client.scheduler_info()["workers"]) == 2
    assert [r.index for r in records] == list(range(20))
    for r, e in zip(records, expected):
        same(r, e)


def test_meshes_pickle_with_their_attributes_and_status():
    import pickle
    v, f = box((0, 0, 0), (1, 1, 1))
    r = meshcsg.union(meshcsg.Mesh(v, f, uv=v[:, :2], colors=np.c_[v, np.ones(8)]), (v + 0.5, f))
    back = pickle.loads(pickle.dumps(r))
    for name in ("vertices", "faces", "uv", "colors"):
        assert np.array_equal(getattr(back, name), getattr(r, name))
    assert back.normals is None and back.status == r.status and back.conforming == r.conforming
    assert back.messages == r.messages and back.volume == r.volume
