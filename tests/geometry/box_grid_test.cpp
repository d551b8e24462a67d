// The plain grid over a point set's box: the cells between a query box's two
// corners hold every point inside that box, each point sits in exactly one
// cell, and a grid that would hold too many cells is made coarser instead.

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/box_grid.h"

namespace {

struct P {
    double x, y, z;
};

// A cluster far from the origin, points spread thinly around it, and points
// on the box's faces (the last cell of each axis).
std::vector<P> SamplePoints(double at, double spread, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> near(-1e-3, 1e-3), wide(-1.0, 1.0);
    std::vector<P> pts;
    for (int i = 0; i < 300; ++i)
        pts.push_back({at + spread * near(rng), at + spread * near(rng), at + spread * near(rng)});
    for (int i = 0; i < 100; ++i)
        pts.push_back({at + spread * wide(rng), at + spread * wide(rng), at + spread * wide(rng)});
    pts.push_back({at + spread, at - spread, at + spread});
    pts.push_back({at - spread, at + spread, at - spread});
    return pts;
}

TEST(BoxGrid, CellsBetweenABoxsCornersHoldEveryPointInTheBox)
{
    struct Case {
        double at, spread, size, maxCells;
    };
    const Case cases[] = {
        {0.0, 1.0, 0.05, 1e5},    // fine cells, as asked
        {1e4, 1.0, 0.05, 1e5},    // far from the origin
        {-3.5, 1e-3, 1e-6, 512},  // cells far too fine for the limit: made coarser
        {0.0, 1000.0, 1e-9, 64},  // the same at another scale
        {5.0, 1.0, 100.0, 1e5},   // one cell holds everything
    };
    for (const Case& c : cases) {
        const std::vector<P> pts = SamplePoints(c.at, c.spread, 7);
        BoxGrid grid;
        grid.build(
            pts.size(), [&](size_t i) -> const P& { return pts[i]; }, c.size, c.maxCells);
        EXPECT_GE(grid.size(), c.size);

        // Each point once over all the cells of the grid's box.
        std::vector<int> seen(pts.size(), 0);
        const BoxGrid::Cell lo = grid.clamped(grid.cellOf(-1e30, -1e30, -1e30));
        const BoxGrid::Cell hi = grid.clamped(grid.cellOf(1e30, 1e30, 1e30));
        double cells = 0.0;
        for (int32_t x = lo.x; x <= hi.x; ++x)
            for (int32_t y = lo.y; y <= hi.y; ++y)
                for (int32_t z = lo.z; z <= hi.z; ++z) {
                    cells += 1.0;
                    for (const BoxGrid::Item* i = grid.begin({x, y, z}); i != grid.end({x, y, z}); ++i) {
                        ++seen[size_t(i->id)];
                        EXPECT_EQ(i->x, pts[size_t(i->id)].x);
                    }
                }
        EXPECT_LE(cells, c.maxCells);
        for (size_t i = 0; i < pts.size(); ++i)
            EXPECT_EQ(seen[i], 1) << "point " << i;

        // Query boxes around points of the cluster and across the spread.
        std::mt19937 rng(11);
        std::uniform_int_distribution<size_t> pick(0, pts.size() - 1);
        std::uniform_real_distribution<double> r(0.0, 0.3 * c.spread);
        for (int q = 0; q < 200; ++q) {
            const P& p = pts[pick(rng)];
            const double w = r(rng);
            const double b0[3] = {p.x - w, p.y - w, p.z - w}, b1[3] = {p.x + w, p.y + w, p.z + w};
            const BoxGrid::Cell l = grid.clamped(grid.cellOf(b0[0], b0[1], b0[2]));
            const BoxGrid::Cell h = grid.clamped(grid.cellOf(b1[0], b1[1], b1[2]));
            std::vector<char> found(pts.size(), 0);
            for (int32_t x = l.x; x <= h.x; ++x)
                for (int32_t y = l.y; y <= h.y; ++y)
                    for (int32_t z = l.z; z <= h.z; ++z)
                        for (const BoxGrid::Item* i = grid.begin({x, y, z}); i != grid.end({x, y, z}); ++i)
                            found[size_t(i->id)] = 1;
            for (size_t i = 0; i < pts.size(); ++i) {
                const P& s = pts[i];
                const bool inside = s.x >= b0[0] && s.x <= b1[0] && s.y >= b0[1] && s.y <= b1[1] &&
                                    s.z >= b0[2] && s.z <= b1[2];
                if (inside) {
                    EXPECT_TRUE(found[i]) << "point " << i << " in query " << q;
                }
            }
        }
    }
}

TEST(BoxGrid, NoPointsAndOnePoint)
{
    std::vector<P> none;
    BoxGrid empty;
    empty.build(
        0, [&](size_t i) -> const P& { return none[i]; }, 0.5, 16);
    const BoxGrid::Cell c = empty.clamped(empty.cellOf(3.0, 4.0, 5.0));
    EXPECT_EQ(empty.begin(c), empty.end(c));

    std::vector<P> one = {{1e9, -1e9, 0.5}};
    BoxGrid single;
    single.build(
        1, [&](size_t i) -> const P& { return one[i]; }, 1e-12, 16);
    const BoxGrid::Cell d = single.clamped(single.cellOf(1e9, -1e9, 0.5));
    ASSERT_EQ(single.end(d) - single.begin(d), 1);
    EXPECT_EQ(single.begin(d)->id, 0);
    EXPECT_EQ(single.span(), 0.0);
}

}  // namespace
