#include "geometry/line.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <meshcsg/Plane.h>
#include <meshcsg/Radian.h>

#include "geometry/tolerances.h"
#include "geometry/tri_plane.h"
#include "mesh/finite.h"
#include "mesh/log.h"
#include "mesh/messages.h"

namespace {

// The coordinate plane two lines of one 3D plane are intersected in.
enum class KeptAxes { XY, XZ, YZ };

// Axis-aligned normals keep the two coordinates of their plane. Any other
// normal drops the coordinate it is strongest in: the plane then maps onto
// the kept coordinates without collapsing. (Dropping x for every other
// normal would flatten a face turned about the x axis, normal (0, a, b), onto
// one 2D line, where its lines can no longer be intersected.)
KeptAxes ChooseKeptAxes(const Vector3& n)
{
    // n is unit length: a component below kNearAxis is far (more than 0.1
    // radian) from its axis, so the exact angle test is needed only above it.
    const Radian axisTol(tol::kAxisAngle);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    constexpr float kNearAxis = 0.99f;
    if (az > kNearAxis &&
        (n.directionEquals(Vector3::UNIT_Z, axisTol) || n.directionEquals(-Vector3::UNIT_Z, axisTol)))
        return KeptAxes::XY;
    if (ay > kNearAxis &&
        (n.directionEquals(Vector3::UNIT_Y, axisTol) || n.directionEquals(-Vector3::UNIT_Y, axisTol)))
        return KeptAxes::XZ;
    if (ax >= ay && ax >= az)
        return KeptAxes::YZ;
    return ay >= az ? KeptAxes::XZ : KeptAxes::XY;
}

Vector2 Keep(const Vector3& p, KeptAxes axes)
{
    switch (axes) {
    case KeptAxes::XY:
        return Vector2(p.x, p.y);
    case KeptAxes::XZ:
        return Vector2(p.x, p.z);
    default:
        return Vector2(p.y, p.z);
    }
}

float Larger(float a, float b) { return b > a ? b : a; }

}  // namespace

CLine::CLine(const Vector3& startPoint, const Vector3& endPoint) { SetPoints(startPoint, endPoint); }

void CLine::SetPoints(const Vector3& startPoint, const Vector3& endPoint)
{
    start = startPoint;
    end = endPoint;
    direction = end - start;
    direction.normalise();
}

bool CLine::IsValid() const { return tol::AtLeast(direction.length(), tol::kMinLineDirection); }

int32_t CLine::GetIntersection(const CLine& other, Vector3* out) const
{
    if (!IsValid() || !other.IsValid() || !out) {
        LogText(msg::kLineGetIntersectionBadArg);
        return -1;
    }

    // Common normal of the two lines. Parallel lines have none: they meet in
    // no single point.
    Vector3 n = direction.crossProduct(other.direction);
    n.normalise();
    if (!tol::AtLeast(n.length(), tol::kMinNormalLength))
        return 0;

    // Both lines must lie in the plane through this line with that normal,
    // up to float noise at the size of the geometry involved.
    const Plane plane(n, start);
    const double inPlane = tol::LineInPlaneTolerance(
        Larger(Larger(tol::MaxAbsCoord(start), tol::MaxAbsCoord(end)), Larger(tol::MaxAbsCoord(other.start), tol::MaxAbsCoord(other.end))));
    const double dStart = std::fabs(static_cast<double>(plane.getDistance(other.start)));
    const double dEnd = std::fabs(static_cast<double>(plane.getDistance(other.end)));
    if (!(dStart <= inPlane) || !(dEnd <= inPlane)) {
        LogText(msg::kLineGetIntersectionBadArg);
        return 0;
    }

    const KeptAxes axes = ChooseKeptAxes(n);
    const Vector2 p1 = Keep(start, axes), p2 = Keep(end, axes);
    const Vector2 q1 = Keep(other.start, axes), q2 = Keep(other.end, axes);
    Vector2 x;
    if (!Intersect2D(p1, p2, q1, q2, &x))
        return 0;

    // Carry the 2D meeting point back along this line by the ratio of its 3D
    // length to its projected length. A line that projects to a point gives
    // no ratio.
    const float projected = (p2 - p1).length();
    if (!(projected > 0.0f))
        return 0;
    const float full = (end - start).length();
    const float t = (x - p1).length() * full / projected;
    const Vector3 result = start + direction * t;
    if (!IsFinite(result))
        return 0;
    *out = result;
    return 1;
}

int32_t CLine::Intersect2D(const Vector2& p1, const Vector2& p2, const Vector2& q1, const Vector2& q2, Vector2* out)
{
    // y = k x + b for each line; a line whose two x are equal is vertical.
    const bool sloped1 = p1.x != p2.x;
    const bool sloped2 = q1.x != q2.x;
    double k1 = 0.0, b1 = 0.0, k2 = 0.0, b2 = 0.0;
    if (sloped1) {
        k1 = (static_cast<double>(p1.y) - p2.y) / (static_cast<double>(p1.x) - p2.x);
        b1 = p1.y - p1.x * k1;
    }
    if (sloped2) {
        k2 = (static_cast<double>(q1.y) - q2.y) / (static_cast<double>(q1.x) - q2.x);
        b2 = q1.y - q1.x * k2;
    }
    double x = 0.0, y = 0.0;
    if (sloped1 && sloped2) {
        if (k1 == k2)
            return 0;
        x = (b2 - b1) / (k1 - k2);
        y = k1 * x + b1;
    } else if (!sloped1 && sloped2) {
        x = p1.x;
        y = k2 * x + b2;
    } else if (sloped1 && !sloped2) {
        x = q1.x;
        y = k1 * x + b1;
    } else {
        return 0;
    }
    // A meeting point beyond single precision (nearly parallel lines) is no
    // meeting point.
    const double largest = std::numeric_limits<float>::max();
    if (!(std::fabs(x) <= largest && std::fabs(y) <= largest))
        return 0;
    if (out)
        *out = Vector2(static_cast<float>(x), static_cast<float>(y));
    return 1;
}

double CLine::InPlaneDistance(const Vector3& point, const Vector3& normal) const
{
    const double d[3] = {double(end.x) - start.x, double(end.y) - start.y, double(end.z) - start.z};
    const double w[3] = {double(point.x) - start.x, double(point.y) - start.y, double(point.z) - start.z};
    const double c[3] = {d[1] * w[2] - d[2] * w[1], d[2] * w[0] - d[0] * w[2], d[0] * w[1] - d[1] * w[0]};
    const double span = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double view = std::sqrt(double(normal.x) * normal.x + double(normal.y) * normal.y + double(normal.z) * normal.z);
    if (!(span > 0.0) || !(view > 0.0) || !(view < HUGE_VAL))
        return 0.0;
    return (c[0] * normal.x + c[1] * normal.y + c[2] * normal.z) / (span * view);
}

int32_t CLine::GetSide(const Vector3& point, const Vector3& normal) const
{
    // In double from the float inputs: the line's span d, the point's offset
    // w from start, and the side as the sign of (d x w) . normal, which is
    // positive exactly when (point, start, end) winds counter-clockwise about
    // the normal.
    const double d[3] = {double(end.x) - start.x, double(end.y) - start.y, double(end.z) - start.z};
    const double w[3] = {double(point.x) - start.x, double(point.y) - start.y, double(point.z) - start.z};
    const double c[3] = {d[1] * w[2] - d[2] * w[1], d[2] * w[0] - d[0] * w[2], d[0] * w[1] - d[1] * w[0]};
    const double span = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double band = tol::CallScale().LineSide();
    // A point on the line itself (within the band in space) lies on it
    // whatever the view.
    const double offLine = span > 0.0 ? std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / span : 0.0;
    if (!(span > 0.0) || offLine <= band)
        return LINE_SIDE_ON;
    const double n[3] = {normal.x, normal.y, normal.z};
    const double view = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (view > 0.0 && view < HUGE_VAL) {
        // Signed distance of the point from the line, seen along the normal.
        const double across = (c[0] * n[0] + c[1] * n[1] + c[2] * n[2]) / (span * view);
        if (across > band)
            return LINE_SIDE_LEFT;
        if (across < -band)
            return LINE_SIDE_RIGHT;
        // Seen on the line but off it in space: only a point out of the
        // viewing plane by more than a line end may be (a triangle standing
        // edge-on to the view) has no side; otherwise it is on the line.
        const double outOfPlane = std::sqrt(std::max(0.0, offLine * offLine - across * across));
        const float extent = std::max(tol::MaxAbsCoord(point), std::max(tol::MaxAbsCoord(start), tol::MaxAbsCoord(end)));
        if (outOfPlane <= tol::LineInPlaneTolerance(extent))
            return LINE_SIDE_ON;
    }
    LogText(msg::kLineGetSideError);
    return LINE_SIDE_ERROR;
}
