#pragma once

#include <string>

#include <meshcsg/SuperMesh.h>

// The import library reads an OBJ file's numbers with a fast conversion that
// misses the nearest float by one step for many of them ("1.5051163" comes
// back as 1.50511622, not 1.50511634), so a file read back is not the mesh
// that was written. This puts back, into the positions of `meshes` read from
// the OBJ file at `path`, the floats nearest to the numbers of the file's
// vertex lines: every position that the fast conversion gives for exactly
// one vertex line's position becomes that line's nearest floats. A position
// it gives for two different ones (which cannot be told apart) stays as it
// is.
void RestoreObjCoordinates(const std::string& path, SuperMesh& meshes);
