#pragma once

// Triangles of a result that the conforming pass sends out as they are.

#include <meshcsg/SingleMesh.h>

#include <cstdint>
#include <vector>

namespace conforming {

// Cut pieces have vertices of their own: a triangle whose every vertex
// another triangle uses too, that is a triangle (no corner within `onEdge`
// of the line through the other two), and whose three edges are each walked
// back by exactly one such triangle, lies away from every seam. Flags by
// triangle. `m` has been checked (every index valid); `refs` counts the
// triangles at each vertex.
std::vector<char> FindKeptTriangles(const SingleMesh& m, const std::vector<int32_t>& refs, double onEdge);

}  // namespace conforming
