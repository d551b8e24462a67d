// Cost of the conforming pass against the Boolean that it follows, and what
// it makes of the result: triangles, vertices and open edges before and
// after (open edges after exact position matching).
//
//   meshcsg_bench --benchmark_filter=Conforming
//
// Cases: two 81,920-triangle spheres united, a drilled cube, a block
// drilled ten times, each drill fed the conforming result of the one before,
// and the part of one of the spheres inside the other (a one-sided
// selection). out_hash, a hash of the conforming output's positions and
// triangles, tells whether a change of the pass changed what it writes;
// geometry_hash, whether it changed the surface it writes (the triangles
// by their corners, however numbered).
// With MESHCSG_WRITE_OBJ set to a directory, the inputs of the last Boolean
// of each case are written there as OBJ files for timing peer libraries.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <meshcsg/CSGOperation.h>
#include <meshcsg/ConformingResult.h>

#include "conformity_checks.h"
#include "output_hash.h"
#include "obj_writer.h"
#include "mesh_builders.h"
#include "mesh_checks.h"

namespace {

using namespace meshtest;

struct BooleanCase {
    const char* name;
    CSG_OperationType kind;
    SingleMesh a, b;
};

SingleMesh Conforming(CSG_OperationType kind, const SingleMesh& a, const SingleMesh& b)
{
    CSGOperation op;
    SingleMesh inA = a, inB = b, result("result"), out("conforming");
    op.ExecuteCSGOperation(kind, &inA, &inB, &result);
    MakeConformingResult(op, result, &out);
    return out;
}

SingleMesh Drill(int i)
{
    const float x = -1.5f + 0.75f * float(i % 5) + 0.02f * float(i), y = i < 5 ? -0.45f : 0.45f;
    return MakeCylinder({x, y, -1.5f}, {x, y, 1.5f}, 0.25f, 20);
}

const BooleanCase& Case(int which)
{
    static std::vector<BooleanCase> cases;
    if (cases.empty()) {
        cases.push_back({"spheres_81920", CSG_Union, MakeIcosphere({0, 0, 0}, 1.0f, 6),
                         MakeIcosphere({0.5f, 0.31f, 0.17f}, 1.0f, 6)});
        cases.push_back({"drilled_cube", CSG_Difference, MakeBox({-1, -1, -1}, {1, 1, 1}),
                         MakeCylinder({0.1f, 0.2f, -2}, {0.1f, 0.2f, 2}, 0.5f, 32)});
        // The tenth drill, into the conforming result of nine.
        SingleMesh block = MakeBox({-2, -1, -1}, {2, 1, 1});
        for (int i = 0; i < 9; ++i)
            block = Conforming(CSG_Difference, block, Drill(i));
        cases.push_back({"tenth_drill", CSG_Difference, block, Drill(9)});
        cases.push_back({"sphere_inside_sphere_81920", CSG_AinB, cases[0].a, cases[0].b});
        for (const BooleanCase& c : cases)
            benchobj::WritePairIfAsked(c.a, c.b, std::string("conforming_") + c.name);
    }
    return cases[size_t(which)];
}

// FNV-1a over the bytes of the positions and the index triples, folded to
// 32 bits (a counter holds it exactly).
double OutputHash(const SingleMesh& m)
{
    uint64_t h = 14695981039346656037ull;
    auto mix = [&](const void* p, size_t n) {
        const unsigned char* c = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= c[i];
            h *= 1099511628211ull;
        }
    };
    for (const Vector3& p : m.positionArray) {
        const float xyz[3] = {p.x, p.y, p.z};
        mix(xyz, sizeof xyz);
    }
    for (const IndexTriple& t : m.triangleArray) {
        const int32_t v[3] = {t[0], t[1], t[2]};
        mix(v, sizeof v);
    }
    return double(uint32_t(h ^ (h >> 32)));
}

double Ms(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// One Boolean and its conforming pass per iteration; the counters give the
// milliseconds of each and the pass's share of the Boolean.
void BM_ConformingPass(benchmark::State& state)
{
    const BooleanCase& c = Case(int(state.range(0)));
    double opMs = 0.0, passMs = 0.0;
    SingleMesh raw("raw"), out("conforming");
    for (auto _ : state) {
        CSGOperation op;
        SingleMesh a = c.a, b = c.b;
        auto t = std::chrono::steady_clock::now();
        op.ExecuteCSGOperation(c.kind, &a, &b, &raw);
        opMs += Ms(t);
        t = std::chrono::steady_clock::now();
        MakeConformingResult(op, raw, &out);
        passMs += Ms(t);
        benchmark::DoNotOptimize(out.triangleCount());
    }
    const double n = double(state.iterations());
    state.SetLabel(c.name);
    state.counters["boolean_ms"] = opMs / n;
    state.counters["pass_ms"] = passMs / n;
    state.counters["pass_share"] = passMs / opMs;
    const Conformity before = CheckConformity(raw), after = CheckConformity(out);
    state.counters["tris_raw"] = double(raw.triangleCount());
    state.counters["verts_raw"] = double(raw.vertexCount());
    state.counters["open_raw"] = double(before.openEdges);
    state.counters["tris_out"] = double(out.triangleCount());
    state.counters["verts_out"] = double(out.vertexCount());
    state.counters["open_out"] = double(after.openEdges);
    state.counters["nonmanifold_out"] = double(after.nonManifoldEdges);
    state.counters["out_hash"] = OutputHash(out);
    state.counters["geometry_hash"] = benchhash::Geometry(out);
}

BENCHMARK(BM_ConformingPass)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
