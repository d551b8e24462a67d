#pragma once

// The seams of a triangle lying in a face of the other solid: the parts of
// its partners' edges (the other solid's triangles in its plane) inside it,
// where the cover of that face begins or ends, and which of its pieces the
// face covers.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <meshcsg/Vector3.h>

#include "cutting/seam_cut.h"
#include "geometry/triangle.h"

// A triangle of the other solid lying in the plane of the triangle cut.
using Partner = std::array<Vector3, 3>;

// Lists reused from one triangle to the next.
struct PartnerEdge {
    uint64_t key;  // its two corners' numbers, the smaller first
    int ways;      // bit 0: runs from the smaller, bit 1: from the larger; bit 2: a partner off t's flat plane
};
struct PartnerSeamScratch {
    std::vector<int32_t> slot;      // hash slots
    std::vector<int32_t> cornerId;  // of each partner's corners
    std::vector<Vector3> corners;
    std::vector<int8_t> outside;    // beyond t's box, which way
    std::vector<std::array<int, 3>> sides;
    std::vector<PartnerEdge> edges;
};

// The seams of t (of mesh tMesh) along the outline of the union of its
// partners (the other solid's triangles lying in its plane): the parts of
// the partners' edges inside t, appended to `out` with their ends named on
// t's boundary where they lie on it. Each end is a corner of t or of a
// partner, or the crossing of a partner's edge with an edge of t
// (EdgeEdgeCrossing), so t, the partners and every triangle sharing one of
// those edges get the same point. The sides are taken by exact signs, seen
// along the axis where t's plane spreads least.
//
// Inside one face of the other solid its triangles tile the face: an edge
// that two partners share, running opposite ways in them, bounds no cover
// and cuts nothing. Where such an edge crosses a side of t, the point stays
// on that side (a segment of no length), so that the triangle across the
// side, which meets the same edge, matches t there; but not on a side with
// interior(k) true (asked only there; the triangle across it lies in t's plane and is covered
// there alike, so neither needs the point), where t and both partners of the
// edge lie in one plane across an axis (FlatAxis): only there is lying in
// t's plane exact, and so the same for t and the triangle across. Corners of partners lying on t's
// sides stay there as points too.
// `touching`: partners that only touch t (ViewOverlapTest), of which only
// the corners on t's sides count.
void PartnerSeams(const Vector3 t[3], int tMesh, const std::vector<Partner>& partners,
                  const std::vector<Partner>& touching, const std::function<bool(int)>& interior,
                  PartnerSeamScratch& scratch,
                  std::vector<SeamSegment>& out);

// Whether a triangle u of t's plane shares area with t, seen along the axis
// where t's plane spreads least: no edge line of either has the other wholly
// on its outer side (touching counts as apart). In double, from the floats,
// each edge's projections taken from its own first end, so that points the
// two share project alike; an overlap too thin for that rounding to see
// cannot be cut along either (its seams would lie on t's sides).
class ViewOverlapTest {
public:
    explicit ViewOverlapTest(const Vector3 t[3]);
    bool Overlaps(const Vector3 u[3]) const;
    // Whether u only touches t in that view (or lies apart) and every corner
    // of u is a corner of t or lies beyond t's box there: then u and t meet,
    // if at all, only at t's corners or along t's sides between them. Where
    // it had to tell, *overlaps (may be null) receives Overlaps(u).
    bool TouchesFromBeyond(const Vector3 u[3], bool* overlaps = nullptr) const;

private:
    int mI, mJ;
    Vector3 mT[3];
    double mLo[3], mHi[3];  // t's extent along each of its edges' normals
    float mBoxLo[2], mBoxHi[2];
};

// The axis along which all three corners of t have one coordinate (t lies
// in a plane across that axis), or -1.
int FlatAxis(const Vector3 t[3]);
// Whether every corner of u has the coordinate `value` along `axis`.
bool FlatAt(const Vector3 u[3], int axis, float value);

// Whether one of the partners holds every corner of t: t is covered whole.
bool WithinOnePartner(const Vector3 t[3], const std::vector<Partner>& partners);

// Where a piece of a triangle lying in a face of the other solid goes: the
// first partner containing its centre covers it, facing the way of the
// triangle or the other way.
enum class Cover { kNone, kSame, kOpposite };
Cover CoverOf(const CTriangle& whole, const CTriangle& piece, const std::vector<Partner>& partners);

// Whether the point p of t's plane lies inside u or on its boundary (u a
// triangle of that plane, wound either way), seen along the same axis; in
// double.
bool InsideCoplanar(const Vector3 u[3], const double p[3], int axis);

// Whether every corner of t lies in u or on its boundary, t and u lying in
// one plane; by exact signs, seen along the axis where u's plane spreads
// least.
bool CoplanarContains(const Vector3 u[3], const Vector3 t[3]);

// The axis along which triangle t's plane spreads least (its normal's
// largest component).
int PlaneAxis(const Vector3 t[3]);
