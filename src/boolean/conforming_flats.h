#pragma once

// Flat triangles left by the cuts of a result's faces in the conforming
// pass.

#include "boolean/conforming_surface.h"

namespace conforming {

// Drops the flat triangles of `tris` (a corner within the on-edge distance
// of the line through the other two) whose edges are walked once too often:
// where a polygon folded by the snap was cut as a fan, or a narrow gap was
// zipped across a sliver, a flat triangle can cover once more what its
// neighbours cover already, and then its long side is walked by nothing
// else. A flat triangle goes only when that leaves fewer edges unmatched
// (walked other than once each way), so a flat triangle that its neighbours
// need stays.
void DropSurplusFlatTriangles(const Surface& s, Triangles* tris);

}  // namespace conforming
