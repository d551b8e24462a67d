#pragma once

// Cutting a triangle along the segments where it meets the triangles of the
// other surface, instead of along the whole lines where their planes cross
// it.
//
// Each end of such a segment is a corner of one of the two triangles, or the
// crossing of an edge of one with the plane of the other. A crossing is
// computed from the edge's two ends and the other triangle's three corners,
// each put in one fixed order first, so every triangle that needs it (the two
// triangles on either side of the edge, and the cutter's pieces) gets the
// same float point, and a seam's two sides share their vertices exactly.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <meshcsg/Vector3.h>

#include "geometry/polygon_triangulation.h"
#include "geometry/triangle.h"
#include "splitter/triangle_list.h"

// One end of the segment where two triangles meet.
struct SeamEnd {
    Vector3 point;
    int8_t mesh = 0;   // on the boundary of the triangle of the first mesh (0) or of the second (1)
    int8_t where = 0;  // 0..2: that triangle's corner k; 3..5: its edge from corner k - 3 to the next
};
using SeamSegment = std::array<SeamEnd, 2>;

enum class Meeting {
    kApart,    // no segment: apart, or touching at a point
    kSegment,  // they meet along a segment
    kCoplanar, // in one plane
    kUnclear,  // ends the band cannot tell apart, or no plane: cut by planes instead
};

// The crossing of the edge p-q with the plane of the triangle `tri`. The same
// point, to the bit, for either order of p and q and any rotation of tri's
// corners. The edge's ends must lie on opposite sides of the plane.
Vector3 EdgeCrossing(const Vector3& p, const Vector3& q, const Vector3 tri[3]);

// The crossing of the lines through p-q and r-s, which lie in one plane
// (or nearly) and are not parallel: the same point, to the bit, for either
// order of the ends of each and of the two segments.
Vector3 EdgeEdgeCrossing(const Vector3& p, const Vector3& q, const Vector3& r, const Vector3& s);

// Where `first` (a triangle of the first mesh) and `second` (of the second)
// meet; corners within `band` of the other's plane lie on it (with a band
// of zero, exactly in it). Planes meeting at any angle part along their
// line of intersection. Symmetric in its use: both passes of the cut ask it
// with the first mesh's triangle first, and get the same answer.
Meeting MeetTriangles(const Vector3 first[3], const Vector3 second[3], double band, SeamSegment* segment);

// The normal (b - a) x (c - a) of a triangle, in double (not unit).
void TriangleNormal(const Vector3& a, const Vector3& b, const Vector3& c, double n[3]);

// Lists reused from one triangle to the next.
struct SeamScratch {
    // The arrangement: its points in 3D and in the triangle's view, the side
    // each lies on, the point of each segment end, its edges.
    std::vector<Vector3> points;
    std::vector<PolygonPoint> flat;
    std::vector<int32_t> edgeOf, endVertex, byU;
    std::vector<std::pair<double, int32_t>> along;
    std::vector<std::array<int32_t, 2>> edges;
    // The face tracing: segments in sweep order, points' segment counts,
    // half-edges by start point, their directions and places there, cycles.
    std::vector<int32_t> sweep, degree, halfStart, halfList, fill, slot, cycleOf, cycleStart, faces, holes, ring;
    std::vector<double> angle, area;
    std::vector<std::vector<int32_t>> faceLoops;
    std::vector<std::vector<std::vector<int32_t>>> holeLoops;
    std::vector<std::array<int32_t, 3>> triangles;
    std::vector<int32_t> faceOfTriangle;
    // Per piece appended by the last CutAlongSeams: the number of the face
    // it was cut from (0, 1, ... in the order of their first pieces).
    std::vector<int32_t> pieceFace;
};

// Cuts `whole` (a triangle of mesh `wholeMesh`, 0 or 1) along `segments`, the
// meetings of MeetTriangles with the triangles of the other mesh, and
// appends its pieces, winding like it, to `out`: each face that the segments
// and the triangle's edges enclose, cut by ear clipping. Texture coordinates
// and colours are interpolated over the triangle; vertex normals are the
// triangle's own, corner by corner, as every cut carries them. Returns false,
// with `out` as it was, where the segments do not make such faces (segments
// that cross or overlap, an end left hanging, an end on the triangle's edge
// where it was to lie inside), so that the caller cuts by planes instead.
bool CutAlongSeams(const CTriangle& whole, int wholeMesh, const std::vector<SeamSegment>& segments,
                   TriangleList& out, SeamScratch& s);
