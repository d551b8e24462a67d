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
// rise come out in the order of std::sort on the pairs. The digits of every
// pass are counted in one read of the pairs.
template <class Value>
void RadixSortByKey(std::vector<std::pair<uint64_t, Value>>& items)
{
    constexpr int kBits = 11;
    constexpr int kPasses = (64 + kBits - 1) / kBits;
    constexpr uint64_t kMask = (uint64_t(1) << kBits) - 1;
    if (items.size() < 2)
        return;
    BucketStarts<size_t> digits[kPasses];
    for (BucketStarts<size_t>& d : digits)
        d.Reset(size_t(kMask) + 1);
    for (const auto& item : items)
        for (int pass = 0; pass < kPasses; ++pass)
            digits[pass].Count((item.first >> (pass * kBits)) & kMask);
    std::vector<std::pair<uint64_t, Value>> other;
    for (int pass = 0; pass < kPasses; ++pass) {
        const int shift = pass * kBits;
        BucketStarts<size_t>& d = digits[pass];
        if (d.Counted((items[0].first >> shift) & kMask) == items.size())
            continue;
        d.Close();
        other.resize(items.size());
        for (const auto& item : items)
            other[d.Place((item.first >> shift) & kMask)] = item;
        items.swap(other);
    }
}
