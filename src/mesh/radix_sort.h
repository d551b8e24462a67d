#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Stable sort of (key, value) pairs by their 64-bit key, least significant
// digit first, 11 bits a pass; a pass in which every key has the same digit
// is skipped. Pairs with equal keys keep their order, so pairs whose values
// rise come out in the order of std::sort on the pairs.
template <class Value>
void RadixSortByKey(std::vector<std::pair<uint64_t, Value>>& items)
{
    constexpr int kBits = 11;
    constexpr size_t kBuckets = size_t(1) << kBits;
    if (items.size() < 2)
        return;
    std::vector<std::pair<uint64_t, Value>> other(items.size());
    std::vector<size_t> start(kBuckets + 1);
    for (int shift = 0; shift < 64; shift += kBits) {
        std::fill(start.begin(), start.end(), size_t(0));
        for (const auto& item : items)
            ++start[((item.first >> shift) & (kBuckets - 1)) + 1];
        const size_t first = (items[0].first >> shift) & (kBuckets - 1);
        if (start[first + 1] == items.size())
            continue;
        for (size_t b = 0; b < kBuckets; ++b)
            start[b + 1] += start[b];
        for (const auto& item : items)
            other[start[(item.first >> shift) & (kBuckets - 1)]++] = item;
        items.swap(other);
    }
}
