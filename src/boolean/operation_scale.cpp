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
