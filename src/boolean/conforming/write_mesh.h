#pragma once

// The output of the conforming pass.

#include <meshcsg/SingleMesh.h>

#include "boolean/conforming/surface.h"

namespace conforming {

// Writes `tris` and the kept triangles of `result` into `out` (emptied
// first): vertices equal in position and every attribute are one vertex.
// The cut triangles first, then the kept ones.
void WriteMesh(const Surface& s, const SingleMesh& result, const Triangles& tris, const Presence& has,
               SingleMesh* out);

}  // namespace conforming
