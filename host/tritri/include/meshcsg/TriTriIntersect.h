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
#ifdef __cplusplus
extern "C" {
#endif

int nodiv_tri_tri_intersect(const float V0[3], const float V1[3], const float V2[3], const float U0[3],
                            const float U1[3], const float U2[3]);

#ifdef __cplusplus
}
#endif
