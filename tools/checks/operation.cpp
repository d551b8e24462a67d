#include "operation.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <meshcsg/ConformingResult.h>

#include "library_log.h"
#include "solid_check.h"

OperationOutcome RunOperation(CSG_OperationType kind, const SingleMesh& a, const SingleMesh& b, bool raw,
                              SingleMesh* result, const std::function<void()>& onConforming)
{
    OperationOutcome out;
    LibraryLog log;
    const auto start = std::chrono::steady_clock::now();
    CSGOperation op;
    SingleMesh plain("result");
    // The library works on copies of its own and only reads its inputs.
    out.status = op.ExecuteCSGOperation(kind, const_cast<SingleMesh*>(&a), const_cast<SingleMesh*>(&b), &plain);
    out.failed = out.status < 0 || (out.status == 0 && !log.messages().empty());
    if (!out.failed && !raw) {
        // On failure the conforming mesh holds a copy of the plain result.
        if (onConforming)
            onConforming();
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
    out.messages = log.messages();
    for (const std::string& told : DescribeLibraryMessages(out.messages))
        out.log += (out.log.empty() ? "" : "; ") + told;
    return out;
}
