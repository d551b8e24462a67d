#pragma once

// Step 5 of the conforming pass: outline points two faces can do without.

#include <cstdint>
#include <utility>
#include <vector>

#include "boolean/conforming/faces.h"
#include "boolean/conforming/outlines.h"
#include "boolean/conforming/surface.h"

namespace conforming {

// Drops the outline points that exactly two faces with usable outlines
// (`outlined`) share and both walk straight through; marks the faces that
// lost a point in `changed`, and lists each pair of faces that dropped a
// point together in `shared`.
void DropStraightPoints(const Surface& s, const Faces& f, const std::vector<char>& outlined, Outlines* o,
                        std::vector<char>* changed, std::vector<std::pair<int32_t, int32_t>>* shared);

}  // namespace conforming
