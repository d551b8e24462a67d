#pragma once

// Bounding-volume trees over the triangles of one mesh, seen through opaque
// handles, with two queries: the colliding triangle pairs of two trees and the
// candidate triangles of a ray. Both queries are conservative.
//
// This stand-in builds axis-aligned boxes, not oriented ones (a balanced
// median-split tree, O(n log n)). Each triangle's box is widened by
// 1e-5 + 2e-6 * max(1, largest absolute coordinate of the tree) on every side,
// so pairs that the triangle test finds touching or coplanar, and triangles
// that the ray-triangle hit meets, are never missed through rounding.
// Triangles with a coordinate that is not finite are counted but never
// reported.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Two triangle indices: first in the first tree, then in the second.
typedef struct TriCutPair {
    int32_t first;
    int32_t second;
} TriCutPair;

// A new, empty tree.
void* CreateObbtObj(void);

// Adds one triangle with its three corners (three doubles each) and the
// caller's index for it. Returns 1, or 0 for a null argument or a tree that
// has already been built.
int32_t Add1TriToObbt(void* tree, const double* v0, const double* v1, const double* v2, int32_t index);

// Builds the hierarchy over the triangles added so far. Returns 1, 0 for null.
int32_t BuildObbt(void* tree);

// Number of triangles added; 0 for null.
int32_t GetTriNumFromObbt(void* tree);

// Finds the pairs of triangles, one of each tree, whose bounding volumes
// overlap; every pair of touching triangles is among them. The four doubles
// are accepted and not used. Returns 1, 0 for a null or unbuilt tree.
int32_t ObbtCollide(void* tree1, void* tree2, double a, double b, double c, double d);

// Hands out the pairs of the last ObbtCollide on these two trees: *pairs
// points to *count TriCutPair values owned by tree1, valid until the next
// ObbtCollide on tree1 or its deletion. Returns 1; 0 (with *pairs null and
// *count 0) when no collision query on these trees is at hand.
int32_t GetCollideTriPair(void* tree1, void* tree2, TriCutPair** pairs, int32_t* count);

// Writes into `indices` the triangles whose bounding volumes the ray from
// origin along direction (three doubles each) meets, and their number into
// *count; never more than GetTriNumFromObbt(tree). Returns 1, 0 for null.
int32_t FindCollideTrisWithRay(void* tree, const double* origin, const double* direction, int32_t* indices,
                               int32_t* count);

// Frees the tree whose handle *tree holds and sets *tree to null.
void DeleteObbtObj(void** tree);

#ifdef __cplusplus
}
#endif
