#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

#include <meshcsg/Vector3.h>

class SingleMesh;

// Every tolerance the geometry shares, named once. Geometry is single
// precision; these constants are double, and a float is widened before it is
// compared with one of them (see Above, Below and AtLeast below).
//
// Lengths are never absolute: each length rule is written as its value for
// parts of unit size and multiplied by the length scale of the call (class
// Scale below), so that a part 1000 units across is judged as a part 1 unit
// across, and float rounding, which grows with the coordinates, meets bands
// that grow with them.

namespace tol {

// ---- Absolute: dimensionless ratios and lengths of unit vectors ---------

// Same direction: length of the difference of the two normalised vectors
// below this. Double.
constexpr double kSameDirection = 1e-5;

// Usable line: length of its unit direction at least this. Double.
constexpr double kMinLineDirection = 1e-5;

// Usable triangle: length of the normalised face normal at least this (1 for
// a proper triangle, 0 for a degenerate one). Double.
constexpr double kMinNormalLength = 0.614;

// A sample point lies on the other solid's surface when it is within the
// plane-side band of a triangle's plane and over that triangle, its smallest
// barycentric coordinate there at least -kOnSurfaceBarycentric (points on a
// shared edge find one of the two triangles). Double.
constexpr double kOnSurfaceBarycentric = 1e-6;

// Ray-cast classification: a ray whose |cos| against the hit triangle's
// normal is below this runs nearly in that triangle's plane. Double.
constexpr double kRayGrazingCos = 1e-3;

// Ray-cast classification: a hit whose smallest barycentric coordinate in the
// hit triangle is below this lies on an edge or a corner. Double.
constexpr double kRayEdgeBarycentric = 1e-4;

// Conforming results: two values of one attribute (a normal, colour or
// texture coordinate component) agree when they differ by at most this times
// max(1, |value|); faces are merged only across corners whose attributes all
// agree. Double.
constexpr double kAttributeMatch = 1e-4;

// Conforming results: a position lies on an edge (a T-junction, or the
// middle corner of a flat triangle) when it is within this fraction of the
// snap distance of it. Smaller than the snap itself, so that near the sharp
// corner of a long sliver the band along one side does not reach far across
// the other. Double.
constexpr double kOnEdgeOfSnap = 0.5;

// Conforming results: a position near several edges lies on the nearest
// one, and on another only when it is no farther from that than this
// fraction of the snap distance more (the rounding of points that lie on
// both). Double.
constexpr double kOnEdgeRoundingOfSnap = 0.02;
// ... and never less than this many float steps of the point's largest
// coordinate. Double.
constexpr double kOnEdgeRoundings = 2.0;

// Conforming results: a polygon joins a face when its corners lie on the
// face's plane, each within the snap distance where the snap moved it, and
// within this many float steps of the largest coordinate where it did not
// (the Boolean computed those on their faces, and a curved surface's fine
// facets, bent by less than the snap, stay apart). Double.
constexpr double kPlaneRoundings = 4.0;

// Conforming results: two faces whose unit normals agree to this cosine or
// better lie in one plane, as far as a triangle spanning points of both is
// concerned (4.5e-5 radians; faces meeting at a small angle along a seam
// are set apart by more: see kCoplanarCandidateAngle below). Double.
constexpr double kSameFacePlaneCosine = 1.0 - 1e-9;

// Relative rounding of one float coordinate: a position p is held to within
// kFloatRounding * |p| (one unit in the last place at most).
constexpr double kFloatRounding = FLT_EPSILON;

// A difference this far below one rounding at the scale of a triangle's
// largest coordinate is one the float points of that triangle cannot hold
// (it lies in coordinates near zero): a crossing computed that close to a
// corner of the other triangle is that corner.
constexpr double kUnresolved = FLT_EPSILON / 16.0;

// The range of coordinates the operation takes: every position with its
// mesh's origin added lies within this of zero on each axis. Within it every
// product the float geometry forms stays finite: edges are at most twice
// this, a cross product of two edges has components of at most 8 R^2, and
// its squared length, at most 192 R^4 (1.9e38), is below the largest float;
// past it a face's normal, and with it the cut, overflows. Double.
constexpr double kMaxCoordinate = 1e9;

// ---- Relative: lengths at unit scale, times the call's scale -------------

// Vertex against a plane: positive side when its distance is above
// kPlaneSide * scale, negative below minus that, on the plane in between
// (a distance equal to the bound is on the plane). Also the band of the ray
// cast's "origin on the hit plane" and of the on-surface rule.
constexpr double kPlaneSide = 1e-5;

// Line end in a plane: distance to the plane at most this times the scale.
constexpr double kLineInPlane = 1e-5;

// Point on a line (in the viewing plane): distance to the line at most this
// times the scale.
constexpr double kLineSide = 1e-5;

// Candidate contacts: each triangle's box is widened by this times the
// scale before boxes are compared, so that no pair the overlap test could
// call touching is skipped.
constexpr double kContactBoxPad = 1e-5;

// Coplanar partners: two triangles of one plane whose overlap is thinner
// than this times the scale along some separating direction only touch;
// such a partner covers nothing.
constexpr double kCoplanarTouch = 1e-7;

// Ray-cast classification: hits whose distances from the sample point
// differ by at most this times the scale count as one hit.
constexpr double kRayTie = 1e-5;

// Ray-cast classification: how far a ray looks, in scales. Every position of
// the call lies within the scale of the origin on each axis, so no hit is
// farther than sqrt(12) scales.
constexpr double kRayReach = 4.0;

// Crossing triangles: the cut of a triangle by the plane of a triangle it
// crosses at a small angle (within kCoplanarCandidateAngle, and not in its
// plane by the coplanarity rule) puts a corner on
// that plane only within this many float roundings of the coordinates as
// the caller gave them, never more than the plane-side band: two faces
// crossing at a small angle part along their real line of intersection, not
// at corners a band away from it, which would leave pieces lying across the
// other face. Double.
constexpr double kCrossingRoundings = 8.0;

// Seam cut: a seam point on a side of the triangle being cut and one of the
// other surface inside it, closer together than this fraction of the
// distance to the far corner of their piece, are one place of the seam seen
// at a small angle; the piece across the diagonal from that corner is
// re-cut so that both surfaces fan out from the inside point. Relative.
constexpr double kSeamFanShortEdge = 1e-3;
// Conforming results: positions of a result closer than this many
// plane-side bands of the call that made it are one position (cut points of
// one seam computed on its two sides differ by far less; a corner that the
// cut took as lying on a plane lies within one band of it). Double.
constexpr double kSnapOfPlaneSide = 3.5;

// Conforming results: a loop of unmatched edges left along a seam is closed
// by giving each of its two sides the other's points when it is no wider
// than this many snap distances (the two sides of a seam run up to a
// plane-side band apart where the cut took a corner within the band as a
// seam point). Double.
constexpr double kSeamGapOfSnap = 4.0;

// Parts of very different size in one call: the bands may grow with the
// scale only up to this many sizes of the smaller solid, so that a band never
// reaches more than a hundredth (1e-5 * 1000) of the smaller solid. (A part 2
// units across placed 1e4 from the origin, whose coordinates the caller
// rounds to 1e-3, still gets a band fit for that rounding.)
constexpr double kScaleOfSmallerSolid = 1000.0;

// ---- Angles ---------------------------------------------------------------

// directionEquals tolerance for axis and normal comparisons, radian. Float.
constexpr float kAxisAngle = 1e-5f;

// directionEquals tolerance when re-orienting split pieces, radian. Float.
constexpr float kOrientAngle = 0.01f;

// Contact search: triangles the overlap test finds apart are tried as
// coplanar contacts only while their normals are parallel or opposite within
// this, radian (triangles larger than the band divided by it cannot lie in
// one band at a larger angle). Double.
constexpr double kCoplanarCandidateAngle = 0.1;

// ---- Counts ---------------------------------------------------------------

// Ray-cast classification: triangles of one patch whose rays are tried until
// one gives a clear verdict.
constexpr int kRayPatchTries = 8;

// The plane-side band must span at least this many float roundings of the
// coordinates as the caller gave them (before the shift to the working
// frame): the input carries that rounding, and a face shared in truth is
// flat only to within it.
constexpr double kBandRoundings = 2.0;

// Conforming results: the snap distance is never below this many float steps
// (FLT_EPSILON times the largest absolute coordinate), the rounding of the
// result's coordinates themselves. Double.
constexpr double kSnapRoundings = 4.0;

// The on-surface rule of the classification needs its band to be at least
// this many roundings of the solids' coordinates as the caller gave them
// (before they were moved to the working frame). Where rounding is larger, a
// piece of a face shared in truth lies off the other face by more than the
// band as often as within it, and the rule would sort the two halves of one
// face apart.
constexpr double kSharedSurfaceRoundings = 2.0;

// ---- The widen-then-compare rule -----------------------------------------

// A single-precision value is promoted to double before it meets a
// tolerance. A value that is not a number passes none of these tests.
inline bool Above(float value, double bound) { return static_cast<double>(value) > bound; }
inline bool Below(float value, double bound) { return static_cast<double>(value) < bound; }
inline bool AtLeast(float value, double bound) { return static_cast<double>(value) >= bound; }

// Whether every coordinate of p lies within kMaxCoordinate of zero; false
// for a coordinate that is not a number.
inline bool WithinRange(const Vector3& p)
{
    return AtLeast(p.x, -kMaxCoordinate) && !Above(p.x, kMaxCoordinate) && AtLeast(p.y, -kMaxCoordinate) &&
           !Above(p.y, kMaxCoordinate) && AtLeast(p.z, -kMaxCoordinate) && !Above(p.z, kMaxCoordinate);
}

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

// ---- The scale of one call ------------------------------------------------

// The length scale of one Boolean, computed once from both solids in the
// working frame (after the shift to the common centre) and read by every
// stage of the call:
//
//   length      the largest absolute coordinate of either solid in the
//               working frame;
//   rounding    the length whose plane-side band spans kBandRoundings float
//               roundings of the caller's coordinates (the shift back to the
//               caller's frame plus length);
//   bandLength  the length the bands are measured in: the larger of length
//               and rounding, but at most kScaleOfSmallerSolid times the size
//               (largest box extent) of the smaller solid, so that a band
//               never swallows a noticeable part of it.
//
// Every length rule is its unit-scale constant times bandLength, except the
// contact pad and the ray's reach, which must cover every position and go
// by length. The default scale is the unit scale: every rule is its constant.
//
// Held() tells whether float can hold the pair: the rounding length is
// within the smaller solid's cap. When it is not (a unit cube amid a box a
// billion units across), the solids can still be compared as long as their
// surfaces stay farther apart than the contact pad: then no decision falls
// within a band, and rays alone tell inside from outside.
class Scale {
public:
    Scale() = default;
    // callerShift: the largest absolute coordinate of the shift that brought
    // the solids into the working frame (0 when they were not moved).
    Scale(double length, double smallerSize, double callerShift = 0.0);

    // From the boxes of the two solids (minimum and maximum corners) in the
    // working frame.
    static Scale OfBoxes(const Vector3& minA, const Vector3& maxA, const Vector3& minB, const Vector3& maxB,
                         double callerShift = 0.0);
    // From the positions of two meshes (either may be null); for a stage
    // called on its own, outside a Boolean.
    static Scale OfMeshes(const SingleMesh* a, const SingleMesh* b);

    double Length() const { return mLength; }
    double BandLength() const { return mBandLength; }
    bool Held() const { return mHeld; }

    double PlaneSide() const { return kPlaneSide * mBandLength; }
    double LineInPlane() const { return kLineInPlane * mBandLength; }
    double LineSide() const { return kLineSide * mBandLength; }
    double CoplanarTouch() const { return kCoplanarTouch * mBandLength; }
    double RayTie() const { return kRayTie * mBandLength; }
    // Plane side of a corner against the plane of a triangle it crosses
    // (kCrossingRoundings).
    double CrossingSide() const { return std::min(PlaneSide(), kCrossingRoundings * mRoundingLength); }
    float ContactBoxPad() const { return static_cast<float>(kContactBoxPad * mLength); }
    float RayReach() const { return static_cast<float>(kRayReach * mLength); }

private:
    double mLength = 1.0;
    double mBandLength = 1.0;
    double mRoundingLength = kFloatRounding;  // one float rounding of the caller's coordinates
    bool mHeld = true;
};

// The scale of the call in progress on this thread; the unit scale when no
// call is in progress (a primitive used on its own).
const Scale& CallScale();
bool InCall();

// Distance within which a line end counts as lying in a plane: the call's
// LineInPlane; a primitive used on its own goes by the largest absolute
// coordinate involved, maxAbsCoord (at least the unit scale).
double LineInPlaneTolerance(float maxAbsCoord);

// Makes `scale` the call's scale until the object is destroyed; the scale
// before it comes back then. The stages of one call all see the one scale
// that the call set up.
class ScaleScope {
public:
    explicit ScaleScope(const Scale& scale);
    ~ScaleScope();
    ScaleScope(const ScaleScope&) = delete;
    ScaleScope& operator=(const ScaleScope&) = delete;

private:
    Scale mScale;
    const Scale* mPrevious;
};

// For the entry of a stage: inside a call it leaves the call's scale alone;
// a stage called on its own takes the scale of the meshes it was given.
class StageScale {
public:
    StageScale(const SingleMesh* a, const SingleMesh* b);
    StageScale(const StageScale&) = delete;
    StageScale& operator=(const StageScale&) = delete;

private:
    std::optional<ScaleScope> mScope;
};

}  // namespace tol
