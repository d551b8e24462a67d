#pragma once

#include <meshcsg/TriTriIntersect.h>

// What the host's triangle-triangle overlap test says of two triangles, by
// name. The test's integer codes are read in this one place.
enum TriTriContact : int {
    TRI_TRI_NONE = 0,      // no contact
    TRI_TRI_CROSSING = 1,  // they touch or cross and do not lie in one plane
    TRI_TRI_COPLANAR = 2,  // they lie in one plane and overlap (touching counts)
};

// Contact of the triangle with corners a[0..2] and the one with corners
// b[0..2]. A code the test does not document counts as no contact.
inline TriTriContact ClassifyTriTriContact(const float a[3][3], const float b[3][3])
{
    switch (nodiv_tri_tri_intersect(a[0], a[1], a[2], b[0], b[1], b[2])) {
    case 1:
        return TRI_TRI_CROSSING;
    case 2:
        return TRI_TRI_COPLANAR;
    default:
        return TRI_TRI_NONE;
    }
}
