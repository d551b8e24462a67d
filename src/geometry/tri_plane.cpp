#include "geometry/tri_plane.h"

#include "geometry/tolerances.h"
#include "geometry/triangle.h"

CTriPlane::CTriPlane(const Vector3& p0, const Vector3& p1, const Vector3& p2) : Plane(p0, p1, p2)
{
    point[0] = p0;
    point[1] = p1;
    point[2] = p2;
}

void CTriPlane::SetPoints(const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    // Right-hand rule over p0, p1, p2: counter-clockwise corners seen from the
    // front give a normal pointing to the front.
    const Vector3 e1 = p1 - p0;
    const Vector3 e2 = p2 - p0;
    normal = e1.crossProduct(e2);
    normal.normalise();
    d = -normal.dotProduct(p0);
    point[0] = p0;
    point[1] = p1;
    point[2] = p2;
}

void CTriPlane::SetFromTriangle(const CTriangle* tri)
{
    if (!tri)
        return;
    // The record's stored normal, as it is: a record built from corners has
    // it unit length already, and callers may rely on the very same value.
    normal = tri->normal;
    d = -normal.dotProduct(tri->vertex[0]);
    point[0] = tri->vertex[0];
    point[1] = tri->vertex[1];
    point[2] = tri->vertex[2];
}

bool IsSameDirection(const Vector3& a, const Vector3& b)
{
    Vector3 ua = a;
    Vector3 ub = b;
    ua.normalise();
    ub.normalise();
    // Not "less than": a difference that is not a number counts as the same.
    return !tol::AtLeast((ua - ub).length(), tol::kSameDirection);
}

bool IsParallel(const Vector3& a, const Vector3& b)
{
    // IsSameDirection(a, b) || IsSameDirection(a, -b), normalising each
    // vector once: the unit copy of -b is exactly minus the unit copy of b.
    Vector3 ua = a;
    Vector3 ub = b;
    ua.normalise();
    ub.normalise();
    return !tol::AtLeast((ua - ub).length(), tol::kSameDirection) ||
           !tol::AtLeast((ua + ub).length(), tol::kSameDirection);
}
