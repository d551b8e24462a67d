#pragma once

// The cut-and-classify pipeline's stages run one by one on a pair of solids
// as given (the common offset only moves positions and is left out), each
// stage timed; the benchmark counters of their mean milliseconds.

#include <benchmark/benchmark.h>

#include <chrono>

#include <meshcsg/SingleMesh.h>
#include <meshcsg/SuperMesh.h>

#include "boolean/cut_pipeline_stages.h"

namespace benchstages {

inline void TimeStages(benchmark::State& state, const SingleMesh& a, const SingleMesh& b)
{
    using Clock = std::chrono::steady_clock;
    double ms[5] = {0, 0, 0, 0, 0};  // copies, separate, coplanar, cut and merge, classify
    auto lap = [](Clock::time_point& t) {
        const Clock::time_point now = Clock::now();
        const double d = std::chrono::duration<double, std::milli>(now - t).count();
        t = now;
        return d;
    };
    for (auto _ : state) {
        SuperMesh staging;
        StagingMeshes s{staging.createSingleMesh("mAinB"),    staging.createSingleMesh("mAoutB"),
                        staging.createSingleMesh("mBinA"),    staging.createSingleMesh("mBoutA"),
                        staging.createSingleMesh("mCoMesh1"), staging.createSingleMesh("mCoMesh2")};
        Clock::time_point t = Clock::now();
        CutPipelineStages stages(&a, &b);
        ms[0] += lap(t);
        stages.SeparateByContacts();
        ms[1] += lap(t);
        stages.SplitCoplanar(s);
        ms[2] += lap(t);
        stages.CutAndMerge();
        ms[3] += lap(t);
        stages.Classify(s, true);
        ms[4] += lap(t);
    }
    const double n = double(state.iterations());
    const char* names[5] = {"copies_ms", "separate_ms", "coplanar_ms", "cut_merge_ms", "classify_ms"};
    for (int k = 0; k < 5; ++k)
        state.counters[names[k]] = ms[k] / n;
}

}  // namespace benchstages
