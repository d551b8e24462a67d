// Input staging: gathering a super mesh into one solid, bringing a working
// copy into the form the stages read, and bringing the working copies of A
// and B into one frame.
//
// Each copy's own origin is added into its positions. When the bounding
// boxes of the two copies overlap, both are moved into one working frame and
// the result is moved back by the same offset afterwards. Disjoint boxes
// need no cut, and no move.
//
// The offset is chosen per axis so that the move is exact for every
// coordinate: the centre of the box that encloses both where every
// coordinate x of that axis gives x - centre exactly (x within [centre / 2,
// 2 centre], Sterbenz), the nearest such value to the centre where the
// centre itself does not, and no move at all where the box reaches to zero
// or across it. A part far from the origin is so brought near zero, where
// single precision is finest, and a position that no cut touches comes back
// as it went in: moved by the box's centre in float, a corner of a small
// part beside a tall one would come back up to half a float step of the
// working frame off (0.1 from a frame centred at 0.5 as 0.099999994), and
// with it the faces of the part. The bands of the call are taken about the
// box's centre whatever the offset (operation_scale.cpp).

#include "boolean/input_staging.h"

#include <algorithm>

#include <meshcsg/CSGOperation.h>

#include "geometry/attribute_channels.h"

namespace {

template <class T>
void EmptyUnlessPerVertex(MeshArray<T>& attribute, int32_t vertexCount)
{
    if (attribute.size() != vertexCount)
        attribute.removeAll();
}

// The offset of one axis whose coordinates span [lo, hi].
float ExactShift(float lo, float hi)
{
    const float centre = 0.5f * (lo + hi);
    if (lo > 0.0f && hi <= 4.0f * lo)
        return std::min(centre, 2.0f * lo);
    if (hi < 0.0f && lo >= 4.0f * hi)
        return std::max(centre, 2.0f * hi);
    return 0.0f;
}

void MovePositions(SingleMesh& m, const Vector3& by)
{
    for (Vector3& p : m.positionArray)
        p += by;
}

}  // namespace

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

void PrepareWorkingCopy(SingleMesh& copy)
{
    // A mesh without triangles is the empty solid: its positions bound
    // nothing and come into no result.
    if (copy.triangleArray.size() == 0)
        copy.positionArray.removeAll();
    const int32_t vertexCount = copy.positionArray.size();
    ForEachMeshChannel(copy, [&](auto& values) { EmptyUnlessPerVertex(values, vertexCount); });
    copy.triangle16Array.removeAll();
}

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
    const Vector3 lo = both.getMinimum(), hi = both.getMaximum();
    mOffset = Vector3(ExactShift(lo.x, hi.x), ExactShift(lo.y, hi.y), ExactShift(lo.z, hi.z));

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
