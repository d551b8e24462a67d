// The tool's operand checks on one 81,920-triangle icosphere (edge
// statistics, parts, the self-crossing search), beside the Boolean of two
// such spheres with the conforming pass that they guard.

#include <benchmark/benchmark.h>

#include <random>
#include <utility>

#include <meshcsg/CSGOperation.h>
#include <meshcsg/ConformingResult.h>

#include "input_solid.h"
#include "mesh_builders.h"
#include "mesh_stats.h"
#include "triangle_tree.h"

namespace {

using namespace meshtest;

const SingleMesh& Sphere(int which)
{
    static const SingleMesh a = MakeIcosphere({0, 0, 0}, 1.0f, 6, {}, "A");
    static const SingleMesh b = MakeIcosphere({0.5f, 0.31f, 0.17f}, 1.0f, 6, {}, "B");
    return which == 0 ? a : b;
}

// Every check PrepareSolid makes of a fit operand (no repair).
void BM_OperandChecks(benchmark::State& state)
{
    const SingleMesh& m = Sphere(0);
    for (auto _ : state) {
        PreparedSolid p = PrepareSolid(m, nullptr);
        benchmark::DoNotOptimize(p.faults.size());
    }
    state.counters["triangles"] = double(m.triangleCount());
}
BENCHMARK(BM_OperandChecks)->Unit(benchmark::kMillisecond);

// The same sphere with its triangles in a random order, as a file may hold
// them: what the checks' memory access costs when neighbours lie far apart.
void BM_OperandChecksShuffled(benchmark::State& state)
{
    SingleMesh m = Sphere(0);
    std::mt19937 rng(7u);
    for (int32_t i = m.triangleCount() - 1; i > 0; --i) {
        const int32_t j = int32_t(rng() % uint32_t(i + 1));
        std::swap(m.triangleArray[i], m.triangleArray[j]);
    }
    for (auto _ : state) {
        PreparedSolid p = PrepareSolid(m, nullptr);
        benchmark::DoNotOptimize(p.faults.size());
    }
}
BENCHMARK(BM_OperandChecksShuffled)->Unit(benchmark::kMillisecond);

void BM_EdgeStatistics(benchmark::State& state)
{
    const SingleMesh& m = Sphere(0);
    for (auto _ : state) {
        MeshStats s = ComputeMeshStats(m);
        benchmark::DoNotOptimize(s.openEdges);
    }
}
BENCHMARK(BM_EdgeStatistics)->Unit(benchmark::kMillisecond);

void BM_SelfCrossingSearch(benchmark::State& state)
{
    const SingleMesh& m = Sphere(0);
    const std::vector<int64_t> ids = PositionIds(m);
    std::vector<int32_t> all(size_t(m.triangleCount()));
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int32_t(i);
    for (auto _ : state) {
        const TriangleTree tree(m, ids, all);
        int32_t t1 = 0, t2 = 0;
        benchmark::DoNotOptimize(tree.FindSelfContact(&t1, &t2));
    }
}
BENCHMARK(BM_SelfCrossingSearch)->Unit(benchmark::kMillisecond);

// The Boolean the checks guard: union of the two spheres, conforming form.
void BM_GuardedBoolean(benchmark::State& state)
{
    for (auto _ : state) {
        CSGOperation op;
        SingleMesh a = Sphere(0), b = Sphere(1), result("result");
        op.ExecuteCSGOperation(CSG_Union, &a, &b, &result);
        SingleMesh conforming("conforming");
        MakeConformingResult(op, result, &conforming);
        benchmark::DoNotOptimize(conforming.triangleCount());
    }
}
BENCHMARK(BM_GuardedBoolean)->Unit(benchmark::kMillisecond);

}  // namespace
