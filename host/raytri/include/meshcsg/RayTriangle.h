#pragma once

#include <meshcsg/Vector3.h>

// Ray-triangle hit after Moller and Trumbore, "Fast, Minimum Storage
// Ray/Triangle Intersection" (1997).
//
// The ray starts at `origin` and runs along `direction`. On a hit at or in
// front of the origin (edges and corners included) writes the hit point to
// *hit and returns 1; returns 0 otherwise, and for a degenerate triangle, a
// zero direction or a ray parallel to the triangle's plane. `flags`: 0 counts
// hits on both faces; RAYTRI_CULL_BACK counts only hits on the front face
// (where (v1 - v0) x (v2 - v0) points against the ray).
enum { RAYTRI_CULL_BACK = 1 };

int IntersectRayTriangle(Vector3 origin, Vector3 direction, Vector3 v0, Vector3 v1, Vector3 v2, Vector3* hit,
                         int flags);
