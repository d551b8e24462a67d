#pragma once

// Step 3 of the conforming pass: T-junctions.

#include "boolean/conforming/surface.h"

namespace conforming {

// Every position lying on an edge that no polygon walks the other way is
// inserted into the polygons that walk it.
void SplitTJunctions(Surface* s);

}  // namespace conforming
