// The radix sort of the box hierarchies gives the order of std::sort on
// (key, index) pairs whose indices rise: keys spread over all 64 bits, keys
// alike in their low or high bits only, many equal keys, one key.

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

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

}  // namespace
