#include "operation.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <meshcsg/ConformingResult.h>

#include "library_log.h"

OperationOutcome RunOperation(CSG_OperationType kind, const SingleMesh& a, const SingleMesh& b, bool raw,
                              SingleMesh* result)
{
    OperationOutcome out;
    LibraryLog log;
    const auto start = std::chrono::steady_clock::now();
    SingleMesh copyA = a, copyB = b;
    CSGOperation op;
    SingleMesh plain("result");
    out.status = op.ExecuteCSGOperation(kind, &copyA, &copyB, &plain);
    if (out.status >= 0 && !raw) {
        // On failure the conforming mesh holds a copy of the plain result.
        SingleMesh conforming("result");
        // MESHCSG_CONFORMING_TRACE set: one line per pass on standard error
        // saying how often each of its repairs and fallbacks acted.
        ConformingTrace trace;
        const bool traced = std::getenv("MESHCSG_CONFORMING_TRACE") != nullptr;
        out.conformed = MakeConformingResult(op, plain, &conforming, traced ? &trace : nullptr) == 1;
        if (traced) {
            std::fprintf(stderr, "conforming trace:");
            ForEachConformingCounter(trace, [](const char* name, int64_t n) {
                std::fprintf(stderr, " %s=%lld", name, static_cast<long long>(n));
            });
            std::fprintf(stderr, "\n");
        }
        *result = conforming;
    } else {
        *result = plain;
    }
    out.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    out.log = log.joined();
    return out;
}
