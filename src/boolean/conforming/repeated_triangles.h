#pragma once

// Step 7 of the conforming pass: repeated triangles.

#include "boolean/conforming/surface.h"

namespace conforming {

// Removes repeated triangles: of several with the same three positions in
// the same turn one is kept; a triangle and one with the same positions in
// the opposite turn (a sheet of no volume) both go.
void RemoveRepeatedTriangles(Triangles* tris);

}  // namespace conforming
