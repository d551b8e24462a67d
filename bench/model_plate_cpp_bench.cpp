// A drilled plate as one model: a box of 10 x 10 x 2 minus an N x N grid of
// flush through cylinders of 48 sides (N = 4, 8, 16, 32), evaluated in
// process by EvaluateModel, without the tool's file reading and operand
// checks, on one thread and on four. Counters: the Booleans' summed time
// (boolean_ms), the leaves' (leaf_ms), the result's triangles.
// bench/model_plate_bench.py runs the whole `meshcsg eval` command against
// Manifold on the same tree.
//
//   meshcsg_bench --benchmark_filter=ModelPlate

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "model_eval.h"

namespace {

nlohmann::json PlateModel(int n)
{
    const double pitch = 10.0 / n;
    nlohmann::json parts = nlohmann::json::array();
    parts.push_back({{"box", {{"size", {10, 10, 2}}}}});
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k)
            parts.push_back({{"cylinder", {{"r", 0.3 * pitch}, {"h", 2}, {"segments", 48}}},
                             {"transform", {{"translate", {pitch * (i + 0.5), pitch * (k + 0.5), 0}}}}});
    return {{"meshcsg_model", 1}, {"root", {{"difference", parts}}}};
}

void BM_ModelPlate(benchmark::State& state)
{
    const ModelNode root = ParseModel(PlateModel(int(state.range(0))), "");
    ModelOptions options;
    options.threads = int32_t(state.range(1));
    double booleanMs = 0.0, leafMs = 0.0;
    int64_t triangles = 0;
    for (auto _ : state) {
        const ModelOutcome out = EvaluateModel(root, ModelServices{}, options);
        booleanMs = out.booleanMs;
        leafMs = out.leafMs;
        triangles = out.mesh.triangleCount();
    }
    state.counters["boolean_ms"] = booleanMs;
    state.counters["leaf_ms"] = leafMs;
    state.counters["triangles"] = double(triangles);
}

}  // namespace

BENCHMARK(BM_ModelPlate)
    ->ArgsProduct({{4, 8, 16, 32}, {1, 4}})
    ->ArgNames({"N", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
