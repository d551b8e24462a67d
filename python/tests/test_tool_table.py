"""The tool's table of bad and repairable inputs, through the module: the
same verdicts, the same repairs, the same refusals, in the same words. Each
case is run through the built tool as well and the two are compared."""

import json
import os
import re
import subprocess
import warnings

import numpy as np
import pytest

import meshcsg
from conftest import CUBE_FACES, box

TOOL = os.environ.get("MESHCSG_TOOL")
pytestmark = pytest.mark.skipif(not TOOL or not os.path.exists(TOOL), reason="the tool is not built")


def obj_text(*meshes):
    """OBJ text of (vertices, faces) pairs, each an object of its own."""
    lines, base = [], 0
    for i, (v, f) in enumerate(meshes):
        lines.append(f"o part{i}")
        lines += [f"v {x!r} {y!r} {z!r}" for x, y, z in np.asarray(v, np.float32).tolist()]
        lines += [f"f {a + 1 + base} {b + 1 + base} {c + 1 + base}" for a, b, c in np.asarray(f).tolist()]
        base += len(v)
    return "\n".join(lines) + "\n"


def rotation(degrees, axis):
    a = np.radians(degrees)
    x, y, z = np.asarray(axis, np.float64) / np.linalg.norm(axis)
    c, s, t = np.cos(a), np.sin(a), 1 - np.cos(a)
    return np.array([[t * x * x + c, t * x * y - s * z, t * x * z + s * y],
                     [t * x * y + s * z, t * y * y + c, t * y * z - s * x],
                     [t * x * z - s * y, t * y * z + s * x, t * z * z + c]])


V, F = box((0, 0, 0), (1, 1, 1))
INWARD_TET = (np.float32([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]]), np.int32([[0, 1, 2], [0, 3, 1], [0, 2, 3],
                                                                                   [1, 3, 2]]))
FIN = (np.vstack([V, [[0.5, -1, -1]]]).astype(np.float32), np.vstack([F, [[0, 1, 8], [1, 0, 8]]]))
TURNED = (V.astype(np.float64) @ rotation(30, (1, 1, 1)).T).astype(np.float32)
TURNED[[0, 7]] = V[[0, 7]]  # on the axis
CROSSED = (np.vstack([V, TURNED]), np.vstack([F, F + 8]))
FLAT = (np.float32([[2, 0, 0], [3, 0, 0], [2, 1, 0], [2.25, 0.25, 0]]), np.int32([[0, 1, 2], [0, 2, 3], [0, 3, 1],
                                                                                   [1, 3, 2]]))
DEGENERATE = (np.vstack([V, [[2, 0, 0], [3, 0, 0], [4, 0, 0]]]).astype(np.float32), np.vstack([F, [[8, 9, 10]]]))

# name, the file's text, the fault that refuses it
UNFIT = [
    ("open", obj_text((V, F[:-1])), "not closed: 3 open edges"),
    ("non-manifold", obj_text(FIN), "1 non-manifold edge"),
    ("self-crossing", obj_text(CROSSED), "the surface crosses itself"),
    ("folded at shared corners", obj_text((V, F), FLAT), "the surface crosses itself"),
    ("degenerate", obj_text(DEGENERATE), "1 degenerate triangle"),
]


def run_tool(*args):
    return subprocess.run([TOOL, *map(str, args)], capture_output=True, text=True, timeout=300)


def fault_part(text):
    """What follows 'unfit as a solid: ' up to the hint in parentheses."""
    m = re.search(r"unfit as a solid: (.*?) \((run|meshcsg)", text)
    assert m, text
    return m.group(1)


@pytest.mark.parametrize("text,fault", [pytest.param(t, f, id=n) for n, t, f in UNFIT])
def test_unfit_operands_are_refused_in_the_tools_words(tmp_path, text, fault):
    bad, good = tmp_path / "bad.obj", tmp_path / "good.obj"
    bad.write_text(text)
    good.write_text(obj_text(box((0.5, 0.25, 0.25), (1.5, 0.75, 0.75))))
    for first, second, label in ((bad, good, "mesh A"), (good, bad, "mesh B")):
        tool = run_tool("difference", first, second, "-o", tmp_path / "out.obj")
        assert tool.returncode == 1 and fault in tool.stderr
        with pytest.raises(ValueError) as refused:
            meshcsg.difference(meshcsg.load(first), meshcsg.load(second))
        assert str(refused.value).startswith(label + ": unfit as a solid: ")
        assert fault_part(str(refused.value)) == fault_part(tool.stderr)

        # check=False runs anyway, as --force does.
        meshcsg.difference(meshcsg.load(first), meshcsg.load(second), check=False)

    # check finds the same.
    tool = run_tool("check", bad, "--json")
    assert tool.returncode == 3
    assert list(meshcsg.check(meshcsg.load(bad)).problems) == json.loads(tool.stdout)["problems"]


def test_inward_solid_is_turned_outward_with_the_same_note(tmp_path):
    # Box [0,0.6]^3 and the tetrahedron x + y + z <= 1 wound inward, at three
    # scales and places; the tetrahedron's part inside the box is 1/6 - 3 * 0.4^3 / 6.
    common = 1 / 6 - 3 * 0.064 / 6
    volumes = {"difference": 0.216 - common, "union": 0.216 + 1 / 6 - common, "intersection": common}
    for scale, shift in ((1.0, 0.0), (0.001, 0.0), (1000.0, 1e4)):
        bx = box((shift,) * 3, (0.6 * scale + shift,) * 3)
        tet = ((INWARD_TET[0] * scale + shift).astype(np.float32), INWARD_TET[1])
        (tmp_path / "box.obj").write_text(obj_text(bx))
        (tmp_path / "tet.obj").write_text(obj_text(tet))
        for kind, volume in volumes.items():
            tool = run_tool(kind, tmp_path / "box.obj", tmp_path / "tet.obj", "-o", tmp_path / "out.obj", "--json")
            assert tool.returncode == 0, tool.stderr
            note = re.search(r"note: .*tet\.obj: (.*)", tool.stderr).group(1)
            with warnings.catch_warnings(record=True) as caught:
                warnings.simplefilter("always")
                r = meshcsg.boolean(kind, meshcsg.load(tmp_path / "box.obj"), meshcsg.load(tmp_path / "tet.obj"))
            told = [str(w.message) for w in caught if issubclass(w.category, meshcsg.MeshcsgWarning)]
            assert told == ["mesh B: " + note] and note == "wound inward; turned outward"
            assert r.messages == tuple(told)
            assert r.volume / scale ** 3 == pytest.approx(volume, abs=1e-6)
            assert r.volume == pytest.approx(json.loads(tool.stdout)["result"]["volume"], rel=1e-9)
            assert r.is_closed


@pytest.mark.parametrize("parts,volume,note", [
    pytest.param([box((0, 0, 0), (1, 1, 1)), box((0.5, 0.25, 0.25), (1.5, 0.75, 0.75))],
                 1 + 0.25 - 0.125, "2 overlapping parts united first", id="overlapping"),
    pytest.param([box((0, 0, 0), (1, 1, 1)), box((0.25,) * 3, (0.75,) * 3)], 1.0, "2 overlapping parts united first",
                 id="nested"),
    pytest.param([box((0, 0, 0), (1, 1, 1)), (box((0.25,) * 3, (0.75,) * 3)[0], CUBE_FACES[:, ::-1])],
                 1 - 0.125, None, id="cavity"),
])
def test_parts_of_one_operand_mean_the_solid_they_fill(tmp_path, parts, volume, note):
    (tmp_path / "parts.obj").write_text(obj_text(*parts))
    (tmp_path / "far.obj").write_text(obj_text(box((5, 0, 0), (6, 1, 1))))
    tool = run_tool("union", tmp_path / "parts.obj", tmp_path / "far.obj", "-o", tmp_path / "out.obj", "--json")
    assert tool.returncode == 0, tool.stderr
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        r = meshcsg.load(tmp_path / "parts.obj") | meshcsg.load(tmp_path / "far.obj")
    told = [str(w.message) for w in caught if issubclass(w.category, meshcsg.MeshcsgWarning)]
    assert told == ([f"mesh A: {note}"] if note else [])
    assert (note in tool.stderr) if note else ("note:" not in tool.stderr)
    assert r.volume == pytest.approx(volume + 1.0, abs=1e-6)
    assert r.volume == pytest.approx(json.loads(tool.stdout)["result"]["volume"], rel=1e-9)


UNREADABLE = [
    # name, file contents (None: no such file; "dir": a directory), part of the fault
    ("missing.obj", None, "no such file"),
    ("folder.obj", "dir", "is a directory"),
    ("mesh.xyz", obj_text((V, F)), "unknown format '.xyz'"),
    ("noext", obj_text((V, F)), "no file extension"),
    ("empty.obj", "", "the file is empty"),
    ("broken.glb", "glTF\x02\0\0\0this is not a binary glTF file at all", "cannot read"),
    ("broken.ply", "ply\nformat ascii 1.0\nelement vertex 1000000\nend_header\n0 0 0\n", "cannot read"),
    ("broken.3mf", "PK\x03\x04 not a zip archive", "cannot read"),
    ("truncated.off", "OFF\n8 6 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1", "cannot read"),
    ("cut.obj", obj_text(INWARD_TET) + "v 2 2 2\nv 3 3 3\nf 5 6\n", "a face with 2 corners"),
    ("missing-vertex.obj", obj_text(INWARD_TET) + "f 1 2 9\n", "a face names vertex 9, but the file has only 4"),
]


@pytest.mark.parametrize("name,content,fault", [pytest.param(*c, id=c[0]) for c in UNREADABLE])
def test_unreadable_files_are_refused_in_the_tools_words(tmp_path, name, content, fault):
    path = tmp_path / name
    if content == "dir":
        path.mkdir()
    elif content is not None:
        path.write_bytes(content.encode("latin-1"))
    (tmp_path / "good.obj").write_text(obj_text((V, F)))
    tool = run_tool("union", path, tmp_path / "good.obj", "-o", tmp_path / "out.obj")
    assert tool.returncode == 1 and fault in tool.stderr
    expected = tool.stderr.strip().removeprefix("meshcsg: error: ")
    with pytest.raises((ValueError, FileNotFoundError)) as refused:
        meshcsg.load(path)
    assert str(refused.value) == expected
    assert isinstance(refused.value, FileNotFoundError) == (content is None)


@pytest.mark.parametrize(
    "name,content",
    [("points.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n"), ("lines.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2 3\n")],
)
def test_files_without_triangles_are_the_empty_solid_in_both(tmp_path, name, content):
    path = tmp_path / name
    path.write_text(content)
    (tmp_path / "good.obj").write_text(obj_text((V, F)))
    tool = run_tool("union", path, tmp_path / "good.obj", "-o", tmp_path / "out.obj", "--json")
    assert tool.returncode == 0 and "it is the empty solid" in tool.stderr
    empty = meshcsg.load(path)
    assert len(empty.faces) == 0
    r = meshcsg.union(empty, meshcsg.load(tmp_path / "good.obj"))
    assert r.volume == pytest.approx(json.loads(tool.stdout)["result"]["volume"], rel=1e-9)


def noisy_seam_torus():
    """A torus whose last ring of quads meets vertices of its own beside the first ring, 1e-7 away."""
    from conftest import torus
    v, f = torus(1.0, 0.3, 24, 12)
    seam = v[:12] + np.float32(1e-7)
    f = f.copy()
    last = f >= 0
    last[: 2 * 23 * 12] = False  # the faces of the last ring of quads
    f[last & (f < 12)] += len(v)
    return np.vstack([v, seam]).astype(np.float32), f


def test_float_noise_gaps_are_refused_with_the_distance_that_closes_them(tmp_path):
    v, f = noisy_seam_torus()
    (tmp_path / "torus.obj").write_text(obj_text((v, f)))
    (tmp_path / "box.obj").write_text(obj_text(box((0.5, -0.2, -0.5), (1.5, 0.2, 0.5))))
    torus = meshcsg.load(tmp_path / "torus.obj")
    with pytest.raises(ValueError) as refused:
        torus - meshcsg.load(tmp_path / "box.obj")
    m = re.search(r"not closed: 24 open edges that merge_distance=(\S+) closes", str(refused.value))
    assert m, refused.value
    distance = float(m.group(1))
    tool = run_tool("difference", tmp_path / "torus.obj", tmp_path / "box.obj", "-o", tmp_path / "out.obj")
    assert f"that --merge-distance {m.group(1)} closes" in tool.stderr
    with pytest.warns(meshcsg.MeshcsgWarning, match="mesh A: merged positions closer than"):
        r = meshcsg.difference(torus, meshcsg.load(tmp_path / "box.obj"), merge_distance=distance)
    assert r.is_closed and r.check().ok
    tool = run_tool("difference", tmp_path / "torus.obj", tmp_path / "box.obj", "-o", tmp_path / "out.obj",
                    "--merge-distance", m.group(1), "--json")
    assert tool.returncode == 0, tool.stderr
    assert r.volume == pytest.approx(json.loads(tool.stdout)["result"]["volume"], rel=1e-9)
    with pytest.raises(ValueError, match="merge_distance must be"):
        meshcsg.union(torus, torus, merge_distance=-1)
