#pragma once

// One polygon of a result in the conforming pass cut into triangles by
// itself.

#include <cstdint>

#include "boolean/conforming_surface.h"

namespace conforming {

// Appends triangles covering the polygon with corners c[0] .. c[n - 1]
// (counter-clockwise seen from the front): ears no flatter than the snap
// distance where there are such, else ears by exact turns; a polygon that is
// no simple polygon in its plane is cut as a fan from its first corner, which
// still walks every edge of it once. A triangle goes out as it is.
void CutPolygon(const Surface& s, const Corner* c, int32_t n, Triangles* out);

}  // namespace conforming
