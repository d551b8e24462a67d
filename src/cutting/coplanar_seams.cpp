#include "cutting/coplanar_seams.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "geometry/dominant_axis.h"
#include "geometry/orient3d.h"
#include "geometry/plane_side.h"
#include "geometry/tolerances.h"

namespace {

// Sign of the turn a -> b -> c seen along coordinate axis k (the other two
// coordinates in cyclic order), exact: the orientation of a, b, c against a
// point moved off a along that axis only.
int Turn(const Vector3& a, const Vector3& b, const Vector3& c, int k)
{
    // Two of the points at one place turn nowhere.
    if (c == a || c == b || a == b)
        return 0;
    // In double first: the differences of floats are exact there, and
    // where the two products are exact too (as for coordinates of few
    // digits) or differ by more than their rounding, the sign of their
    // difference is the sign of the turn.
    const int i = (k + 1) % 3, j = (k + 2) % 3;
    const double bx = double(b[i]) - a[i], by = double(b[j]) - a[j];
    const double cx = double(c[i]) - a[i], cy = double(c[j]) - a[j];
    const bool exactDifferences = bx + a[i] == double(b[i]) && by + a[j] == double(b[j]) &&
                                  cx + a[i] == double(c[i]) && cy + a[j] == double(c[j]);
    if (exactDifferences) {
        const double l = bx * cy, r = by * cx;
        const double det = l - r;
        if (std::fabs(det) > 4.0 * DBL_EPSILON * (std::fabs(l) + std::fabs(r)))
            return det > 0.0 ? 1 : -1;
        if (std::fma(bx, cy, -l) == 0.0 && std::fma(by, cx, -r) == 0.0)
            return det > 0.0 ? 1 : det < 0.0 ? -1 : 0;
    }
    Vector3 q = a;
    q[k] = a[k] + std::max(1.0f, std::fabs(a[k]));
    return Orient3dSign(a, b, c, q);
}

// Turn(a, b, c, axis) for one line a-b and many points c: the line's
// differences taken once; the same answers.
class LineTurn {
public:
    LineTurn(const Vector3& a, const Vector3& b, int axis)
        : mA(a), mB(b), mAxis(axis), mI((axis + 1) % 3), mJ((axis + 2) % 3)
    {
        mBx = double(b[mI]) - a[mI];
        mBy = double(b[mJ]) - a[mJ];
        mExact = !(a == b) && mBx + a[mI] == double(b[mI]) && mBy + a[mJ] == double(b[mJ]);
    }
    int operator()(const Vector3& c) const
    {
        if (mExact && !(c == mA) && !(c == mB)) {
            const double cx = double(c[mI]) - mA[mI], cy = double(c[mJ]) - mA[mJ];
            if (cx + mA[mI] == double(c[mI]) && cy + mA[mJ] == double(c[mJ])) {
                const double l = mBx * cy, r = mBy * cx;
                const double det = l - r;
                if (std::fabs(det) > 4.0 * DBL_EPSILON * (std::fabs(l) + std::fabs(r)))
                    return det > 0.0 ? 1 : -1;
                if (std::fma(mBx, cy, -l) == 0.0 && std::fma(mBy, cx, -r) == 0.0)
                    return det > 0.0 ? 1 : det < 0.0 ? -1 : 0;
            }
        }
        return Turn(mA, mB, c, mAxis);
    }

private:
    Vector3 mA, mB;
    int mAxis, mI, mJ;
    double mBx = 0.0, mBy = 0.0;
    bool mExact = false;
};

}  // namespace

int PlaneAxis(const Vector3 t[3])
{
    double n[3];
    TriangleNormal(t[0], t[1], t[2], n);
    return DominantAxis(n[0], n[1], n[2]);
}

bool InsideCoplanar(const Vector3 u[3], const double p[3], int axis)
{
    // On u's boundary counts as inside.
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    double side[3];
    for (int k = 0; k < 3; ++k) {
        const Vector3 &a = u[k], &b = u[(k + 1) % 3];
        side[k] = (double(b[i]) - a[i]) * (p[j] - a[j]) - (double(b[j]) - a[j]) * (p[i] - a[i]);
    }
    return (side[0] >= 0.0 && side[1] >= 0.0 && side[2] >= 0.0) || (side[0] <= 0.0 && side[1] <= 0.0 && side[2] <= 0.0);
}

bool CoplanarContains(const Vector3 u[3], const Vector3 t[3])
{
    const int axis = PlaneAxis(u);
    const int turn = Turn(u[0], u[1], u[2], axis);
    if (turn == 0)
        return false;
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k)
            if (turn * Turn(u[k], u[(k + 1) % 3], t[c], axis) < 0)
                return false;
    return true;
}

namespace {

// A point found on an edge of a partner inside t, with its place along the
// edge.
struct Candidate {
    SeamEnd end;
    double along;
};

// Whether x and p lie closer than float points at the scale of their
// largest coordinate can tell apart.
bool WithinRounding(const Vector3& x, const Vector3& p)
{
    double reach = 0.0;
    for (int c = 0; c < 3; ++c)
        reach = std::max({reach, std::fabs(double(x[c])), std::fabs(double(p[c]))});
    const double close = tol::kUnresolved * reach;
    for (int c = 0; c < 3; ++c)
        if (!(std::fabs(double(x[c]) - p[c]) <= close))
            return false;
    return true;
}

// Where t's boundary names a point of an edge p-q: its ends inside t or on
// its boundary, its crossings with t's sides and t's corners on it, into
// `found` (at most 8). sideP / sideQ: the sides of p and q against t's edge
// lines, +1 towards t's inside.
int PointsOnEdge(const Vector3 t[3], int8_t tMesh, int axis, const Vector3& p, const Vector3& q, const int sideP[3],
                 const int sideQ[3], Candidate found[8])
{
    const int8_t uMesh = int8_t(1 - tMesh);
    const double d[3] = {double(q.x) - p.x, double(q.y) - p.y, double(q.z) - p.z};
    auto along = [&](const Vector3& x) {
        return (double(x.x) - p.x) * d[0] + (double(x.y) - p.y) * d[1] + (double(x.z) - p.z) * d[2];
    };
    int n = 0;
    // The edge's ends inside t or on its boundary.
    const Vector3* ends[2] = {&p, &q};
    const int* sides[2] = {sideP, sideQ};
    for (int e = 0; e < 2; ++e) {
        const int* side = sides[e];
        if (side[0] < 0 || side[1] < 0 || side[2] < 0)
            continue;
        const int zeros = (side[0] == 0) + (side[1] == 0) + (side[2] == 0);
        SeamEnd end{*ends[e], uMesh, 0};
        if (zeros == 1) {
            for (int k = 0; k < 3; ++k)
                if (side[k] == 0)
                    end = SeamEnd{*ends[e], tMesh, int8_t(3 + k)};
        } else if (zeros >= 2) {
            // At t's corner between the two edges.
            for (int k = 0; k < 3; ++k)
                if (side[k] != 0)
                    end = SeamEnd{t[(k + 2) % 3], tMesh, int8_t((k + 2) % 3)};
        }
        found[n++] = Candidate{end, along(end.point)};
    }
    // Crossings of the edge with t's edges, and t's corners on it.
    int cornerTurn[3];
    for (int k = 0; k < 3; ++k)
        cornerTurn[k] = Turn(p, q, t[k], axis);
    for (int k = 0; k < 3; ++k) {
        const Vector3 &a = t[k], &b = t[(k + 1) % 3];
        const int sa = cornerTurn[k], sb = cornerTurn[(k + 1) % 3];
        if (sa == 0) {
            // t's corner k on the line of the edge, between its ends.
            const double at = along(a);
            if (at > 0.0 && at < along(q))
                found[n++] = Candidate{SeamEnd{a, tMesh, int8_t(k)}, at};
        } else if (sa * sb < 0 && sideP[k] * sideQ[k] < 0) {
            Vector3 x = EdgeEdgeCrossing(p, q, a, b);
            // A crossing closer to an end of the edge than the points can
            // tell apart is that end, an input point: the seams of the other surface that
            // end there (and the triangles of the other solid that have it
            // as a corner) name that point, not one computed beside it.
            if (WithinRounding(x, p))
                x = p;
            else if (WithinRounding(x, q))
                x = q;
            found[n++] = Candidate{SeamEnd{x, tMesh, int8_t(3 + k)}, along(x)};
        }
    }
    // Crossings with two of t's sides that round to one point lie at the
    // corner between them, within a float step of it: they are it.
    for (int m = 0; m < n; ++m)
        for (int o = m + 1; o < n; ++o) {
            SeamEnd &x = found[m].end, &y = found[o].end;
            if (x.mesh != tMesh || y.mesh != tMesh || x.where < 3 || y.where < 3 || x.where == y.where ||
                !(x.point == y.point))
                continue;
            const int k1 = x.where - 3, k2 = y.where - 3;
            const int corner = (k1 + 1) % 3 == k2 ? k2 : k1;
            x = y = SeamEnd{t[corner], tMesh, int8_t(corner)};
        }
    return n;
}

// A hash of a point that is equal for equal points (-0 and +0 alike).
uint64_t PointHash(const Vector3& p)
{
    uint64_t h = 0x9e3779b97f4a7c15ull;
    for (float f : {p.x, p.y, p.z}) {
        const float g = f == 0.0f ? 0.0f : f;
        uint32_t bits;
        std::memcpy(&bits, &g, sizeof bits);
        h = (h ^ bits) * 0xff51afd7ed558ccdull;
        h ^= h >> 29;
    }
    return h;
}

size_t SlotsFor(size_t n)
{
    size_t slots = 16;
    while (slots < 2 * n)
        slots *= 2;
    return slots;
}

// t's box in the view along `axis` (the coordinates that stay): a point
// outside it lies outside t.
struct ViewBox {
    int i, j;
    float lo[2], hi[2];
    ViewBox(const Vector3 t[3], int axis) : i((axis + 1) % 3), j((axis + 2) % 3)
    {
        lo[0] = std::min({t[0][i], t[1][i], t[2][i]});
        hi[0] = std::max({t[0][i], t[1][i], t[2][i]});
        lo[1] = std::min({t[0][j], t[1][j], t[2][j]});
        hi[1] = std::max({t[0][j], t[1][j], t[2][j]});
    }
    // Which way v lies outside: bits 0/1 below / above along i, 2/3 along j.
    int Outside(const Vector3& v) const
    {
        return (v[i] < lo[0] ? 1 : 0) | (v[i] > hi[0] ? 2 : 0) | (v[j] < lo[1] ? 4 : 0) | (v[j] > hi[1] ? 8 : 0);
    }
};

}  // namespace

void PartnerSeams(const Vector3 t[3], int tMeshIn, const std::vector<Partner>& partners,
                  const std::vector<Partner>& touching, const std::function<bool(int)>& interior,
                  PartnerSeamScratch& s,
                  std::vector<SeamSegment>& out)
{
    const int axis = PlaneAxis(t);
    const int turn = Turn(t[0], t[1], t[2], axis);
    if (turn == 0)
        return;
    const int8_t tMesh = int8_t(tMeshIn);
    const ViewBox box(t, axis);
    // The partners' corners, each once, and where they lie against t's box.
    const size_t cornerSlots = SlotsFor(3 * partners.size());
    s.slot.assign(cornerSlots, -1);
    s.cornerId.resize(3 * partners.size());
    s.corners.clear();
    s.outside.clear();
    s.sides.clear();
    for (size_t k = 0; k < partners.size(); ++k)
        for (size_t c = 0; c < 3; ++c) {
            const Vector3& v = partners[k][c];
            size_t at = size_t(PointHash(v)) & (cornerSlots - 1);
            while (s.slot[at] >= 0 && !(s.corners[size_t(s.slot[at])] == v))
                at = (at + 1) & (cornerSlots - 1);
            if (s.slot[at] < 0) {
                s.slot[at] = int32_t(s.corners.size());
                s.corners.push_back(v);
                s.outside.push_back(int8_t(box.Outside(v)));
                s.sides.push_back({2, 2, 2});  // not yet taken
            }
            s.cornerId[3 * k + c] = s.slot[at];
        }
    // Its sides against t's edge lines, +1 towards t's inside, taken when
    // first needed.
    const LineTurn lines[3] = {LineTurn(t[0], t[1], axis), LineTurn(t[1], t[2], axis), LineTurn(t[2], t[0], axis)};
    auto sidesOf = [&](size_t v) -> const int* {
        std::array<int, 3>& side = s.sides[v];
        if (side[0] == 2)
            for (int k = 0; k < 3; ++k)
                side[size_t(k)] = turn * lines[k](s.corners[v]);
        return side.data();
    };
    // A corner on one of t's sides stays there, as a point: the faces across
    // that side meet the partners there too.
    auto keepOnSide = [&](const Vector3& v, const int* side) {
        for (int k = 0; k < 3; ++k)
            if (side[k] == 0 && side[(k + 1) % 3] > 0 && side[(k + 2) % 3] > 0) {
                const SeamEnd end{v, tMesh, int8_t(3 + k)};
                out.push_back(SeamSegment{end, end});
            }
    };
    for (size_t v = 0; v < s.corners.size(); ++v)
        if (s.outside[v] == 0)
            keepOnSide(s.corners[v], sidesOf(v));
    for (const Partner& u : touching)
        for (const Vector3& v : u) {
            if (box.Outside(v) != 0 || v == t[0] || v == t[1] || v == t[2])
                continue;
            int side[3];
            for (int k = 0; k < 3; ++k)
                side[k] = turn * lines[k](v);
            keepOnSide(v, side);
        }
    // The partners' edges, each once, with the ways it runs in them: inside
    // one face of the other solid its triangles tile the face, so an edge
    // that runs both ways (two partners on its two sides) bounds no cover.
    const size_t edgeSlots = SlotsFor(3 * partners.size());
    s.slot.assign(edgeSlots, -1);
    s.edges.clear();
    const int flat = FlatAxis(t);
    for (size_t k = 0; k < partners.size(); ++k) {
        const bool partnerFlat = flat >= 0 && FlatAt(partners[k].data(), flat, t[0][flat]);
        for (size_t f = 0; f < 3; ++f) {
            const int32_t a = s.cornerId[3 * k + f], b = s.cornerId[3 * k + (f + 1) % 3];
            // Both ends beyond one side of t's box: it meets t nowhere.
            if (a == b || (s.outside[size_t(a)] & s.outside[size_t(b)]) != 0)
                continue;
            const uint64_t key = a < b ? (uint64_t(uint32_t(a)) << 32 | uint32_t(b)) : (uint64_t(uint32_t(b)) << 32 | uint32_t(a));
            size_t at = size_t((key * 0x9e3779b97f4a7c15ull) >> 20) & (edgeSlots - 1);
            while (s.slot[at] >= 0 && s.edges[size_t(s.slot[at])].key != key)
                at = (at + 1) & (edgeSlots - 1);
            if (s.slot[at] < 0) {
                s.slot[at] = int32_t(s.edges.size());
                s.edges.push_back(PartnerEdge{key, 0});
            }
            s.edges[size_t(s.slot[at])].ways |= (a < b ? 1 : 2) | (partnerFlat ? 0 : 4);
        }
    }
    for (const PartnerEdge& e : s.edges) {
        const bool inner = (e.ways & 3) == 3;
        const bool flatInner = e.ways == 3;
        const size_t a = size_t(e.key >> 32), b = size_t(e.key & 0xffffffffu);
        const int* sa = sidesOf(a);
        const int* sb = sidesOf(b);
        // An edge beyond one of t's lines (or along it) meets t nowhere
        // inside; its corners on t's sides are kept above.
        if ((sa[0] <= 0 && sb[0] <= 0) || (sa[1] <= 0 && sb[1] <= 0) || (sa[2] <= 0 && sb[2] <= 0))
            continue;
        // An edge strictly inside t meets none of t's sides or corners: it is
        // a seam from end to end, or, inside the partners' cover, nothing.
        if (sa[0] > 0 && sa[1] > 0 && sa[2] > 0 && sb[0] > 0 && sb[1] > 0 && sb[2] > 0) {
            if (!inner)
                out.push_back(SeamSegment{SeamEnd{s.corners[a], int8_t(1 - tMesh), 0},
                                          SeamEnd{s.corners[b], int8_t(1 - tMesh), 0}});
            continue;
        }
        Candidate found[8];
        const int n = PointsOnEdge(t, tMesh, axis, s.corners[a], s.corners[b], sa, sb, found);
        if (inner) {
            // The edge cuts nothing, but where it crosses a side of t that
            // bounds t's own face, the faces across meet it too: those
            // points stay on that side. Across a side inside t's face (the
            // triangle there lies in t's plane and is covered alike), they
            // are not needed.
            for (int m = 0; m < n; ++m)
                if (found[m].end.mesh == tMesh && found[m].end.where >= 3 &&
                    !(flatInner && interior(found[m].end.where - 3)))
                    out.push_back(SeamSegment{found[m].end, found[m].end});
            continue;
        }
        if (n < 2)
            continue;
        int lo = 0, hi = 0;
        for (int m = 1; m < n; ++m) {
            if (found[m].along < found[lo].along)
                lo = m;
            if (found[m].along > found[hi].along)
                hi = m;
        }
        if (found[lo].end.point == found[hi].end.point)
            continue;
        out.push_back(SeamSegment{found[lo].end, found[hi].end});
    }
}

int FlatAxis(const Vector3 t[3])
{
    for (int a = 0; a < 3; ++a)
        if (t[0][a] == t[1][a] && t[0][a] == t[2][a])
            return a;
    return -1;
}

bool FlatAt(const Vector3 u[3], int axis, float value)
{
    return u[0][axis] == value && u[1][axis] == value && u[2][axis] == value;
}

ViewOverlapTest::ViewOverlapTest(const Vector3 t[3])
{
    const int axis = PlaneAxis(t);
    mI = (axis + 1) % 3;
    mJ = (axis + 2) % 3;
    for (int k = 0; k < 3; ++k)
        mT[k] = t[k];
    for (int k = 0; k < 3; ++k) {
        const Vector3 &a = t[k], &b = t[(k + 1) % 3], &c = t[(k + 2) % 3];
        const double nx = -(double(b[mJ]) - a[mJ]), ny = double(b[mI]) - a[mI];
        const double d = (double(c[mI]) - a[mI]) * nx + (double(c[mJ]) - a[mJ]) * ny;
        mLo[k] = std::min(0.0, d);
        mHi[k] = std::max(0.0, d);
    }
    const ViewBox box(t, axis);
    for (int k = 0; k < 2; ++k) {
        mBoxLo[k] = box.lo[k];
        mBoxHi[k] = box.hi[k];
    }
}

bool ViewOverlapTest::TouchesFromBeyond(const Vector3 u[3], bool* overlaps) const
{
    for (int c = 0; c < 3; ++c) {
        const Vector3& v = u[c];
        const bool beyond = v[mI] < mBoxLo[0] || v[mI] > mBoxHi[0] || v[mJ] < mBoxLo[1] || v[mJ] > mBoxHi[1];
        if (!beyond && !(v == mT[0]) && !(v == mT[1]) && !(v == mT[2]))
            return false;
    }
    const bool shared = Overlaps(u);
    if (overlaps)
        *overlaps = shared;
    return !shared;
}

bool ViewOverlapTest::Overlaps(const Vector3 u[3]) const
{
    // u's centre clearly inside t: they share area.
    {
        const double cx = (double(u[0][mI]) + u[1][mI] + u[2][mI]) / 3.0;
        const double cy = (double(u[0][mJ]) + u[1][mJ] + u[2][mJ]) / 3.0;
        bool inside = true;
        for (int k = 0; k < 3 && inside; ++k) {
            const Vector3 &a = mT[k], &b = mT[(k + 1) % 3];
            const double nx = -(double(b[mJ]) - a[mJ]), ny = double(b[mI]) - a[mI];
            const double d = (cx - a[mI]) * nx + (cy - a[mJ]) * ny;
            const double margin = tol::kFloatRounding * (mHi[k] - mLo[k]);
            inside = d > mLo[k] + margin && d < mHi[k] - margin;
        }
        if (inside)
            return true;
    }
    // Or t's centre clearly inside u.
    {
        const double cx = (double(mT[0][mI]) + mT[1][mI] + mT[2][mI]) / 3.0;
        const double cy = (double(mT[0][mJ]) + mT[1][mJ] + mT[2][mJ]) / 3.0;
        bool inside = true;
        for (int k = 0; k < 3 && inside; ++k) {
            const Vector3 &a = u[k], &b = u[(k + 1) % 3], &c = u[(k + 2) % 3];
            const double nx = -(double(b[mJ]) - a[mJ]), ny = double(b[mI]) - a[mI];
            const double far = (double(c[mI]) - a[mI]) * nx + (double(c[mJ]) - a[mJ]) * ny;
            const double d = (cx - a[mI]) * nx + (cy - a[mJ]) * ny;
            const double margin = tol::kFloatRounding * std::fabs(far);
            inside = far > 0.0 ? d > margin && d < far - margin : d < -margin && d > far + margin;
        }
        if (inside)
            return true;
    }
    auto apart = [&](const Vector3& a, const Vector3& b, double lo, double hi, const Vector3* other) {
        const double nx = -(double(b[mJ]) - a[mJ]), ny = double(b[mI]) - a[mI];
        double olo = HUGE_VAL, ohi = -HUGE_VAL;
        for (int c = 0; c < 3; ++c) {
            const double d = (double(other[c][mI]) - a[mI]) * nx + (double(other[c][mJ]) - a[mJ]) * ny;
            olo = std::min(olo, d);
            ohi = std::max(ohi, d);
        }
        return ohi <= lo || olo >= hi;
    };
    for (int k = 0; k < 3; ++k)
        if (apart(mT[k], mT[(k + 1) % 3], mLo[k], mHi[k], u))
            return false;
    for (int k = 0; k < 3; ++k) {
        const Vector3 &a = u[k], &b = u[(k + 1) % 3], &c = u[(k + 2) % 3];
        const double nx = -(double(b[mJ]) - a[mJ]), ny = double(b[mI]) - a[mI];
        const double d = (double(c[mI]) - a[mI]) * nx + (double(c[mJ]) - a[mJ]) * ny;
        if (apart(a, b, std::min(0.0, d), std::max(0.0, d), mT))
            return false;
    }
    return true;
}

bool WithinOnePartner(const Vector3 t[3], const std::vector<Partner>& partners)
{
    // Only a partner whose box holds t's corners can hold t.
    const int axis = PlaneAxis(t);
    const ViewBox box(t, axis);
    for (const auto& u : partners) {
        const ViewBox around(u.data(), axis);
        if (around.lo[0] > box.lo[0] || around.hi[0] < box.hi[0] || around.lo[1] > box.lo[1] ||
            around.hi[1] < box.hi[1])
            continue;
        if (CoplanarContains(u.data(), t))
            return true;
    }
    return false;
}

Cover CoverOf(const CTriangle& whole, const CTriangle& piece, const std::vector<Partner>& partners)
{
    const int axis = PlaneAxis(whole.vertex);
    double c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = (double(piece.vertex[0][k]) + piece.vertex[1][k] + piece.vertex[2][k]) / 3.0;
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    for (const auto& u : partners) {
        // Beyond u's box, in the view: not in u.
        if ((c[i] < u[0][i] && c[i] < u[1][i] && c[i] < u[2][i]) || (c[i] > u[0][i] && c[i] > u[1][i] && c[i] > u[2][i]) ||
            (c[j] < u[0][j] && c[j] < u[1][j] && c[j] < u[2][j]) || (c[j] > u[0][j] && c[j] > u[1][j] && c[j] > u[2][j]))
            continue;
        if (InsideCoplanar(u.data(), c, axis)) {
            const TrianglePlane pu(u[0], u[1], u[2]);
            return pu.NormalDot(whole.normal) > 0.0 ? Cover::kSame : Cover::kOpposite;
        }
    }
    return Cover::kNone;
}
