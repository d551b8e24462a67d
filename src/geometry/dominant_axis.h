#pragma once

#include <cmath>

#include <meshcsg/Vector3.h>

// The axis along which a plane with normal (x, y, z) faces most: 0 for x, 1
// for y, 2 for z, the one of the largest absolute component, a tie going to
// the lower axis. Projecting along it (dropping that coordinate) keeps the
// plane's figures as large as any axis projection can, so in-plane tests
// lose the least to rounding.
inline int DominantAxis(double x, double y, double z)
{
    const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    if (ax >= ay && ax >= az)
        return 0;
    return ay >= az ? 1 : 2;
}

inline int DominantAxis(const Vector3& n) { return DominantAxis(n.x, n.y, n.z); }
