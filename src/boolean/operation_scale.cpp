#include "boolean/operation_scale.h"

bool CSGOperationScale::Of(const CSGOperation& op, tol::Scale* scale)
{
    if (op.mBoxA.isNull() || op.mBoxB.isNull()) {
        *scale = tol::Scale();
        return false;
    }
    // About the centre of the common box, as the caller's frame would be
    // measured, wherever the offset put the working frame's zero.
    AxisAlignedBox both = op.mBoxA;
    both.merge(op.mBoxB);
    const Vector3 c = both.getCenter();
    *scale = tol::Scale::OfBoxes(op.mBoxA.getMinimum() - c, op.mBoxA.getMaximum() - c, op.mBoxB.getMinimum() - c,
                                 op.mBoxB.getMaximum() - c, tol::MaxAbsCoord(op.mOffset + c));
    return true;
}

namespace {

// Whether `result` is `first`, then `second` (if any) and `onFaces` merged
// after it, as the assembly writes them: the triangles of each its own index
// triples, with the vertices of each numbered after those before.
bool AssembledFrom(const SingleMesh& result, const SingleMesh* first, const SingleMesh* second,
                   const SingleMesh* onFaces)
{
    if (!first || !onFaces)
        return false;
    const SingleMesh* parts[] = {first, second, onFaces};
    int64_t triangles = 0, vertices = 0;
    for (const SingleMesh* part : parts)
        if (part) {
            triangles += part->triangleArray.size();
            vertices += part->positionArray.size();
        }
    if (triangles != result.triangleArray.size() || vertices != result.positionArray.size())
        return false;
    triangles = vertices = 0;
    for (const SingleMesh* part : parts) {
        if (!part)
            continue;
        for (int32_t t = 0; t < part->triangleArray.size(); ++t)
            for (int k = 0; k < 3; ++k)
                if (int64_t(result.triangleArray[int32_t(triangles) + t][k]) !=
                    vertices + part->triangleArray[t][k])
                    return false;
        triangles += part->triangleArray.size();
        vertices += part->positionArray.size();
    }
    return true;
}

}  // namespace

bool CSGOperationScale::IsOneSidedResult(const CSGOperation& op, const SingleMesh& result)
{
    return AssembledFrom(result, op.mAinB, nullptr, op.mCoMesh1) ||
           AssembledFrom(result, op.mAoutB, nullptr, op.mCoMesh2);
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
