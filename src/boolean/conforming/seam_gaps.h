#pragma once

// Narrow gaps along the seams of a result in the conforming pass.

#include <array>
#include <vector>

#include "boolean/conforming/surface.h"

namespace conforming {

// Closes the narrow gaps left between the two sides of a seam. Where the cut
// kept a corner that lay within the plane-side band of the other surface as
// a seam point, the two sides of the seam run up to a band apart, each with
// points of its own; after the snap, such a stretch is a loop of unmatched
// edges: two paths between two shared points, no wider than `width`. Each
// path's edges take the other path's points in their order along the
// stretch, so that both walk the same points and meet edge to edge; the
// triangles of those edges are cut anew (fans from the opposite corner).
// Loops that are wide, long or not such two paths are left as they are.
void CloseSeamGaps(Surface* s, double width, Triangles* tris);

}  // namespace conforming
