/*
 * Holds an origin and a direction, and turns a parameter along them back into a point.
 */
#pragma once

#include <utility>

#include <meshcsg/Plane.h>
#include <meshcsg/Vector3.h>

// A half-line from an origin along a direction (not necessarily unit).
class Ray {
public:
    Ray() = default;
    Ray(const Vector3& origin, const Vector3& direction) : mOrigin(origin), mDirection(direction) {}

    const Vector3& getOrigin() const { return mOrigin; }
    const Vector3& getDirection() const { return mDirection; }
    void setOrigin(const Vector3& o) { mOrigin = o; }
    void setDirection(const Vector3& d) { mDirection = d; }
    // t counts lengths of the direction, not distance: with direction (0, 0, 2), t = 1.5 lies 3
    // from the origin.
    Vector3 getPoint(float t) const { return mOrigin + mDirection * t; }

private:
    Vector3 mOrigin;
    Vector3 mDirection = Vector3(0.0f, 0.0f, 1.0f);
};
