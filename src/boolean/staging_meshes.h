#pragma once

// The staging meshes of one call, by role. CSGOperation owns them and keeps
// them filled between calls; the pipeline fills them and the result assembly
// reads them (all in the working frame):
//
//   AinB, AoutB  pieces of A's surface inside / outside B
//   BinA, BoutA  pieces of B's surface inside / outside A
//   coMesh1      pieces of A's surface lying on B's surface, both facing the same way
//   coMesh2      pieces of A's surface lying on B's surface, facing opposite ways
//
// The pipeline replaces the four classified meshes and appends to the two
// coplanar ones.

class SingleMesh;

struct StagingMeshes {
    SingleMesh* AinB = nullptr;
    SingleMesh* AoutB = nullptr;
    SingleMesh* BinA = nullptr;
    SingleMesh* BoutA = nullptr;
    SingleMesh* coMesh1 = nullptr;
    SingleMesh* coMesh2 = nullptr;
};
