#pragma once

#include <cmath>
#include <utility>

#include <meshcsg/Plane.h>
#include <meshcsg/Ray.h>

// Free geometric helpers of the vector-math library.
class Math {
public:
    // Where the ray's line meets the plane. Returns (hit, t): t is the signed
    // parameter along the ray (negative when the plane lies behind the origin)
    // and hit is t >= 0. A ray parallel to the plane gives (true, 0) when its
    // origin lies in the plane and (false, 0) otherwise.
    static std::pair<bool, float> intersects(const Ray& ray, const Plane& plane)
    {
        float denom = plane.normal.dotProduct(ray.getDirection());
        float nom = plane.getDistance(ray.getOrigin());
        if (denom == 0.0f)
            return std::pair<bool, float>(nom == 0.0f, 0.0f);
        float t = -(nom / denom);
        return std::pair<bool, float>(t >= 0.0f, t);
    }

    static constexpr float PI = 3.14159265358979f;
};
