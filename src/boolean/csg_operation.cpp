// The operation object: its staging meshes and the road of one call.
//
// A call copies A and B into working copies, brings them into one frame
// (input staging), lets the cut-and-classify pipeline sort the pieces of both
// surfaces into the staging meshes, assembles the result for the kind and
// moves it back. When the solids' boxes are disjoint there is nothing to cut:
// A lies wholly outside B and B wholly outside A.

#include <meshcsg/CSGOperation.h>

#include <cstddef>

#include "boolean/cut_pipeline_stages.h"
#include "boolean/input_validation.h"
#include "boolean/result_assembly.h"
#include "geometry/tolerances.h"
#include "mesh/log.h"
#include "mesh/messages.h"

namespace {

// The staging meshes in the order they are created (mMissedMesh fifth).
constexpr std::size_t kStagingCount = 7;
constexpr const char* kStagingNames[kStagingCount] = {"mAinB",       "mAoutB",   "mBinA",   "mBoutA",
                                                      "mMissedMesh", "mCoMesh1", "mCoMesh2"};

// Gathers a super mesh into one solid: its first single mesh, then every
// further one of the solid-part type, then the 16-bit triangles of the first
// one as ordinary triangles (the further ones' come in with their merge).
// The 16-bit array is emptied afterwards: its triangles now live in
// triangleArray, and a copy of both would count them twice.
void GatherSolid(const SuperMesh& from, SingleMesh& into)
{
    const uint32_t count = from.getSingleMeshNum();
    const SingleMesh* first = count > 0 ? from.getSingleMesh(0) : nullptr;
    if (!first)
        return;
    into = *first;
    for (uint32_t i = 1; i < count; ++i) {
        const SingleMesh* part = from.getSingleMesh(i);
        if (!part || part->meshType != SingleMesh::kSolidPartType)
            continue;
        if (part->origin == into.origin) {
            into.merge(part);
            continue;
        }
        // The gathered solid is placed by the first mesh's origin; a part
        // placed by another origin keeps its place in the world.
        SingleMesh placed(*part);
        const Vector3 shift = part->origin - into.origin;
        for (Vector3& p : placed.positionArray)
            p += shift;
        into.merge(&placed);
    }
    into.triangleArray.reserve(into.triangleArray.size() + into.triangle16Array.size());
    for (const IndexTriple16& t : into.triangle16Array)
        into.triangleArray.add(IndexTriple(int32_t(t[0]), int32_t(t[1]), int32_t(t[2])));
    into.triangle16Array.removeAll();
}

}  // namespace

CSGOperation::CSGOperation()
{
    SingleMesh** slots[kStagingCount] = {&mAinB, &mAoutB, &mBinA, &mBoutA, &mMissedMesh, &mCoMesh1, &mCoMesh2};
    for (std::size_t i = 0; i < kStagingCount; ++i)
        *slots[i] = mSuperMesh.createSingleMesh(kStagingNames[i]);
}

// Assignment only reads `other`.
CSGOperation::CSGOperation(const CSGOperation& other) : CSGOperation() { *this = const_cast<CSGOperation&>(other); }

CSGOperation::~CSGOperation() { mSuperMesh.setNull(); }

CSGOperation& CSGOperation::operator=(CSGOperation& other)
{
    if (this == &other)
        return *this;
    try {
        // The copy either succeeds whole or leaves this object's meshes as they were.
        mSuperMesh = other.mSuperMesh;
        // The staging references must point at this object's own copies,
        // never at the other object's meshes. The copy holds the other's
        // staging meshes in their order of creation.
        SingleMesh** slots[kStagingCount] = {&mAinB, &mAoutB, &mBinA, &mBoutA, &mMissedMesh, &mCoMesh1, &mCoMesh2};
        for (std::size_t i = 0; i < kStagingCount; ++i) {
            SingleMesh* own = mSuperMesh.getSingleMesh(static_cast<uint32_t>(i));
            *slots[i] = own ? own : mSuperMesh.createSingleMesh(kStagingNames[i]);
            (*slots[i])->name = kStagingNames[i];
        }
    } catch (...) {
        LogText(msg::kAssignmentFailed);
        return *this;
    }
    mOffset = other.mOffset;
    mBoxA = other.mBoxA;
    mBoxB = other.mBoxB;
    return *this;
}

int32_t CSGOperation::_clearAll()
{
    for (uint32_t i = 0; i < mSuperMesh.getSingleMeshNum(); ++i)
        mSuperMesh.getSingleMesh(i)->setNull();
    return 1;
}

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

        const int32_t status = _offset(copyA, copyB);
        if (status != 0) {
            // One scale for every stage of the cut, from both solids in the
            // working frame.
            const tol::Scale scale = tol::Scale::OfBoxes(mBoxA.getMinimum(), mBoxA.getMaximum(), mBoxB.getMinimum(),
                                                         mBoxB.getMaximum(), tol::MaxAbsCoord(mOffset));
            const tol::ScaleScope scope(scale);
            if (scale.Held()) {
                obbtreecut2(copyA, copyB);
            } else {
                // Float cannot hold bands fit for both solids at once. While
                // their surfaces stay apart no decision needs a band and the
                // rays alone sort the solids; where they meet, no answer
                // would be trustworthy.
                const CutStagingMeshes cutStaging{mAinB, mAoutB, mBinA, mBoutA, mCoMesh1, mCoMesh2};
                CutPipelineStages stages(copyA, copyB);
                stages.frameOrigin = mOffset;
                stages.SeparateByContacts();
                if (stages.SurfacesTouch()) {
                    _clearAll();
                    result->setNull();
                    LogText(msg::kScaleBeyondFloat);
                    return -1;
                }
                stages.FinishAfterSeparation(cutStaging);
            }
        } else {
            *mAoutB = *copyA;
            *mBoutA = *copyB;
        }

        StagingMeshes staging;
        staging.AinB = mAinB;
        staging.AoutB = mAoutB;
        staging.BinA = mBinA;
        staging.BoutA = mBoutA;
        staging.coMesh1 = mCoMesh1;
        staging.coMesh2 = mCoMesh2;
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
