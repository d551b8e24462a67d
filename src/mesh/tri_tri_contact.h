#pragma once

#include <algorithm>
#include <cmath>

#include <meshcsg/TriTriIntersect.h>

#include "geometry/tolerances.h"

// What the host's triangle-triangle overlap test says of two triangles, by
// name. The test's integer codes are read in this one place.
enum TriTriContact : int {
    TRI_TRI_NONE = 0,      // no contact
    TRI_TRI_CROSSING = 1,  // they touch or cross and do not lie in one plane
    TRI_TRI_COPLANAR = 2,  // they lie in one plane and overlap (touching counts)
};

// The host's overlap test on the corners a[0..2] and b[0..2], as its integer
// code. The test counts a corner within 1e-6 * max(1, largest coordinate) of
// the other plane as lying on it: for parts smaller than a unit that is a
// fixed length, and on a part a thousandth of a unit across it swallows
// crossings a thousandth of the part deep (the test then finds the two
// triangles only touching at a point and misses the segment where they
// cross). The corners are handed over multiplied by the power of two that
// brings the call's length scale to at least one: exact in float, so the
// test sees the same shape, and its zero becomes the same fraction of the
// part at every size below a unit.
inline int HostTriTriCode(const float a[3][3], const float b[3][3])
{
    const double length = tol::CallScale().Length();
    if (!(length < 1.0 && length > 0.0))
        return nodiv_tri_tri_intersect(a[0], a[1], a[2], b[0], b[1], b[2]);
    int e = 0;
    std::frexp(length, &e);  // length in [2^(e-1), 2^e), e <= 0
    const float f = std::ldexp(1.0f, 1 - std::max(e, -125));
    float sa[3][3], sb[3][3];
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c) {
            sa[k][c] = a[k][c] * f;
            sb[k][c] = b[k][c] * f;
        }
    return nodiv_tri_tri_intersect(sa[0], sa[1], sa[2], sb[0], sb[1], sb[2]);
}

// Contact of the triangle with corners a[0..2] and the one with corners
// b[0..2]. A code the test does not document counts as no contact.
inline TriTriContact ClassifyTriTriContact(const float a[3][3], const float b[3][3])
{
    switch (HostTriTriCode(a, b)) {
    case 1:
        return TRI_TRI_CROSSING;
    case 2:
        return TRI_TRI_COPLANAR;
    default:
        return TRI_TRI_NONE;
    }
}
