// Cost of degenerate abundance: n coincident copies of one triangle united
// with a box, against n distinct triangles (a comb of teeth, each crossing
// one face of the box on a segment of its own), on a ladder of n. The copies
// must grow like the distinct triangles (n log n), not with the square of n.
//
//   meshcsg_bench --benchmark_filter=CoincidentCopies
//
// Three placements of the copies: crossing two faces of the box, lying in
// one of its faces (coplanar with two of its triangles), and wholly inside;
// the fourth is the comb.

#include <benchmark/benchmark.h>

#include <cstdint>

#include <meshcsg/CSGOperation.h>

#include "mesh_builders.h"

namespace {

using namespace meshtest;

enum Placement { kCrossing = 0, kInFace = 1, kInside = 2, kDistinct = 3 };

// n triangles, each with three vertices of its own.
SingleMesh Copies(int32_t n, Placement placement)
{
    SingleMesh m("copies");
    for (int32_t i = 0; i < n; ++i) {
        Vector3 p0, p1, p2;
        switch (placement) {
        case kCrossing:
            p0 = Vector3(-0.5f, 0.3f, 0.2f), p1 = Vector3(1.5f, 0.4f, 0.3f), p2 = Vector3(0.4f, 0.7f, 1.6f);
            break;
        case kInFace:
            p0 = Vector3(0.2f, 0.1f, 1.0f), p1 = Vector3(0.8f, 0.3f, 1.0f), p2 = Vector3(0.4f, 0.9f, 1.0f);
            break;
        case kInside:
            p0 = Vector3(0.2f, 0.3f, 0.2f), p1 = Vector3(0.8f, 0.4f, 0.3f), p2 = Vector3(0.4f, 0.7f, 0.6f);
            break;
        case kDistinct: {
            // A comb of distinct teeth side by side, each crossing the top
            // face of the box on a segment of its own.
            const float x = 0.05f + 0.9f * float(i) / float(n), w = 0.45f / float(n);
            p0 = Vector3(x, 0.2f, 0.5f), p1 = Vector3(x + w, 0.5f, 1.5f), p2 = Vector3(x, 0.8f, 0.5f);
            break;
        }
        }
        const int32_t base = m.positionArray.size();
        m.positionArray.add(p0);
        m.positionArray.add(p1);
        m.positionArray.add(p2);
        m.triangleArray.add(IndexTriple(base, base + 1, base + 2));
    }
    return m;
}

void BM_CoincidentCopies(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    const auto placement = Placement(state.range(1));
    const SingleMesh a = Copies(n, placement);
    const SingleMesh b = MakeBox(Vector3(0, 0, 0), Vector3(1, 1, 1));
    int64_t triangles = 0;
    for (auto _ : state) {
        CSGOperation op;
        SingleMesh inA = a, inB = b, result("result");
        op.ExecuteCSGOperation(CSG_Union, &inA, &inB, &result);
        triangles = result.triangleCount();
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["out_triangles"] = double(triangles);
    state.SetComplexityN(n);
}

void Ladder(benchmark::internal::Benchmark* b)
{
    for (int placement = kCrossing; placement <= kDistinct; ++placement)
        for (int n = 500; n <= 8000; n *= 2)
            b->Args({n, placement});
}

BENCHMARK(BM_CoincidentCopies)->Apply(Ladder)->ArgNames({"n", "placement"})->Unit(benchmark::kMillisecond);

}  // namespace
