// Cost of a whole Boolean and of each stage of the cut-and-classify pipeline
// on generated solids, on a ladder of sizes that doubles from line to line.
//
//   meshcsg_bench --benchmark_filter=Union
//
// Each stage benchmark reports the milliseconds of every stage as counters
// (copies, separate incl. the box hierarchies, coplanar, cut_merge,
// classify). With MESHCSG_WRITE_OBJ set
// to a directory, every generated pair is also written there as OBJ files
// (vertices welded by position) for timing peer libraries on the same input.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include <meshcsg/CSGOperation.h>

#include "cutting/separate_intersect_tris.h"
#include "mesh_builders.h"
#include "mesh_checks.h"
#include "output_hash.h"
#include "pair_cache.h"
#include "stage_timing.h"

namespace {

using namespace meshtest;

// UV sphere of about n triangles.
SingleMesh Sphere(const Vector3& c, float r, int n)
{
    const int segments = std::max(8, int(std::lround(std::sqrt(double(n)))));
    return MakeUvSphere(c, r, segments / 2 + 1, segments);
}

enum Shape { kSpheres = 0, kSphereCube = 1, kCoplanarBoxes = 2 };

std::pair<SingleMesh, SingleMesh> MakePair(int shape, int n)
{
    switch (shape) {
    case kSpheres:
        return {Sphere({0, 0, 0}, 1.0f, n), Sphere({0.5f, 0.31f, 0.17f}, 1.0f, n)};
    case kSphereCube:
        return {Sphere({0, 0, 0}, 1.0f, n), MakeTessellatedBox({0.2f, 0.1f, -0.3f}, {1.7f, 1.3f, 1.1f}, 1)};
    default: {
        const int k = std::max(1, int(std::lround(std::sqrt(n / 12.0))));
        return {MakeTessellatedBox({0, 0, 0}, {2, 2, 2}, k), MakeTessellatedBox({1, 0, 0}, {3, 2, 2}, k)};
    }
    }
}

const char* kShapeName[] = {"spheres", "sphere_cube", "coplanar_boxes"};

const std::pair<SingleMesh, SingleMesh>& Cached(int shape, int n)
{
    static benchobj::PairCache cache(MakePair, kShapeName);
    return cache.Get(shape, n);
}

void BM_Union(benchmark::State& state)
{
    const auto& in = Cached(int(state.range(0)), int(state.range(1)));
    int32_t triangles = 0;
    double volume = 0.0;
    std::string hash;
    for (auto _ : state) {
        CSGOperation op;
        SingleMesh a = in.first, b = in.second, result("result");
        op.ExecuteCSGOperation(CSG_Union, &a, &b, &result);
        triangles = result.triangleCount();
        benchmark::DoNotOptimize(triangles);
        state.PauseTiming();
        volume = SignedVolume(result);
        hash = benchhash::Hash(result);
        state.ResumeTiming();
    }
    state.counters["volume"] = volume;
    state.SetLabel(std::string(kShapeName[state.range(0)]) + " hash=" + hash);
    state.counters["tris_in"] = double(in.first.triangleCount() + in.second.triangleCount());
    state.counters["tris_out"] = double(triangles);
}

// The pipeline's stages one by one on the inputs as given (the common offset
// only moves positions and is left out).
void BM_Stages(benchmark::State& state)
{
    const auto& in = Cached(int(state.range(0)), int(state.range(1)));
    state.SetLabel(kShapeName[state.range(0)]);
    benchstages::TimeStages(state, in.first, in.second);
}

void Ladder(benchmark::internal::Benchmark* b)
{
    for (int shape : {kSpheres, kSphereCube, kCoplanarBoxes})
        for (int n = 5000; n <= 80000; n *= 2)
            b->Args({shape, n});
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_Union)->Apply(Ladder);
BENCHMARK(BM_Stages)->Apply(Ladder);

BENCHMARK_MAIN();
