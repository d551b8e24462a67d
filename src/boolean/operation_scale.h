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

    // Whether `result` holds what the last call assembles for a one-sided
    // selection: A's pieces inside B (or outside B) and A's pieces lying on
    // B's faces, and no piece of B's surface. Told by the triangles: as many
    // as those pieces, the first being the staged pieces' own index triples.
    // (Where the staged pieces of B are empty, a closed kind gives the same
    // mesh, and the answer holds for it as well.)
    static bool IsOneSidedResult(const CSGOperation& op, const SingleMesh& result);

    // Whether `result` holds what the last call assembled without cutting
    // anything: the solids' boxes were disjoint (or a solid had no
    // positions), so the staging meshes hold the whole working copies, and
    // `result` is A's copy, alone or followed by B's, as the assembly wrote
    // them (the same positions and index triples).
    static bool IsUncutResult(const CSGOperation& op, const SingleMesh& result);
};
