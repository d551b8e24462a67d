#include "boolean/result_assembly.h"

#include <string>

#include "boolean/reverse_winding.h"

namespace {

// The pieces of B inside A, turned to bound the cavity of the difference.
void TurnOut(SingleMesh& pieces)
{
    ReverseTriangleWinding(&pieces);
    for (Vector3& n : pieces.normalArray)
        n = -n;
}

// result := first, then each further mesh merged in, indices re-based.
void Combine(SingleMesh& result, const SingleMesh& first, SingleMesh* second, SingleMesh& shared)
{
    result = first;
    if (second)
        result.merge(second);
    // The shared pieces join under the result's name; the staging mesh keeps
    // its own name afterwards, by which it is known in its set.
    const std::string stagingName = shared.name;
    shared.name = result.name;
    result.merge(&shared);
    shared.name = stagingName;
}

}  // namespace

bool IsOperationKind(int32_t kind) { return static_cast<uint32_t>(kind) <= static_cast<uint32_t>(CSG_AoutB); }

bool AssembleResult(int32_t kind, const StagingMeshes& s, SingleMesh* result)
{
    if (!result)
        return false;
    if (!IsOperationKind(kind) || !s.AinB || !s.AoutB || !s.BinA || !s.BoutA || !s.coMesh1 || !s.coMesh2) {
        result->setNull();
        return false;
    }
    switch (static_cast<CSG_OperationType>(kind)) {
    case CSG_Intersection:
        Combine(*result, *s.AinB, s.BinA, *s.coMesh1);
        break;
    case CSG_Union:
        Combine(*result, *s.AoutB, s.BoutA, *s.coMesh1);
        break;
    case CSG_Difference:
        TurnOut(*s.BinA);
        Combine(*result, *s.AoutB, s.BinA, *s.coMesh2);
        break;
    case CSG_AinB:
        Combine(*result, *s.AinB, nullptr, *s.coMesh1);
        break;
    case CSG_AoutB:
        Combine(*result, *s.AoutB, nullptr, *s.coMesh2);
        break;
    }
    return true;
}
