#!/usr/bin/python3
"""Overhead of the Python module's call over the library's C++ call.

Times the union of two offset icospheres of 81,920 triangles each, once
through build/bench/meshcsg_bench (BM_IcosphereUnion: the host's meshes
copied in, one CSGOperation, ExecuteCSGOperation) and once through
meshcsg.union on the very same arrays, which the C++ benchmark writes out.
The two alternate in rounds, since the machine's speed drifts; the overhead
is taken between the medians of all rounds.

    /usr/bin/python3 bench/python_union_bench.py [--build build] [--rounds 5] [--runs 10]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


def cpp_times(bench, arrays, runs):
    """Milliseconds of each C++ repetition (one iteration each)."""
    env = dict(os.environ, MESHCSG_WRITE_ARRAYS=arrays)
    out = subprocess.run([bench, "--benchmark_filter=^BM_IcosphereUnion$", f"--benchmark_repetitions={runs}",
                          "--benchmark_min_time=0",
                          "--benchmark_format=json", "--benchmark_report_aggregates_only=false"],
                         env=env, check=True, capture_output=True, text=True).stdout
    rows = json.loads(out)["benchmarks"]
    return [r["real_time"] for r in rows if r.get("run_type") == "iteration"]


def python_times(call, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        call()
        times.append((time.perf_counter() - start) * 1000.0)
    return times


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(here, "..", "build"), help="the build directory")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--runs", type=int, default=10, help="calls of each side per round")
    args = parser.parse_args()

    sys.path.insert(0, os.path.join(args.build, "python"))
    import numpy as np
    import meshcsg

    bench = os.path.join(args.build, "bench", "meshcsg_bench")
    with tempfile.TemporaryDirectory() as arrays:
        cpp_times(bench, arrays, 1)  # writes the arrays
        a = (np.load(os.path.join(arrays, "A_vertices.npy")), np.load(os.path.join(arrays, "A_faces.npy")))
        b = (np.load(os.path.join(arrays, "B_vertices.npy")), np.load(os.path.join(arrays, "B_faces.npy")))
        a64 = (a[0].astype(np.float64), a[1].astype(np.int64))
        b64 = (b[0].astype(np.float64), b[1].astype(np.int64))
        ma, mb = meshcsg.Mesh(*a), meshcsg.Mesh(*b)
        variants = {
            "python, float32/int32 arrays, raw": lambda: meshcsg.union(a, b, raw=True),
            "python, float64/int64 arrays, raw": lambda: meshcsg.union(a64, b64, raw=True),
            "python, meshcsg.Mesh operands, raw": lambda: meshcsg.union(ma, mb, raw=True),
        }
        if meshcsg.conforming_available:
            variants["python, float32/int32 arrays, conforming"] = lambda: meshcsg.union(a, b)
        r = meshcsg.union(a, b, raw=True)
        print(f"inputs {len(a[1])} + {len(b[1])} triangles; result {len(r.faces)} triangles, status {r.status}")

        cpp, py = [], {name: [] for name in variants}
        for _ in range(args.rounds):
            cpp += cpp_times(bench, arrays, args.runs)
            for name, call in variants.items():
                py[name] += python_times(call, args.runs)

    base = statistics.median(cpp)
    print(f"{'':42s} {'median ms':>10s} {'min ms':>8s} {'overhead':>9s}")
    print(f"{'C++ ExecuteCSGOperation (BM_IcosphereUnion)':42s} {base:10.2f} {min(cpp):8.2f}")
    for name, times in py.items():
        m = statistics.median(times)
        print(f"{name:42s} {m:10.2f} {min(times):8.2f} {100.0 * (m - base) / base:+8.1f}%")


if __name__ == "__main__":
    main()
