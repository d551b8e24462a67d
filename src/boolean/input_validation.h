#pragma once

// What the operation accepts from a host. A host's mesh is outside input:
// every index and every coordinate is checked here before the operation
// reads a triangle, so that no mesh can make it read out of bounds. The
// host's own check of a mesh, CSGOperation::CheckSingleMesh, is here too.

class SingleMesh;

// True when `mesh` can be used as the operation's input `label` ("A" or
// "B"). Otherwise logs one line naming the mesh and the first fault found and
// returns false. The faults: a null mesh; a triangle of triangleArray that
// names a vertex below 0 or at or past the end of positionArray; a position or
// an origin that is not finite, a position that adding the origin carries
// past the largest float, or one that it leaves beyond tol::kMaxCoordinate
// on an axis (CheckSingleMesh gives such a mesh -2). A mesh without
// triangles or without positions is
// no fault. Attribute arrays are not examined: one whose size differs from
// positionArray is absent, not wrong (see PrepareWorkingCopy in
// input_staging.h).
bool ValidateInputMesh(const SingleMesh* mesh, const char* label);
