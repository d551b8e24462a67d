#include "operation.h"

#include <chrono>

#if __has_include(<meshcsg/ConformingResult.h>)
#include <meshcsg/ConformingResult.h>
#define MESHCSG_TOOL_HAS_CONFORMING 1
#else
#define MESHCSG_TOOL_HAS_CONFORMING 0
#endif

#include "library_log.h"

bool ConformingAvailable() { return MESHCSG_TOOL_HAS_CONFORMING != 0; }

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
#if MESHCSG_TOOL_HAS_CONFORMING
        SingleMesh conforming("result");
        out.conformed = MakeConformingResult(op, plain, &conforming) == 1;
        *result = conforming;
#else
        *result = plain;
#endif
    } else {
        *result = plain;
    }
    out.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    out.log = log.joined();
    return out;
}
