#pragma once

// Step 4 of the conforming pass: faces, the polygons of one plane with one
// affine map of attributes.

#include <cstdint>
#include <vector>

#include "boolean/conforming/surface.h"

namespace conforming {

// Step 4: faces. faceOf[p] is the face of polygon p; `merged` faces are
// triangulated anew from their outline, the others keep their polygons.
struct Faces {
    std::vector<int32_t> faceOf;
    std::vector<int32_t> start{0}, list;  // face -> its polygons
    std::vector<D3> normal;               // unit normal of the face's plane
    std::vector<char> merged;
    int32_t count() const { return int32_t(start.size()) - 1; }
};

// Groups the polygons into faces; with `attributes`, faces are grown only
// across corners whose attributes agree and kept only where one affine map
// carries them.
Faces FindFaces(const Surface& s, const Edges& edges, bool attributes);

}  // namespace conforming
