// The union of two offset icospheres of 81,920 triangles each, plain and in
// the conforming form: the C++ side of the Python module's overhead
// measurement (bench/python_union_bench.py).
// With MESHCSG_WRITE_ARRAYS set to a directory, the two inputs are written
// there as numpy files (A_vertices.npy, A_faces.npy, B_...), so that the
// Python call is timed on exactly these arrays.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <meshcsg/CSGOperation.h>
#include <meshcsg/ConformingResult.h>

#include "mesh_builders.h"

namespace {

using namespace meshtest;

// numpy's .npy format, version 1.0: magic, header length, a Python dict
// literal padded to 64 bytes, then the C-order data.
void WriteNpy(const std::string& path, const char* descr, int32_t rows, const void* data, size_t bytes)
{
    std::string header = std::string("{'descr': '") + descr + "', 'fortran_order': False, 'shape': (" +
                         std::to_string(rows) + ", 3), }";
    while ((10 + header.size() + 1) % 64 != 0)
        header += ' ';
    header += '\n';
    std::ofstream out(path, std::ios::binary);
    out.write("\x93NUMPY\x01\x00", 8);
    const uint16_t length = static_cast<uint16_t>(header.size());
    const char le[2] = {char(length & 0xff), char(length >> 8)};
    out.write(le, 2);
    out.write(header.data(), std::streamsize(header.size()));
    out.write(static_cast<const char*>(data), std::streamsize(bytes));
}

void WriteArrays(const SingleMesh& m, const std::string& stem)
{
    WriteNpy(stem + "_vertices.npy", "<f4", m.vertexCount(), m.positionArray.data(),
             size_t(m.vertexCount()) * sizeof(Vector3));
    WriteNpy(stem + "_faces.npy", "<i4", m.triangleCount(), m.triangleArray.data(),
             size_t(m.triangleCount()) * sizeof(IndexTriple));
}

struct Pair {
    SingleMesh a, b;
};

const Pair& Spheres()
{
    static const Pair pair = [] {
        Pair p{MakeIcosphere({0, 0, 0}, 1.0f, 6, {}, "A"), MakeIcosphere({0.5f, 0.31f, 0.17f}, 1.0f, 6, {}, "B")};
        if (const char* dir = std::getenv("MESHCSG_WRITE_ARRAYS")) {
            WriteArrays(p.a, std::string(dir) + "/A");
            WriteArrays(p.b, std::string(dir) + "/B");
        }
        return p;
    }();
    return pair;
}

// As a host calls the library: its meshes copied in, one operation object.
void BM_IcosphereUnion(benchmark::State& state)
{
    const Pair& in = Spheres();
    int32_t triangles = 0;
    for (auto _ : state) {
        CSGOperation op;
        SingleMesh a = in.a, b = in.b, result("result");
        op.ExecuteCSGOperation(CSG_Union, &a, &b, &result);
        triangles = result.triangleCount();
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["tris_in"] = double(in.a.triangleCount() + in.b.triangleCount());
    state.counters["tris_out"] = double(triangles);
}

// The same, followed by the conforming form of the result.
void BM_IcosphereUnionConforming(benchmark::State& state)
{
    const Pair& in = Spheres();
    int32_t triangles = 0;
    for (auto _ : state) {
        CSGOperation op;
        SingleMesh a = in.a, b = in.b, result("result"), conforming("result");
        op.ExecuteCSGOperation(CSG_Union, &a, &b, &result);
        MakeConformingResult(op, result, &conforming);
        triangles = conforming.triangleCount();
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["tris_out"] = double(triangles);
}

}  // namespace

BENCHMARK(BM_IcosphereUnion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IcosphereUnionConforming)->Unit(benchmark::kMillisecond);
