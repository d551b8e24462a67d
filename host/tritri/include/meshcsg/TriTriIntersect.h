#pragma once

// Triangle-triangle overlap test after Tomas Moller, "A Fast Triangle-Triangle
// Intersection Test" (1997), in its formulation without divisions.
//
// Takes the corners V0, V1, V2 of the first triangle and U0, U1, U2 of the
// second, three floats each. Returns
//   1  the triangles touch or cross and do not lie in one plane,
//   2  they lie in one plane and overlap (touching edges and corners count),
//   0  no contact.
// Degenerate triangles (collinear or coinciding corners) are handled without
// reading out of bounds or dividing by zero.
//
// Decisions beyond the paper, all in double precision on the float corners:
// - Coplanar (2): both face normals exist and are parallel or opposite within
//   1e-5 radian, every corner of each triangle is within 1e-5 of the other's
//   plane (unit normal of (c1 - c0) x (c2 - c0), distance computed in float as
//   Plane::getDistance does), and the triangles overlap in the projection
//   onto the axis plane where their area is largest. This is the rule by which
//   the Boolean later clips a triangle against its coplanar partners, so a 2
//   always comes with usable partners.
// - Otherwise a corner's distance to the other plane counts as zero when it is
//   at most 1e-6 * scale, scale = max(1, largest absolute coordinate of the
//   six corners); a fixed epsilon fails for coordinates near 1000. Pairs that
//   are flat by this relative zero but fail the coplanar rule above return 1
//   when they overlap in projection: they touch, but are not coplanar for the
//   Boolean.
// - Touching at an edge or a corner counts as contact (1, or 2 when coplanar).
// - A degenerate triangle (exactly collinear corners) stands for its longest
//   edge: 1 when that segment meets the other, proper triangle, 0 otherwise;
//   never 2, since it has no plane. Two degenerate triangles give 0.
// - A null pointer or a coordinate that is not finite gives 0.
#ifdef __cplusplus
extern "C" {
#endif

int nodiv_tri_tri_intersect(const float V0[3], const float V1[3], const float V2[3], const float U0[3],
                            const float U1[3], const float U2[3]);

#ifdef __cplusplus
}
#endif
