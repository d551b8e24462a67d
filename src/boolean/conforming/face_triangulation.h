#pragma once

// Step 6 of the conforming pass: faces cut into triangles.

#include <cstdint>
#include <utility>
#include <vector>

#include "boolean/conforming/faces.h"
#include "boolean/conforming/outlines.h"
#include "boolean/conforming/surface.h"

namespace conforming {

// Every face cut into triangles. A face with a usable outline (`traced`) is
// cut from its loops as they are now (without the points dropped since
// they were traced); one that cannot be is cut from its outline as traced,
// with every point, and so must be every face that dropped a point together
// with it (`shared`), and so on. A face whose outline cannot be cut, and
// every face without one, is cut polygon by polygon; a polygon that passes
// one position twice is cut as the two rings that meet there.
Triangles TriangulateFaces(const Surface& s, const Faces& f, const Outlines& o, const std::vector<char>& traced,
                           const std::vector<std::pair<int32_t, int32_t>>& shared);

}  // namespace conforming
