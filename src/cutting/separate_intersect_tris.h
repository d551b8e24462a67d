#pragma once

#include <cstdint>
#include <optional>

#include <meshcsg/SingleMesh.h>

#include "geometry/plane_side.h"
#include "mesh/tri_box_tree.h"
#include "mesh/tri_tri_contact.h"

// How triangles a and b (three corners of three floats each) touch: not at
// all, crossing, or lying in one plane and overlapping. Whether they lie in
// one plane is the call's coplanarity rule for the plane-side band `band`
// (CoplanarPair), the rule by which the coplanar split takes its partners;
// such triangles touch when they overlap in that plane, within the band
// (touching edges and corners count). For the others nodiv_tri_tri_intersect
// tells whether they touch, or a corner of one lying on the other within the
// band (CornerTouches); its own coplanar verdict, taken with a flatness bound of its own, is
// not used.
TriTriContact ContactKind(const float a[3][3], const float b[3][3], double band);

// ContactKind of one triangle a against many b, with what belongs to a
// computed once.
class ContactJudge {
public:
    explicit ContactJudge(double band);
    void SetA(const float a[3][3]);
    TriTriContact With(const float b[3][3]) const;

private:
    double mBand;
    double mMargin;
    float mA[3][3] = {};
    float mNormal[3] = {};
    double mLength2 = 0.0;
    std::optional<CoplanarTest> mInPlane;  // A's plane for the coplanar rule
    std::optional<ProjectionTest> mView;   // A's view for the overlap in projection
};

// Finds every pair of triangles, one of copyA and one of copyB, that touch,
// and moves each touching triangle out of its working copy:
//   meshAIntersect  triangles of A that cross a triangle of B,
//   meshBIntersect  triangles of B that cross a triangle of A,
//   coplaneA        triangles of A that lie in the plane of a triangle of B and
//                   overlap it, whatever else they touch,
//   coplaneB        the same for B.
// A triangle with both kinds of contact counts as coplanar only, so it is
// recognised as shared surface. Contact is decided by ContactKind below; only
// pairs whose boxes overlap are tested, which gives the same lists as testing
// every pair.
//
// Order: A's lists ascend by index; B's crossing list is ordered by the first
// A triangle that crosses it, then by B index; B's coplanar list by the first
// A triangle it is coplanar with, then by B index.
//
// Each output is assigned the whole of its source (every vertex array) and
// then holds only the listed index triples, unchanged, in list order. The
// working copies keep their other triangles in their former order; their
// vertex arrays are untouched. Triangles whose indices name no vertex touch
// nothing and stay in their copy.
//
// indexA / indexB, when given, are box hierarchies over copyA's / copyB's
// triangles as they are on entry, boxes widened by ContactBoxPad(copyA,
// copyB) or more; otherwise they are built here.
//
// Returns 1, or 0 (nothing changed) when any mesh is null.
//
// The call's scale (tol::CallScale) gives the band; called outside a call,
// the scale of copyA and copyB.
int32_t SeparateIntersectTris(SingleMesh* copyA, SingleMesh* copyB, SingleMesh* meshAIntersect,
                              SingleMesh* meshBIntersect, SingleMesh* coplaneA, SingleMesh* coplaneB,
                              const TriBoxTree* indexA = nullptr, const TriBoxTree* indexB = nullptr);
