#pragma once

// Flat triangles left by the cuts of a result's faces in the conforming
// pass.

#include "boolean/conforming/surface.h"

namespace conforming {

// Drops the slivers of `tris` (a corner within a seam gap's width of the line
// through the other two) whose edges are walked once too often:
// where a polygon folded by the snap was cut as a fan, or a narrow gap was
// zipped across a sliver, a flat triangle can cover once more what its
// neighbours cover already, and then its long side is walked by nothing
// else. A sliver goes only when that leaves fewer edges unmatched (walked
// other than once each way), so a sliver that its neighbours need stays.
// Returns whether any went.
bool DropSurplusFlatTriangles(const Surface& s, Triangles* tris);

// A sliver whose long side is walked by more than two triangles (it and a
// sliver on the other side of one seam stretch, each beside a triangle of
// its own that walks that side too) gives up that side: it and the triangle
// beside it across the side become the two triangles of their quad with the
// other diagonal. The quad's outline stays as it was.
void FlipSliversOffDoubledEdges(const Surface& s, Triangles* tris);

}  // namespace conforming
