// The road of one call of ExecuteCSGOperation, top to bottom.
//
//   A, B          the host's solids; read, never changed
//   copyA2/copyB2 working copies: checked, brought into one frame (the
//                 offset moves both, exactly, towards the centre of their
//                 common box; input_staging.cpp)
//   copyA1/copyB1 the pipeline's copies of those, into which the cut pieces
//                 come back; meshAIntersect / meshBIntersect hold the
//                 triangles crossing the other solid, coplaneA / coplaneB
//                 those lying in one of its faces (cut_pipeline_stages.h)
//   staging       mAinB, mAoutB, mBinA, mBoutA, mCoMesh1, mCoMesh2: the
//                 classified pieces, kept until the next call
//                 (staging_meshes.h)
//   result        the combination of the staging meshes for the kind, moved
//                 back by the offset (result_assembly.h)
//
// When the solids' boxes are disjoint there is nothing to cut: A lies wholly
// outside B and B wholly outside A.

#include <meshcsg/CSGOperation.h>

#include "boolean/cut_pipeline_stages.h"
#include "boolean/input_staging.h"
#include "boolean/input_validation.h"
#include "boolean/operation_scale.h"
#include "boolean/result_assembly.h"
#include "boolean/staging_meshes.h"
#include "geometry/tolerances.h"
#include "mesh/log.h"
#include "mesh/messages.h"

namespace {

// Cut and classify two solids whose boxes overlap, both in the working
// frame, into the staging meshes. Where the call's scale cannot be held in
// float (surfacesMayTouch false), the stages run only while the surfaces
// stay apart: no decision then needs a band, and the rays alone sort the
// solids. Returns false, the staging meshes untouched, when they touch.
// Out of memory unwinds to ExecuteCSGOperation, which reports the failure
// and empties the result.
bool CutAndClassify(const SingleMesh* a, const SingleMesh* b, const Vector3& frameOrigin,
                    const StagingMeshes& staging, bool surfacesMayTouch)
{
    CutPipelineStages stages(a, b, frameOrigin);
    stages.SeparateByContacts();
    if (!surfacesMayTouch && stages.SurfacesTouch())
        return false;
    stages.SplitCoplanar(staging);
    stages.CutAndMerge();
    stages.Classify(staging, true);
    return true;
}

}  // namespace

int32_t CSGOperation::ExecuteCSGOperation(CSG_OperationType kind, SingleMesh* A, SingleMesh* B, SingleMesh* result)
{
    try {
        _clearAll();
        if (!result) {
            LogText(msg::kInputResultNull);
            return -1;
        }
        // A host's mesh is outside input: nothing is read from it before it
        // has been checked whole.
        if (!ValidateInputMesh(A, "A") || !ValidateInputMesh(B, "B")) {
            result->setNull();
            return -1;
        }
        if (!IsOperationKind(kind)) {
            result->setNull();
            return 0;
        }

        // The inputs stay the caller's; the call works on copies.
        SuperMesh work;
        SingleMesh* copyA = work.createSingleMesh("copyA2");
        SingleMesh* copyB = work.createSingleMesh("copyB2");
        *copyA = *A;
        *copyB = *B;
        PrepareWorkingCopy(*copyA);
        PrepareWorkingCopy(*copyB);

        const StagingMeshes staging{mAinB, mAoutB, mBinA, mBoutA, mCoMesh1, mCoMesh2};
        const int32_t status = _offset(copyA, copyB);
        if (status != 0) {
            // One scale for every stage of the cut, from both solids in the
            // working frame.
            tol::Scale scale;
            CSGOperationScale::Of(*this, &scale);
            const tol::ScaleScope scope(scale);
            if (!CutAndClassify(copyA, copyB, mOffset, staging, scale.Held())) {
                // Float cannot hold bands fit for both solids at once, and
                // where their surfaces meet no answer would be trustworthy.
                _clearAll();
                result->setNull();
                LogText(msg::kScaleBeyondFloat);
                return -1;
            }
        } else {
            *mAoutB = *copyA;
            *mBoutA = *copyB;
        }

        AssembleResult(kind, staging, result);
        _unOffset(result);
        return status;
    } catch (...) {
        // Nothing unwinds into the host: the call ends empty-handed.
        _clearAll();
        if (result)
            result->setNull();
        LogText(msg::kOperationFailed);
        return 0;
    }
}

int32_t CSGOperation::ExecuteCSGOperation(CSG_OperationType kind, SuperMesh* A, SuperMesh* B, SuperMesh* result)
{
    if (!A || !B || !result)
        return -1;
    SingleMesh* out = nullptr;
    try {
        out = result->createSingleMesh("sinmesh");
        SuperMesh work;
        SingleMesh* sA = work.createSingleMesh("sinmeshA");
        SingleMesh* sB = work.createSingleMesh("sinmeshB");
        GatherSolid(*A, *sA);
        GatherSolid(*B, *sB);
        return ExecuteCSGOperation(kind, sA, sB, out);
    } catch (...) {
        _clearAll();
        if (out)
            out->setNull();
        LogText(msg::kOperationFailed);
        return 0;
    }
}

void CSGOperation::obbtreecut2(SingleMesh* a, SingleMesh* b)
{
    if (a == nullptr || b == nullptr)
        return;
    CutAndClassify(a, b, mOffset, StagingMeshes{mAinB, mAoutB, mBinA, mBoutA, mCoMesh1, mCoMesh2}, true);
}
