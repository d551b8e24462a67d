#pragma once

// Test-only seam onto the private members of CSGOperation (befriended by the
// class); keeps the public interface as narrow as the host sees it.

#include <meshcsg/CSGOperation.h>
#include <meshcsg/ObbTree.h>

class CSGOperationTestAccess {
public:
    static int32_t clearAll(CSGOperation& op) { return op._clearAll(); }
    static int32_t offset(CSGOperation& op, SingleMesh* a, SingleMesh* b) { return op._offset(a, b); }
    static void unOffset(CSGOperation& op, SingleMesh* m) { op._unOffset(m); }
    static void obbtreecut2(CSGOperation& op, SingleMesh* a, SingleMesh* b) { op.obbtreecut2(a, b); }
    static void obbtreecut(CSGOperation& op, SingleMesh* a, SingleMesh* b) { op.obbtreecut(a, b); }
    static void getIntersect(CSGOperation& op, SingleMesh* A, SingleMesh* B, TriCutPair** pairs, int32_t* count,
                             SingleMesh* AI, SingleMesh* BI, SingleMesh* AC, SingleMesh* BC)
    {
        op._getIntersect(A, B, pairs, count, AI, BI, AC, BC);
    }
    static int isLogicRight(CSGOperation& op, SingleMesh* m) { return op._isLogicRight(m); }

    static const Vector3& offsetVector(const CSGOperation& op) { return op.mOffset; }
    static const AxisAlignedBox& boxA(const CSGOperation& op) { return op.mBoxA; }
    static const AxisAlignedBox& boxB(const CSGOperation& op) { return op.mBoxB; }
    static SingleMesh* AinB(const CSGOperation& op) { return op.mAinB; }
    static SingleMesh* AoutB(const CSGOperation& op) { return op.mAoutB; }
    static SingleMesh* BinA(const CSGOperation& op) { return op.mBinA; }
    static SingleMesh* BoutA(const CSGOperation& op) { return op.mBoutA; }
    static SingleMesh* coMesh1(const CSGOperation& op) { return op.mCoMesh1; }
    static SingleMesh* coMesh2(const CSGOperation& op) { return op.mCoMesh2; }
    static SingleMesh* missedMesh(const CSGOperation& op) { return op.mMissedMesh; }
};

// The operation's staging meshes by member name: first the six that the
// pipeline fills by role, then the mesh of missed pieces.
struct StagingMeshAccess {
    const char* name;
    SingleMesh* (*get)(const CSGOperation&);
};
inline const StagingMeshAccess kStagingMeshes[] = {
    {"mAinB", CSGOperationTestAccess::AinB},       {"mAoutB", CSGOperationTestAccess::AoutB},
    {"mBinA", CSGOperationTestAccess::BinA},       {"mBoutA", CSGOperationTestAccess::BoutA},
    {"mCoMesh1", CSGOperationTestAccess::coMesh1}, {"mCoMesh2", CSGOperationTestAccess::coMesh2},
    {"mMissedMesh", CSGOperationTestAccess::missedMesh},
};
constexpr size_t kStagingRoles = 6;
