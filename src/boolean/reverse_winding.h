#pragma once

#include <cstdint>

class SingleMesh;

// Turns every triangle of `mesh` to face the other way by exchanging corners
// 0 and 2 of its index triple: (a, b, c) becomes (c, b, a). Only
// triangleArray changes; positions and every per-vertex array, normals
// included, stay as they are. Returns 1, or 0 (changing nothing) for a null
// mesh.
int32_t ReverseTriangleWinding(SingleMesh* mesh);
