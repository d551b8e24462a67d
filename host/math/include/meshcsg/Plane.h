#pragma once

#include <meshcsg/Vector3.h>

// Plane normal . p + d = 0 with a unit normal; positive side is where the
// normal points.
class Plane {
public:
    enum Side { NO_SIDE, POSITIVE_SIDE, NEGATIVE_SIDE };

    Vector3 normal;
    float d = 0.0f;

    Plane() = default;
    Plane(const Vector3& n, float constant) : normal(n), d(constant) {}
    // Through `point` with normal `n` (used as given).
    Plane(const Vector3& n, const Vector3& point) : normal(n), d(-n.dotProduct(point)) {}
    // Through three points: unit normal along (p1 - p0) x (p2 - p0).
    Plane(const Vector3& p0, const Vector3& p1, const Vector3& p2) { redefine(p0, p1, p2); }

    void redefine(const Vector3& p0, const Vector3& p1, const Vector3& p2)
    {
        normal = (p1 - p0).crossProduct(p2 - p0);
        normal.normalise();
        d = -normal.dotProduct(p0);
    }

    float getDistance(const Vector3& p) const { return normal.dotProduct(p) + d; }

    // Exact sign of the distance; a point with distance 0 is on neither side.
    Side getSide(const Vector3& p) const
    {
        float dist = getDistance(p);
        if (dist > 0.0f)
            return POSITIVE_SIDE;
        if (dist < 0.0f)
            return NEGATIVE_SIDE;
        return NO_SIDE;
    }
};
