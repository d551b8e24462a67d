#pragma once

#include <meshcsg/SingleMesh.h>

#include "primitive_params.h"

// Primitive solids: closed, outward-wound triangle meshes over shared
// vertices (positions only), computed in double precision and rounded to
// float once per coordinate. Each call checks its parameters first (sizes,
// counts, and for outlines and profiles that they are simple polygons) and
// returns the first fault, leaving `out` untouched; an empty fault means
// `out` holds the solid. The same parameters give the same mesh bit for bit.
//
// Tessellation, and how far the volume lies from the analytic one. Let
//   s(n) = n sin(2 pi / n) / (2 pi),
// the area of a regular n-gon over that of its circumscribed circle
// (1 - s(n) < 2 pi^2 / (3 n^2): 0.64% at 32 segments, 0.29% at 48, 0.04% at
// 128). Every vertex of a round primitive lies on the true surface, so each
// volume is below the analytic one:
//
//   box        8 vertices, 12 triangles; exact.
//   cylinder,  n vertices a ring at angles 2 pi k / n from +X, counter-
//   cone       clockwise seen from +Z; each cap a fan around a centre vertex,
//              an apex one vertex (r1 or r2 zero). Volume s(n) * V exactly.
//   sphere     poles on -Z and +Z, rings - 1 rings at polar angles
//   (UV)       pi i / rings, n vertices each; a band's quads are flat.
//              Volume: s(n) times the stack of frusta between the rings,
//              at least s(n) cos^3(pi / (2 rings)) V, so the deficit is below
//              2 pi^2 / (3 n^2) + 3 pi^2 / (8 rings^2) (2.1% at 32 x 16,
//              0.53% at 64 x 32).
//   icosphere  the icosahedron, each subdivision cutting every triangle
//              into four with the new vertices pushed out onto the sphere:
//              20 * 4^k triangles. Deficit below 40%, 13%, 3.6%, 0.92%,
//              0.23%, 0.058% for k = 0 .. 5, falling by four at each step.
//   torus      n rings around Z of m vertices around the tube (the first on
//              its outer equator). Volume s(n) s(m) V exactly.
//   extrude    slices + 1 copies of the outline, layer k at height
//              h k / slices, scaled by 1 + (scale - 1) k / slices and turned
//              by -twist k / slices degrees about Z; each side quad split
//              along the diagonal from its lower first corner; the caps
//              triangulated by ear clipping. Without twist and with equal
//              scale factors the volume is exact; otherwise the side quads
//              are not flat and the split puts the volume off by about
//              1 / slices of itself (0.8% for a square turned 90 degrees
//              over 64 slices, above or below by the turn's direction).
//   revolve    the profile turned in n steps over the angle; a profile
//              point on the axis is one vertex (a pole); a part turn gets
//              two flat caps, triangulated by ear clipping. Volume
//              (n sin(a / n) / a) * V for the angle a in radians: s(n) V for
//              the full turn.
//
// Exactly collinear outline or profile points are dropped: they change no
// surface and would leave a cap open.

ParamFault BuildBox(const BoxParams& p, SingleMesh* out);
ParamFault BuildUvSphere(const SphereParams& p, SingleMesh* out);
ParamFault BuildIcosphere(const IcosphereParams& p, SingleMesh* out);
// Cylinders and cones alike (a cylinder is r1 == r2).
ParamFault BuildCone(const ConeParams& p, SingleMesh* out);
ParamFault BuildTorus(const TorusParams& p, SingleMesh* out);
ParamFault BuildExtrusion(const ExtrudeParams& p, SingleMesh* out);
ParamFault BuildRevolution(const RevolveParams& p, SingleMesh* out);
