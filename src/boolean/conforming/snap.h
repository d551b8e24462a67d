#pragma once

// Steps 1 and 2 of the conforming pass: the snap, and triangles it folds.

#include <meshcsg/SingleMesh.h>

#include <cstdint>
#include <vector>

#include "boolean/conforming/surface.h"

namespace conforming {

// Positions within `snap` of each other made one, and the result's triangles
// as three-corner polygons; triangles with two corners in one position, or a
// corner on the line of the other two, are left out. Triangles that no cut
// touched, away from every seam, are kept as they are; with `wholeInputs`
// (the result holds the inputs as they were) every triangle is, and its
// vertices equal in position and every attribute are one. `m` has been checked:
// every index is valid and every position finite; `refs` counts the
// triangles at each vertex.
void ReadTriangles(const SingleMesh& m, const std::vector<int32_t>& refs, const Presence& has, double snap,
                   bool wholeInputs, Surface* s);

}  // namespace conforming
