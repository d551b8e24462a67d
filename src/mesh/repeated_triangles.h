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

// For every triangle of `mesh`, the lowest index of a triangle with the same
// three corner positions in the same turn (compared exactly, -0 equal to
// +0); a triangle that repeats none maps to itself, and so does one naming
// a missing vertex. O(n) in the number of triangles (expected).
std::vector<int32_t> FirstOfRepeats(const SingleMesh& mesh);

// Drops repeats from candidate lists of one mesh's triangles, keeping the
// first of each set of repeats and the order of what stays. Lists of at most
// kCheckFrom entries pass unchecked, and the mesh's repeats are found only
// when a longer list comes (once), so that a mesh without long lists pays
// nothing. Exact copies have equal boxes: a box query that finds a copy
// also finds the triangle it repeats.
class RepeatFilter {
public:
    static constexpr size_t kCheckFrom = 16;

    explicit RepeatFilter(const SingleMesh& mesh) : mMesh(mesh) {}
    void Drop(std::vector<int32_t>& candidates);

private:
    const SingleMesh& mMesh;
    std::vector<int32_t> mFirstOf;
    bool mBuilt = false;
};
