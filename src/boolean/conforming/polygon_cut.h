#pragma once

// One polygon of a result in the conforming pass cut into triangles by
// itself.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "boolean/conforming/surface.h"

namespace conforming {

// A ring of n corners that passes one position twice is two rings meeting
// there. Finds the first corner i whose position comes again later in the
// ring, and the next corner j > i in that position; false when every
// position comes once. positionOf(k) is the position of corner k.
template <class PositionOf>
bool FirstRepeatedPosition(int32_t n, PositionOf positionOf, int32_t* i, int32_t* j)
{
    if (n <= 32) {
        for (int32_t a = 0; a < n; ++a)
            for (int32_t b = a + 1; b < n; ++b)
                if (positionOf(a) == positionOf(b)) {
                    *i = a;
                    *j = b;
                    return true;
                }
        return false;
    }
    std::vector<std::pair<int32_t, int32_t>> byPos;
    byPos.reserve(size_t(n));
    for (int32_t k = 0; k < n; ++k)
        byPos.push_back({positionOf(k), k});
    std::sort(byPos.begin(), byPos.end());
    bool found = false;
    for (size_t k = 1; k < byPos.size(); ++k)
        if (byPos[k].first == byPos[k - 1].first && (k < 2 || byPos[k - 2].first != byPos[k].first) &&
            (!found || byPos[k - 1].second < *i)) {
            *i = byPos[k - 1].second;
            *j = byPos[k].second;
            found = true;
        }
    return found;
}

// Appends triangles covering the polygon with corners c[0] .. c[n - 1]
// (counter-clockwise seen from the front): ears no flatter than the snap
// distance where there are such, else ears by exact turns; a polygon that is
// no simple polygon in its plane is cut as a fan from its first corner, which
// still walks every edge of it once. A triangle goes out as it is.
void CutPolygon(const Surface& s, const Corner* c, int32_t n, Triangles* out);

}  // namespace conforming
