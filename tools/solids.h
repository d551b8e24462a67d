#pragma once

#include <meshcsg/SingleMesh.h>
#include <meshcsg/Vector3.h>

// Closed, outward-wound solids built in code, each with vertex normals and
// texture coordinates. Faces that meet at a crease have vertices of their
// own, so normals and texture coordinates stay sharp there.

// Axis-aligned box from `lo` to `hi`: 12 triangles, 4 vertices per face,
// each face mapped onto the unit square.
SingleMesh MakeBox(const Vector3& lo, const Vector3& hi);

// UV sphere of `rings` latitude bands and `segments` longitude slices;
// texture u follows longitude, v latitude. Smooth normals.
SingleMesh MakeUvSphere(const Vector3& centre, float radius, int rings, int segments);

// Cylinder along +Z from `base` with `segments` sides and flat caps; the side
// is mapped u around, v along the axis, the caps by their disc.
SingleMesh MakeCylinder(const Vector3& base, float radius, float height, int segments);
