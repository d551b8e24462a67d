// Cost of cutting one face into triangles against the face's size: a convex
// ring (a cylinder's cap), a square with a round hole (a drilled plate), and
// a fine cap whose points are rounded to float (most of them then lie within
// rounding of straight, some a hair inside: not quite convex), N points each.
// Time per point should stay about flat as N grows. On the fine cap it does
// not yet: ears cut one after another at the same place fan out from one
// point, and each looks at the points across the whole cap.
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
std::vector<int32_t> Circle(Face* f, int n, bool clockwise, bool inFloat = false)
{
    // Rounded through float arrays: GCC 12 at -O2 drops a float rounding
    // that is widened back to double within one vectorised expression.
    std::vector<float> xs, ys;
    std::vector<int32_t> ring;
    const int32_t first = int32_t(f->points.size());
    for (int i = 0; i < n; ++i) {
        const double a = (clockwise ? -2.0 : 2.0) * kPi * i / n;
        ring.push_back(first + i);
        xs.push_back(float(0.1 + std::cos(a)));
        ys.push_back(float(0.05 + std::sin(a)));
        if (!inFloat)
            f->points.push_back({0.1 + std::cos(a), 0.05 + std::sin(a)});
    }
    if (inFloat)
        for (int i = 0; i < n; ++i)
            f->points.push_back({double(xs[size_t(i)]), double(ys[size_t(i)])});
    return ring;
}

Face MakeFace(int which, int n)
{
    Face f;
    if (which == 0) {
        f.outer = Circle(&f, n, false);
    } else if (which == 2) {
        f.outer = Circle(&f, n, false, true);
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
        benchmark::DoNotOptimize(TriangulatePolygon(f.points, f.outer, f.holes, which == 2 ? 0.0 : 1e-9, &tris));
    }
    state.SetLabel(which == 0 ? "convex ring" : which == 1 ? "square with a round hole" : "fine cap in float");
    state.counters["ns_per_point"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["triangles"] = double(tris.size());
}

BENCHMARK(BM_EarClipping)
    ->ArgsProduct({{0, 1, 2}, {1000, 4000, 16000, 32000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
