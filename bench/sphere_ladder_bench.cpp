// Whole Booleans with the conforming result, arrays in to arrays out on one
// thread, on sizes where peers are compared by time and by memory:
//
//   BM_SphereLadder/s   two icospheres of subdivision s (20,480 triangles at
//                       s = 5 up to 5,242,880 at s = 9) united, offset
//   BM_SharedFaceBoxes  two boxes, every face a 289 x 289 grid (1,002,252
//                       triangles each), the second moved along x by a
//                       quarter of its width: four faces of each lie in the
//                       other's face planes
//
//   meshcsg_bench --benchmark_filter='SphereLadder/7$'
//
// Counters: boolean_ms and conforming_ms (one call each, the mean over the
// iterations), tris_out, and peak_mb, the process's peak resident memory so
// far: run one case per process to read it as that case's peak. With
// MESHCSG_WRITE_OBJ set to a directory each pair is written there as OBJ
// (ladder_s_A.obj, ladder_s_B.obj, shared_boxes_A.obj, ...) for the Manifold
// runner.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <string>
#include <utility>

#include <meshcsg/CSGOperation.h>
#include <meshcsg/ConformingResult.h>

#include "output_hash.h"
#include "mesh_builders.h"
#include "obj_writer.h"

namespace {

using namespace meshtest;

double PeakMb()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double MsSince(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

void Run(benchmark::State& state, const SingleMesh& inA, const SingleMesh& inB)
{
    double booleanMs = 0, conformingMs = 0;
    int32_t triangles = 0;
    double geometry = 0;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        CSGOperation op;
        SingleMesh a = inA, b = inB, result("result"), conforming("result");
        op.ExecuteCSGOperation(CSG_Union, &a, &b, &result);
        booleanMs += MsSince(t);
        t = std::chrono::steady_clock::now();
        MakeConformingResult(op, result, &conforming);
        conformingMs += MsSince(t);
        triangles = conforming.triangleCount();
        state.PauseTiming();
        geometry = benchhash::Geometry(conforming);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["tris_in"] = double(inA.triangleCount() + inB.triangleCount());
    state.counters["tris_out"] = double(triangles);
    state.counters["boolean_ms"] = booleanMs / n;
    state.counters["conforming_ms"] = conformingMs / n;
    state.counters["geometry_hash"] = geometry;
    state.counters["peak_mb"] = PeakMb();
}

void BM_SphereLadder(benchmark::State& state)
{
    const int s = int(state.range(0));
    const SingleMesh a = MakeIcosphere({0, 0, 0}, 1.0f, s), b = MakeIcosphere({0.5f, 0.31f, 0.17f}, 1.0f, s);
    benchobj::WritePairIfAsked(a, b, "ladder_" + std::to_string(s));
    Run(state, a, b);
}

void BM_SharedFaceBoxes(benchmark::State& state)
{
    const int k = 289;
    const SingleMesh a = MakeTessellatedBox({0, 0, 0}, {1, 1, 1}, k);
    const SingleMesh b = Translated(a, {0.25f, 0, 0});
    benchobj::WritePairIfAsked(a, b, "shared_boxes");
    Run(state, a, b);
}

}  // namespace

BENCHMARK(BM_SphereLadder)->DenseRange(5, 9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SharedFaceBoxes)->Unit(benchmark::kMillisecond);
