// Booleans of machined, printed and scanned parts, where faces lie in one
// another's planes and cuts run along long thin triangles:
//
//   gear        a 60-tooth gear wheel with a bore united with itself moved
//               by a quarter of its width (both caps shared)
//   hinge       a hinge leaf united with a slab lying in its top and bottom
//               face planes
//   relief      a scanned relief of 128 x 128 cells united with itself moved
//               across (bottoms shared)
//   bracket     a block drilled by 24 holes united with a slab through it
//   fandisk     the CGAL fandisk united with itself moved along x (read from
//               $MESHCSG_SAMPLES/good/cgal-fandisk.obj; skipped without it)
//   spheres     two 81,920-triangle icospheres, union
//   spheres_diff  the same, difference
//   sphere_box  an 81,920-triangle icosphere united with a box
//   boss        a 1,024-sided prism with fan caps standing on a box
//   fans        a 1,024-sided prism with fan caps united with itself turned
//               by 7 degrees (fans lying on each other)
//   boxes       a box with every face a 32 x 32 grid united with itself moved
//               by a quarter of its width
//
//   meshcsg_bench --benchmark_filter=BM_Part
//
// BM_Part times the Boolean and the conforming pass (counters boolean_ms,
// conforming_ms) and puts a hash of each output into its label (plain=,
// conforming=), so that a change meant to keep the output can be checked
// bit for bit, and one of the conforming output's triangles by their
// corners, however numbered (surface=). BM_PartStages times the pipeline's stages one by one. With
// MESHCSG_WRITE_OBJ set to a directory each pair is also written there
// (NAME_A.obj, NAME_B.obj) for the tool and for peer libraries.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include <meshcsg/CSGOperation.h>
#include <meshcsg/ConformingResult.h>

#include "mesh_builders.h"
#include "obj_writer.h"
#include "output_hash.h"
#include "part_shapes.h"
#include "stage_timing.h"

namespace {

using namespace meshtest;
using namespace benchparts;

enum Case {
    kGear, kHinge, kRelief, kBracket, kFandisk, kSpheres, kSpheresDiff, kSphereBox, kBoss, kFans, kBoxes, kCaseCount
};
const char* kCaseName[] = {"gear",    "hinge",        "relief",     "bracket", "fandisk", "spheres",
                           "spheres_diff", "sphere_box", "boss",    "fans",    "boxes"};

CSG_OperationType KindOf(int c) { return c == kSpheresDiff ? CSG_Difference : CSG_Union; }

// Moved by a fraction of the solid's width along x.
SingleMesh ShiftedAlongX(const SingleMesh& m, float fraction)
{
    float lo = INFINITY, hi = -INFINITY;
    for (const Vector3& p : m.positionArray) {
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    return Translated(m, {fraction * (hi - lo), 0, 0});
}

std::pair<SingleMesh, SingleMesh> MakeCase(int c)
{
    switch (c) {
    case kGear: {
        const SingleMesh g = GearWheel();
        return {g, ShiftedAlongX(g, 0.25f)};
    }
    case kHinge:
        return {HingeLeaf(), MakeBox({12, -4, 0}, {28, 12, 3})};
    case kRelief: {
        const SingleMesh r = Relief(128);
        return {r, Translated(r, {2.5f, 1.5f, 0})};
    }
    case kBracket:
        return {DrilledBracket(), MakeBox({-3, 9, 1.5f}, {43, 21, 6})};
    case kFandisk: {
        const char* dir = std::getenv("MESHCSG_SAMPLES");
        if (!dir)
            return {};
        const SingleMesh f = ReadObjSample(std::string(dir) + "/good/cgal-fandisk.obj");
        return {f, ShiftedAlongX(f, 0.25f)};
    }
    case kBoss:
        return {MakeBox({-2, -2, -1}, {2, 2, 0}), MakeCylinder({0.1f, 0.05f, 0}, {0.1f, 0.05f, 1}, 1.0f, 1024)};
    case kFans: {
        const SingleMesh p = MakeCylinder({0, 0, 0}, {0, 0, 1}, 1.0f, 1024);
        return {p, Transformed(p, Affine::Rotation({0, 0, 1}, 7.0 * kPi / 180.0))};
    }
    case kBoxes: {
        const SingleMesh b = MakeTessellatedBox({0, 0, 0}, {1, 1, 1}, 32);
        return {b, Translated(b, {0.25f, 0, 0})};
    }
    case kSphereBox:
        return {MakeIcosphere({0, 0, 0}, 1.0f, 6), MakeBox({0.2f, 0.1f, -0.3f}, {1.7f, 1.3f, 1.1f})};
    default:
        return {MakeIcosphere({0, 0, 0}, 1.0f, 6), MakeIcosphere({0.5f, 0.31f, 0.17f}, 1.0f, 6)};
    }
}

const std::pair<SingleMesh, SingleMesh>& Cached(int c)
{
    static std::map<int, std::pair<SingleMesh, SingleMesh>> cache;
    auto it = cache.find(c);
    if (it == cache.end()) {
        it = cache.emplace(c, MakeCase(c)).first;
        if (it->second.first.triangleCount() > 0)
            benchobj::WritePairIfAsked(it->second.first, it->second.second, kCaseName[c]);
    }
    return it->second;
}

using benchhash::Hash;

double MsSince(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// Labels the case; true (and the case skipped) when its inputs are missing.
bool Skipped(benchmark::State& state, int c, const std::pair<SingleMesh, SingleMesh>& in)
{
    state.SetLabel(kCaseName[c]);
    if (in.first.triangleCount() > 0)
        return false;
    state.SkipWithError("set MESHCSG_SAMPLES to the sample corpus");
    return true;
}

void BM_Part(benchmark::State& state)
{
    const int c = int(state.range(0));
    const auto& in = Cached(c);
    if (Skipped(state, c, in))
        return;
    double booleanMs = 0, conformingMs = 0;
    std::string plainHash, conformingHash;
    double geometry = 0;
    int32_t triangles = 0;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        CSGOperation op;
        SingleMesh a = in.first, b = in.second, result("result"), conforming("result");
        op.ExecuteCSGOperation(KindOf(c), &a, &b, &result);
        booleanMs += MsSince(t);
        t = std::chrono::steady_clock::now();
        MakeConformingResult(op, result, &conforming);
        conformingMs += MsSince(t);
        triangles = conforming.triangleCount();
        state.PauseTiming();
        plainHash = Hash(result);
        conformingHash = Hash(conforming);
        geometry = benchhash::Geometry(conforming);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["tris_in"] = double(in.first.triangleCount() + in.second.triangleCount());
    state.counters["tris_out"] = double(triangles);
    state.counters["boolean_ms"] = booleanMs / n;
    state.counters["conforming_ms"] = conformingMs / n;
    char surface[16];
    std::snprintf(surface, sizeof surface, "%08x", unsigned(geometry));
    state.SetLabel(std::string(kCaseName[c]) + " plain=" + plainHash + " conforming=" + conformingHash +
                   " surface=" + surface);
}

// The pipeline's stages one by one.
void BM_PartStages(benchmark::State& state)
{
    const int c = int(state.range(0));
    const auto& in = Cached(c);
    if (Skipped(state, c, in))
        return;
    benchstages::TimeStages(state, in.first, in.second);
}

void Cases(benchmark::internal::Benchmark* b)
{
    for (int c = 0; c < kCaseCount; ++c)
        b->Arg(c);
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_Part)->Apply(Cases);
BENCHMARK(BM_PartStages)->Apply(Cases);
