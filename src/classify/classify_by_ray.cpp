// Inside/outside of surface pieces by casting rays against the other solid.
//
// A ray from sample point S meets the other solid's surface first at its
// nearest hit; where the ray enters there (S in front of the hit triangle) S
// is outside, where it leaves (S behind it) S is inside. That nearest hit is
// trustworthy only when it is a proper crossing of the interior of one
// triangle: rays that start on the surface, run along a face, pass through an
// edge or a corner, or meet several triangles at once that disagree, are cast
// again in another direction. Axis-aligned models make +X rays graze faces
// and hit edges all the time, hence the further directions run along no axis.

#include "classify/classify_by_ray.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <meshcsg/ObbTree.h>
#include <meshcsg/RayTriangle.h>

#include "cutting/tri_box_tree.h"
#include "geometry/tolerances.h"
#include "geometry/tri_plane.h"

namespace {

// +X first, then directions that share no plane with the axes.
const Vector3 kRawDirections[] = {
    Vector3(1.0f, 0.0f, 0.0f),           Vector3(0.8660f, 0.3907f, 0.3123f), Vector3(-0.3420f, 0.8480f, 0.4051f),
    Vector3(0.2756f, -0.4226f, 0.8633f), Vector3(-0.7071f, -0.5299f, 0.4695f),
    Vector3(0.1908f, 0.6157f, -0.7645f), Vector3(-0.5736f, 0.2419f, -0.7826f),
    Vector3(0.6293f, -0.7193f, -0.2940f),
};
constexpr int kDirectionCount = sizeof(kRawDirections) / sizeof(kRawDirections[0]);

const Vector3& Direction(int k)
{
    static const struct Table {
        Vector3 d[kDirectionCount];
        Table()
        {
            for (int i = 0; i < kDirectionCount; ++i) {
                d[i] = kRawDirections[i];
                d[i].normalise();
            }
        }
    } table;
    return table.d[k];
}

struct Hit {
    float distance;
    int32_t tri;
};

bool TriangleCorners(const SingleMesh& m, int32_t k, Vector3 q[3])
{
    if (!TriangleIndicesValid(m, k))
        return false;
    const IndexTriple& t = m.triangleArray[k];
    for (int c = 0; c < 3; ++c)
        q[c] = m.positionArray[t[c]];
    return true;
}

// Smallest barycentric coordinate of h (a point of the triangle's plane), in
// double; 0 for a degenerate triangle.
double SmallestBarycentric(const Vector3 q[3], const Vector3& h)
{
    const double e1[3] = {double(q[1].x) - q[0].x, double(q[1].y) - q[0].y, double(q[1].z) - q[0].z};
    const double e2[3] = {double(q[2].x) - q[0].x, double(q[2].y) - q[0].y, double(q[2].z) - q[0].z};
    const double w[3] = {double(h.x) - q[0].x, double(h.y) - q[0].y, double(h.z) - q[0].z};
    auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const double d11 = dot(e1, e1), d12 = dot(e1, e2), d22 = dot(e2, e2);
    const double dw1 = dot(w, e1), dw2 = dot(w, e2);
    const double denom = d11 * d22 - d12 * d12;
    if (!(denom > 0.0))
        return 0.0;
    const double v = (d22 * dw1 - d12 * dw2) / denom;
    const double u = (d11 * dw2 - d12 * dw1) / denom;
    return std::fmin(1.0 - u - v, std::fmin(u, v));
}

RayVerdict SideOf(float s) { return s > 0.0f ? RAY_OUTSIDE : RAY_INSIDE; }

bool OnPlane(float s) { return !(static_cast<double>(s) > tol::kPlaneSide || static_cast<double>(s) < -tol::kPlaneSide); }

}  // namespace

RayVerdict CastClassifyingRay(void* tree, const SingleMesh& solid, const Vector3& origin, const Vector3& direction,
                              std::vector<int32_t>& candidates, RayVerdict* lean)
{
    RayVerdict dummy;
    RayVerdict& leaning = lean ? *lean : dummy;
    const double o[3] = {origin.x, origin.y, origin.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    int32_t count = 0;
    if (!candidates.empty())
        FindCollideTrisWithRay(tree, o, d, candidates.data(), &count);
    if (count < 0)
        count = 0;
    if (count > static_cast<int32_t>(candidates.size()))
        count = static_cast<int32_t>(candidates.size());

    // Nearest hit; ties keep the earlier candidate.
    Hit nearest{tol::kNoHitDistance, -1};
    Vector3 q[3];
    Vector3 hitPoint;
    Vector3 nearestPoint;
    for (int32_t c = 0; c < count; ++c) {
        const int32_t k = candidates[static_cast<size_t>(c)];
        if (!TriangleCorners(solid, k, q))
            continue;
        if (!IntersectRayTriangle(origin, direction, q[0], q[1], q[2], &hitPoint, 0))
            continue;
        const float dist = (hitPoint - origin).length();
        if (dist < nearest.distance) {
            nearest = Hit{dist, k};
            nearestPoint = hitPoint;
        }
    }
    if (nearest.tri < 0) {
        leaning = RAY_MISSES;
        return RAY_MISSES;
    }

    TriangleCorners(solid, nearest.tri, q);
    const CTriPlane plane(q[0], q[1], q[2]);
    const float s = plane.getDistance(origin);
    if (OnPlane(s)) {
        leaning = RAY_UNCLEAR_ON_PLANE;
        return RAY_UNCLEAR_ON_PLANE;
    }
    leaning = SideOf(s);
    if (std::fabs(static_cast<double>(plane.normal.dotProduct(direction))) < tol::kRayGrazingCos)
        return RAY_UNCLEAR_GRAZING;
    if (SmallestBarycentric(q, nearestPoint) < tol::kRayEdgeBarycentric)
        return RAY_UNCLEAR_NEAR_EDGE;

    // Other hits at the same distance must agree with the nearest one.
    const double tie = tol::kRayTieRelative * std::fmax(1.0, static_cast<double>(nearest.distance));
    for (int32_t c = 0; c < count; ++c) {
        const int32_t k = candidates[static_cast<size_t>(c)];
        if (k == nearest.tri || !TriangleCorners(solid, k, q))
            continue;
        if (!IntersectRayTriangle(origin, direction, q[0], q[1], q[2], &hitPoint, 0))
            continue;
        const float dist = (hitPoint - origin).length();
        if (static_cast<double>(dist) - nearest.distance > tie)
            continue;
        const CTriPlane other(q[0], q[1], q[2]);
        const float so = other.getDistance(origin);
        if (OnPlane(so) || SideOf(so) != leaning)
            return RAY_UNCLEAR_TIED_HITS;
    }
    return leaning;
}

bool PointInsideByRays(void* tree, const SingleMesh& solid, const Vector3& point, std::vector<int32_t>& candidates)
{
    int insideVotes = 0;
    int outsideVotes = 0;
    for (int k = 0; k < kDirectionCount; ++k) {
        RayVerdict lean = RAY_MISSES;
        switch (CastClassifyingRay(tree, solid, point, Direction(k), candidates, &lean)) {
        case RAY_MISSES:
        case RAY_OUTSIDE:
            return false;
        case RAY_INSIDE:
            return true;
        case RAY_UNCLEAR_ON_PLANE:
            // The point lies on the other surface: this ray tells nothing.
            break;
        case RAY_UNCLEAR_GRAZING:
        case RAY_UNCLEAR_NEAR_EDGE:
        case RAY_UNCLEAR_TIED_HITS:
            (lean == RAY_INSIDE ? insideVotes : outsideVotes) += 1;
            break;
        }
    }
    return insideVotes > outsideVotes;
}

namespace {

void ClassifySide(const SingleMesh& copy, void* otherTree, const SingleMesh& otherSolid, SingleMesh& inside,
                  SingleMesh& outside, std::vector<int32_t>& candidates)
{
    for (int32_t i = 0; i < copy.triangleArray.size(); ++i) {
        Vector3 p[3];
        if (!TriangleCorners(copy, i, p))
            continue;
        const Vector3 m01 = (p[0] + p[1]) / 2.0f;
        const Vector3 m02 = (p[0] + p[2]) / 2.0f;
        const Vector3 sample = (m01 + m02) / 2.0f;
        SingleMesh& target = PointInsideByRays(otherTree, otherSolid, sample, candidates) ? inside : outside;
        target.triangleArray.add(copy.triangleArray[i]);
    }
}

}  // namespace

int32_t ClassifyByRay(void* treeA, void* treeB, const SingleMesh* meshA, const SingleMesh* meshB,
                      const SingleMesh* copyA, const SingleMesh* copyB, SingleMesh* mAinB, SingleMesh* mAoutB,
                      SingleMesh* mBinA, SingleMesh* mBoutA)
{
    if (!meshA || !meshB || !copyA || !copyB || !mAinB || !mAoutB || !mBinA || !mBoutA)
        return 0;
    *mAinB = *copyA;
    mAinB->triangleArray.removeAll();
    *mAoutB = *copyA;
    mAoutB->triangleArray.removeAll();
    *mBinA = *copyB;
    mBinA->triangleArray.removeAll();
    *mBoutA = *copyB;
    mBoutA->triangleArray.removeAll();

    const int32_t size = std::max(GetTriNumFromObbt(treeA), GetTriNumFromObbt(treeB));
    std::vector<int32_t> candidates;
    try {
        candidates.assign(static_cast<size_t>(size > 0 ? size : 0), 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    ClassifySide(*copyA, treeB, *meshB, *mAinB, *mAoutB, candidates);
    ClassifySide(*copyB, treeA, *meshA, *mBinA, *mBoutA, candidates);
    return 1;
}
