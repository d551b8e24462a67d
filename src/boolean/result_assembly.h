#pragma once

// The result of every operation kind is a fixed combination of the staging
// meshes that the cut-and-classify pipeline fills (staging_meshes.h).
//
// As in polyhedral CSG, shared faces facing the same way bound both the union
// and the intersection; faces facing opposite ways (solids touching face to
// face) bound the difference:
//
//   Intersection  AinB  + BinA            + coMesh1
//   Union         AoutB + BoutA           + coMesh1
//   Difference    AoutB + BinA turned out + coMesh2
//   AinB          AinB                    + coMesh1
//   AoutB         AoutB                   + coMesh2
//
// For the difference the pieces of B inside A bound the cavity that B cuts
// out of A, so they must face into B: their winding is reversed and their
// vertex normals negated.

#include <cstdint>

#include <meshcsg/CSGOperation.h>

#include "boolean/staging_meshes.h"

// True when `kind` is one of the five operation kinds (compared as an
// unsigned value, so negative kinds are rejected too).
bool IsOperationKind(int32_t kind);

// Replaces the content of `result` (it keeps its name) by the combination of
// the staging meshes for `kind`. For CSG_Difference, BinA is turned in place
// (winding reversed, normals negated) before it is merged. Returns false,
// with `result` emptied, for a kind that is not one of the five, or when
// `result` or a staging mesh that the kind needs is null.
bool AssembleResult(int32_t kind, const StagingMeshes& staging, SingleMesh* result);
