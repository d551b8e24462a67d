#pragma once

#include <meshcsg/Plane.h>
#include <meshcsg/Vector3.h>

class CTriangle;

// A plane that keeps the three points it was built from. Stands wherever a
// Plane is expected; the normal is unit length, positive side in front.
class CTriPlane : public Plane {
public:
    Vector3 point[3];

    CTriPlane() = default;
    CTriPlane(const Vector3& p0, const Vector3& p1, const Vector3& p2);

    // normal = normalise((p1 - p0) x (p2 - p0)), d = -(normal . p0); three
    // collinear points leave the zero normal (a degenerate plane).
    void SetPoints(const Vector3& p0, const Vector3& p1, const Vector3& p2);

    // Takes the record's stored normal as it is (not recomputed), d from its
    // corner 0, and its corners as points. A null record changes nothing.
    void SetFromTriangle(const CTriangle* tri);
};

// True when the normalised copies of a and b differ by less than
// kSameDirection (also when that length is not a number).
bool IsSameDirection(const Vector3& a, const Vector3& b);

// IsSameDirection(a, b) or IsSameDirection(a, -b).
bool IsParallel(const Vector3& a, const Vector3& b);
