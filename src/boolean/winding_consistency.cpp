// Is a mesh consistent as the outward-wound surface of a solid?
//
// From a point c inside each triangle a ray runs along the triangle's normal
// n. Where the ray enters the solid, c lies in front of the triangle it
// crosses; where it leaves, behind. A ray that starts on an outward-facing
// triangle of a closed surface is outside the solid, so it enters as often as
// it leaves: the front and back counts agree. An inward-facing triangle, or a
// hole through which the ray leaves without crossing the surface, breaks the
// balance. A ray through a shared edge or corner meets several triangles at
// one point; each distinct hit point counts once, for the first triangle (by
// index) that reports it.
//
// The triangles a ray may meet come from a tree over the mesh's own
// triangles; they are tested in ascending index, the order of the scan over
// every triangle, so the same hit decides on a shared point.

#include <meshcsg/CSGOperation.h>
#include <meshcsg/ObbTree.h>
#include <meshcsg/RayTriangle.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "geometry/tri_plane.h"
#include "geometry/triangle.h"
#include "mesh/obb_tree.h"
#include "mesh/triangle_access.h"

namespace {

bool AllCornersExist(const SingleMesh& m)
{
    const int32_t n = m.positionArray.size();
    for (const IndexTriple& t : m.triangleArray)
        if (!IndexTripleValid(t, n))
            return false;
    return true;
}

void Widen(const Vector3& p, double out[3])
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

// The tree over the triangles of one mesh. When no tree can be had, every
// triangle is a candidate of every ray: slower, same answer.
class RayCandidates {
public:
    explicit RayCandidates(const SingleMesh& m) : mTree(m), mCount(m.triangleCount())
    {
        if (mTree.handle())
            mBuffer.resize(static_cast<size_t>(mCount));
    }

    // The triangles the ray from origin along direction may meet, ascending,
    // each once.
    const std::vector<int32_t>& Find(const Vector3& origin, const Vector3& direction)
    {
        mFound.clear();
        if (!mTree.handle()) {
            for (int32_t t = 0; t < mCount; ++t)
                mFound.push_back(t);
            return mFound;
        }
        double o[3], d[3];
        Widen(origin, o);
        Widen(direction, d);
        int32_t found = 0;
        FindCollideTrisWithRay(mTree.handle(), o, d, mBuffer.data(), &found);
        found = std::min(std::max(found, 0), mCount);
        for (int32_t k = 0; k < found; ++k)
            if (mBuffer[static_cast<size_t>(k)] >= 0 && mBuffer[static_cast<size_t>(k)] < mCount)
                mFound.push_back(mBuffer[static_cast<size_t>(k)]);
        std::sort(mFound.begin(), mFound.end());
        mFound.erase(std::unique(mFound.begin(), mFound.end()), mFound.end());
        return mFound;
    }

private:
    ObbTree mTree;
    int32_t mCount;
    std::vector<int32_t> mBuffer;
    std::vector<int32_t> mFound;
};

}  // namespace

int CSGOperation::_isLogicRight(SingleMesh* m)
{
    // No mesh is no solid; a triangle naming a missing vertex is no surface.
    if (!m || !AllCornersExist(*m))
        return 0;
    try {
        const MeshArray<Vector3>& pos = m->positionArray;
        RayCandidates candidates(*m);
        std::vector<Vector3> hits;  // distinct hit points counted for this ray
        CTriangle tri;
        CTriPlane plane;
        for (int32_t i = 0; i < m->triangleCount(); ++i) {
            const IndexTriple& ti = m->triangleArray[i];
            const Vector3& p0 = pos[ti[0]];
            const Vector3& p1 = pos[ti[1]];
            const Vector3& p2 = pos[ti[2]];
            tri.SetVertices(p0, p1, p2);
            const Vector3 n = tri.normal;
            const Vector3 c = ((p0 + p1) / 2.0f + p2) / 2.0f;  // p0/4 + p1/4 + p2/2, inside the triangle

            hits.clear();
            int front = 0, back = 0;
            for (int32_t l : candidates.Find(c, n)) {
                const IndexTriple& tl = m->triangleArray[l];
                const Vector3& q0 = pos[tl[0]];
                const Vector3& q1 = pos[tl[1]];
                const Vector3& q2 = pos[tl[2]];
                Vector3 hit;
                if (!IntersectRayTriangle(c, n, q0, q1, q2, &hit, 0))
                    continue;
                // Hits behind c, and a hit at c itself (the zero vector has
                // no direction), are not along the ray.
                if (!IsSameDirection(hit - c, n))
                    continue;
                if (std::find(hits.begin(), hits.end(), hit) != hits.end())
                    continue;  // an edge or corner shared by several triangles
                hits.push_back(hit);
                plane.SetPoints(q0, q1, q2);
                const Plane::Side side = plane.getSide(c);
                if (side == Plane::POSITIVE_SIDE)
                    ++front;
                else if (side == Plane::NEGATIVE_SIDE)
                    ++back;
            }
            if (front != back)
                return 0;
        }
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;  // cannot tell without memory for the search; not shown consistent
    }
}
