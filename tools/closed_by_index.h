#pragma once

#include <cstddef>
#include <cstdint>

// Whether triangles, by their own vertex numbers, make a closed manifold:
// every edge walked by exactly two of them, once each way, and no triangle
// naming one vertex twice. `corners` holds three vertex numbers per
// triangle, each below `vertices`. Runs in O(n log n) time whatever the
// triangles (a vertex shared by very many of them included); false for no
// triangles.
bool ClosedByIndex(const int32_t* corners, size_t triangles, size_t vertices);
