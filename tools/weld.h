#pragma once

#include <meshcsg/SingleMesh.h>

// The same triangles over shared vertices: vertices that agree exactly in
// position and in every attribute the mesh carries become one, and vertices
// that no triangle uses are dropped. Vertices keep the order in which the
// triangles first use them; triangles keep their order and corners.
// -0 and +0 count as equal. Triangles naming a vertex that does not exist
// are left out.
SingleMesh WeldVertices(const SingleMesh& mesh);
