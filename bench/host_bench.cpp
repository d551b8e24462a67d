// The host stand-ins on the hot path of a Boolean: building a tree, the
// colliding pairs of two overlapping spheres, one +X ray per triangle, and the
// triangle test on the colliding pairs. Sizes double from 10k to 160k
// triangles per sphere.

#include <meshcsg/ObbTree.h>
#include <meshcsg/RayTriangle.h>
#include <meshcsg/TriTriIntersect.h>
#include <meshcsg/Vector3.h>

#include <array>
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// A triangle that carries its own three corners, with no shared vertex list. Its index in the
// vector serves as its id in the trees.
struct Tri {
    Vector3 p[3];
};

// A UV sphere of about `count` triangles, radius 1, centred at `c`.
std::vector<Tri> sphere(int count, Vector3 c)
{
    // Both divisions truncate, so the mesh can fall a little short of `count`: 10000 gives 100
    // slices and 50 stacks, exactly 10000 triangles, while 20000 gives 141 and 70, which makes
    // 19740. A `count` of 0 would divide by zero in the next line.
    int slices = static_cast<int>(std::sqrt(count));
    int stacks = count / (2 * slices);
    // Row i runs from the +Z pole (i = 0) to the -Z pole (i = stacks), column j once around the
    // axis.
    auto at = [&](int i, int j) {
        float th = float(M_PI) * i / stacks, ph = 2.0f * float(M_PI) * j / slices;
        return c + Vector3(std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th));
    };
    std::vector<Tri> s;
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            // Each grid cell becomes two triangles wound to face outward. In the top row at(0, j)
            // and at(0, j + 1) are the same pole point, so the second triangle there has no area;
            // the row at the other pole likewise yields slivers.
            s.push_back(Tri{{at(i, j), at(i + 1, j), at(i + 1, j + 1)}});
            s.push_back(Tri{{at(i, j), at(i + 1, j + 1), at(i, j + 1)}});
        }
    return s;
}

// The caller owns the returned tree and must release it with DeleteObbtObj.
void* buildTree(const std::vector<Tri>& s)
{
    void* t = CreateObbtObj();
    for (size_t i = 0; i < s.size(); ++i) {
        double c[3][3];
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a)
                c[k][a] = s[i].p[k][a];
        // The id is the index into `s`, which lets the benchmarks look up reported triangles
        // directly in the vector they built the tree from.
        Add1TriToObbt(t, c[0], c[1], c[2], static_cast<int32_t>(i));
    }
    BuildObbt(t);
    return t;
}

void BM_BuildTree(benchmark::State& state)
{
    auto s = sphere(static_cast<int>(state.range(0)), Vector3());
    for (auto _ : state) {
        void* t = buildTree(s);
        // Freeing the tree is inside the timed loop, so the figure covers construction and
        // destruction together.
        DeleteObbtObj(&t);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s.size()));
}

void BM_CollideOverlappingSpheres(benchmark::State& state)
{
    auto a = sphere(static_cast<int>(state.range(0)), Vector3());
    auto b = sphere(static_cast<int>(state.range(0)), Vector3(0.5f, 0.3f, 0.2f));
    void* ta = buildTree(a);
    void* tb = buildTree(b);
    int32_t count = 0;
    for (auto _ : state) {
        ObbtCollide(ta, tb, 0, 0, 1, 1);
        TriCutPair* pairs = nullptr;
        GetCollideTriPair(ta, tb, &pairs, &count);
        benchmark::DoNotOptimize(pairs);
    }
    // The count is overwritten by each iteration, so this is the number of pairs from one query,
    // not a sum.
    state.counters["pairs"] = count;
    DeleteObbtObj(&ta);
    DeleteObbtObj(&tb);
}

// As the classification casts them: from a point of each triangle of A along
// +X against B's tree, with the exact hit test on every candidate.
void BM_RayPerTriangle(benchmark::State& state)
{
    auto a = sphere(static_cast<int>(state.range(0)), Vector3());
    auto b = sphere(static_cast<int>(state.range(0)), Vector3(0.5f, 0.3f, 0.2f));
    void* tb = buildTree(b);
    // One slot per triangle of B, enough for a ray that reports each triangle once.
    std::vector<int32_t> buf(b.size());
    int64_t candidates = 0;
    for (auto _ : state) {
        candidates = 0;
        for (const Tri& t : a) {
            // The mean of two edge midpoints, which weights the corners 1/2, 1/4, 1/4 and so lies
            // inside any triangle with area: (0,0,0), (4,0,0), (0,4,0) gives (1,1,0).
            Vector3 s = (((t.p[0] + t.p[1]) / 2) + ((t.p[0] + t.p[2]) / 2)) / 2;
            const double o[3] = {s.x, s.y, s.z}, d[3] = {1, 0, 0};
            int32_t n = 0;
            FindCollideTrisWithRay(tb, o, d, buf.data(), &n);
            candidates += n;
            for (int32_t k = 0; k < n; ++k) {
                const Tri& q = b[buf[k]];
                Vector3 hit;
                benchmark::DoNotOptimize(IntersectRayTriangle(s, Vector3::UNIT_X, q.p[0], q.p[1], q.p[2], &hit, 0));
            }
        }
    }
    state.counters["candidates/ray"] = double(candidates) / double(a.size());
    // Items are rays, so the rate includes the exact tests on however many candidates each ray
    // brings.
    state.SetItemsProcessed(state.iterations() * int64_t(a.size()));
    DeleteObbtObj(&tb);
}

void BM_TriTriOnCollidingPairs(benchmark::State& state)
{
    auto a = sphere(static_cast<int>(state.range(0)), Vector3());
    auto b = sphere(static_cast<int>(state.range(0)), Vector3(0.5f, 0.3f, 0.2f));
    void* ta = buildTree(a);
    void* tb = buildTree(b);
    ObbtCollide(ta, tb, 0, 0, 1, 1);
    TriCutPair* pairs = nullptr;
    int32_t count = 0;
    GetCollideTriPair(ta, tb, &pairs, &count);
    // The pairs are copied out once before timing, so the loop measures only the gathering of
    // corners and the triangle test.
    std::vector<TriCutPair> list(pairs, pairs + count);
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const TriCutPair& p : list) {
            const Tri &u = a[p.first], &v = b[p.second];
            // Rows 0 to 2 hold the corners of A's triangle, rows 3 to 5 those of B's.
            float c[6][3];
            for (int k = 0; k < 3; ++k)
                for (int x = 0; x < 3; ++x) {
                    c[k][x] = u.p[k][x];
                    c[k + 3][x] = v.p[k][x];
                }
            hits += nodiv_tri_tri_intersect(c[0], c[1], c[2], c[3], c[4], c[5]) != 0;
        }
    }
    state.counters["touching"] = hits;
    state.SetItemsProcessed(state.iterations() * int64_t(list.size()));
    DeleteObbtObj(&ta);
    DeleteObbtObj(&tb);
}

// Every pair of two meshes, as the pair scan without a tree does it: almost
// every pair ends in the early reject.
void BM_TriTriAllPairs(benchmark::State& state)
{
    auto a = sphere(static_cast<int>(state.range(0)), Vector3());
    auto b = sphere(static_cast<int>(state.range(0)), Vector3(0.5f, 0.3f, 0.2f));
    // Nine floats per triangle, corner after corner, so the test can take pointers at offsets 0, 3
    // and 6 and no copying is timed.
    std::vector<std::array<float, 9>> fa, fb;
    for (const auto* src : {&a, &b}) {
        auto& dst = src == &a ? fa : fb;
        for (const Tri& t : *src)
            dst.push_back({t.p[0].x, t.p[0].y, t.p[0].z, t.p[1].x, t.p[1].y, t.p[1].z, t.p[2].x, t.p[2].y, t.p[2].z});
    }
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const auto& u : fa)
            for (const auto& v : fb)
                hits += nodiv_tri_tri_intersect(&u[0], &u[3], &u[6], &v[0], &v[3], &v[6]) != 0;
    }
    state.counters["touching"] = hits;
    // Widened before multiplying, since the product of pairs and iterations can outgrow 32 bits.
    state.SetItemsProcessed(state.iterations() * int64_t(fa.size()) * int64_t(fb.size()));
}

void ladder(benchmark::internal::Benchmark* b)
{
    for (int n = 10000; n <= 160000; n *= 2)
        b->Arg(n);
}

}  // namespace

// Work grows with the square of the size, hence the small arguments: 2000 yields 1936 triangles
// per sphere, already about 3.7 million tests per iteration.
BENCHMARK(BM_TriTriAllPairs)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildTree)->Apply(ladder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollideOverlappingSpheres)->Apply(ladder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RayPerTriangle)->Apply(ladder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriTriOnCollidingPairs)->Apply(ladder)->Unit(benchmark::kMillisecond);
