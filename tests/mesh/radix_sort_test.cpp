// The radix sort of the box hierarchies gives the order of std::sort on
// (key, index) pairs whose indices rise: keys spread over all 64 bits, keys
// alike in their low or high bits only, many equal keys, one key. The
// counting sort under it keeps each bucket's items in the order placed.

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/buckets.h"
#include "mesh/radix_sort.h"

namespace {

TEST(RadixSort, OrderOfPairsWithRisingValues)
{
    std::mt19937_64 random(7);
    const struct {
        const char* name;
        uint64_t mask;
        uint64_t fixed;
        size_t count;
    } cases[] = {{"all bits", ~0ull, 0, 5000},
                 {"low bits", 0x7ffull, 0, 5000},
                 {"high bits", 0xffe0000000000000ull, 0, 5000},
                 {"few keys", 0x3ull, 0x123456789ull, 5000},
                 {"one key", 0, 42, 300},
                 {"two pairs", ~0ull, 0, 2},
                 {"one pair", ~0ull, 0, 1},
                 {"none", ~0ull, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<uint64_t, int32_t>> items;
        for (size_t i = 0; i < c.count; ++i)
            items.emplace_back((random() & c.mask) | c.fixed, int32_t(i));
        std::vector<std::pair<uint64_t, int32_t>> expected = items;
        std::sort(expected.begin(), expected.end());
        RadixSortByKey(items);
        EXPECT_EQ(items, expected);
    }
}

// The counting sort's buckets, used twice in a row with fewer buckets the
// second time, hold every item once, bucket by bucket, in the order placed.
TEST(BucketStarts, ItemsOfEachBucketTogetherInTheOrderPlaced)
{
    std::mt19937 random(11);
    BucketStarts<int32_t> by;
    for (size_t buckets : {size_t(97), size_t(5), size_t(1)}) {
        SCOPED_TRACE(buckets);
        std::vector<std::pair<int32_t, int32_t>> items;  // (bucket, item)
        for (int32_t i = 0; i < 2000; ++i)
            items.emplace_back(int32_t(random() % buckets), i);
        by.Reset(buckets);
        for (const auto& item : items)
            by.Count(size_t(item.first));
        std::vector<int32_t> placed(by.Close());
        ASSERT_EQ(placed.size(), items.size());
        for (const auto& item : items)
            placed[size_t(by.Place(size_t(item.first)))] = item.second;
        std::vector<std::pair<int32_t, int32_t>> expected = items;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        for (size_t b = 0; b < buckets; ++b)
            for (int32_t s = by.Begin(b); s < by.End(b); ++s)
                EXPECT_EQ(items[size_t(placed[size_t(s)])].first, int32_t(b));
        for (size_t k = 0; k < items.size(); ++k)
            EXPECT_EQ(placed[k], expected[k].second);
    }
}

}  // namespace
