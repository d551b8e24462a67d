#!/usr/bin/python3
"""A drilled plate as one model file: meshcsg eval against Manifold on the same tree.

The plate is a box of 10 x 10 x 2 minus an N x N grid of flush through
cylinders of 48 sides (radius 0.3 of the grid's pitch), for N = 4, 8, 16, 32.
meshcsg evaluates it as one model file of primitives (`meshcsg eval`);
Manifold (the npm peer's tree runner, one process) evaluates the same tree
over OBJ files of the very same leaves, which `meshcsg make` writes and this
script moves into place (the tree file for Manifold is the model file with
each leaf replaced by its file: bench-only, nothing of it is committed but
this script). The two alternate in rounds, since the shared machine drifts.

Figures per N (medians over the rounds):
  whole    meshcsg: the `eval` command's wall time (process start, building and
           checking the leaves, the Booleans, the output check, writing);
           Manifold: reading the leaf files plus its arrays-in to arrays-out
           time (node's own start-up left out, in Manifold's favour).
  boolean  meshcsg: the evaluation's Booleans (with the conforming pass), wall
           time on one thread; Manifold: arrays in to arrays out.
and the result's closedness and volume, for the tree, for Manifold and (with
--fold) for the step-by-step fold: every Boolean a run of the tool of its own,
over the leaf files, in the tree's order.

    /usr/bin/python3 bench/model_plate_bench.py [--build build] [--manifold DIR] [--rounds 3] [--sizes 4,8,16,32]
        [--threads 1] [--fold]

DIR is a copy of ../shared/peers/manifold with `npm install` run in it.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


def plate_model(n):
    pitch = 10.0 / n
    holes = [{"cylinder": {"r": 0.3 * pitch, "h": 2, "segments": 48},
              "transform": {"translate": [pitch * (i + 0.5), pitch * (k + 0.5), 0]}}
             for i in range(n) for k in range(n)]
    return {"meshcsg_model": 1, "root": {"difference": [{"box": {"size": [10, 10, 2]}}] + holes}}


def moved_obj(source, target, offset):
    """The OBJ `source` with every vertex moved by `offset` (float text, read as written)."""
    with open(source) as f, open(target, "w") as out:
        for line in f:
            if line.startswith("v "):
                x, y, z = (float(v) for v in line.split()[1:4])
                out.write("v %r %r %r\n" % (x + offset[0], y + offset[1], z + offset[2]))
            elif line.startswith("f "):
                out.write(line)


def leaf_files(tool, model, folder):
    """The leaves as OBJ files, placed; returns their names (the plate first)."""
    names = []
    made = {}
    for i, leaf in enumerate(model["root"]["difference"]):
        kind, params = next((k, v) for k, v in leaf.items() if k != "transform")
        key = json.dumps([kind, params], sort_keys=True)
        if key not in made:
            path = os.path.join(folder, "made%d.obj" % len(made))
            args = [tool, "make", "cube" if kind == "box" else kind, "-o", path]
            for name, value in params.items():
                args += ["--" + name.replace("_", "-"), ",".join(str(v) for v in value) if isinstance(value, list)
                         else str(value)]
            subprocess.run(args, check=True, capture_output=True)
            made[key] = path
        name = "leaf%04d.obj" % i
        offset = leaf.get("transform", {}).get("translate", [0, 0, 0])
        moved_obj(made[key], os.path.join(folder, name), offset)
        names.append(name)
    return names


def run_eval(tool, model_path, out, threads):
    start = time.perf_counter()
    run = subprocess.run([tool, "eval", model_path, "-o", out, "--threads", str(threads), "--json"],
                         capture_output=True, text=True)
    wall = (time.perf_counter() - start) * 1000.0
    if run.returncode != 0:
        sys.exit("meshcsg eval failed: " + run.stderr)
    j = json.loads(run.stdout)
    return wall, j


def run_manifold(manifold, tree_path):
    run = subprocess.run(["node", os.path.join(manifold, "runners", "manifold_tree.mjs"), tree_path, "--runs", "1"],
                         capture_output=True, text=True, cwd=manifold)
    if run.returncode != 0:
        sys.exit("manifold failed: " + run.stderr)
    return json.loads(run.stdout.strip().splitlines()[-1])


def step_fold(tool, folder, names):
    """Plate minus the union of the rest, every Boolean one run of the tool, in the tree's order."""
    level = [os.path.join(folder, n) for n in names[1:]]
    step = 0
    while len(level) > 1:
        nxt = []
        for i in range(0, len(level) - 1, 2):
            out = os.path.join(folder, "fold%05d.obj" % step)
            step += 1
            subprocess.run([tool, "union", level[i], level[i + 1], "-o", out], check=True, capture_output=True)
            nxt.append(out)
        if len(level) % 2:
            nxt.append(level[-1])
        level = nxt
    out = os.path.join(folder, "fold-result.obj")
    subprocess.run([tool, "difference", os.path.join(folder, names[0]), level[0], "-o", out], check=True,
                   capture_output=True)
    check = json.loads(subprocess.run([tool, "check", out, "--json"], capture_output=True, text=True).stdout)
    return check["closed"], check["volume"]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--build", default=os.path.join(here, "..", "build"))
    p.add_argument("--manifold", default="/tmp/manifold-peer")
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--sizes", default="4,8,16,32")
    p.add_argument("--threads", type=int, default=1)
    p.add_argument("--fold", action="store_true", help="also fold step by step, one tool run per Boolean")
    a = p.parse_args()
    tool = os.path.join(a.build, "tools", "meshcsg")

    print("%4s %10s %10s %7s %10s %10s %7s  %-22s %-22s %s" % (
        "N", "whole ms", "Manifold", "ratio", "bool ms", "Manifold", "ratio", "tree closed/volume",
        "Manifold closed/volume", "fold closed/volume"))
    for n in (int(s) for s in a.sizes.split(",")):
        with tempfile.TemporaryDirectory() as folder:
            model = plate_model(n)
            model_path = os.path.join(folder, "plate.json")
            with open(model_path, "w") as f:
                json.dump(model, f)
            names = leaf_files(tool, model, folder)
            tree_path = os.path.join(folder, "tree.json")
            with open(tree_path, "w") as f:
                json.dump({"tree": {"op": "difference", "children": [{"leaf": nm} for nm in names]}}, f)
            ours_whole, ours_bool, theirs_whole, theirs_bool = [], [], [], []
            for _ in range(a.rounds):
                wall, j = run_eval(tool, model_path, os.path.join(folder, "out.obj"), a.threads)
                ours_whole.append(wall)
                ours_bool.append(j["boolean_ms"])
                m = run_manifold(a.manifold, tree_path)
                theirs_whole.append(m["ms_read"] + m["ms_total"])
                theirs_bool.append(m["ms_total"])
            fold = step_fold(tool, folder, names) if a.fold else None
            med = statistics.median
            r = j["result"]
            print("%4d %10.1f %10.1f %7.2f %10.1f %10.1f %7.2f  %-22s %-22s %s" % (
                n, med(ours_whole), med(theirs_whole), med(ours_whole) / med(theirs_whole),
                med(ours_bool), med(theirs_bool), med(ours_bool) / med(theirs_bool),
                "%s %.6f" % (r["closed"], r["volume"]),
                "%s %.6f" % (m["status"], m["volume"]),
                "%s %.6f" % fold if fold else "-"), flush=True)


if __name__ == "__main__":
    main()
