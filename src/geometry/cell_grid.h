#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// A hash of three 32-bit words, mixed so that neighbouring values spread over
// the whole table.
inline uint64_t MixThreeWords(uint32_t x, uint32_t y, uint32_t z)
{
    uint64_t h = uint64_t(x) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(y) * 0xC2B2AE3D27D4EB4Full;
    h ^= uint64_t(z) * 0x165667B19E3779F9ull;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

// The cell number of a coordinate q given in cell widths: its floor, by
// truncation and a step down for negative fractions (a call of std::floor
// costs more than the rest of a look-up). Beyond a billion cells, or not a
// number, the outermost cell.
inline int32_t CellIndex(double q)
{
    const double limit = 1.0e9;
    if (!(q > -limit))
        return int32_t(-limit);
    if (!(q < limit))
        return int32_t(limit);
    const int32_t i = int32_t(q);
    return double(i) > q ? i - 1 : i;
}

// Items filed by the cube of a regular grid they fall in: an open-addressed
// table from cell to the first item of the cell, the items of one cell
// chained through `next`. Items are numbered 0, 1, ... by the caller.
class CellGrid {
public:
    struct Cell {
        int32_t x = 0, y = 0, z = 0;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
    };

    // `size`: the cells' edge length (positive, finite); `expected`: about
    // how many items will be filed.
    CellGrid(double size, size_t expected) : mSize(size)
    {
        size_t cap = 16;
        while (cap < 2 * expected + 16)
            cap <<= 1;
        mSlots.assign(cap, Slot());
        mMask = cap - 1;
        mNext.reserve(expected);
    }

    double size() const { return mSize; }

    // The cell of a point; coordinates beyond the grid's range (or not
    // numbers) fall into its outermost cells instead of overflowing.
    Cell cellOf(double x, double y, double z) const
    {
        return Cell{Index(x), Index(y), Index(z)};
    }

    // Files item `item` (the next number) in `cell`.
    void add(const Cell& cell, int32_t item)
    {
        if (mCount * 2 + 2 > mSlots.size())
            grow();
        if (size_t(item) >= mNext.size())
            mNext.resize(size_t(item) + 1, -1);
        Slot& s = find(cell);
        if (s.head < 0) {
            s.cell = cell;
            ++mCount;
        }
        mNext[size_t(item)] = s.head;
        s.head = item;
    }

    // First item of `cell`, or -1; the next one after `item` is next(item).
    int32_t first(const Cell& cell) const
    {
        const Slot& s = const_cast<CellGrid*>(this)->find(cell);
        return s.head;
    }
    int32_t next(int32_t item) const { return mNext[size_t(item)]; }

private:
    // Cells are numbered in 32 bits: callers size cells so that their
    // points lie within a few million cells of the origin; points beyond
    // share the outermost cells.
    int32_t Index(double c) const { return CellIndex(c / mSize); }

    struct Slot {
        Cell cell;
        int32_t head = -1;
    };

    static uint64_t Hash(const Cell& c) { return MixThreeWords(uint32_t(c.x), uint32_t(c.y), uint32_t(c.z)); }

    Slot& find(const Cell& cell)
    {
        size_t i = size_t(Hash(cell)) & mMask;
        while (mSlots[i].head >= 0 && !(mSlots[i].cell == cell))
            i = (i + 1) & mMask;
        return mSlots[i];
    }

    void grow()
    {
        std::vector<Slot> old;
        old.swap(mSlots);
        mSlots.assign(old.size() * 2, Slot());
        mMask = mSlots.size() - 1;
        for (const Slot& s : old)
            if (s.head >= 0)
                find(s.cell) = s;
    }

    double mSize;
    std::vector<Slot> mSlots;
    std::vector<int32_t> mNext;
    size_t mMask = 0;
    size_t mCount = 0;
};
