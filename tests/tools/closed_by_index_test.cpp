// Closedness by the triangles' own vertex numbers.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "closed_by_index.h"

namespace {

// Feeds small index lists to ClosedByIndex, which sees vertex numbers and no positions, and
// compares its verdict with the expected one.
TEST(ClosedByIndex, OnlyEveryEdgeWalkedOnceEachWayIsClosed)
{
    // Each of the six edges is walked once each way: 1 to 0 in the first triangle, 0 to 1 in the
    // second.
    const std::vector<int32_t> tetra = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    const struct {
        const char* what;
        std::vector<int32_t> corners;
        size_t vertices;
        bool closed;
    } cases[] = {
        {"a tetrahedron", tetra, 4, true},
        {"a tetrahedron among unused vertices", tetra, 9, true},
        {"one face turned", {0, 1, 2, 0, 1, 3, 0, 3, 2, 1, 2, 3}, 4, false},
        {"one face missing", {0, 2, 1, 0, 1, 3, 0, 3, 2}, 4, false},
        {"a corner repeated", {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3, 1, 1, 2}, 4, false},
        {"the same tetrahedron twice", {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3, 0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}, 4, false},
        {"two tetrahedra sharing a vertex",
         {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3, 0, 5, 4, 0, 4, 6, 0, 6, 5, 4, 5, 6}, 7, true},
        {"no triangles", {}, 3, false},
    };
    // Three corners make a triangle, so the empty list passes a count of 0 and must not count as
    // closed.
    for (const auto& c : cases)
        EXPECT_EQ(ClosedByIndex(c.corners.data(), c.corners.size() / 3, c.vertices), c.closed) << c.what;
}

}  // namespace
