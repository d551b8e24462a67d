#pragma once

#include <cstdint>
#include <vector>

#include <meshcsg/Plane.h>
#include <meshcsg/SingleMesh.h>
#include <meshcsg/Vector3.h>

#include "geometry/line.h"
#include "geometry/tri_plane.h"
#include "geometry/triangle.h"
#include "splitter/triangle_list.h"

// Cuts one triangle into pieces (by a plane, by a line in its plane, by
// coplanar triangles) and writes pieces into meshes. Class-level operations
// only; never instantiated. Every emitted piece winds like its source.
class TrianglePlane;

class CTriSplitter {
public:
    virtual ~CTriSplitter() = default;
    CTriSplitter() = delete;

    // Appends tri with three vertices of its own and its present attributes.
    // 1 on success; 0 (logged) for a null mesh.
    static int32_t AddTriangle(const CTriangle& tri, SingleMesh* mesh);
    // AddTriangle for every element in order; always 1.
    static int32_t AddTriangleList(const TriangleList& list, SingleMesh* mesh);

    // Reverses, in place, every element whose normal is not within
    // kOrientAngle of `reference` (corners and present attribute sets in
    // order 2, 1, 0; normal recomputed). A reference of zero length (the
    // normal of a degenerate source) or not a number changes nothing.
    static void OrientTriList(TriangleList& list, const Vector3& reference);

    // Cuts tri by plane into the two lists (which may be the same list):
    // whole when not crossed, else two or three pieces (slivers failing
    // IsValid dropped) with attributes interpolated at the crossings. A
    // coplanar tri goes nowhere. Then reorients the whole of both lists,
    // older elements included, to wind like tri. Returns the TriPlaneSide
    // code; 0 (logged, lists untouched) for a null plane.
    static int32_t SplitOneTriByPlane(const CTriangle& tri, const Plane* plane, TriangleList& negativeSide,
                                      TriangleList& positiveSide);
    // The same against the plane of a triangle given by its three points:
    // the corners' sides by their exact orientation against those points
    // (plane_side.h), the crossings from the same distances.
    static int32_t SplitOneTriByPlane(const CTriangle& tri, const CTriPlane& plane, TriangleList& negativeSide,
                                      TriangleList& positiveSide);
    // The same with the plane-side band given (the two above take the
    // call's) and `home` (may be null), the plane of the surface tri is a
    // piece of: each crossing is then taken between the feet of the edge's
    // corners on that plane, on the line where the two planes meet, however
    // far earlier cuts rounded the corners off it.
    static int32_t SplitOneTriByPlane(const CTriangle& tri, const CTriPlane& plane, double band,
                                      const TrianglePlane* home, TriangleList& negativeSide,
                                      TriangleList& positiveSide);

    // Cuts tri along a line in its plane into what lies left and right of
    // it, seen along tri's normal; pieces keep the attributes of tri, new
    // corners interpolated, and wind like tri. A line whose ends lie off the
    // plane beyond float noise (tol::LineInPlaneTolerance) is logged and
    // dropped onto it first. Returns 1 on success; 0 (logged, lists
    // untouched) for a null or zero-length line; 0 (logged) when no corner
    // lies clearly off the line or a side test fails (nothing appended), or
    // when a crossing point could not be intersected (the pieces are still
    // appended, with the crossing solved on the edge directly). Slivers that
    // fail IsValid are logged and still appended. What the lists held before
    // is not touched.
    static int32_t SplitOneTriByLine(const CTriangle& tri, const CLine* line, TriangleList& leftSide,
                                     TriangleList& rightSide);

    // Moves both ends of line onto plane; returns 1.
    static int32_t ProjectLineToPlane(const Plane& plane, CLine& line);

    // Clips tri against a coplanar cutter: the pieces left of all three of
    // the cutter's directed edge lines (seen along tri's normal) go to
    // inside, the rest to outside, all winding like tri; what the lists held
    // before is not touched. A same-facing cutter so covers its interior and
    // an opposite-facing one covers nothing. With `reversed`, the cutter is
    // taken with its corners in reverse order, so that an opposite-facing
    // cutter covers its interior (and a same-facing one nothing). Returns 1;
    // 0 (logged, nothing appended) when a corner of tri lies off the
    // cutter's plane (tested the same way whatever `reversed` says) or a
    // cutter edge has zero length. Each edge cut goes by the in-plane
    // distances of the corners from the edge line, seen along tri's normal
    // (splitter_internal::SplitInPlaneByLine): a piece lying along an edge
    // line within the call's band goes whole to the side of its corners'
    // mean distance, and pieces without area are dropped; nothing is logged.
    static int32_t SplitOneTriByCOTri(const CTriangle& tri, const CTriangle& cutter, TriangleList& inside,
                                      TriangleList& outside, bool reversed = false);

    // Clips tri against each cutter in turn: covered pieces to `covered`,
    // what no cutter contains to `uncovered`. 1 when every clipping
    // succeeded; 0 for an empty list (logged) or a failed clipping (the piece
    // then goes on as if that cutter had missed it).
    static int32_t SplitOneTriByTriList(const CTriangle& tri, const TriangleList& cutters, TriangleList& covered,
                                        TriangleList& uncovered);

    // The same clipping with a facing flag per cutter, for sorting a
    // triangle's coplanar overlap by how its partners face. Cutter k is taken
    // in reverse corner order when reversed[k] is set (an opposite-facing
    // partner; entries past the end of `reversed` count as false). A piece
    // covered by cutter k goes to coveredOpposite when reversed[k] is set,
    // else to coveredSame; what no cutter covers goes to uncovered. Each
    // piece goes to the first cutter, in list order, that contains it. The
    // two covered lists may be the same list. Result, messages and failure
    // behaviour as above (a piece whose clipping fails meets the later
    // cutters as if that cutter had missed it).
    static int32_t SplitOneTriByTriList(const CTriangle& tri, const TriangleList& cutters,
                                        const std::vector<bool>& reversed, TriangleList& coveredSame,
                                        TriangleList& coveredOpposite, TriangleList& uncovered);
};
