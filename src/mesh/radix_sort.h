#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "mesh/buckets.h"

// Stable sort of (key, value) pairs by their 64-bit key, least significant
// digit first, 11 bits a pass; a pass in which every key has the same digit
// is skipped. Pairs with equal keys keep their order, so pairs whose values
// rise come out in the order of std::sort on the pairs.
template <class Value>
void RadixSortByKey(std::vector<std::pair<uint64_t, Value>>& items)
{
    constexpr int kBits = 11;
    constexpr uint64_t kMask = (uint64_t(1) << kBits) - 1;
    if (items.size() < 2)
        return;
    std::vector<std::pair<uint64_t, Value>> other(items.size());
    BucketStarts<size_t> digits;
    for (int shift = 0; shift < 64; shift += kBits) {
        digits.Reset(size_t(kMask) + 1);
        for (const auto& item : items)
            digits.Count((item.first >> shift) & kMask);
        if (digits.Counted((items[0].first >> shift) & kMask) == items.size())
            continue;
        digits.Close();
        for (const auto& item : items)
            other[digits.Place((item.first >> shift) & kMask)] = item;
        items.swap(other);
    }
}
