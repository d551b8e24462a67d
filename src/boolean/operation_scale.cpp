#include "boolean/operation_scale.h"

bool CSGOperationScale::Of(const CSGOperation& op, tol::Scale* scale)
{
    if (op.mBoxA.isNull() || op.mBoxB.isNull()) {
        *scale = tol::Scale();
        return false;
    }
    *scale = tol::Scale::OfBoxes(op.mBoxA.getMinimum(), op.mBoxA.getMaximum(), op.mBoxB.getMinimum(),
                                 op.mBoxB.getMaximum(), tol::MaxAbsCoord(op.mOffset));
    return true;
}

bool CSGOperationScale::IsOneSidedResult(const CSGOperation& op, const SingleMesh& result)
{
    // The pieces copied, the pieces on faces merged after them (their
    // vertices numbered after the pieces' own).
    auto assembledFrom = [&](const SingleMesh* pieces, const SingleMesh* onFaces) {
        if (!pieces || !onFaces)
            return false;
        const int32_t n = pieces->triangleArray.size(), base = pieces->positionArray.size();
        if (int64_t(result.triangleArray.size()) != int64_t(n) + onFaces->triangleArray.size() ||
            int64_t(result.positionArray.size()) != int64_t(base) + onFaces->positionArray.size())
            return false;
        for (int32_t t = 0; t < n; ++t)
            for (int k = 0; k < 3; ++k)
                if (result.triangleArray[t][k] != pieces->triangleArray[t][k])
                    return false;
        for (int32_t t = 0; t < onFaces->triangleArray.size(); ++t)
            for (int k = 0; k < 3; ++k)
                if (int64_t(result.triangleArray[n + t][k]) != int64_t(base) + onFaces->triangleArray[t][k])
                    return false;
        return true;
    };
    return assembledFrom(op.mAinB, op.mCoMesh1) || assembledFrom(op.mAoutB, op.mCoMesh2);
}

bool CSGOperationScale::IsUncutResult(const CSGOperation& op, const SingleMesh& result)
{
    const bool apart = op.mBoxA.isNull() || op.mBoxB.isNull() || !op.mBoxA.intersects(op.mBoxB);
    if (!apart || !op.mAoutB || !op.mBoutA)
        return false;
    for (const SingleMesh* staged : {op.mAinB, op.mBinA, op.mCoMesh1, op.mCoMesh2})
        if (!staged || staged->triangleArray.size() != 0)
            return false;
    // `parts` written one after the other, each part's indices moved past
    // the vertices of the parts before it.
    auto assembledFrom = [&](std::initializer_list<const SingleMesh*> parts) {
        int64_t vertices = 0, triangles = 0;
        for (const SingleMesh* p : parts) {
            vertices += p->positionArray.size();
            triangles += p->triangleArray.size();
        }
        if (vertices != result.positionArray.size() || triangles != result.triangleArray.size())
            return false;
        int32_t v0 = 0, t0 = 0;
        for (const SingleMesh* p : parts) {
            for (int32_t v = 0; v < p->positionArray.size(); ++v)
                if (!(result.positionArray[v0 + v] == p->positionArray[v]))
                    return false;
            for (int32_t t = 0; t < p->triangleArray.size(); ++t)
                for (int k = 0; k < 3; ++k)
                    if (int64_t(result.triangleArray[t0 + t][k]) != int64_t(v0) + p->triangleArray[t][k])
                        return false;
            v0 += p->positionArray.size();
            t0 += p->triangleArray.size();
        }
        return true;
    };
    return assembledFrom({op.mAoutB}) || assembledFrom({op.mAoutB, op.mBoutA});
}
