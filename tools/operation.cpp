/*
 * Runs one Boolean on private copies of the operands and returns the mesh with its status, log
 * text and timing. The conforming step takes the same CSGOperation object and the plain mesh, so
 * it can only follow ExecuteCSGOperation.
 */
#include "operation.h"

#include <chrono>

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
        out.conformed = MakeConformingResult(op, plain, &conforming) == 1;
        *result = conforming;
    } else {
        *result = plain;
    }
    // The clock started before the operands were copied, so the copying counts too.
    out.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    out.log = log.joined();
    return out;
}
