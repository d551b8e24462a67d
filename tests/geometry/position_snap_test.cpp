// Snapping over the cell grid gives what the greedy rule gives when every
// earlier representative is compared: the nearest within the distance, the
// earliest among equals. Clusters straddle cell faces on both sides of zero,
// and many positions repeat exactly (as the cut points of one seam do).

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/cell_grid.h"
#include "geometry/position_snap.h"

namespace {

std::vector<int32_t> GreedyByHand(const std::vector<Vector3>& pts, double d, std::vector<int32_t>* reps)
{
    std::vector<int32_t> id(pts.size(), -1);
    reps->clear();
    for (size_t i = 0; i < pts.size(); ++i) {
        int32_t found = -1;
        double best = HUGE_VAL;
        for (size_t r = 0; r < reps->size(); ++r) {
            const Vector3& q = pts[size_t((*reps)[r])];
            const double ex = double(pts[i].x) - q.x, ey = double(pts[i].y) - q.y, ez = double(pts[i].z) - q.z;
            const double e2 = ex * ex + ey * ey + ez * ez;
            if (e2 <= d * d && e2 < best) {
                best = e2;
                found = int32_t(r);
            }
        }
        if (found < 0) {
            found = int32_t(reps->size());
            reps->push_back(int32_t(i));
        }
        id[i] = found;
    }
    return id;
}

TEST(PositionSnap, GridAgreesWithComparingEveryRepresentative)
{
    const double d = 1e-3;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> centre(-0.05f, 0.05f), jitter(-1.5e-3f, 1.5e-3f);
    std::vector<Vector3> pts;
    for (int c = 0; c < 60; ++c) {
        // Cluster centres on multiples of the grid's cell (sixteen
        // distances) every third time, so that clusters straddle cell faces.
        Vector3 at(centre(rng), centre(rng), centre(rng));
        if (c % 3 == 0)
            at = Vector3(float(16.0 * d * std::round(at.x / (16.0 * d))),
                         float(16.0 * d * std::round(at.y / (16.0 * d))), at.z);
        for (int k = 0; k < 8; ++k) {
            const Vector3 p(at.x + jitter(rng), at.y + jitter(rng), at.z + jitter(rng));
            pts.push_back(p);
            if (k % 2 == 0)
                pts.push_back(p);  // an exact repeat
        }
    }
    // Zeros of both signs: one place, though not the same bits.
    pts.push_back(Vector3(0.0f, 0.25f, 0.0f));
    pts.push_back(Vector3(-0.0f, 0.25f, -0.0f));
    std::vector<int32_t> reps, want;
    const std::vector<int32_t> id = SnapPositions(pts, d, &reps);
    EXPECT_EQ(id, GreedyByHand(pts, d, &want));
    EXPECT_EQ(reps, want);
    EXPECT_EQ(id[pts.size() - 1], id[pts.size() - 2]);
}

TEST(CellGrid, CellsAreTheFloorOfTheCoordinate)
{
    const CellGrid grid(0.25, 4);
    const double xs[] = {0.0, -0.0, 0.1, 0.25, 0.2499999, -0.1, -0.25, -0.2500001, -1.0, 7.75, -7.75, 1e-300, -1e-300};
    for (double x : xs) {
        const CellGrid::Cell c = grid.cellOf(x, -x, 3.0 * x);
        EXPECT_EQ(c.x, int32_t(std::floor(x / 0.25))) << x;
        EXPECT_EQ(c.y, int32_t(std::floor(-x / 0.25))) << x;
        EXPECT_EQ(c.z, int32_t(std::floor(3.0 * x / 0.25))) << x;
    }
    // Beyond the grid's range, and not a number: the outermost cells.
    EXPECT_EQ(grid.cellOf(1e12, -1e12, NAN).x, 1000000000);
    EXPECT_EQ(grid.cellOf(1e12, -1e12, NAN).y, -1000000000);
    EXPECT_EQ(grid.cellOf(1e12, -1e12, NAN).z, -1000000000);
}

}  // namespace
