#!/usr/bin/python3
"""Overhead of the Python module's call over the library's C++ call.

Times the union of two offset icospheres of 81,920 triangles each, once
through build/bench/meshcsg_bench (BM_IcosphereUnion: the host's meshes
copied in, one CSGOperation, ExecuteCSGOperation) and once through
meshcsg.union on the very same arrays, which the C++ benchmark writes out.
The two alternate in rounds, since the machine's speed drifts; the overhead
is taken between the medians of all rounds.

Much of a call's time can go to the allocator giving large blocks back to
the system and faulting them in again, and how much depends on the process's
history (glibc adapts its thresholds), not on the call. So both processes
run with the same fixed allocator settings that keep freed memory
(--malloc keep, the default); --malloc default leaves glibc's own.

    /usr/bin/python3 bench/python_union_bench.py [--build build] [--rounds 5] [--runs 10] [--malloc keep]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time


def cpp_times(bench, name, arrays, runs):
    """Milliseconds of each repetition (one iteration each) of C++ benchmark `name`."""
    env = dict(os.environ, MESHCSG_WRITE_ARRAYS=arrays)
    out = subprocess.run([bench, f"--benchmark_filter=^{name}$", f"--benchmark_repetitions={runs}",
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
    parser.add_argument("--malloc", choices=["keep", "default"], default="keep")
    args = parser.parse_args()

    keep = {"MALLOC_MMAP_THRESHOLD_": "1073741824", "MALLOC_TRIM_THRESHOLD_": "1073741824",
            "MALLOC_TOP_PAD_": "268435456"}
    if args.malloc == "keep" and any(os.environ.get(k) != v for k, v in keep.items()):
        # The allocator reads its settings at start: run again with them.
        os.execve(sys.executable, [sys.executable] + sys.argv, dict(os.environ, **keep))
    if args.malloc == "default":
        for k in keep:
            os.environ.pop(k, None)

    sys.path.insert(0, os.path.join(args.build, "python"))
    import numpy as np
    import meshcsg

    bench = os.path.join(args.build, "bench", "meshcsg_bench")
    with tempfile.TemporaryDirectory() as arrays:
        cpp_times(bench, "BM_IcosphereUnion", arrays, 1)  # writes the arrays
        a = (np.load(os.path.join(arrays, "A_vertices.npy")), np.load(os.path.join(arrays, "A_faces.npy")))
        b = (np.load(os.path.join(arrays, "B_vertices.npy")), np.load(os.path.join(arrays, "B_faces.npy")))
        a64 = (a[0].astype(np.float64), a[1].astype(np.int64))
        b64 = (b[0].astype(np.float64), b[1].astype(np.int64))
        ma, mb = meshcsg.Mesh(*a), meshcsg.Mesh(*b)
        # name: (the C++ benchmark it is measured against, the call)
        # The C++ call checks nothing; check=False compares like with like,
        # and the last variant shows what the operand checks and repairs add.
        variants = {
            "float32/int32 arrays, raw": ("BM_IcosphereUnion", lambda: meshcsg.union(a, b, raw=True, check=False)),
            "float64/int64 arrays, raw": ("BM_IcosphereUnion",
                                          lambda: meshcsg.union(a64, b64, raw=True, check=False)),
            "meshcsg.Mesh operands, raw": ("BM_IcosphereUnion", lambda: meshcsg.union(ma, mb, raw=True, check=False)),
            "float32/int32 arrays, conforming": ("BM_IcosphereUnionConforming",
                                                 lambda: meshcsg.union(a, b, check=False)),
            "float32/int32 arrays, conforming, checked": ("BM_IcosphereUnionConforming",
                                                          lambda: meshcsg.union(a, b)),
        }
        r = meshcsg.union(a, b, raw=True)
        print(f"inputs {len(a[1])} + {len(b[1])} triangles; result {len(r.faces)} triangles, status {r.status}; "
              f"allocator: {args.malloc}")

        # Four unions one after the other, then on four threads at once.
        start = time.perf_counter()
        for _ in range(4):
            meshcsg.union(a, b, raw=True, check=False)
        serial = time.perf_counter() - start
        threads = [threading.Thread(target=meshcsg.union, args=(a, b), kwargs={"raw": True, "check": False})
                   for _ in range(4)]
        start = time.perf_counter()
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        parallel = time.perf_counter() - start
        print(f"four unions: {serial * 1000:.0f} ms one after the other, {parallel * 1000:.0f} ms on four threads "
              f"({serial / parallel:.1f}x; the lock is released during the operation)")

        cpp = {name: [] for name in ("BM_IcosphereUnion", "BM_IcosphereUnionConforming")}
        py = {name: [] for name in variants}
        for _ in range(args.rounds):
            for name in cpp:
                cpp[name] += cpp_times(bench, name, arrays, args.runs)
            for name, (_, call) in variants.items():
                py[name] += python_times(call, args.runs)

    print(f"{'':45s} {'median ms':>10s} {'min ms':>8s} {'overhead':>9s}")
    for name, times in cpp.items():
        print(f"{'C++ ' + name:45s} {statistics.median(times):10.2f} {min(times):8.2f}")
    for name, times in py.items():
        base = statistics.median(cpp[variants[name][0]])
        m = statistics.median(times)
        print(f"{'Python ' + name:45s} {m:10.2f} {min(times):8.2f} {100.0 * (m - base) / base:+8.1f}%")


if __name__ == "__main__":
    main()
