#pragma once

// The winding-consistency ray test as first described, for checking the
// tree-driven one against and for timing it: every triangle's ray against
// every triangle of the mesh, by rising index, hit points deduplicated by
// exact comparison. 1 when every ray leaves the mesh through as many front
// faces as back faces, else 0.

#include <algorithm>
#include <cstdint>
#include <vector>

#include <meshcsg/RayTriangle.h>
#include <meshcsg/SingleMesh.h>

#include "geometry/tri_plane.h"
#include "geometry/triangle.h"

namespace meshtest {

inline int WindingAllPairsReference(const SingleMesh& m)
{
    const auto& pos = m.positionArray;
    CTriangle tri;
    CTriPlane plane;
    std::vector<Vector3> hits;
    for (int32_t i = 0; i < m.triangleCount(); ++i) {
        const IndexTriple& ti = m.triangleArray[i];
        tri.SetVertices(pos[ti[0]], pos[ti[1]], pos[ti[2]]);
        const Vector3 c = ((pos[ti[0]] + pos[ti[1]]) / 2.0f + pos[ti[2]]) / 2.0f;
        int front = 0, back = 0;
        hits.clear();
        for (int32_t l = 0; l < m.triangleCount(); ++l) {
            const IndexTriple& tl = m.triangleArray[l];
            Vector3 hit;
            if (!IntersectRayTriangle(c, tri.normal, pos[tl[0]], pos[tl[1]], pos[tl[2]], &hit, 0) ||
                !IsSameDirection(hit - c, tri.normal) || std::find(hits.begin(), hits.end(), hit) != hits.end())
                continue;
            hits.push_back(hit);
            plane.SetPoints(pos[tl[0]], pos[tl[1]], pos[tl[2]]);
            Plane::Side s = plane.getSide(c);
            front += s == Plane::POSITIVE_SIDE;
            back += s == Plane::NEGATIVE_SIDE;
        }
        if (front != back)
            return 0;
    }
    return 1;
}

}  // namespace meshtest
