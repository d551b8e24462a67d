// Cost of cutting one face into triangles against the face's size: a convex
// ring (a cylinder's cap) and a square with a round hole (a drilled plate),
// N points each. Time per point should stay about flat as N grows.
//
//   meshcsg_bench --benchmark_filter=EarClipping

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/polygon_triangulation.h"

namespace {

const double kPi = 3.14159265358979323846;

struct Face {
    std::vector<PolygonPoint> points;
    std::vector<int32_t> outer;
    std::vector<std::vector<int32_t>> holes;
};

// `n` points on a unit circle, added to the face's points: counter-clockwise
// (an outer ring) or clockwise (a hole).
std::vector<int32_t> Circle(Face* f, int n, bool clockwise)
{
    std::vector<int32_t> ring;
    for (int i = 0; i < n; ++i) {
        const double a = (clockwise ? -2.0 : 2.0) * kPi * i / n;
        ring.push_back(int32_t(f->points.size()));
        f->points.push_back({0.1 + std::cos(a), 0.05 + std::sin(a)});
    }
    return ring;
}

Face MakeFace(int which, int n)
{
    Face f;
    if (which == 0) {
        f.outer = Circle(&f, n, false);
    } else {
        f.points = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
        f.outer = {0, 1, 2, 3};
        f.holes.push_back(Circle(&f, n, true));
    }
    return f;
}

void BM_EarClipping(benchmark::State& state)
{
    const int which = int(state.range(0)), n = int(state.range(1));
    const Face f = MakeFace(which, n);
    std::vector<std::array<int32_t, 3>> tris;
    for (auto _ : state) {
        tris.clear();
        benchmark::DoNotOptimize(TriangulatePolygon(f.points, f.outer, f.holes, 1e-9, &tris));
    }
    state.SetLabel(which == 0 ? "convex ring" : "square with a round hole");
    state.counters["ns_per_point"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["triangles"] = double(tris.size());
}

BENCHMARK(BM_EarClipping)
    ->ArgsProduct({{0, 1}, {1000, 4000, 16000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
