#pragma once

// Shared seam points and T-junctions of a result in the conforming pass.

#include <meshcsg/SingleMesh.h>

#include <cstdint>
#include <vector>

#include "boolean/conforming/surface.h"

namespace conforming {

// Positions within `snap` of each other made one, and the result's triangles
// as three-corner polygons; triangles with two corners in one position, or a
// corner on the line of the other two, are left out. `m` has been checked: every index is valid
// and every position finite; `refs` counts the triangles at each vertex.
void ReadTriangles(const SingleMesh& m, const std::vector<int32_t>& refs, const Presence& has, double snap,
                   Surface* s);

// Every position lying on an edge that no polygon walks the other way is
// inserted into the polygons that walk it.
void SplitTJunctions(Surface* s);

}  // namespace conforming
