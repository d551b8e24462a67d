#pragma once

// Items joined into groups wherever they share a key (an edge, a position),
// joined through chains: items 0 and 2 are one group when 0 shares a key with
// 1 and 1 another with 2.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace conforming {

// `keyed` holds (key, item) pairs, items numbered 0 .. count - 1, each item
// listed once per key it has. Returns (group, item) pairs sorted by group and
// then by item, so the items of one group are consecutive; a group is named
// by one of its items.
template <class Key>
std::vector<std::pair<int32_t, int32_t>> GroupBySharedKeys(std::vector<std::pair<Key, int32_t>> keyed, size_t count)
{
    std::vector<int32_t> parent(count);
    for (size_t i = 0; i < count; ++i)
        parent[i] = int32_t(i);
    auto root = [&](int32_t i) {
        while (parent[size_t(i)] != i)
            i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        return i;
    };
    std::sort(keyed.begin(), keyed.end());
    for (size_t i = 1; i < keyed.size(); ++i)
        if (keyed[i].first == keyed[i - 1].first)
            parent[size_t(root(keyed[i].second))] = root(keyed[i - 1].second);
    std::vector<std::pair<int32_t, int32_t>> groups(count);
    for (size_t i = 0; i < count; ++i)
        groups[i] = {root(int32_t(i)), int32_t(i)};
    std::sort(groups.begin(), groups.end());
    return groups;
}

}  // namespace conforming
