#pragma once

// One Boolean through the public entry point, on copies of the inputs, as a
// host makes it: a fresh operation object, the result in a new mesh.

#include <cstdint>

#include <meshcsg/CSGOperation.h>

namespace meshtest {

inline SingleMesh Boolean(CSG_OperationType kind, const SingleMesh& a, const SingleMesh& b,
                          int32_t* status = nullptr)
{
    CSGOperation op;
    SingleMesh inA = a, inB = b;
    SingleMesh result("result");
    const int32_t s = op.ExecuteCSGOperation(kind, &inA, &inB, &result);
    if (status)
        *status = s;
    return result;
}

}  // namespace meshtest
