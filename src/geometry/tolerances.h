#pragma once

#include <algorithm>
#include <cmath>

#include <meshcsg/Vector3.h>

// Every tolerance the geometry shares, named once. Geometry is single
// precision; these constants are double, and a float is widened before it is
// compared with one of them (see Above, Below and AtLeast below).

namespace tol {

// Vertex against a plane: positive side when distance > kPlaneSide, negative
// when < -kPlaneSide, on the plane in between (both bounds strict). Double.
constexpr double kPlaneSide = 1e-5;

// Same direction: length of the difference of the two normalised vectors
// below this. Double.
constexpr double kSameDirection = 1e-5;

// Usable line: length of its unit direction at least this. Double.
constexpr double kMinLineDirection = 1e-5;

// Line end in a plane: the true plane distance at most this times the scale of
// the geometry, max(1, largest absolute coordinate involved). Double.
constexpr double kLineInPlaneRelative = 1e-5;

// Usable triangle: length of the normalised face normal at least this (1 for
// a proper triangle, 0 for a degenerate one). Double.
constexpr double kMinNormalLength = 0.614;

// directionEquals tolerance for axis and normal comparisons, radian. Float.
constexpr float kAxisAngle = 1e-5f;

// directionEquals tolerance when re-orienting split pieces, radian. Float.
constexpr float kOrientAngle = 0.01f;

// Far distance that a nearest ray hit starts from. Float.
constexpr float kNoHitDistance = 1000000000.0f;

// The widen-then-compare rule: a single-precision value is promoted to double
// before it meets a tolerance. A value that is not a number passes none of
// these tests.
inline bool Above(float value, double bound) { return static_cast<double>(value) > bound; }
inline bool Below(float value, double bound) { return static_cast<double>(value) < bound; }
inline bool AtLeast(float value, double bound) { return static_cast<double>(value) >= bound; }

// Largest absolute coordinate of p; a coordinate that is not a number is
// passed over.
inline float MaxAbsCoord(const Vector3& p)
{
    float m = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float c = std::fabs(p[i]);
        if (c > m)
            m = c;
    }
    return m;
}

// Scale of geometry whose largest absolute coordinate is maxAbsCoord:
// max(1, maxAbsCoord). A non-finite coordinate gets no special allowance.
inline double GeometryScale(float maxAbsCoord)
{
    const double scale = std::max(1.0, static_cast<double>(std::fabs(maxAbsCoord)));
    return scale < HUGE_VAL ? scale : 1.0;
}

// Distance within which a line end counts as lying in a plane, for geometry
// whose largest absolute coordinate is maxAbsCoord: relative to the size of
// the geometry, so that float noise far from the origin still passes, but
// never below kLineInPlaneRelative itself.
inline double LineInPlaneTolerance(float maxAbsCoord) { return kLineInPlaneRelative * GeometryScale(maxAbsCoord); }

}  // namespace tol

namespace tol {

// Candidate contacts: each triangle's box is widened by this times the scale
// of the two solids (max(1, largest absolute coordinate)) before boxes are
// compared, so that no pair the overlap test could call touching is skipped.
// Double.
constexpr double kContactBoxPadRelative = 1e-5;

// Coplanar partners: two triangles of one plane whose overlap is thinner
// than this times the scale of the solids (max(1, largest absolute
// coordinate)) along some separating direction only touch; such a partner
// covers nothing. Double.
constexpr double kCoplanarTouchRelative = 1e-7;

// A sample point lies on the other solid's surface when it is within
// kPlaneSide of a triangle's plane and over that triangle, its smallest
// barycentric coordinate there at least -kOnSurfaceBarycentric (points on a
// shared edge find one of the two triangles). Double.
constexpr double kOnSurfaceBarycentric = 1e-6;

// The on-surface rule of the classification needs its band to be at least
// this many times the rounding of the solids' coordinates as the caller gave
// them (before they were moved to the working frame), FLT_EPSILON times
// their largest absolute value. Where rounding is larger, a piece of a face
// shared in truth lies off the other face by more than the band as often as
// within it, and the rule would sort the two halves of one face apart.
constexpr double kSharedSurfaceRoundings = 2.0;

// Ray-cast classification: a ray whose |cos| against the hit triangle's
// normal is below this runs nearly in that triangle's plane. Double.
constexpr double kRayGrazingCos = 1e-3;

// Ray-cast classification: a hit whose smallest barycentric coordinate in the
// hit triangle is below this lies on an edge or a corner. Double.
constexpr double kRayEdgeBarycentric = 1e-4;

// Ray-cast classification: triangles of one patch whose rays are tried
// until one gives a clear verdict. Count.
constexpr int kRayPatchTries = 8;

// Ray-cast classification: hits whose distances from the sample point differ
// by at most this times max(1, nearest distance) count as one hit. Double.
constexpr double kRayTieRelative = 1e-5;

}  // namespace tol

namespace tol {

// Conforming results: positions of a result closer than this times the
// diagonal of its bounding box are one position (cut points of one seam
// computed on its two sides differ by far less). Double.
constexpr double kSnapRelative = 1e-5;

// Conforming results: the snap distance is never below this many float steps
// (FLT_EPSILON times the largest absolute coordinate), the rounding of the
// result's coordinates themselves. Double.
constexpr double kSnapRoundings = 4.0;

// Conforming results: a position lies on an edge (a T-junction, or the
// middle corner of a flat triangle) when it is within this fraction of the
// snap distance of it. Smaller than the snap itself, so that near the sharp
// corner of a long sliver the band along one side does not reach far across
// the other. Double.
constexpr double kOnEdgeOfSnap = 0.5;

}  // namespace tol

namespace tol {

// Conforming results: two values of one attribute (a normal, colour or
// texture coordinate component) agree when they differ by at most this times
// max(1, |value|); faces are merged only across corners whose attributes all
// agree. Double.
constexpr double kAttributeMatch = 1e-4;

// Conforming results: a face's outline loops must enclose the area of its
// polygons to this fraction of the sum of the absolute areas involved (the
// two sums differ by rounding alone when the outline is the face's). Double.
constexpr double kOutlineAreaRelative = 1e-9;

}  // namespace tol
