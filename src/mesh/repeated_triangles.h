#pragma once
// Triangles that repeat another one: the same three corner positions in the
// same turn (any of the three rotations of one corner order; the reverse
// order faces the other way and is another triangle). A mesh may hold many copies of one triangle
// (an unindexed file written twice into one, a part exported per instance);
// a stage that takes the triangles near a point as cutters or partners needs
// only one of each, since a copy cuts along the same segments and covers the
// same area as the triangle it repeats.

#include <cstdint>
#include <vector>

#include <meshcsg/SingleMesh.h>

// For every triangle of `mesh`, the lowest index of a triangle with the same
// three corner positions in the same turn (compared exactly, -0 equal to
// +0); a triangle that
// repeats none maps to itself, and so does one naming a missing vertex.
// O(n log n) in the number of triangles.
std::vector<int32_t> FirstOfRepeats(const SingleMesh& mesh);

// Drops from `candidates` every triangle that repeats another (firstOf from
// FirstOfRepeats of the same mesh). Keeps the order of the others. Exact
// copies have equal boxes, so a box query that finds a copy also finds the
// triangle it repeats.
void DropRepeats(const std::vector<int32_t>& firstOf, std::vector<int32_t>& candidates);
