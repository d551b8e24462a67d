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
// Edges and corners are widened by a barycentric slack of 1e-7, so that a ray
// through an edge shared by two triangles meets at least one of them despite
// rounding; the hit point is origin + t * direction with t >= 0 (t = 0 when
// the origin lies on the triangle). A ray within about 1e-12 radian of the
// triangle's plane counts as parallel. Computed in double precision.
enum { RAYTRI_CULL_BACK = 1 };

int IntersectRayTriangle(Vector3 origin, Vector3 direction, Vector3 v0, Vector3 v1, Vector3 v2, Vector3* hit,
                         int flags);
