#pragma once

// Input staging: bringing the inputs of one call into the form and the frame
// the pipeline works in. The frame itself (_offset, _unOffset) belongs to the
// operation object, which keeps the offset to move the result back.

class SingleMesh;
class SuperMesh;

// Gathers a super mesh into one solid: its first single mesh, then every
// further one of the solid-part type, then the 16-bit triangles of the first
// one as ordinary triangles (the further ones' come in with their merge).
// The 16-bit array is emptied afterwards: its triangles now live in
// triangleArray, and a copy of both would count them twice. A super mesh
// without single meshes leaves `into` as it is.
void GatherSolid(const SuperMesh& from, SingleMesh& into);

// Brings a working copy of a valid input into the form the stages read:
//  - a mesh without triangles is the empty solid: its positions (and with
//    them its attributes) are dropped, so that it overlaps nothing and the
//    result is the other solid's copy alone;
//  - a per-vertex attribute array whose size differs from positionArray
//    counts as absent for the whole mesh, and is emptied, so that every
//    later stage may index a present attribute by any valid vertex index;
//  - the 16-bit triangles are dropped: the operation works on triangleArray
//    only (the super-mesh entry folds 16-bit triangles in beforehand), and
//    the staging meshes and the result, which receive full copies, must not
//    carry triangles whose indices belong to another mesh.
void PrepareWorkingCopy(SingleMesh& copy);
