#pragma once

#include <cstdint>
#include <vector>

// How the cut left one solid's working copy: the triangles that touch
// nothing of the other solid first, then the cut pieces, those of triangles
// lying in a face of the other solid last. The classification reads it.
struct CutLayout {
    // How many leading triangles touch nothing of the other solid.
    int32_t untouched = 0;
    // From this index on: pieces of triangles lying in the plane of a face of
    // the other solid.
    int32_t coplanarFrom = INT32_MAX;
    // For each cut piece (from `untouched` on, in order), the number of the
    // first piece of the face of the cut it belongs to, counted from
    // `untouched`; the pieces of one face lie on one side of the other
    // surface. Empty: every piece stands alone.
    std::vector<int32_t> faces;
};
