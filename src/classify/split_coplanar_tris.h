#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <meshcsg/SingleMesh.h>

#include "geometry/triangle.h"
#include "splitter/triangle_list.h"

// Splits the triangles that lie in the plane of triangles of the other solid
// (coplaneA, coplaneB) into the parts those triangles cover and the parts
// they leave free.
//
// A partner of triangle T is a triangle U of the other coplanar mesh that
// lies in one plane with T (every corner of each within the call's
// plane-side band of the other's plane: CoplanarPair, the rule by which the
// contact search sorts pairs, and one that implies the test the coplanar
// clipping applies) and which shares area with T (a partner
// farther away, or one that only touches T along an edge or at a corner,
// covers nothing of T). It faces the same way as T when their normals make
// an acute angle, else the opposite way. Partners keep the index order of
// their mesh. T is clipped against its partners in order: a partner facing the same
// way as it stands, a partner facing the opposite way with its corners
// reversed, so that both cover their region. Each piece of T is covered by the
// first partner that contains it; what none contains is uncovered. A triangle
// without partners goes whole to its uncovered list.
//
// Lists receive, appended in the order of the triangles of the coplanar mesh:
//   uncoveredA / uncoveredB        pieces of A / B that no partner covers,
//   coveredA / coveredB            pieces covered by a partner facing the same way,
//   coveredOppositeA / ...B        pieces covered by a partner facing the opposite
//                                  way; null drops them.
// Every piece winds like the triangle it comes from.
//
// Returns 1, or 0 (no list touched) when a coplanar mesh or one of the four
// first lists is null.
int32_t SplitCoplanarTris(const SingleMesh* coplaneA, const SingleMesh* coplaneB, TriangleList* uncoveredA,
                          TriangleList* uncoveredB, TriangleList* coveredA, TriangleList* coveredB,
                          TriangleList* coveredOppositeA = nullptr, TriangleList* coveredOppositeB = nullptr);

// The same split for one triangle t at a time, its partners sought among the
// triangles `candidates` of `theirs` (reordered and filtered in place), with
// the call's bands; keeps its scratch storage from one triangle to the next.
class CoplanarPartnerSplit {
public:
    CoplanarPartnerSplit();
    ~CoplanarPartnerSplit();
    CoplanarPartnerSplit(const CoplanarPartnerSplit&) = delete;
    CoplanarPartnerSplit& operator=(const CoplanarPartnerSplit&) = delete;
    void Split(const CTriangle& t, const SingleMesh& theirs, std::vector<int32_t>& candidates, TriangleList& covered,
               TriangleList* coveredOpposite, TriangleList& uncovered);

private:
    struct Work;
    std::unique_ptr<Work> mWork;
};
