#pragma once

#include <meshcsg/Plane.h>
#include <meshcsg/Vector3.h>

class CTriPlane;

// The side of a point against a plane: the one rule by which every stage of
// a Boolean decides it.
//
// Distances are evaluated in double from the float inputs. A point whose
// distance lies within the band (|distance| <= band, the bound itself
// included) is on the plane (side 0); beyond it the sign of the distance
// gives the side, +1 in front (where the normal points), -1 behind.
//
// Against the plane of a triangle given by its corners the sign is exact:
// the orientation determinant is taken in double with its error bound, and
// exactly (orient3d.h) where the bound is not met, so that with a band of
// zero only a point exactly in the plane is on it. A triangle whose corners
// are collinear has no plane: every point is on it.

// Where the two surfaces meet, three decisions shape the cut, and each is
// taken once, by one rule that reads the same from either solid:
//
// - Whether two triangles lie in one plane: CoplanarPair with the call's
//   plane-side band. The contact search sorts pairs by it, the partner
//   split takes its partners by it, and the seam cut takes such a pair as
//   partners (cut along the other's edges), never as a crossing.
// - Which side of the other triangle's plane a corner lies on, in the seam
//   cut: TrianglePlane::Side with the crossing band (a few float roundings
//   of the caller's coordinates, tol::Scale::CrossingSide), the same band
//   for every pair, so that a corner shared by many triangles lies on the
//   same side of one plane for all of them. The sign is exact beyond the
//   band, and a distance exactly at the bound counts as on the plane.
// - Whether a piece of a triangle lying in a face of the other solid is
//   shared surface: its centre lies in a partner (on a partner's edge
//   counts), decided in the cut, once per piece; the shared piece of A
//   stands for both solids.
//
// Ties between computed points are settled by order, not by tolerance:
// every point of a seam is a corner of an input triangle or is computed
// from its defining edges (an edge and a triangle, or two edges) put in one
// fixed order (point_order.h) first, so that every triangle needing it gets
// the same float point, and equal points are told by their bits.

// Plane of a triangle by its corners.
class TrianglePlane {
public:
    TrianglePlane(const Vector3& a, const Vector3& b, const Vector3& c);

    bool HasPlane() const { return mNormalLength > 0.0; }
    double TwiceArea() const { return mNormalLength; }
    // Side of p; *distance (may be null) receives the signed distance.
    int Side(const Vector3& p, double band, double* distance = nullptr) const;
    // The unit normal (along (b - a) x (c - a)) dotted with v; 0 without a
    // plane. In double, so that it holds for triangles of any size.
    double NormalDot(const Vector3& v) const;
    // p moved along the unit normal by -distance: its foot on the plane.
    Vector3 Foot(const Vector3& p, double distance) const;
    // Signed distance of a point given in double, and its foot on the plane
    // in double; without a plane the distance is 0 and the foot p itself.
    double Distance(const double p[3]) const;
    void Foot(const double p[3], double foot[3]) const;

private:
    Vector3 mCorner[3];
    double mNormal[3];
    double mNormalLength;
};

// Two triangles lie in one plane when every corner of one is on the plane of
// the other within the band, the plane taken from the triangle that holds it
// better: the one whose smallest height is larger. (A small or thin
// triangle's plane, tilted by the rounding of its corners, would put far
// corners off it by more than the rounding.) For triangles much larger than
// the band this also makes them parallel; smaller ones are flat at the
// band's resolution.
bool CoplanarPair(const Vector3 t[3], const Vector3 u[3], double band);

// CoplanarPair of one triangle t against many: t's plane and longest edge
// taken once. The same answers as CoplanarPair(t, u, band).
class CoplanarTest {
public:
    explicit CoplanarTest(const Vector3 t[3]);
    bool With(const Vector3 u[3], double band) const;

private:
    Vector3 mT[3];
    TrianglePlane mPlane;
    double mLongest2;
    // The axis along which t's corners share one coordinate (-1 if none),
    // and that coordinate.
    int mFlatAxis = -1;
    float mFlatValue = 0.0f;
};

// Whether t and u overlap seen along the largest component of t's normal:
// no edge of either separates their projections by more than the band
// (touching along an edge or at a corner counts). In double. Triangles apart
// in this view are apart in space.
bool OverlapInProjection(const Vector3 t[3], const Vector3 u[3], double band);

// OverlapInProjection of one triangle t against many: t's view, its edges'
// axes and its own extent along them taken once. The same answers.
class ProjectionTest {
public:
    explicit ProjectionTest(const Vector3 t[3]);
    bool Overlaps(const Vector3 u[3], double band) const;

private:
    int mAx, mAy;
    double mP[3][2];       // t's corners in the view
    double mAxis[3][2];    // the normals of t's edges in the view
    double mLen2[3];
    double mLo[3], mHi[3];  // t's extent along each of them
};

// Whether a corner of one triangle lies on the other within the band: in
// its plane within the band, and inside it or within the band of its edges.
// Tested both ways. In double.
bool CornerTouches(const float t[3][3], const float u[3][3], double band);

// Side of p against a plane given by a unit normal and a constant, the
// distance normal . p + d taken in double.
int SideOfPlane(const Plane& plane, const Vector3& p, double band, double* distance = nullptr);

// Sides and distances of three points (a triangle's corners) against a
// plane. The CTriPlane form goes by the plane's three points when they span
// a plane facing the way of its normal, else by its normal and constant.
struct CornerSides {
    double distance[3];
    int side[3];
};
void SidesOfCorners(const Plane& plane, const Vector3 corners[3], double band, CornerSides& out);
void SidesOfCorners(const CTriPlane& plane, const Vector3 corners[3], double band, CornerSides& out);
