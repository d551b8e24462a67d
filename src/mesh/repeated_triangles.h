#pragma once
// Triangles that repeat another one: the same three corner positions in the
// same turn (any of the three rotations of one corner order; the reverse
// order faces the other way and is another triangle). A mesh may hold many
// copies of one triangle (an unindexed file written twice into one, a part
// exported per instance); a stage that takes the triangles near a point as
// cutters or partners needs only one of each, since a copy cuts along the
// same segments and covers the same area as the triangle it repeats.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <meshcsg/SingleMesh.h>

// Candidate lists up to this long pass unchecked: looking costs more than a
// few repeats do.
constexpr size_t kRepeatCheckFrom = 16;

// Drops from `candidates` (triangle indices of `mesh`) every triangle that
// repeats another of the list, keeping the lowest index of each set of
// repeats and the order of what stays. Corner positions are compared
// exactly, -0 equal to +0; triangles naming a missing vertex stay. Lists of
// at most `from` entries are left as they are. O(k log k) in the list's
// length k.
void DropRepeats(const SingleMesh& mesh, std::vector<int32_t>& candidates, size_t from = kRepeatCheckFrom);
