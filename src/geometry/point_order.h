#pragma once

#include <meshcsg/Vector3.h>

// One fixed order of points: by x, then y, then z. Computations that must
// give the same float result whichever way their inputs come put them in
// this order first.
inline bool PointBefore(const Vector3& p, const Vector3& q)
{
    if (p.x != q.x)
        return p.x < q.x;
    if (p.y != q.y)
        return p.y < q.y;
    return p.z < q.z;
}
