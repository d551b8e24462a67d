#pragma once

#include <cstddef>
#include <vector>

// Items grouped by a bucket number with a counting sort, in three passes
// over the items: Count each item's bucket, Close, then Place each item at
// the slot handed out for its bucket. Bucket b then owns the slots
// Begin(b) .. End(b) - 1 of an array of Close() items, in the order in which
// its items were placed. The buffers are kept from one use to the next.
//
//     BucketStarts<int32_t> by;
//     by.Reset(cells);
//     for (item : items) by.Count(CellOf(item));
//     sorted.resize(by.Close());
//     for (item : items) sorted[by.Place(CellOf(item))] = item;
//
// Index is the type of the slot numbers (a signed or unsigned integer large
// enough for the item count).
template <class Index>
class BucketStarts {
public:
    // Starts over with `buckets` empty buckets.
    void Reset(size_t buckets)
    {
        mStart.assign(buckets + 1, Index(0));
        mNext.clear();
    }

    size_t Buckets() const { return mStart.size() - 1; }

    // One more item in bucket b (below Buckets()); before Close().
    void Count(size_t b) { ++mStart[b + 1]; }

    // The items counted in bucket b so far; before Close().
    size_t Counted(size_t b) const { return static_cast<size_t>(mStart[b + 1]); }

    // Ends the counting; returns the number of items counted.
    size_t Close()
    {
        for (size_t b = 0; b + 1 < mStart.size(); ++b)
            mStart[b + 1] += mStart[b];
        mNext.assign(mStart.begin(), mStart.end() - 1);
        return static_cast<size_t>(mStart.back());
    }

    // The slot of the next item of bucket b; after Close(), at most as many
    // times per bucket as it was counted.
    Index Place(size_t b) { return mNext[b]++; }

    // Bucket b's slots, after Close().
    Index Begin(size_t b) const { return mStart[b]; }
    Index End(size_t b) const { return mStart[b + 1]; }

private:
    std::vector<Index> mStart{Index(0)};
    std::vector<Index> mNext;
};
