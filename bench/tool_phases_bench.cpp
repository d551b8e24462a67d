// The tool's own phases around the Boolean, on the operands and result of
// two 81,920-triangle icospheres united: reading an operand's OBJ text
// (the own reader), welding it, the result's measures for the summary, and
// writing the result as OBJ. BM_GuardedBoolean (operand_check_bench.cpp)
// is the Boolean they surround; BM_OperandChecks the checks of one operand.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include <meshcsg/CSGOperation.h>
#include <meshcsg/ConformingResult.h>

#include "mesh_builders.h"
#include "mesh_stats.h"
#include "mesh_writers.h"
#include "obj_reader.h"
#include "weld.h"

namespace {

using namespace meshtest;

std::string TempPath(const char* name) { return "/tmp/meshcsg-bench-" + std::to_string(::getpid()) + "-" + name; }

std::string FileText(const std::string& path)
{
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[1 << 16];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// The OBJ text of one operand as the tool writes it.
const std::string& OperandText()
{
    static const std::string text = [] {
        const std::string path = TempPath("operand.obj");
        WriteObj(path, MakeIcosphere({0, 0, 0}, 1.0f, 6, {}, "A"));
        std::string t = FileText(path);
        std::remove(path.c_str());
        return t;
    }();
    return text;
}

// The conforming union of the two spheres.
const SingleMesh& Result()
{
    static const SingleMesh result = [] {
        SingleMesh a = MakeIcosphere({0, 0, 0}, 1.0f, 6, {}, "A");
        SingleMesh b = MakeIcosphere({0.5f, 0.31f, 0.17f}, 1.0f, 6, {}, "B");
        CSGOperation op;
        SingleMesh plain("plain"), conforming("result");
        op.ExecuteCSGOperation(CSG_Union, &a, &b, &plain);
        MakeConformingResult(op, plain, &conforming);
        return conforming;
    }();
    return result;
}

void BM_ToolReadObj(benchmark::State& state)
{
    const std::string& text = OperandText();
    for (auto _ : state) {
        SingleMesh m("obj");
        std::string name;
        bool closed = false;
        benchmark::DoNotOptimize(ReadPlainObj(text, m, name, closed));
        benchmark::DoNotOptimize(m.triangleCount());
    }
    state.counters["MB"] = double(text.size()) / 1e6;
}
BENCHMARK(BM_ToolReadObj)->Unit(benchmark::kMillisecond);

void BM_ToolWeld(benchmark::State& state)
{
    SingleMesh m("obj");
    std::string name;
    bool closed = false;
    ReadPlainObj(OperandText(), m, name, closed);
    for (auto _ : state) {
        SingleMesh w = WeldVertices(m);
        benchmark::DoNotOptimize(w.vertexCount());
    }
}
BENCHMARK(BM_ToolWeld)->Unit(benchmark::kMillisecond);

void BM_ToolResultStats(benchmark::State& state)
{
    const SingleMesh& r = Result();
    for (auto _ : state) {
        MeshStats s = ComputeMeshStats(r);
        benchmark::DoNotOptimize(s.openEdges);
    }
    state.counters["triangles"] = double(r.triangleCount());
}
BENCHMARK(BM_ToolResultStats)->Unit(benchmark::kMillisecond);

void BM_ToolWriteObj(benchmark::State& state)
{
    const SingleMesh& r = Result();
    const std::string path = TempPath("result.obj");
    for (auto _ : state)
        WriteObj(path, r);
    std::remove(path.c_str());
}
BENCHMARK(BM_ToolWriteObj)->Unit(benchmark::kMillisecond);

}  // namespace
