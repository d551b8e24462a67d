#!/usr/bin/python3
"""The part cases of meshcsg_bench (BM_Part) against Manifold, side by side.

    bench/compare_parts.py --bench build/bench/meshcsg_bench \
        --manifold /tmp/manifold-peer/runners/manifold_runner.mjs --objs /tmp/parts [--rounds 3]
        [--reference other/meshcsg_bench]

Writes every case's inputs to --objs (MESHCSG_WRITE_OBJ), then for each round
runs each benchmark binary once over all cases and the Manifold runner once
per case, interleaved so that the machine's load falls on all of them alike.
Ours is the Boolean plus the conforming pass (boolean_ms + conforming_ms,
arrays in to arrays out); Manifold's is its ms_total. Prints per case the
median of the rounds, the range, and the ratio of the medians. With
--reference, a second build (an earlier commit) is timed in the same rounds.
MESHCSG_SAMPLES is passed on (the fandisk case needs the sample corpus).
"""

import argparse
import json
import os
import statistics
import subprocess

CASES = ["gear", "hinge", "relief", "bracket", "fandisk", "spheres", "spheres_diff", "sphere_box", "boss", "fans",
         "boxes"]


def run_bench(binary, objs=None):
    env = dict(os.environ)
    if objs:
        env["MESHCSG_WRITE_OBJ"] = objs
    out = subprocess.run([binary, "--benchmark_filter=BM_Part/", "--benchmark_format=json"], env=env,
                         capture_output=True, text=True, check=True).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        if "boolean_ms" not in b:
            continue
        name = b["label"].split()[0]
        times[name] = b["boolean_ms"] + b["conforming_ms"]
    return times


def run_manifold(runner, objs, case):
    op = "difference" if case == "spheres_diff" else "union"
    stem = "spheres" if case == "spheres_diff" else case
    a, b = os.path.join(objs, stem + "_A.obj"), os.path.join(objs, stem + "_B.obj")
    if not os.path.exists(a):
        return None
    out = subprocess.run(["node", runner, op, a, b, "--runs", "3"], capture_output=True, text=True).stdout
    try:
        return json.loads(out.strip().splitlines()[-1])["ms_total"]
    except (ValueError, IndexError, KeyError):
        return None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bench", required=True)
    p.add_argument("--reference")
    p.add_argument("--manifold", required=True)
    p.add_argument("--objs", required=True)
    p.add_argument("--rounds", type=int, default=3)
    args = p.parse_args()
    os.makedirs(args.objs, exist_ok=True)
    ours = {c: [] for c in CASES}
    ref = {c: [] for c in CASES}
    peer = {c: [] for c in CASES}
    for r in range(args.rounds):
        if args.reference:
            for c, t in run_bench(args.reference).items():
                ref[c].append(t)
        for c, t in run_bench(args.bench, args.objs if r == 0 else None).items():
            ours[c].append(t)
        for c in CASES:
            t = run_manifold(args.manifold, args.objs, c)
            if t is not None:
                peer[c].append(t)

    def cell(v):
        return "%.1f (%.1f-%.1f)" % (statistics.median(v), min(v), max(v)) if v else "-"

    head = "| case | ours ms |" + (" before ms |" if args.reference else "") + " Manifold ms | ours / Manifold |" + (
        " before / Manifold |" if args.reference else "")
    print(head)
    print("|" + "---|" * (head.count("|") - 1))
    for c in CASES:
        if not ours[c] or not peer[c]:
            continue
        m = statistics.median(peer[c])
        row = "| %s | %s |" % (c, cell(ours[c]))
        if args.reference:
            row += " %s |" % cell(ref[c])
        row += " %s | %.2f |" % (cell(peer[c]), statistics.median(ours[c]) / m)
        if args.reference and ref[c]:
            row += " %.2f |" % (statistics.median(ref[c]) / m)
        print(row)


if __name__ == "__main__":
    main()
