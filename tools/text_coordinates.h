#pragma once

#include <string>

#include <meshcsg/SuperMesh.h>

// The import library reads the numbers of text formats (OBJ, OFF, ASCII PLY)
// with a fast conversion that misses the nearest float by one step for many
// of them ("1.5051163" comes back as 1.50511622, not 1.50511634), so a file
// read back is not the mesh that was written. This puts back, into the
// positions of `meshes` read from the file at `path` (`lowerExtension` its
// format), the floats nearest to the numbers of the file's vertices: every
// position that the fast conversion gives for exactly one vertex's position
// becomes that vertex's nearest floats. A position it gives for two
// different ones (which cannot be told apart) stays as it is. Other formats,
// binary ones, and layouts this does not read (a PLY whose vertex element is
// not the first, or whose x, y, z follow a list) are left as they are.
void RestoreTextCoordinates(const std::string& path, const std::string& lowerExtension, SuperMesh& meshes);
