#pragma once

#include <cstdint>

#include <meshcsg/SingleMesh.h>

#include "splitter/triangle_list.h"

// Splits the triangles that lie in the plane of triangles of the other solid
// (coplaneA, coplaneB) into the parts those triangles cover and the parts
// they leave free.
//
// A partner of triangle T is a triangle U of the other coplanar mesh whose
// normal is parallel or opposite to T's (within kAxisAngle), whose plane
// contains T (all three corners of T within kPlaneSide of it, the test the
// coplanar clipping itself applies) and which shares area with T (a partner
// farther away, or one that only touches T along an edge or at a corner,
// covers nothing of T). Partners keep the index order of their
// mesh. T is clipped against its partners in order: a partner facing the same
// way as it stands, a partner facing the opposite way with its corners
// reversed, so that both cover their region. Each piece of T is covered by the
// first partner that contains it; what none contains is uncovered. A triangle
// without partners goes whole to its uncovered list.
//
// Lists receive, appended in the order of the triangles of the coplanar mesh:
//   uncoveredA / uncoveredB        pieces of A / B that no partner covers,
//   coveredA / coveredB            pieces covered by a partner facing the same way,
//   coveredOppositeA / ...B        pieces covered by a partner facing the opposite
//                                  way; null drops them.
// Every piece winds like the triangle it comes from.
//
// Returns 1, or 0 (no list touched) when a coplanar mesh or one of the four
// first lists is null.
int32_t SplitCoplanarTris(const SingleMesh* coplaneA, const SingleMesh* coplaneB, TriangleList* uncoveredA,
                          TriangleList* uncoveredB, TriangleList* coveredA, TriangleList* coveredB,
                          TriangleList* coveredOppositeA = nullptr, TriangleList* coveredOppositeB = nullptr);
