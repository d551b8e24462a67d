// Cost of the tree-narrowed pair search and of the consistency test, each
// against the plain scan it replaces, on a ladder of sizes (each four times
// the last: one subdivision of a sphere, or twice the tessellation of a box).
//
//   meshcsg_bench --benchmark_filter='PairSearch|Pipeline(TreePairs|ContactScan)|Consistency|BoxTree'

#include <benchmark/benchmark.h>

#include <meshcsg/CSGOperation.h>
#include <meshcsg/ObbTree.h>
#include <meshcsg/TriTriIntersect.h>

#include <algorithm>
#include <vector>

#include "csg_test_access.h"
#include "mesh_builders.h"
#include "winding_reference.h"

#include "mesh/tri_box_tree.h"

namespace {

using namespace meshtest;

void* Tree(const SingleMesh& m)
{
    void* tree = CreateObbtObj();
    for (int32_t t = 0; t < m.triangleCount(); ++t) {
        double v[3][3];
        for (int k = 0; k < 3; ++k) {
            const Vector3& p = m.positionArray[m.triangleArray[t][k]];
            v[k][0] = p.x, v[k][1] = p.y, v[k][2] = p.z;
        }
        Add1TriToObbt(tree, v[0], v[1], v[2], t);
    }
    BuildObbt(tree);
    return tree;
}

// Two solids and the pairs their trees report.
struct PairInput {
    SingleMesh a, b;
    std::vector<TriCutPair> pairs;
};

PairInput MakeInput(bool coplanarFaces, int size)
{
    PairInput in;
    if (coplanarFaces) {
        // Boxes sharing four face planes: every triangle of those faces is a
        // candidate, coplanar with a few and crossing none.
        in.a = MakeTessellatedBox(Vector3(0, 0, 0), Vector3(2, 2, 2), size);
        in.b = MakeTessellatedBox(Vector3(1, 0, 0), Vector3(3, 2, 2), size);
    } else {
        in.a = MakeIcosphere(Vector3(0, 0, 0), 1.0f, size);
        in.b = MakeIcosphere(Vector3(0.7f, 0.2f, 0.1f), 1.0f, size);
    }
    void* ta = Tree(in.a);
    void* tb = Tree(in.b);
    ObbtCollide(ta, tb, 0.0, 0.0, 1.0, 1.0);
    TriCutPair* p = nullptr;
    int32_t n = 0;
    GetCollideTriPair(ta, tb, &p, &n);
    in.pairs.assign(p, p + std::max(n, 0));
    DeleteObbtObj(&ta);
    DeleteObbtObj(&tb);
    return in;
}

// The scan that the narrowing replaces: every candidate of A against every
// candidate of B (membership by flags, so only the narrowing is measured).
// Returns the number of touching triangles of A.
int32_t ScanAllCandidates(const SingleMesh& a, const SingleMesh& b, const std::vector<TriCutPair>& pairs)
{
    std::vector<uint8_t> isCandA(a.triangleCount()), isCandB(b.triangleCount()), touched(a.triangleCount());
    std::vector<int32_t> candA, candB;
    for (const TriCutPair& p : pairs) {
        if (!isCandA[p.first])
            isCandA[p.first] = 1, candA.push_back(p.first);
        if (!isCandB[p.second])
            isCandB[p.second] = 1, candB.push_back(p.second);
    }
    int32_t count = 0;
    float c[6][3];
    for (int32_t i : candA) {
        for (int k = 0; k < 3; ++k) {
            const Vector3& v = a.positionArray[a.triangleArray[i][k]];
            c[k][0] = v.x, c[k][1] = v.y, c[k][2] = v.z;
        }
        for (int32_t j : candB) {
            for (int k = 0; k < 3; ++k) {
                const Vector3& v = b.positionArray[b.triangleArray[j][k]];
                c[3 + k][0] = v.x, c[3 + k][1] = v.y, c[3 + k][2] = v.z;
            }
            if (nodiv_tri_tri_intersect(c[0], c[1], c[2], c[3], c[4], c[5]) != 0 && !touched[i])
                touched[i] = 1, ++count;
        }
    }
    return count;
}

void Counters(benchmark::State& state, const PairInput& in)
{
    state.counters["trisA"] = in.a.triangleCount();
    state.counters["pairs"] = static_cast<double>(in.pairs.size());
}

void BM_PairSearchNarrowed(benchmark::State& state, bool coplanarFaces)
{
    const PairInput in = MakeInput(coplanarFaces, static_cast<int>(state.range(0)));
    CSGOperation op;
    for (auto _ : state) {
        state.PauseTiming();
        SingleMesh a = in.a, b = in.b, ai("meshAIntersect"), bi("meshBIntersect"), ac("coplaneA"), bc("coplaneB");
        std::vector<TriCutPair> pairs = in.pairs;
        TriCutPair* p = pairs.data();
        int32_t n = static_cast<int32_t>(pairs.size());
        state.ResumeTiming();
        CSGOperationTestAccess::getIntersect(op, &a, &b, &p, &n, &ai, &bi, &ac, &bc);
        benchmark::DoNotOptimize(ai.triangleCount() + ac.triangleCount());
    }
    Counters(state, in);
}

void BM_PairSearchAllCandidates(benchmark::State& state, bool coplanarFaces)
{
    const PairInput in = MakeInput(coplanarFaces, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanAllCandidates(in.a, in.b, in.pairs));
    Counters(state, in);
}

// Offset spheres: subdivisions 4 to 6 (5k to 82k triangles each).
BENCHMARK_CAPTURE(BM_PairSearchNarrowed, Spheres, false)->DenseRange(4, 6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PairSearchAllCandidates, Spheres, false)->DenseRange(4, 6)->Unit(benchmark::kMillisecond);
// Boxes sharing face planes: 12 k^2 triangles each, k = 16, 32, 64.
BENCHMARK_CAPTURE(BM_PairSearchNarrowed, SharedFaces, true)->RangeMultiplier(2)->Range(16, 64)->Unit(benchmark::kMillisecond);
// The scan of all candidates grows with the square of a face's triangles
// (about a minute at k = 64), so its ladder stops at k = 32.
BENCHMARK_CAPTURE(BM_PairSearchAllCandidates, SharedFaces, true)
    ->RangeMultiplier(2)
    ->Range(16, 32)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The two pipelines whole on offset spheres: they differ only in how the
// touching triangles are found.
void BM_PipelineTreePairs(benchmark::State& state)
{
    const PairInput in = MakeInput(false, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CSGOperation op;
        SingleMesh a = in.a, b = in.b;
        CSGOperationTestAccess::obbtreecut(op, &a, &b);
        benchmark::DoNotOptimize(CSGOperationTestAccess::AinB(op)->triangleCount());
    }
    state.counters["trisA"] = in.a.triangleCount();
}

void BM_PipelineContactScan(benchmark::State& state)
{
    const PairInput in = MakeInput(false, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CSGOperation op;
        SingleMesh a = in.a, b = in.b;
        CSGOperationTestAccess::obbtreecut2(op, &a, &b);
        benchmark::DoNotOptimize(CSGOperationTestAccess::AinB(op)->triangleCount());
    }
    state.counters["trisA"] = in.a.triangleCount();
}

BENCHMARK(BM_PipelineTreePairs)->DenseRange(4, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipelineContactScan)->DenseRange(4, 6)->Unit(benchmark::kMillisecond);

void BM_ConsistencyThroughTree(benchmark::State& state)
{
    SingleMesh sphere = MakeIcosphere(Vector3(0, 0, 0), 1.0f, static_cast<int>(state.range(0)));
    CSGOperation op;
    int answer = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(answer = CSGOperationTestAccess::isLogicRight(op, &sphere));
    state.counters["tris"] = sphere.triangleCount();
    state.counters["answer"] = answer;
}

void BM_ConsistencyAllPairs(benchmark::State& state)
{
    SingleMesh sphere = MakeIcosphere(Vector3(0, 0, 0), 1.0f, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(WindingAllPairsReference(sphere));
    state.counters["tris"] = sphere.triangleCount();
}

// Icospheres of 1280 to 81920 triangles; subdivision 5 is the 20k case. All
// pairs grow with the square of the count (about 10 s at 20k), so that
// ladder stops at 5k.
BENCHMARK(BM_ConsistencyThroughTree)->DenseRange(3, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConsistencyAllPairs)->DenseRange(3, 4)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

namespace {

// The box hierarchy of the pair search and the ray casts alone: built over
// an icosphere (subdivision 6: 81,920 triangles, 8: 1.3M), then descended
// pair by pair against the same sphere moved.
void BM_BoxTreeBuild(benchmark::State& state)
{
    const SingleMesh m = MakeIcosphere(Vector3(0, 0, 0), 1.0f, int(state.range(0)));
    for (auto _ : state) {
        TriBoxTree tree;
        tree.Build(m, 1e-6f);
        benchmark::DoNotOptimize(tree.Empty());
    }
    state.counters["tris"] = double(m.triangleCount());
}

void BM_BoxTreePairs(benchmark::State& state)
{
    const SingleMesh a = MakeIcosphere(Vector3(0, 0, 0), 1.0f, int(state.range(0)));
    const SingleMesh b = MakeIcosphere(Vector3(0.5f, 0.31f, 0.17f), 1.0f, int(state.range(0)));
    TriBoxTree ta, tb;
    ta.Build(a, 1e-6f);
    tb.Build(b, 1e-6f);
    size_t pairs = 0;
    for (auto _ : state) {
        pairs = 0;
        ta.ForEachOverlappingPair(tb, [&pairs](int32_t, int32_t) { ++pairs; });
        benchmark::DoNotOptimize(pairs);
    }
    state.counters["pairs"] = double(pairs);
}

}  // namespace

BENCHMARK(BM_BoxTreeBuild)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxTreePairs)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);
