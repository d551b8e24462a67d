#pragma once

// The length scale of an operation's last Boolean, for the stages of the
// call and for what a host does with its result afterwards.

#include <meshcsg/CSGOperation.h>

#include "geometry/tolerances.h"

struct CSGOperationScale {
    // The scale of the last ExecuteCSGOperation call of `op`: from the boxes
    // of both solids in the working frame and the shift into it. False (and
    // the unit scale) when the operation has not run on two solids.
    static bool Of(const CSGOperation& op, tol::Scale* scale);
};
