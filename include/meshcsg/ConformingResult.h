#pragma once

// The conforming form of a Boolean result: a surface whose triangles meet
// edge to edge.
//
//   CSGOperation op;
//   SingleMesh result("result"), solid("solid");
//   op.ExecuteCSGOperation(CSG_Union, &a, &b, &result);
//   int32_t ok = MakeConformingResult(op, result, &solid);
//
// ExecuteCSGOperation hands back every piece with vertices of its own. Where
// the surfaces cross, both sides of a seam hold the same cut points; where
// faces lying in one plane (or meeting at a small angle) were cut, the two
// sides hold cut points that differ in the last bits, and an uncut neighbour
// meets the pieces of a cut triangle in T-junctions. The conforming form is
// what a host needs to use the result as a solid (as the input of a further
// Boolean, for export, for a slicer).

#include <cstdint>

#include <meshcsg/CSGOperation.h>
#include <meshcsg/ConformingTrace.h>
#include <meshcsg/Export.h>
#include <meshcsg/SingleMesh.h>

// Writes the conforming form of the result that `operation`'s last
// ExecuteCSGOperation call produced (`result` is that call's result mesh)
// into `conforming`: cut points shared by both sides of a seam, no
// T-junctions, each face's kept pieces re-triangulated, vertices equal in
// position and every attribute merged, unreferenced vertices dropped.
// Attributes carried.
// Returns 1 on success; 0 when it could not be built (`conforming` then holds
// a copy of `result`, and one log line says why); -1 when an argument is null.
//
// Positions closer than a snap distance become one position: 3.5 times the
// plane-side band that the operation's last call cut with (1e-5 of the
// solids' reach from their common centre, more where float rounding of the
// caller's coordinates needs it), and never less than four float steps of the
// result's largest coordinate; in a result the cut closed itself (every edge
// of its pieces walked once each way by exact position) no position is
// snapped and its slivers stay. A position within half that distance of an
// edge lies on it (on the nearest such edge). Narrow loops of unmatched edges along a seam (the two sides of a seam
// running up to the cut's plane-side band apart) are zipped, each side taking
// the other's points. The result of a one-sided selection (CSG_AinB,
// CSG_AoutB) keeps its open boundary and its area: only the snap, the
// T-junction splits and the new cut of its faces act on it. Triangles that
// no cut touched, with neighbours no cut touched, go out as they are; the
// result of solids whose boxes lie apart goes out as its inputs were, every
// triangle as it is, whatever vertices the inputs shared. Every output position is one of the result's
// own. `conforming` keeps
// its name and takes the result's meshType and origin; `result` may be
// `conforming` itself. The order in which vertices and triangles are
// written is not part of this contract: a later version may number them
// otherwise for the same surface.
MESHCSG_API int32_t MakeConformingResult(const CSGOperation& operation, const SingleMesh& result,
                                         SingleMesh* conforming);

// The same, and with `trace` not null, what the pass did: how often each
// repair and fallback acted (all zero when the call returns 0 or -1).
MESHCSG_API int32_t MakeConformingResult(const CSGOperation& operation, const SingleMesh& result,
                                         SingleMesh* conforming, ConformingTrace* trace);
