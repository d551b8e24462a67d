#include "geometry/plane_side.h"

#include <algorithm>
#include <cmath>

#include "geometry/orient3d.h"
#include "geometry/tri_plane.h"

namespace {

int SideOfDistance(double distance, double band)
{
    if (distance > band)
        return 1;
    if (distance < -band)
        return -1;
    return 0;  // on the plane, also a distance that is not a number
}

}  // namespace

TrianglePlane::TrianglePlane(const Vector3& a, const Vector3& b, const Vector3& c) : mCorner{a, b, c}
{
    const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
    const double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
    mNormal[0] = uy * vz - uz * vy;
    mNormal[1] = uz * vx - ux * vz;
    mNormal[2] = ux * vy - uy * vx;
    const double length = std::sqrt(mNormal[0] * mNormal[0] + mNormal[1] * mNormal[1] + mNormal[2] * mNormal[2]);
    mNormalLength = length < HUGE_VAL ? length : 0.0;
}

double TrianglePlane::NormalDot(const Vector3& v) const
{
    if (!(mNormalLength > 0.0))
        return 0.0;
    return (mNormal[0] * v.x + mNormal[1] * v.y + mNormal[2] * v.z) / mNormalLength;
}

Vector3 TrianglePlane::Foot(const Vector3& p, double distance) const
{
    if (!(mNormalLength > 0.0))
        return p;
    const double s = distance / mNormalLength;
    return Vector3(static_cast<float>(p.x - mNormal[0] * s), static_cast<float>(p.y - mNormal[1] * s),
                   static_cast<float>(p.z - mNormal[2] * s));
}

double TrianglePlane::Distance(const double p[3]) const
{
    if (!(mNormalLength > 0.0))
        return 0.0;
    const double w[3] = {p[0] - mCorner[0].x, p[1] - mCorner[0].y, p[2] - mCorner[0].z};
    return (mNormal[0] * w[0] + mNormal[1] * w[1] + mNormal[2] * w[2]) / mNormalLength;
}

void TrianglePlane::Foot(const double p[3], double foot[3]) const
{
    const double s = mNormalLength > 0.0 ? Distance(p) / mNormalLength : 0.0;
    for (int c = 0; c < 3; ++c)
        foot[c] = p[c] - mNormal[c] * s;
}

int TrianglePlane::Side(const Vector3& p, double band, double* distance) const
{
    if (!(mNormalLength > 0.0)) {
        if (distance)
            *distance = 0.0;
        return 0;
    }
    double bound = 0.0;
    const double det = Orient3dApprox(mCorner[0], mCorner[1], mCorner[2], p, &bound);
    const double d = det / mNormalLength;
    if (distance)
        *distance = d;
    if (std::fabs(det) > bound)
        return SideOfDistance(d, band);
    // Within the rounding of the determinant the point is off the plane by
    // at most bound / length, inside any band at least that wide; only a
    // narrower band needs the exact sign.
    if (bound / mNormalLength <= band)
        return 0;
    const int exact = Orient3dExactSign(mCorner[0], mCorner[1], mCorner[2], p);
    if (exact == 0) {
        if (distance)
            *distance = 0.0;
        return 0;
    }
    return exact;
}

namespace {

// The square of the longest edge of a triangle.
double LongestEdgeSquared(const Vector3 c[3])
{
    double longest = 0.0;
    for (int k = 0; k < 3; ++k) {
        const Vector3& a = c[k];
        const Vector3& b = c[(k + 1) % 3];
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
        longest = std::max(longest, dx * dx + dy * dy + dz * dz);
    }
    return longest;
}

}  // namespace

bool CoplanarPair(const Vector3 t[3], const Vector3 u[3], double band) { return CoplanarTest(t).With(u, band); }

CoplanarTest::CoplanarTest(const Vector3 t[3])
    : mT{t[0], t[1], t[2]}, mPlane(t[0], t[1], t[2]), mLongest2(LongestEdgeSquared(t))
{
    for (int a = 0; a < 3 && mFlatAxis < 0; ++a)
        if (t[0][a] == t[1][a] && t[0][a] == t[2][a]) {
            mFlatAxis = a;
            mFlatValue = t[0][a];
        }
}

bool CoplanarTest::With(const Vector3 u[3], double band) const
{
    const TrianglePlane pu(u[0], u[1], u[2]);
    if (!mPlane.HasPlane() || !pu.HasPlane())
        return false;
    // Both flat at one coordinate along one axis: every difference along
    // that axis is zero, so each orientation below and its error bound are
    // zero and every corner lies on the other's plane whatever the band.
    if (mFlatAxis >= 0 && u[0][mFlatAxis] == mFlatValue && u[1][mFlatAxis] == mFlatValue &&
        u[2][mFlatAxis] == mFlatValue)
        return true;
    // Smallest height = twice the area over the longest edge; compared
    // squared and cross-multiplied.
    const double at = mPlane.TwiceArea(), au = pu.TwiceArea();
    const bool byT = at * at * LongestEdgeSquared(u) >= au * au * mLongest2;
    const TrianglePlane& plane = byT ? mPlane : pu;
    const Vector3* other = byT ? u : mT;
    for (int k = 0; k < 3; ++k)
        if (plane.Side(other[k], band) != 0)
            return false;
    return true;
}

bool OverlapInProjection(const Vector3 t[3], const Vector3 u[3], double band)
{
    return ProjectionTest(t).Overlaps(u, band);
}

ProjectionTest::ProjectionTest(const Vector3 t[3])
{
    // Drop the coordinate in which t's normal is largest.
    const double n[3] = {std::fabs((double(t[1].y) - t[0].y) * (double(t[2].z) - t[0].z) -
                                   (double(t[1].z) - t[0].z) * (double(t[2].y) - t[0].y)),
                         std::fabs((double(t[1].z) - t[0].z) * (double(t[2].x) - t[0].x) -
                                   (double(t[1].x) - t[0].x) * (double(t[2].z) - t[0].z)),
                         std::fabs((double(t[1].x) - t[0].x) * (double(t[2].y) - t[0].y) -
                                   (double(t[1].y) - t[0].y) * (double(t[2].x) - t[0].x))};
    const int drop = (n[0] >= n[1] && n[0] >= n[2]) ? 0 : (n[1] >= n[2] ? 1 : 2);
    mAx = drop == 0 ? 1 : 0;
    mAy = drop == 2 ? 1 : 2;
    for (int c = 0; c < 3; ++c) {
        mP[c][0] = t[c][mAx];
        mP[c][1] = t[c][mAy];
    }
    for (int e = 0; e < 3; ++e) {
        const double* a = mP[e];
        const double* b = mP[(e + 1) % 3];
        mAxis[e][0] = b[1] - a[1];
        mAxis[e][1] = a[0] - b[0];
        mLen2[e] = mAxis[e][0] * mAxis[e][0] + mAxis[e][1] * mAxis[e][1];
        mLo[e] = HUGE_VAL;
        mHi[e] = -HUGE_VAL;
        for (int c = 0; c < 3; ++c) {
            const double d = mP[c][0] * mAxis[e][0] + mP[c][1] * mAxis[e][1];
            mLo[e] = d < mLo[e] ? d : mLo[e];
            mHi[e] = d > mHi[e] ? d : mHi[e];
        }
    }
}

bool ProjectionTest::Overlaps(const Vector3 u[3], double band) const
{
    double q[3][2];
    for (int c = 0; c < 3; ++c) {
        q[c][0] = u[c][mAx];
        q[c][1] = u[c][mAy];
    }
    // A gap beyond the band along the unnormalised axis is a gap beyond
    // band * |axis|.
    auto apart = [band](double lo0, double hi0, double lo1, double hi1, double len2) {
        const double gap = std::max(lo0 - hi1, lo1 - hi0);
        return gap > 0.0 && gap * gap > band * band * len2;
    };
    // Separating axes: the normals of the six edges, t's first.
    for (int e = 0; e < 3; ++e) {
        if (!(mLen2[e] > 0.0))
            continue;
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        for (int c = 0; c < 3; ++c) {
            const double d = q[c][0] * mAxis[e][0] + q[c][1] * mAxis[e][1];
            lo = d < lo ? d : lo;
            hi = d > hi ? d : hi;
        }
        if (apart(mLo[e], mHi[e], lo, hi, mLen2[e]))
            return false;
    }
    for (int e = 0; e < 3; ++e) {
        const double* a = q[e];
        const double* b = q[(e + 1) % 3];
        const double axis[2] = {b[1] - a[1], a[0] - b[0]};
        const double len2 = axis[0] * axis[0] + axis[1] * axis[1];
        if (!(len2 > 0.0))
            continue;
        double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
        for (int c = 0; c < 3; ++c) {
            const double dt = mP[c][0] * axis[0] + mP[c][1] * axis[1];
            const double du = q[c][0] * axis[0] + q[c][1] * axis[1];
            lo[0] = dt < lo[0] ? dt : lo[0];
            hi[0] = dt > hi[0] ? dt : hi[0];
            lo[1] = du < lo[1] ? du : lo[1];
            hi[1] = du > hi[1] ? du : hi[1];
        }
        if (apart(lo[0], hi[0], lo[1], hi[1], len2))
            return false;
    }
    return true;
}

namespace {

// Whether one of the corners of t lies on triangle u within the band.
bool CornerOnTriangle(const float t[3][3], const float u[3][3], double band)
{
    double e[3][3], n[3];
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c)
            e[k][c] = double(u[(k + 1) % 3][c]) - u[k][c];
    n[0] = e[0][1] * -e[2][2] - e[0][2] * -e[2][1];
    n[1] = e[0][2] * -e[2][0] - e[0][0] * -e[2][2];
    n[2] = e[0][0] * -e[2][1] - e[0][1] * -e[2][0];
    const double n2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if (!(n2 > 0.0) || !(n2 < HUGE_VAL))
        return false;
    const double reach2 = band * band * n2;  // (band |n|)^2
    for (int k = 0; k < 3; ++k) {
        const double w[3] = {double(t[k][0]) - u[0][0], double(t[k][1]) - u[0][1], double(t[k][2]) - u[0][2]};
        const double h = n[0] * w[0] + n[1] * w[1] + n[2] * w[2];
        if (h * h > reach2)
            continue;
        // In the plane: on the inner side of every edge, or within the band
        // of it. (e x (p - start)) . n / (|e| |n|) is the in-plane distance.
        bool inside = true;
        for (int edge = 0; edge < 3 && inside; ++edge) {
            const double q[3] = {double(t[k][0]) - u[edge][0], double(t[k][1]) - u[edge][1],
                                 double(t[k][2]) - u[edge][2]};
            const double* d = e[edge];
            const double c[3] = {d[1] * q[2] - d[2] * q[1], d[2] * q[0] - d[0] * q[2], d[0] * q[1] - d[1] * q[0]};
            const double across = c[0] * n[0] + c[1] * n[1] + c[2] * n[2];
            if (across < 0.0) {
                const double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                inside = across * across <= band * band * d2 * n2;
            }
        }
        if (inside)
            return true;
    }
    return false;
}

}  // namespace

bool CornerTouches(const float t[3][3], const float u[3][3], double band)
{
    return CornerOnTriangle(t, u, band) || CornerOnTriangle(u, t, band);
}

int SideOfPlane(const Plane& plane, const Vector3& p, double band, double* distance)
{
    const double d = double(plane.normal.x) * p.x + double(plane.normal.y) * p.y + double(plane.normal.z) * p.z +
                     double(plane.d);
    if (distance)
        *distance = d;
    return SideOfDistance(d, band);
}

void SidesOfCorners(const Plane& plane, const Vector3 corners[3], double band, CornerSides& out)
{
    for (int k = 0; k < 3; ++k)
        out.side[k] = SideOfPlane(plane, corners[k], band, &out.distance[k]);
}

void SidesOfCorners(const CTriPlane& plane, const Vector3 corners[3], double band, CornerSides& out)
{
    const TrianglePlane byCorners(plane.point[0], plane.point[1], plane.point[2]);
    // The points stand for the plane only while they span one that faces the
    // way of the normal (a record may carry a normal of its own).
    const Vector3 n = (plane.point[1] - plane.point[0]).crossProduct(plane.point[2] - plane.point[0]);
    if (!byCorners.HasPlane() || !(n.dotProduct(plane.normal) > 0.0f)) {
        SidesOfCorners(static_cast<const Plane&>(plane), corners, band, out);
        return;
    }
    for (int k = 0; k < 3; ++k)
        out.side[k] = byCorners.Side(corners[k], band, &out.distance[k]);
}
