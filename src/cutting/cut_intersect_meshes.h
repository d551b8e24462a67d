#pragma once

#include <cstdint>
#include <vector>

#include <meshcsg/SingleMesh.h>

#include "splitter/triangle_list.h"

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

// The same cut, but a triangle is cut along the segments where it meets the
// other's triangles, not along the whole lines where their planes cross it,
// wherever those segments make a clean cut of it (they meet no triangle in
// its plane or at a small angle, and do not cross, overlap or end inside
// it); elsewhere by planes as above. The ends of the segments are computed
// once for each edge and the triangle whose plane it crosses, so the two
// triangles of an edge and the cutter's pieces share their seam vertices to
// the bit. The pieces then meet each other only where the surfaces meet.
//
// facesX / facesY (may be null) receive, for each piece of x / y in order,
// the index of the first piece of the face it was cut from: the pieces of
// one face lie on one side of the other surface. A piece cut by planes names
// itself.
//
// coverX / coverY (may be null): the tail of x / y then holds whole
// triangles lying in faces of the other solid. Such a triangle is cut along
// its crossings and along the outlines of the triangles of the other mesh
// lying in its plane (the outline points computed once from the two edges
// that cross, so that both solids hold the same point); its pieces that one
// of those triangles covers go to the cover (`same` where that triangle
// faces the same way, `opposite` where the other), the others to the mesh.
// Where those segments make no clean cut, the triangle is split by its
// partners as SplitCoplanarTris splits it, and the uncovered pieces are cut
// by planes.
struct CoplanarCover {
    TriangleList same, opposite;
};
int32_t CutIntersectMeshesAlongSeams(SingleMesh* x, SingleMesh* y, int32_t* tailX = nullptr,
                                     int32_t* tailY = nullptr, std::vector<int32_t>* facesX = nullptr,
                                     std::vector<int32_t>* facesY = nullptr, CoplanarCover* coverX = nullptr,
                                     CoplanarCover* coverY = nullptr);
