"""load(path) and Mesh.save(path) through the tool's readers and writers: a
round trip in every format keeps the triangles, their corner order and
every attribute the format holds."""

import os
import pathlib

import numpy as np
import pytest

import meshcsg
from conftest import box, icosphere

# What each format keeps: texture coordinates (glTF's run from the top, so
# they come back as 1 - (1 - v), within a rounding), normals (glTF's are
# scaled to unit length, within a rounding), colours (all four channels or
# RGB only) and the second colour set.
FORMATS = {
    "obj": dict(uv="exact", normals=True, colors="rgb", colors2=False),
    "stl": dict(uv=None, normals=False, colors=None, colors2=False),  # facet normals only
    "ply": dict(uv="exact", normals=True, colors="rgba", colors2=False),
    "off": dict(uv=None, normals=False, colors=None, colors2=False),
    "gltf": dict(uv="flipped", normals="unit", colors="rgba", colors2=True),
    "glb": dict(uv="flipped", normals="unit", colors="rgba", colors2=True),
    "3mf": dict(uv=None, normals=False, colors=None, colors2=False),
}


def attributed_result():
    """A union with every attribute, its corners each a vertex of their own."""
    v, f = icosphere((0, 0, 0), 1.0, 2)
    n = v / np.linalg.norm(v, axis=1, keepdims=True)
    a = meshcsg.Mesh(v, f, uv=v[:, :2] * 0.5 + 0.5, normals=n,
                     colors=np.c_[np.abs(n), np.full(len(v), 0.25)], colors2=np.c_[1 - np.abs(n), np.ones(len(v))])
    bv, bf = box((0.3, -0.2, -0.4), (1.4, 0.5, 0.6))
    b = meshcsg.Mesh(bv, bf, uv=bv[:, :2], normals=np.tile([0.0, 0.0, 1.0], (8, 1)),
                     colors=np.tile([1.0, 0.5, 0.0, 0.75], (8, 1)), colors2=np.tile([0.0, 1.0, 0.0, 1.0], (8, 1)))
    return a | b


def corners(m, names):
    """Every triangle as its three corners (position and the named attributes), sorted."""
    cols = [m.vertices] + [getattr(m, n) for n in names]
    per_vertex = np.concatenate([np.asarray(c, np.float64) for c in cols], axis=1)
    tris = per_vertex[m.faces].reshape(len(m.faces), -1)
    # Each triangle from its smallest corner on, corner order kept.
    out = []
    for t in tris.reshape(len(tris), 3, -1):
        k = min(range(3), key=lambda i: tuple(t[i]))
        out.append(tuple(np.roll(t, -k, axis=0).ravel()))
    return sorted(out)


@pytest.mark.parametrize("ext", list(FORMATS))
def test_round_trip_keeps_triangles_and_attributes(tmp_path, ext):
    m = attributed_result()
    kept = FORMATS[ext]
    path = tmp_path / f"result.{ext}"
    m.save(path)
    back = meshcsg.load(str(path))
    names = ["normals"] if kept["normals"] is True else []
    near = [n for n in ("uv", "normals") if kept[n] in ("flipped", "unit")]
    if kept["uv"] == "exact":
        names.append("uv")
    if near:
        np.testing.assert_allclose(corners(back, names + near), corners(m, names + near), rtol=0, atol=1.2e-7)
    if kept["normals"] == "unit":
        assert np.allclose(np.linalg.norm(back.normals, axis=1), 1, atol=1e-6)
    assert corners(back, names) == corners(m, names)
    if kept["colors"] == "rgba":
        names.append("colors")
        assert corners(back, names) == corners(m, names)
    elif kept["colors"] == "rgb":
        assert np.array_equal(np.unique(back.colors[:, :3], axis=0), np.unique(m.colors[:, :3], axis=0))
    if kept["colors2"]:
        assert corners(back, names + ["colors2"]) == corners(m, names + ["colors2"])
    else:
        assert back.colors2 is None
    if not kept["uv"]:
        assert back.uv is None
    assert back.volume == pytest.approx(m.volume, rel=1e-12)
    assert back.is_closed and back.check().ok


def test_save_refuses_what_it_cannot_write(tmp_path):
    m = meshcsg.Mesh(*box((0, 0, 0), (1, 1, 1)))
    (tmp_path / "folder.obj").mkdir()
    with pytest.raises(ValueError, match="unknown format '.xyz'"):
        m.save(tmp_path / "out.xyz")
    with pytest.raises(ValueError, match="is a directory"):
        m.save(tmp_path / "folder.obj")
    with pytest.raises(OSError, match="no/such/dir"):
        m.save(tmp_path / "no" / "such" / "dir" / "out.obj")
    with pytest.raises(TypeError):
        m.save(3)
    v, f = box((0, 0, 0), (1, 1, 1))
    for ext in FORMATS:
        with pytest.raises(ValueError, match="triangle 0 names vertex 8, but the mesh has 8 vertices"):
            meshcsg.Mesh(v, f + 8).save(tmp_path / f"bad.{ext}")
    assert sorted(os.listdir(tmp_path)) == ["folder.obj"]


def test_load_takes_every_part_of_the_file(tmp_path):
    # Two cubes as two objects of one file: one solid of two parts.
    a, b = box((0, 0, 0), (1, 1, 1)), box((3, 0, 0), (4, 2, 1))
    text = ""
    for i, (v, f) in enumerate((a, b)):
        text += f"o part{i}\n" + "".join(f"v {x} {y} {z}\n" for x, y, z in v)
        text += "".join(f"f {p + 1 + 8 * i} {q + 1 + 8 * i} {r + 1 + 8 * i}\n" for p, q, r in f)
    (tmp_path / "two.obj").write_text(text)
    m = meshcsg.load(pathlib.Path(tmp_path / "two.obj"))
    assert len(m.faces) == 24 and m.volume == pytest.approx(3.0)
    assert m.bounds.tolist() == [[0, 0, 0], [4, 2, 1]]
