#pragma once

#include <string>

// Checks, before the import library parses them, what that library would
// let through in text formats: in OBJ a face line with fewer than three
// corners (a face cut off) or an index naming no vertex; in ASCII OFF the
// same, plus vertex or face lists that end early. The import library drops
// such faces, or clamps the index to the last vertex, without a word.
// Throws ToolError("cannot read: ...") naming `path` and the line; other
// formats, and binary OFF, pass unchecked.
void CheckMeshSource(const std::string& path, const std::string& lowerExtension);
