#pragma once

#include <cstdint>
#include <vector>

#include <meshcsg/SingleMesh.h>
#include <meshcsg/Vector3.h>

// What one ray from a sample point says about the side of the other solid on
// which the point lies. The ray is judged by its nearest hit: in front of
// that triangle (where its normal points) the point is outside, behind it
// inside.
enum RayVerdict {
    RAY_MISSES = 0,            // meets no triangle: outside
    RAY_OUTSIDE = 1,           // nearest hit clear, point in front of it
    RAY_INSIDE = 2,            // nearest hit clear, point behind it
    RAY_UNCLEAR_ON_PLANE = 3,  // point within kPlaneSide of the hit triangle's plane
    RAY_UNCLEAR_GRAZING = 4,   // ray nearly in the hit triangle's plane
    RAY_UNCLEAR_NEAR_EDGE = 5, // hit on or next to an edge or corner of the hit triangle
    RAY_UNCLEAR_TIED_HITS = 6  // several hits at the nearest distance disagree on the side
};

// One ray from `origin` along `direction` against the triangles of `solid`
// that the OBB tree `tree` (built over `solid`) offers as candidates.
// `candidates` is scratch of at least GetTriNumFromObbt(tree) entries. For
// the unclear verdicts other than RAY_UNCLEAR_ON_PLANE, *lean receives the
// side that the nearest hit suggests (RAY_OUTSIDE or RAY_INSIDE); otherwise
// it receives the verdict itself.
RayVerdict CastClassifyingRay(void* tree, const SingleMesh& solid, const Vector3& origin, const Vector3& direction,
                              std::vector<int32_t>& candidates, RayVerdict* lean);

// Side of `point` against `solid`: the +X ray first; while its verdict is
// unclear, a ray from the same point along the next of a fixed list of
// directions that run along no axis. The first clear verdict decides. When
// none is clear, the leanings of the unclear rays vote (rays starting on the
// surface abstain) and inside needs a strict majority; with no votes the
// point counts as outside. A point on the surface itself has no side: the
// first direction whose ray leaves the surface clearly decides.
// Returns true when the point lies inside.
bool PointInsideByRays(void* tree, const SingleMesh& solid, const Vector3& point, std::vector<int32_t>& candidates);

// Sorts every triangle of the working copies into the staging meshes:
// copyA's triangles against solid B (tree treeB over meshB) into mAinB /
// mAoutB, copyB's against solid A into mBinA / mBoutA. Each staging mesh is
// first assigned the whole of its side's copy and then holds the index
// triples, unchanged and in index order, of the triangles of its side; every
// valid triangle lands in exactly one of its side's two meshes. The sample
// point of a triangle is P0/2 + P1/4 + P2/4.
//
// Returns 1; 0 when an argument is null (nothing changed) or the candidate
// buffer cannot be had (the staging meshes are then copies without triangles).
int32_t ClassifyByRay(void* treeA, void* treeB, const SingleMesh* meshA, const SingleMesh* meshB,
                      const SingleMesh* copyA, const SingleMesh* copyB, SingleMesh* mAinB, SingleMesh* mAoutB,
                      SingleMesh* mBinA, SingleMesh* mBoutA);
