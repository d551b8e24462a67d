#pragma once

#include <cstdint>

#include <meshcsg/SingleMesh.h>

// Cuts the triangles of x and y against each other so that no piece of
// either crosses a triangle of the other, and replaces both meshes by their
// pieces.
//
// Each triangle of x is split, piece by piece, by the plane of every triangle
// of y that it touches (nodiv_tri_tri_intersect nonzero), in y's index order;
// only the pieces that themselves touch that triangle are split, and a piece
// that lies in the cutting plane passes on unchanged. Then the same for y
// against x as it was on entry. Only pairs whose boxes overlap are tested,
// which gives the pieces of testing every pair.
//
// Afterwards each mesh holds its pieces, in the index order of the triangles
// they came from, each with three vertices of its own (attributes carried as
// the splitter interpolates them); a triangle touched by nothing comes back
// whole. Triangles whose indices name no vertex are dropped.
//
// Returns 1, or 0 (nothing changed) when either mesh is null.
//
// tailX / tailY (may be null): on entry the index of the first triangle of a
// tail of x / y; on return the index of the first piece cut from that tail
// (the pieces keep the order of their triangles).
int32_t CutIntersectMeshes(SingleMesh* x, SingleMesh* y, int32_t* tailX = nullptr, int32_t* tailY = nullptr);
