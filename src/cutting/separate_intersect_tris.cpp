#include "cutting/separate_intersect_tris.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "geometry/plane_side.h"
#include "geometry/tolerances.h"
#include "mesh/tri_box_tree.h"
#include "mesh/tri_tri_contact.h"
#include "mesh/triangle_access.h"

namespace {

constexpr int kContactCross = 1;
constexpr int kContactCoplanar = 2;

// The B triangles that got a first contact of some kind, ordered as the scan
// over (A index, B index) meets them.
std::vector<int32_t> ByFirstContact(const std::vector<int32_t>& firstContact, const std::vector<bool>& take)
{
    std::vector<std::pair<int32_t, int32_t>> keyed;
    for (size_t j = 0; j < firstContact.size(); ++j)
        if (take[j])
            keyed.emplace_back(firstContact[j], static_cast<int32_t>(j));
    std::sort(keyed.begin(), keyed.end());
    std::vector<int32_t> list;
    list.reserve(keyed.size());
    for (const auto& k : keyed)
        list.push_back(k.second);
    return list;
}

void FillOutput(SingleMesh& out, const SingleMesh& source, const std::vector<int32_t>& list)
{
    out = source;
    out.triangleArray.removeAll();
    out.triangleArray.reserve(static_cast<int32_t>(list.size()));
    for (int32_t i : list)
        out.triangleArray.add(source.triangleArray[i]);
}

struct Corners3 {
    Vector3 v[3];
};

Corners3 CornerVectors(const float c[3][3])
{
    Corners3 out;
    for (int k = 0; k < 3; ++k)
        out.v[k] = Vector3(c[k][0], c[k][1], c[k][2]);
    return out;
}

// Float normal of a triangle, (c1 - c0) x (c2 - c0), and its squared length.
struct RoughNormal {
    float n[3];
    double length2;
};

RoughNormal NormalOf(const float t[3][3])
{
    const float ux = t[1][0] - t[0][0], uy = t[1][1] - t[0][1], uz = t[1][2] - t[0][2];
    const float vx = t[2][0] - t[0][0], vy = t[2][1] - t[0][1], vz = t[2][2] - t[0][2];
    RoughNormal r;
    r.n[0] = uy * vz - uz * vy;
    r.n[1] = uz * vx - ux * vz;
    r.n[2] = ux * vy - uy * vx;
    r.length2 = double(r.n[0]) * r.n[0] + double(r.n[1]) * r.n[1] + double(r.n[2]) * r.n[2];
    return r;
}

// Whether two normals are parallel or opposite within
// kCoplanarCandidateAngle. A coarse filter, in float: coordinates so large
// that their products overflow fail it and go to the overlap test.
bool NearlyParallel(const RoughNormal& a, const RoughNormal& b)
{
    const double dot = double(a.n[0]) * b.n[0] + double(a.n[1]) * b.n[1] + double(a.n[2]) * b.n[2];
    static const double c2 = std::cos(tol::kCoplanarCandidateAngle) * std::cos(tol::kCoplanarCandidateAngle);
    return dot * dot >= c2 * a.length2 * b.length2 && a.length2 > 0.0 && b.length2 > 0.0;
}

// The reach of SpanAgainst: the band plus the float rounding of the
// filter (a few roundings of the normal and of the differences) over the
// largest distance between two points of the call, six scales along the
// axes at most.
double NearPlaneMargin(double band) { return band + 16.0 * tol::kFloatRounding * 6.0 * tol::CallScale().Length(); }

// The corners of b against a's plane, judged with a's float normal: whether
// they all lie beyond `margin` on one side (apart), and whether one lies
// within it (near). A coarse filter in float; the margin covers its
// rounding, so that apart pairs are apart by more than the band.
struct PlaneSpan {
    bool apart;
    bool near;
};

PlaneSpan SpanAgainst(const float a[3][3], const RoughNormal& na, const float b[3][3], double margin)
{
    const double reach2 = margin * margin * na.length2;
    int above = 0, below = 0;
    bool near = false;
    for (int k = 0; k < 3; ++k) {
        const float h = na.n[0] * (b[k][0] - a[0][0]) + na.n[1] * (b[k][1] - a[0][1]) + na.n[2] * (b[k][2] - a[0][2]);
        const bool beyond = double(h) * h > reach2;
        near |= !beyond;
        above += beyond && h > 0.0f;
        below += beyond && h < 0.0f;
    }
    return PlaneSpan{(above == 3 || below == 3) && na.length2 > 0.0, near};
}

TriTriContact ContactKindWith(const float a[3][3], const RoughNormal& na, const float b[3][3], double band,
                              double margin, const CoplanarTest* aInPlane = nullptr,
                              const ProjectionTest* aView = nullptr)
{
    // One triangle wholly on one side of the other's plane, beyond the band,
    // touches nothing.
    const PlaneSpan bAgainstA = SpanAgainst(a, na, b, margin);
    if (bAgainstA.apart)
        return TRI_TRI_NONE;
    const RoughNormal nb = NormalOf(b);
    const PlaneSpan aAgainstB = SpanAgainst(b, nb, a, margin);
    if (aAgainstB.apart)
        return TRI_TRI_NONE;
    // Triangles in one plane by the call's rule are judged in that plane:
    // they touch when their projections meet. Only nearly parallel ones can
    // be (kCoplanarCandidateAngle), and two whose projections are apart are
    // apart in space whatever their planes.
    if (NearlyParallel(na, nb)) {
        const Corners3 ca = CornerVectors(a), cb = CornerVectors(b);
        if (!(aView ? aView->Overlaps(cb.v, band) : OverlapInProjection(ca.v, cb.v, band)))
            return TRI_TRI_NONE;
        if (aInPlane ? aInPlane->With(cb.v, band) : CoplanarPair(ca.v, cb.v, band))
            return TRI_TRI_COPLANAR;
    }
    // Otherwise the overlap test tells whether they touch; touching, they
    // cross. A corner of one on the other within the band touches too, even
    // where the overlap test puts it a rounding beyond an edge: surfaces that
    // pass through each other at a vertex (a sphere through a box's edge)
    // would otherwise join their two sides through that vertex untouched.
    if (ClassifyTriTriContact(a, b) != TRI_TRI_NONE)
        return TRI_TRI_CROSSING;
    if ((bAgainstA.near || aAgainstB.near) && CornerTouches(a, b, band))
        return TRI_TRI_CROSSING;
    return TRI_TRI_NONE;
}

// Removes the marked triangles, keeping the order of the others.
void RemoveMarked(SingleMesh& m, const std::vector<bool>& moved)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < m.triangleArray.size(); ++i)
        if (!moved[static_cast<size_t>(i)])
            m.triangleArray[kept++] = m.triangleArray[i];
    m.triangleArray.setSize(kept);
}

}  // namespace

TriTriContact ContactKind(const float a[3][3], const float b[3][3], double band)
{
    return ContactKindWith(a, NormalOf(a), b, band, NearPlaneMargin(band));
}

ContactJudge::ContactJudge(double band) : mBand(band), mMargin(NearPlaneMargin(band)) {}

void ContactJudge::SetA(const float a[3][3])
{
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c)
            mA[k][c] = a[k][c];
    const RoughNormal n = NormalOf(a);
    for (int c = 0; c < 3; ++c)
        mNormal[c] = n.n[c];
    mLength2 = n.length2;
    const Corners3 corners = CornerVectors(a);
    mInPlane.emplace(corners.v);
    mView.emplace(corners.v);
}

TriTriContact ContactJudge::With(const float b[3][3]) const
{
    RoughNormal n;
    for (int c = 0; c < 3; ++c)
        n.n[c] = mNormal[c];
    n.length2 = mLength2;
    return ContactKindWith(mA, n, b, mBand, mMargin, mInPlane ? &*mInPlane : nullptr, mView ? &*mView : nullptr);
}

int32_t SeparateIntersectTris(SingleMesh* copyA, SingleMesh* copyB, SingleMesh* meshAIntersect,
                              SingleMesh* meshBIntersect, SingleMesh* coplaneA, SingleMesh* coplaneB,
                              const TriBoxTree* indexA, const TriBoxTree* indexB)
{
    if (!copyA || !copyB || !meshAIntersect || !meshBIntersect || !coplaneA || !coplaneB)
        return 0;

    const int32_t nA = copyA->triangleArray.size();
    const int32_t nB = copyB->triangleArray.size();
    const tol::StageScale stageScale(copyA, copyB);
    const float pad = tol::CallScale().ContactBoxPad();
    const double band = tol::CallScale().PlaneSide();
    TriBoxTree ownA, ownB;
    if (!indexA) {
        ownA.Build(*copyA, pad);
        indexA = &ownA;
    }
    if (!indexB) {
        ownB.Build(*copyB, pad);
        indexB = &ownB;
    }
    // The pairs whose boxes overlap are judged as the descent meets them.
    // The lists only depend on which contacts exist and, for B, on the lowest
    // A index of each kind, so the pairs need not be put into scan order, nor
    // be held.
    std::vector<int> contactA(static_cast<size_t>(nA), 0);  // bit set of kContact*
    std::vector<int32_t> firstCrossB(static_cast<size_t>(nB), INT_MAX);
    std::vector<int32_t> firstCoplanarB(static_cast<size_t>(nB), INT_MAX);
    float a[3][3];
    float b[3][3];
    int32_t cornersOf = -1;
    ContactJudge judge(band);
    indexA->ForEachOverlappingPair(*indexB, [&](int32_t i, int32_t j) {
        // A coplanar triangle of A against one of B already coplanar with
        // an A triangle of no higher index: whatever this pair is, it
        // changes neither list.
        if ((contactA[static_cast<size_t>(i)] & kContactCoplanar) && firstCoplanarB[static_cast<size_t>(j)] <= i)
            return;
        if (i != cornersOf) {
            LoadTriangleCorners(*copyA, i, a);
            judge.SetA(a);
            cornersOf = i;
        }
        LoadTriangleCorners(*copyB, j, b);
        const TriTriContact contact = judge.With(b);
        if (contact == TRI_TRI_CROSSING) {
            contactA[static_cast<size_t>(i)] |= kContactCross;
            // The scan over every pair would meet the lowest A index first.
            firstCrossB[static_cast<size_t>(j)] = std::min(firstCrossB[static_cast<size_t>(j)], i);
        } else if (contact == TRI_TRI_COPLANAR) {
            contactA[static_cast<size_t>(i)] |= kContactCoplanar;
            firstCoplanarB[static_cast<size_t>(j)] = std::min(firstCoplanarB[static_cast<size_t>(j)], i);
        }
    });

    std::vector<int32_t> crossA, coplanarA;
    std::vector<bool> movedA(static_cast<size_t>(nA), false);
    for (int32_t i = 0; i < nA; ++i) {
        const int c = contactA[static_cast<size_t>(i)];
        if (c & kContactCoplanar)
            coplanarA.push_back(i);
        else if (c & kContactCross)
            crossA.push_back(i);
        movedA[static_cast<size_t>(i)] = c != 0;
    }
    std::vector<bool> isCrossB(static_cast<size_t>(nB)), isCoplanarB(static_cast<size_t>(nB)),
        movedB(static_cast<size_t>(nB));
    for (size_t j = 0; j < static_cast<size_t>(nB); ++j) {
        isCoplanarB[j] = firstCoplanarB[j] != INT_MAX;
        isCrossB[j] = !isCoplanarB[j] && firstCrossB[j] != INT_MAX;
        movedB[j] = isCoplanarB[j] || isCrossB[j];
    }
    const std::vector<int32_t> crossB = ByFirstContact(firstCrossB, isCrossB);
    const std::vector<int32_t> coplanarB = ByFirstContact(firstCoplanarB, isCoplanarB);

    FillOutput(*meshAIntersect, *copyA, crossA);
    FillOutput(*meshBIntersect, *copyB, crossB);
    FillOutput(*coplaneA, *copyA, coplanarA);
    FillOutput(*coplaneB, *copyB, coplanarB);
    RemoveMarked(*copyA, movedA);
    RemoveMarked(*copyB, movedB);
    return 1;
}
