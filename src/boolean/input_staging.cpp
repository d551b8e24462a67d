// Input staging: bringing the working copies of A and B into one frame.
//
// Each copy's own origin is added into its positions. When the bounding
// boxes of the two copies overlap, both are moved by minus the centre of the
// box that encloses them both, so that the cut works on coordinates near
// zero, where single precision is finest; the result is moved back by the
// same offset afterwards. Disjoint boxes need no cut, and no move.

#include <meshcsg/CSGOperation.h>

#include "geometry/tolerances.h"
#include "mesh/triangle_access.h"

namespace {

void MovePositions(SingleMesh& m, const Vector3& by)
{
    for (Vector3& p : m.positionArray)
        p += by;
}

}  // namespace

int32_t CSGOperation::_offset(SingleMesh* a, SingleMesh* b)
{
    if (!a || !b)
        return -1;

    AxisAlignedBox both;
    for (Vector3& p : a->positionArray) {
        p += a->origin;
        both.merge(p);
    }
    a->origin = Vector3::ZERO;
    mBoxA = both;

    mBoxB = AxisAlignedBox();
    for (Vector3& p : b->positionArray) {
        p += b->origin;
        mBoxB.merge(p);
    }
    b->origin = Vector3::ZERO;

    if (!mBoxA.intersects(mBoxB)) {
        mOffset = Vector3::ZERO;
        return 0;
    }

    both.merge(mBoxB);
    mOffset = both.getCenter();

    // The boxes follow the meshes into the offset frame.
    mBoxA.setMaximum(mBoxA.getMaximum() - mOffset);
    mBoxA.setMinimum(mBoxA.getMinimum() - mOffset);
    mBoxB.setMaximum(mBoxB.getMaximum() - mOffset);
    mBoxB.setMinimum(mBoxB.getMinimum() - mOffset);

    MovePositions(*a, -mOffset);
    MovePositions(*b, -mOffset);
    return 1;
}

void CSGOperation::_unOffset(SingleMesh* m)
{
    if (!m)
        return;
    MovePositions(*m, mOffset);
}

int32_t CSGOperation::CheckSingleMesh(SingleMesh* m)
{
    if (!m)
        return 0;
    if (m->positionArray.size() == 0 || m->triangleArray.size() == 0)
        return -1;

    const int32_t vertexCount = m->positionArray.size();
    int32_t result = 1;
    // Every triangle is visited, from the last to the first: the check only
    // reads, and reports whether any triangle lacks a normal.
    for (int32_t t = m->triangleArray.size() - 1; t >= 0; --t) {
        const IndexTriple& tri = m->triangleArray[t];
        if (!IndexTripleValid(tri, vertexCount)) {
            // A corner that does not exist gives the triangle no normal either.
            result = -2;
            continue;
        }
        const Vector3& p0 = m->positionArray[tri[0]];
        Vector3 n = (m->positionArray[tri[1]] - p0).crossProduct(m->positionArray[tri[2]] - p0);
        n.normalise();
        // Normalising brings a proper normal to length 1 and leaves the normal
        // of coinciding or collinear corners at (nearly) zero; a NaN corner
        // fails the comparison too.
        if (!(static_cast<double>(n.length()) >= tol::kMinNormalLength))
            result = -2;
    }
    return result;
}
