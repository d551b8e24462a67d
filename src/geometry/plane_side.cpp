#include "geometry/plane_side.h"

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

double NormalLength(const Vector3& a, const Vector3& b, const Vector3& c)
{
    const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
    const double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    return length < HUGE_VAL ? length : 0.0;
}

}  // namespace

TrianglePlane::TrianglePlane(const Vector3& a, const Vector3& b, const Vector3& c)
    : mCorner{a, b, c}, mNormalLength(NormalLength(a, b, c))
{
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
    // Within the rounding of the determinant: the exact sign decides, and a
    // point off the plane by so little is within any band that is not zero.
    const int exact = Orient3dExactSign(mCorner[0], mCorner[1], mCorner[2], p);
    if (exact == 0) {
        if (distance)
            *distance = 0.0;
        return 0;
    }
    return band > 0.0 && std::fabs(d) <= band ? 0 : exact;
}

bool CoplanarPair(const Vector3 t[3], const Vector3 u[3], double band)
{
    const TrianglePlane pt(t[0], t[1], t[2]), pu(u[0], u[1], u[2]);
    if (!pt.HasPlane() || !pu.HasPlane())
        return false;
    for (int k = 0; k < 3; ++k)
        if (pu.Side(t[k], band) != 0 || pt.Side(u[k], band) != 0)
            return false;
    return true;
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
