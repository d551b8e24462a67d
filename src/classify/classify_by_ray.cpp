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
#include <cstdint>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include <meshcsg/RayTriangle.h>

#include "geometry/plane_side.h"
#include "geometry/tolerances.h"
#include "geometry/tri_plane.h"
#include "mesh/buckets.h"
#include "mesh/tri_box_tree.h"
#include "mesh/triangle_access.h"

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
// double; -1 for a degenerate triangle.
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
        return -1.0;
    const double v = (d22 * dw1 - d12 * dw2) / denom;
    const double u = (d11 * dw2 - d12 * dw1) / denom;
    return std::fmin(1.0 - u - v, std::fmin(u, v));
}

RayVerdict SideOf(int side) { return side > 0 ? RAY_OUTSIDE : RAY_INSIDE; }

}  // namespace

RayTarget::RayTarget(const SingleMesh& m, const TriBoxTree* prebuilt, float frameOffset)
    : solid(m), index(prebuilt ? *prebuilt : mOwn)
{
    // The call's scale; a target built on its own takes its solid's.
    const tol::Scale scale = tol::InCall() ? tol::CallScale() : tol::Scale::OfMeshes(&m, nullptr);
    // The hit test accepts points a rounding away from a triangle's edges.
    if (!prebuilt)
        mOwn.Build(m, scale.ContactBoxPad());
    mSurfaceBand = scale.PlaneSide();
    mReach = scale.RayReach();
    mTie = scale.RayTie();
    const double callerScale = static_cast<double>(std::fabs(frameOffset)) + scale.Length();
    mSurfaceBandReliable =
        mSurfaceBand >= tol::kSharedSurfaceRoundings * tol::kFloatRounding * callerScale;
}

RayVerdict CastClassifyingRay(const RayTarget& target, const Vector3& origin, const Vector3& direction,
                              RayVerdict* lean)
{
    RayVerdict dummy;
    RayVerdict& leaning = lean ? *lean : dummy;
    const SingleMesh& solid = target.solid;
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};

    // Nearest hit, and every hit within the tie distance of it.
    const float reach = target.reach();
    Hit nearest{reach, -1};
    Vector3 nearestPoint;
    std::vector<RayTarget::Hit>& hits = target.hits;
    hits.clear();
    const double tieSlack = target.tie();
    auto tieBound = [tieSlack](float distance) { return static_cast<float>(distance + tieSlack); };
    target.index.QueryRay(o, d, reach, [&](int32_t k) {
        Vector3 q[3];
        Vector3 hitPoint;
        if (TriangleCorners(solid, k, q) && IntersectRayTriangle(origin, direction, q[0], q[1], q[2], &hitPoint, 0)) {
            const float dist = (hitPoint - origin).length();
            if (dist < nearest.distance || (dist == nearest.distance && k < nearest.tri)) {
                nearest = Hit{dist, k};
                nearestPoint = hitPoint;
            }
            if (dist <= tieBound(nearest.distance))
                hits.push_back(RayTarget::Hit{dist, k, hitPoint});
        }
        return nearest.tri < 0 ? reach : tieBound(nearest.distance);
    });
    if (nearest.tri < 0) {
        leaning = RAY_MISSES;
        return RAY_MISSES;
    }

    // The origin's side of the hit triangle: the one rule for a point
    // against an input triangle's plane, in double from its corners.
    Vector3 q[3];
    TriangleCorners(solid, nearest.tri, q);
    const TrianglePlane plane(q[0], q[1], q[2]);
    const int side = plane.Side(origin, target.surfaceBand());
    if (side == 0) {
        leaning = RAY_UNCLEAR_ON_PLANE;
        return RAY_UNCLEAR_ON_PLANE;
    }
    leaning = SideOf(side);
    if (std::fabs(plane.NormalDot(direction)) < tol::kRayGrazingCos)
        return RAY_UNCLEAR_GRAZING;
    if (SmallestBarycentric(q, nearestPoint) < tol::kRayEdgeBarycentric)
        return RAY_UNCLEAR_NEAR_EDGE;

    // Other hits at the same distance must agree with the nearest one.
    const float tie = tieBound(nearest.distance);
    for (const RayTarget::Hit& h : hits) {
        if (h.tri == nearest.tri || h.distance > tie)
            continue;
        TriangleCorners(solid, h.tri, q);
        const int otherSide = TrianglePlane(q[0], q[1], q[2]).Side(origin, target.surfaceBand());
        if (otherSide == 0 || SideOf(otherSide) != leaning)
            return RAY_UNCLEAR_TIED_HITS;
    }
    return leaning;
}

namespace {

// The triangles of the target whose boxes meet the box of the surface band
// around the point: every triangle within the band of it is among them. In
// the target's scratch list.
const std::vector<int32_t>& TrianglesNear(const RayTarget& target, const Vector3& point)
{
    const float reach = static_cast<float>(target.surfaceBand());
    TriBox box;
    const float p[3] = {point.x, point.y, point.z};
    for (int c = 0; c < 3; ++c) {
        box.mn[c] = p[c] - reach;
        box.mx[c] = p[c] + reach;
    }
    std::vector<int32_t>& candidates = target.candidates;
    candidates.clear();
    target.index.Query(box, candidates);
    return candidates;
}

// The triangle of `solid` that a point of its own surface lies on: within the
// band of its plane, over it, and facing the way of the unit `normal` within
// kOrientAngle; the nearest in plane distance (then the lowest index). -1
// when there is none.
int32_t OwnTriangleAt(const RayTarget& own, const Vector3& point, const Vector3& unit)
{
    const double band = own.surfaceBand();
    const std::vector<int32_t>& candidates = TrianglesNear(own, point);
    const double parallel = std::cos(static_cast<double>(tol::kOrientAngle));
    int32_t best = -1;
    double bestDistance = 0.0;
    for (int32_t k : candidates) {
        Vector3 q[3];
        if (!TriangleCorners(own.solid, k, q))
            continue;
        const TrianglePlane plane(q[0], q[1], q[2]);
        double s = 0.0;
        if (!plane.HasPlane() || plane.Side(point, band, &s) != 0)
            continue;
        if (!(plane.NormalDot(unit) >= parallel))
            continue;
        if (!(SmallestBarycentric(q, plane.Foot(point, s)) >= -tol::kOnSurfaceBarycentric))
            continue;
        const double d = std::fabs(s);
        if (best < 0 || d < bestDistance || (d == bestDistance && k < best)) {
            best = k;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace

SurfaceFacing SurfaceFacingAt(const RayTarget& target, const Vector3& point, const Vector3& normal,
                              const Vector3* corners, const RayTarget* own)
{
    const double band = target.surfaceBand();
    const std::vector<int32_t>& candidates = TrianglesNear(target, point);

    // Only a face parallel to the piece can be the surface it shares: a face
    // that meets it at an angle (a wall standing on a floor) is not.
    // The piece's unit normal, in double (a large piece's float normal
    // overflows when normalised).
    const double nl = std::sqrt(double(normal.x) * normal.x + double(normal.y) * normal.y + double(normal.z) * normal.z);
    if (!(nl > 0.0 && nl < HUGE_VAL))
        return NOT_ON_SURFACE;
    const Vector3 unit(float(normal.x / nl), float(normal.y / nl), float(normal.z / nl));
    const double parallel = std::cos(static_cast<double>(tol::kOrientAngle));
    // A piece lying whole within the band of a face's plane is in that plane
    // at the call's resolution even where it meets it at a small angle: a
    // sliver left between two walls a hair apart in angle crosses the other
    // solid's wall within the band everywhere, so that no cut can part it
    // and no ray can tell its side.
    const double candidate = std::cos(tol::kCoplanarCandidateAngle);
    int32_t best = -1;
    double bestDistance = 0.0;
    double bestFacing = 0.0;
    int bestSide = 0;
    bool bestShared = true;
    bool ownLooked = false;
    int32_t ownTri = -1;
    Vector3 ownCorners[3];
    for (int32_t k : candidates) {
        Vector3 q[3];
        if (!TriangleCorners(target.solid, k, q))
            continue;
        const TrianglePlane plane(q[0], q[1], q[2]);
        double s = 0.0;
        if (!plane.HasPlane() || plane.Side(point, band, &s) != 0)
            continue;
        const double facing = plane.NormalDot(unit);
        if (!(std::fabs(facing) >= parallel)) {
            const bool inBand = corners && std::fabs(facing) >= candidate && plane.Side(corners[0], band) == 0 &&
                                plane.Side(corners[1], band) == 0 && plane.Side(corners[2], band) == 0;
            if (!inBand)
                continue;
        }
        const Vector3 foot = plane.Foot(point, s);
        if (!(SmallestBarycentric(q, foot) >= -tol::kOnSurfaceBarycentric))
            continue;
        bool shared = true;
        int side = 0;
        if (own) {
            if (!ownLooked) {
                ownLooked = true;
                ownTri = OwnTriangleAt(*own, point, unit);
                if (ownTri >= 0)
                    TriangleCorners(own->solid, ownTri, ownCorners);
            }
            // A face crossing the piece's own face: the cut parted the piece
            // along its plane to within the crossing band.
            if (ownTri >= 0 && corners && !CoplanarPair(ownCorners, q, band)) {
                const double crossing = tol::CallScale().CrossingSide();
                int front = 0, behind = 0;
                for (int c = 0; c < 3; ++c) {
                    const int cs = plane.Side(corners[c], crossing);
                    front += cs > 0;
                    behind += cs < 0;
                }
                if ((front > 0) != (behind > 0)) {
                    shared = false;
                    side = front > 0 ? 1 : -1;
                }
            }
        }
        // Shared surface first, then the nearest in plane distance.
        const double d = std::fabs(static_cast<double>(s));
        const bool better = best < 0 || (shared != bestShared ? shared
                                                              : d < bestDistance || (d == bestDistance && k < best));
        if (!better)
            continue;
        best = k;
        bestDistance = d;
        bestFacing = facing;
        bestSide = side;
        bestShared = shared;
    }
    if (best < 0)
        return NOT_ON_SURFACE;
    if (!bestShared)
        return bestSide > 0 ? NEAR_IN_FRONT : (bestSide < 0 ? NEAR_BEHIND : NOT_ON_SURFACE);
    return bestFacing > 0.0 ? ON_SAME_FACING : ON_OPPOSITE_FACING;
}

bool PointInsideByRays(const RayTarget& target, const Vector3& point, bool* clear)
{
    if (clear)
        *clear = true;
    int insideVotes = 0;
    int outsideVotes = 0;
    for (int k = 0; k < kDirectionCount; ++k) {
        RayVerdict lean = RAY_MISSES;
        switch (CastClassifyingRay(target, point, Direction(k), &lean)) {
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
    if (clear)
        *clear = false;
    return insideVotes > outsideVotes;
}

namespace {

int32_t FindRoot(std::vector<int32_t>& parent, int32_t t)
{
    while (parent[static_cast<size_t>(t)] != t) {
        parent[static_cast<size_t>(t)] = parent[static_cast<size_t>(parent[static_cast<size_t>(t)])];
        t = parent[static_cast<size_t>(t)];
    }
    return t;
}

// Side of triangle i of `copy` against the other solid, from its sample
// point. For a cut piece (`piece`) whose sample lies on the other surface,
// the facing decides: inside only on a face that faces the same way, and
// then only when `sameFacingInside` (A's pieces, not B's).
bool SampleInside(const SingleMesh& copy, int32_t i, const RayTarget& other, const RayTarget* own, bool piece,
                  bool sameFacingInside, bool* clear)
{
    Vector3 p[3];
    TriangleCorners(copy, i, p);
    const Vector3 m01 = (p[0] + p[1]) / 2.0f;
    const Vector3 m02 = (p[0] + p[2]) / 2.0f;
    const Vector3 sample = (m01 + m02) / 2.0f;
    if (piece && other.surfaceBandReliable()) {
        const Vector3 normal = (p[1] - p[0]).crossProduct(p[2] - p[0]);
        const SurfaceFacing facing = SurfaceFacingAt(other, sample, normal, p, own);
        if (facing == NEAR_IN_FRONT || facing == NEAR_BEHIND) {
            *clear = true;
            return facing == NEAR_BEHIND;
        }
        if (facing != NOT_ON_SURFACE) {
            *clear = true;
            return facing == ON_SAME_FACING && sameFacingInside;
        }
    }
    return PointInsideByRays(other, sample, clear);
}

// For every vertex used by one of the first `untouched` triangles, the
// first such vertex (in triangle order) at exactly the same position;
// every other vertex maps to itself. Meshes read from files without shared
// vertices (STL, unindexed OBJ) give each triangle corners of its own, and
// only their positions show which triangles meet.
std::vector<int32_t> PositionRepresentatives(const SingleMesh& copy, int32_t untouched)
{
    const int32_t vertexCount = copy.positionArray.size();
    std::vector<int32_t> rep(static_cast<size_t>(vertexCount));
    for (int32_t v = 0; v < vertexCount; ++v)
        rep[static_cast<size_t>(v)] = v;
    if (untouched <= 0)
        return rep;
    // Open-addressing table of vertex indices keyed by position, at most half
    // full: it holds at most one vertex per corner, and no more than there
    // are. Triangles are visited in index order, so the first vertex seen at
    // a position is its lowest-numbered user's corner, however the table is
    // laid out.
    const size_t most = std::min(static_cast<size_t>(vertexCount), 3 * static_cast<size_t>(untouched));
    size_t slots = 16;
    while (slots < 2 * most)
        slots *= 2;
    std::vector<int32_t> table(slots, -1);
    auto bitsOf = [](float f) {
        f += 0.0f;  // -0 and +0 are the same place
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    std::vector<char> seen(static_cast<size_t>(vertexCount), 0);
    for (int32_t i = 0; i < untouched; ++i) {
        if (!TriangleIndicesValid(copy, i))
            continue;
        for (int k = 0; k < 3; ++k) {
            const int32_t v = copy.triangleArray[i][k];
            if (seen[static_cast<size_t>(v)])
                continue;
            seen[static_cast<size_t>(v)] = 1;
            const Vector3& p = copy.positionArray[v];
            // Positions that are not numbers join nothing: they compare unequal.
            if (!(p.x == p.x && p.y == p.y && p.z == p.z))
                continue;
            uint64_t h = bitsOf(p.x) * 0x9E3779B97F4A7C15ull;
            h ^= (h >> 29) + bitsOf(p.y) * 0xBF58476D1CE4E5B9ull;
            h ^= (h >> 31) + bitsOf(p.z) * 0x94D049BB133111EBull;
            h ^= h >> 32;
            for (size_t slot = static_cast<size_t>(h) & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
                const int32_t w = table[slot];
                if (w < 0) {
                    table[slot] = v;
                    break;
                }
                const Vector3& q = copy.positionArray[w];
                if (q.x == p.x && q.y == p.y && q.z == p.z) {
                    rep[static_cast<size_t>(v)] = w;
                    break;
                }
            }
        }
    }
    return rep;
}

void ClassifySide(const SingleMesh& copy, const CutLayout& layout, bool sameFacingInside, const RayTarget& other,
                  const RayTarget* own, SingleMesh& inside, SingleMesh& outside)
{
    int32_t untouched = layout.untouched;
    const int32_t coplanarFrom = layout.coplanarFrom;
    const std::vector<int32_t>* faces = layout.faces.empty() ? nullptr : &layout.faces;
    // Pieces of triangles lying in the plane of a face of the other solid
    // (from coplanarFrom on) go by the facing wherever they lie on its
    // surface: their slivers left uncovered meet the other solid's slivers
    // within the band.
    auto ownOf = [&](int32_t t) { return t < coplanarFrom ? own : nullptr; };
    const int32_t n = copy.triangleArray.size();
    untouched = std::max(0, std::min(untouched, n));
    // Patches: valid triangles joined through shared vertex indices and, among
    // the triangles that touch nothing of the other solid, through shared
    // positions as well.
    const std::vector<int32_t> rep = PositionRepresentatives(copy, untouched);
    std::vector<int32_t> parent(static_cast<size_t>(n));
    auto join = [&](int32_t x, int32_t y) {
        const int32_t a = FindRoot(parent, x), b = FindRoot(parent, y);
        if (a != b)
            parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);  // the root is the first triangle
    };
    std::vector<int32_t> firstUser(static_cast<size_t>(copy.positionArray.size()), -1);
    for (int32_t i = 0; i < n; ++i) {
        parent[static_cast<size_t>(i)] = i;
        if (!TriangleIndicesValid(copy, i))
            continue;
        for (int k = 0; k < 3; ++k) {
            const int32_t v = copy.triangleArray[i][k];
            int32_t& user = firstUser[static_cast<size_t>(i < untouched ? rep[static_cast<size_t>(v)] : v)];
            if (user < 0) {
                user = i;
                continue;
            }
            join(user, i);
        }
    }
    // The pieces of one face of the cut.
    if (faces)
        for (int32_t i = untouched; i < n && size_t(i - untouched) < faces->size(); ++i) {
            const int32_t f = untouched + (*faces)[size_t(i - untouched)];
            if (f == i || f < untouched || f >= n || !TriangleIndicesValid(copy, i) || !TriangleIndicesValid(copy, f))
                continue;
            join(f, i);
        }
    // Each triangle's patch by its first triangle. A join hangs a root under
    // a smaller one and path halving only shortens paths, so a parent is
    // never above its child: in index order a parent's root is known before
    // its children ask for it.
    for (int32_t i = 0; i < n; ++i)
        parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
    const std::vector<int32_t>& rootOf = parent;
    // Each patch's triangles in index order.
    BucketStarts<int32_t> patches;
    patches.Reset(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        patches.Count(static_cast<size_t>(rootOf[static_cast<size_t>(i)]));
    std::vector<int32_t> members(patches.Close());
    for (int32_t i = 0; i < n; ++i)
        members[static_cast<size_t>(patches.Place(static_cast<size_t>(rootOf[static_cast<size_t>(i)])))] = i;
    // The pieces of one face of the cut are sampled from the largest first:
    // a sliver's sample lies on the other surface, within the band.
    // Kept for the roots among the cut pieces only (index r - untouched).
    std::vector<int32_t> first(static_cast<size_t>(n - untouched), -1);
    if (faces) {
        std::vector<double> best(static_cast<size_t>(n - untouched), -1.0);
        for (int32_t i = untouched; i < n; ++i) {
            Vector3 q[3];
            if (!TriangleCorners(copy, i, q))
                continue;
            const Vector3 c = (q[1] - q[0]).crossProduct(q[2] - q[0]);
            const double area = double(c.x) * c.x + double(c.y) * c.y + double(c.z) * c.z;
            const int32_t r = rootOf[static_cast<size_t>(i)];
            if (r >= untouched && area > best[static_cast<size_t>(r - untouched)]) {
                best[static_cast<size_t>(r - untouched)] = area;
                first[static_cast<size_t>(r - untouched)] = i;
            }
        }
    }
    std::vector<signed char> side(static_cast<size_t>(n), -1);  // per root: 1 inside, 0 outside
    for (int32_t i = 0; i < n; ++i) {
        if (!TriangleIndicesValid(copy, i))
            continue;
        const int32_t r = rootOf[static_cast<size_t>(i)];
        if (side[static_cast<size_t>(r)] < 0) {
            bool clear = false;
            const int32_t largest = r >= untouched ? first[static_cast<size_t>(r - untouched)] : -1;
            const int32_t s0 = largest >= 0 ? largest : r;
            bool in = SampleInside(copy, s0, other, ownOf(s0), s0 >= untouched, sameFacingInside, &clear);
            // The patch's other triangles in index order (its first, r, when
            // the sample came from another).
            const int32_t end = patches.End(static_cast<size_t>(r));
            int32_t at = patches.Begin(static_cast<size_t>(r)) + (s0 == r ? 1 : 0);
            for (int tries = 1; !clear && at < end && tries < tol::kRayPatchTries; ++tries, ++at) {
                const int32_t t = members[static_cast<size_t>(at)];
                if (t == s0)
                    continue;
                bool tClear = false;
                const bool tIn = SampleInside(copy, t, other, ownOf(t), t >= untouched, sameFacingInside, &tClear);
                if (tClear) {
                    in = tIn;
                    clear = true;
                }
            }
            side[static_cast<size_t>(r)] = in ? 1 : 0;
        }
        (side[static_cast<size_t>(r)] ? inside : outside).triangleArray.add(copy.triangleArray[i]);
    }
}

// Every member that SingleMesh's assignment copies, but the triangles and
// the name: copied from a const mesh, moved from one given up (an rvalue).
template <class Mesh>
void AssignAllButTriangles(SingleMesh& to, Mesh&& from)
{
    to.meshType = from.meshType;
    to.positionArray = std::forward<Mesh>(from).positionArray;
    to.normalArray = std::forward<Mesh>(from).normalArray;
    to.colour1Array = std::forward<Mesh>(from).colour1Array;
    to.colour2Array = std::forward<Mesh>(from).colour2Array;
    to.texture0Array = std::forward<Mesh>(from).texture0Array;
    to.triangle16Array = std::forward<Mesh>(from).triangle16Array;
    to.origin = from.origin;
}

// What `*to = from` and emptying its triangles make of `to`, without copying
// the triangles only to drop them; room for as many as `from` has is kept,
// as that copy would have left it.
void CopyAllButTriangles(SingleMesh& to, const SingleMesh& from)
{
    const int32_t triangles = from.triangleArray.size();
    AssignAllButTriangles(to, from);
    to.triangleArray.removeAll();
    to.triangleArray.reserve(triangles);
}

// ClassifyByRay; with `takeA` / `takeB` (copyA / copyB themselves, which the
// caller gives up) the outside meshes take the copies' vertex arrays
// instead of copies of them.
int32_t Classify(const SingleMesh* meshA, const SingleMesh* meshB, const SingleMesh* copyA, const SingleMesh* copyB,
                 SingleMesh* mAinB, SingleMesh* mAoutB, SingleMesh* mBinA, SingleMesh* mBoutA,
                 const TriBoxTree* indexA, const TriBoxTree* indexB, const CutLayout* layoutA,
                 const CutLayout* layoutB, float frameOffset, SingleMesh* takeA, SingleMesh* takeB)
{
    if (!meshA || !meshB || !copyA || !copyB || !mAinB || !mAoutB || !mBinA || !mBoutA)
        return 0;
    const tol::StageScale stageScale(meshA, meshB);
    for (auto [copy, in, out, take] : {std::make_tuple(copyA, mAinB, mAoutB, takeA),
                                       std::make_tuple(copyB, mBinA, mBoutA, takeB)}) {
        CopyAllButTriangles(*in, *copy);
        if (take) {
            out->triangleArray.removeAll();
            out->triangleArray.reserve(copy->triangleArray.size());
        } else {
            CopyAllButTriangles(*out, *copy);
        }
    }

    const RayTarget solidA(*meshA, indexA, frameOffset), solidB(*meshB, indexB, frameOffset);
    const CutLayout uncut;
    ClassifySide(*copyA, layoutA ? *layoutA : uncut, true, solidB, &solidA, *mAinB, *mAoutB);
    if (takeA)
        AssignAllButTriangles(*mAoutB, std::move(*takeA));
    ClassifySide(*copyB, layoutB ? *layoutB : uncut, false, solidA, &solidB, *mBinA, *mBoutA);
    if (takeB)
        AssignAllButTriangles(*mBoutA, std::move(*takeB));
    return 1;
}

}  // namespace

int32_t ClassifyByRay(const SingleMesh* meshA, const SingleMesh* meshB, const SingleMesh* copyA,
                      const SingleMesh* copyB, SingleMesh* mAinB, SingleMesh* mAoutB, SingleMesh* mBinA,
                      SingleMesh* mBoutA, const TriBoxTree* indexA, const TriBoxTree* indexB, const CutLayout* layoutA,
                      const CutLayout* layoutB, float frameOffset)
{
    return Classify(meshA, meshB, copyA, copyB, mAinB, mAoutB, mBinA, mBoutA, indexA, indexB, layoutA, layoutB,
                    frameOffset, nullptr, nullptr);
}

int32_t ClassifyByRayTakingCopies(const SingleMesh* meshA, const SingleMesh* meshB, SingleMesh* copyA,
                                  SingleMesh* copyB, SingleMesh* mAinB, SingleMesh* mAoutB, SingleMesh* mBinA,
                                  SingleMesh* mBoutA, const TriBoxTree* indexA, const TriBoxTree* indexB,
                                  const CutLayout* layoutA, const CutLayout* layoutB, float frameOffset)
{
    // A copy that is also one of its side's staging meshes, an input solid
    // or the other copy cannot give its arrays away: it is copied then, as
    // ClassifyByRay does.
    auto giving = [&](SingleMesh* copy, const SingleMesh* in, const SingleMesh* out) {
        return copy && copy != in && copy != out && copy != meshA && copy != meshB && copyA != copyB ? copy
                                                                                                  : nullptr;
    };
    return Classify(meshA, meshB, copyA, copyB, mAinB, mAoutB, mBinA, mBoutA, indexA, indexB, layoutA, layoutB,
                    frameOffset, giving(copyA, mAinB, mAoutB), giving(copyB, mBinA, mBoutA));
}
