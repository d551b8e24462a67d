#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/cell_grid.h"
#include "mesh/buckets.h"

// Points filed by the cube of a regular grid laid over their box: every
// cell is a slot of one array, and the points of a cell sit together, their
// coordinates copied next to their numbers, so that a look-up is an index
// and the points of a cell are read in one run. For point sets whose box
// holds not too many cells; cells are made coarser when it would hold more.
class BoxGrid {
public:
    struct Item {
        double x, y, z;
        int32_t id;
    };
    struct Cell {
        int32_t x = 0, y = 0, z = 0;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
    };

    // Points 0 .. n - 1, point i at get(i) (an object with x, y, z), in cells
    // `size` wide (positive, finite), or wider where the box would take
    // more than `maxCells` cells. Points filed in a cell keep their order.
    template <class Get>
    void build(size_t n, Get get, double size, double maxCells)
    {
        mLo[0] = mLo[1] = mLo[2] = HUGE_VAL;
        double hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (size_t i = 0; i < n; ++i) {
            const auto& p = get(i);
            const double c[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) {
                mLo[k] = std::min(mLo[k], c[k]);
                hi[k] = std::max(hi[k], c[k]);
            }
        }
        if (n == 0)
            mLo[0] = mLo[1] = mLo[2] = hi[0] = hi[1] = hi[2] = 0.0;
        mSpan = std::max({hi[0] - mLo[0], hi[1] - mLo[1], hi[2] - mLo[2]});
        mSize = size;
        for (;;) {
            mInv = 1.0 / mSize;
            double cells = 1.0;
            for (int k = 0; k < 3; ++k) {
                // The farthest point's cell, by the very product every point
                // is filed by: no point lies beyond the last cell.
                const double q = (hi[k] - mLo[k]) * mInv;
                mCells[k] = q < 1.0e9 ? int32_t(q) + 1 : int32_t(1.0e9);
                cells *= double(mCells[k]);
            }
            if (cells <= std::max(maxCells, 1.0))
                break;
            mSize *= std::max(1.25, std::cbrt(cells / maxCells));
        }
        const size_t count = size_t(mCells[0]) * size_t(mCells[1]) * size_t(mCells[2]);
        mStart.Reset(count);
        std::vector<int32_t> at(n);
        for (size_t i = 0; i < n; ++i) {
            const auto& p = get(i);
            at[i] = int32_t(slot(clamped(cellOf(p.x, p.y, p.z))));
            mStart.Count(size_t(at[i]));
        }
        mItems.resize(mStart.Close());
        for (size_t i = 0; i < n; ++i) {
            const auto& p = get(i);
            mItems[size_t(mStart.Place(size_t(at[i])))] = Item{p.x, p.y, p.z, int32_t(i)};
        }
    }

    double size() const { return mSize; }
    // The longest side of the points' box.
    double span() const { return mSpan; }

    // The cell of a point, beyond the grid's cells as well (then it holds
    // no points); coordinates far out, or not numbers, give far cells.
    Cell cellOf(double x, double y, double z) const { return Cell{Index(x, 0), Index(y, 1), Index(z, 2)}; }

    // The cell clamped into the grid: the points of a box lie in the cells
    // from its low corner's clamped cell to its high corner's.
    Cell clamped(const Cell& c) const
    {
        return Cell{std::clamp(c.x, 0, mCells[0] - 1), std::clamp(c.y, 0, mCells[1] - 1),
                    std::clamp(c.z, 0, mCells[2] - 1)};
    }

    bool inside(const Cell& c) const
    {
        return c.x >= 0 && c.x < mCells[0] && c.y >= 0 && c.y < mCells[1] && c.z >= 0 && c.z < mCells[2];
    }

    // The points of a cell that is inside(): items [begin, end).
    const Item* begin(const Cell& c) const { return mItems.data() + mStart.Begin(slot(c)); }
    const Item* end(const Cell& c) const { return mItems.data() + mStart.End(slot(c)); }

private:
    int32_t Index(double v, int k) const { return CellIndex((v - mLo[k]) * mInv); }

    size_t slot(const Cell& c) const
    {
        return (size_t(c.x) * size_t(mCells[1]) + size_t(c.y)) * size_t(mCells[2]) + size_t(c.z);
    }

    double mLo[3] = {0.0, 0.0, 0.0};
    double mSize = 1.0, mInv = 1.0, mSpan = 0.0;
    int32_t mCells[3] = {1, 1, 1};
    BucketStarts<int32_t> mStart;
    std::vector<Item> mItems;
};
