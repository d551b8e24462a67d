#pragma once

// The seams of a triangle lying in a face of the other solid: the parts of
// its partners' edges (the other solid's triangles in its plane) inside it,
// where the cover of that face begins or ends, and which of its pieces the
// face covers.

#include <array>
#include <vector>

#include <meshcsg/Vector3.h>

#include "cutting/seam_cut.h"
#include "geometry/triangle.h"

// A triangle of the other solid lying in the plane of the triangle cut.
using Partner = std::array<Vector3, 3>;

// Where triangle `t` (of mesh tMesh) and `u` (of the other mesh), lying in
// one plane, overlap: the parts of u's edges that lie in t, appended to
// `out` with their ends named on t's boundary where they lie on it. Each
// end is a corner of t or of u, or the crossing of an edge of u with an
// edge of t (EdgeEdgeCrossing), so t, u and every triangle sharing one of
// those edges get the same point. The sides are taken by exact signs, seen
// along the axis where t's plane spreads least. Edges f of u with skip[f]
// set (skip may be null) cut nothing; only the points where they meet t's
// sides are kept there (as segments of no length).
void CoplanarSeams(const Vector3 t[3], int tMesh, const Vector3 u[3], const bool skip[3],
                   std::vector<SeamSegment>& out);

// The seams of t (of mesh tMesh) along the outline of its partners' union:
// inside one face of the other solid its triangles tile the face, so an edge
// that two partners share, running opposite ways in them, bounds no cover
// and cuts nothing (only its points on t's sides stay there). `directed` is
// scratch.
void PartnerSeams(const Vector3 t[3], int tMesh, const std::vector<Partner>& partners,
                  std::vector<std::array<float, 6>>& directed, std::vector<SeamSegment>& out);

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
