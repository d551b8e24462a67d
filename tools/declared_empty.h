#pragma once

#include <string>

// Whether the file's own header or text says it holds no triangles, for the
// formats whose import library refuses such a file instead of reading it as
// empty: binary STL with a count of 0, text STL without a facet, PLY with 0
// faces (OFF: CheckMeshSource tells). Other formats, and files this cannot
// tell, give false (the import library reads them).
bool DeclaresNoTriangles(const std::string& path, const std::string& lowerExtension);
