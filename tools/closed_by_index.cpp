#include "closed_by_index.h"

#include <algorithm>
#include <vector>

bool ClosedByIndex(const int32_t* corners, size_t triangles, size_t vertices)
{
    if (triangles == 0)
        return false;
    const size_t edges = triangles * 3;
    // The directed edges grouped by their first vertex (a counting sort),
    // each group's ends sorted.
    std::vector<uint32_t> start(vertices + 1, 0);
    for (size_t i = 0; i < edges; ++i)
        ++start[size_t(corners[i]) + 1];
    for (size_t v = 0; v < vertices; ++v)
        start[v + 1] += start[v];
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    std::vector<int32_t> to(edges);
    for (size_t t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k) {
            const int32_t a = corners[3 * t + size_t(k)], b = corners[3 * t + size_t((k + 1) % 3)];
            if (a == b)
                return false;  // a corner repeated
            to[fill[size_t(a)]++] = b;
        }
    for (size_t v = 0; v < vertices; ++v) {
        std::sort(to.begin() + start[v], to.begin() + start[v + 1]);
        if (std::adjacent_find(to.begin() + start[v], to.begin() + start[v + 1]) != to.begin() + start[v + 1])
            return false;  // an edge walked twice one way
    }
    // Every edge walked back the other way.
    for (size_t a = 0; a < vertices; ++a)
        for (uint32_t i = start[a]; i < start[a + 1]; ++i) {
            const size_t b = size_t(to[i]);
            if (!std::binary_search(to.begin() + start[b], to.begin() + start[b + 1], int32_t(a)))
                return false;
        }
    return true;
}
