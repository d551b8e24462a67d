// Union of solids that share face planes or cut one large face many times,
// on ladders of sizes that double from line to line:
//
//   plate     a plate whose top face is an N x N grid of triangles, a box of
//             twelve triangles standing on it (its bottom face, two
//             triangles, lies in the grid's plane);
//   shifted   a box with every face an N x N grid, united with itself moved
//             by a quarter of its width (four shared face planes);
//   fan       a prism over an N-gon with fan caps, united with itself turned
//             7 degrees about its axis (both caps shared);
//   crossed   a box of twelve triangles whose top face is crossed by a UV
//             sphere of about N triangles (one large triangle cut along a
//             circle of small ones);
//   boss      a prism over an N-gon with fan caps standing on a box of
//             twelve triangles (one large triangle covered by a fan);
//   cluster   a box of twelve triangles whose top face N x N small UV
//             spheres of 576 triangles cross (one large triangle cut along
//             many circles).
//
//   meshcsg_bench --benchmark_filter=BM_SharedFace
//
// Counters: triangles in and out, microseconds per input triangle, volume;
// the label holds a hash of the result.
// With MESHCSG_WRITE_OBJ set to a directory, every pair is also written there
// (SHAPE_N_A.obj, SHAPE_N_B.obj) for timing peer libraries on the same input.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <meshcsg/CSGOperation.h>

#include "grid_plate.h"
#include "mesh_builders.h"
#include "mesh_checks.h"
#include "output_hash.h"
#include "pair_cache.h"

namespace {

using namespace meshtest;

enum Shape { kPlate = 0, kShifted = 1, kFan = 2, kCrossed = 3, kBoss = 4, kCluster = 5 };
const char* kShapeName[] = {"plate", "shifted", "fan", "crossed", "boss", "cluster"};

std::pair<SingleMesh, SingleMesh> MakePair(int shape, int n)
{
    const double kPi = 3.14159265358979323846;
    switch (shape) {
    case kPlate:
        return {MakeGridPlate(n), MakeBox({0.3f, 0.27f, 0.0f}, {1.3f, 1.27f, 1.0f})};
    case kShifted: {
        SingleMesh a = MakeTessellatedBox({0, 0, 0}, {1, 1, 1}, n);
        return {a, Translated(a, {0.25f, 0, 0})};
    }
    case kFan: {
        SingleMesh a = MakeCylinder({0, 0, 0}, {0, 0, 1}, 1.0f, n);
        return {a, Transformed(a, Affine::Rotation({0, 0, 1}, 7.0 * kPi / 180.0))};
    }
    case kCluster: {
        SingleMesh spheres("spheres");
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b) {
                const Vector3 c(-1.2f + 2.4f * (a + 0.5f) / n + 0.003f * b, -1.2f + 2.4f * (b + 0.5f) / n + 0.002f * a,
                                0.013f);
                const SingleMesh one = MakeUvSphere(c, 0.9f / n, 12, 24);
                const int32_t base = spheres.positionArray.size();
                for (const Vector3& p : one.positionArray)
                    spheres.positionArray.add(p);
                for (const IndexTriple& t : one.triangleArray)
                    spheres.triangleArray.add(IndexTriple(base + t[0], base + t[1], base + t[2]));
            }
        return {MakeBox({-1.5f, -1.5f, -1.5f}, {1.5f, 1.5f, 0.0f}), spheres};
    }
    case kBoss:
        return {MakeBox({-2, -2, -1}, {2, 2, 0}), MakeCylinder({0.1f, 0.05f, 0}, {0.1f, 0.05f, 1}, 1.0f, n)};
    default: {
        const int segments = std::max(8, int(std::lround(std::sqrt(double(n)))));
        return {MakeBox({-1.5f, -1.5f, -1.5f}, {1.5f, 1.5f, 0.0f}),
                MakeUvSphere({0.1f, 0.05f, 0.013f}, 1.0f, segments / 2 + 1, segments)};
    }
    }
}

const std::pair<SingleMesh, SingleMesh>& Cached(int shape, int n)
{
    static benchobj::PairCache cache(MakePair, kShapeName);
    return cache.Get(shape, n);
}

void BM_SharedFace(benchmark::State& state)
{
    const auto& in = Cached(int(state.range(0)), int(state.range(1)));
    int32_t triangles = 0;
    double volume = 0.0;
    double seconds = 0.0;
    std::string hash;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CSGOperation op;
        SingleMesh a = in.first, b = in.second, result("result");
        op.ExecuteCSGOperation(CSG_Union, &a, &b, &result);
        triangles = result.triangleCount();
        benchmark::DoNotOptimize(triangles);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        volume = SignedVolume(result);
        hash = benchhash::Hash(result);
        state.ResumeTiming();
    }
    const double trisIn = double(in.first.triangleCount() + in.second.triangleCount());
    state.SetLabel(std::string(kShapeName[state.range(0)]) + " hash=" + hash);
    state.counters["tris_in"] = trisIn;
    state.counters["tris_out"] = double(triangles);
    state.counters["us_per_tri_in"] = seconds * 1e6 / double(state.iterations()) / trisIn;
    state.counters["volume"] = volume;
}

void Ladder(benchmark::internal::Benchmark* b)
{
    for (int n = 8; n <= 512; n *= 2)
        b->Args({kPlate, n});
    for (int n = 8; n <= 128; n *= 2)
        b->Args({kShifted, n});
    for (int n = 64; n <= 8192; n *= 2)
        b->Args({kFan, n});
    for (int n = 1000; n <= 256000; n *= 2)
        b->Args({kCrossed, n});
    for (int n = 64; n <= 8192; n *= 2)
        b->Args({kBoss, n});
    for (int n = 2; n <= 32; n *= 2)
        b->Args({kCluster, n});
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_SharedFace)->Apply(Ladder);
