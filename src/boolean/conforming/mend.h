#pragma once

// The last mending of a result's surface in the conforming pass.

#include "boolean/conforming/surface.h"

namespace conforming {

// Where edges are still unmatched (walked other than once each way), the
// triangles walking them are taken out and the hole they leave is covered
// anew: the hole's rim is what the triangles around it need walked, and when
// it is one simple loop it is cut into triangles. A place whose rim is no
// single simple loop (an open boundary of a one-sided selection, or more
// than one loop) stays as it is.
void MendUnmatchedEdges(Surface* s, Triangles* tris);

}  // namespace conforming
