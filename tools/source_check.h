#pragma once

#include <string>

// Checks, before the import library parses them, what that library would
// let through in text formats: in OBJ a face line with fewer than three
// corners (a face cut off) or an index naming no vertex; in ASCII OFF the
// same, plus vertex or face lists that end early. The import library drops
// such faces, or clamps the index to the last vertex, without a word.
// Throws ToolError("cannot read: ...") naming `path` and the line; other
// formats, and binary OFF, pass unchecked.
// Returns what the file's faces tell (both false for the formats it does not
// read): whether, by the file's own vertex numbers, they make a closed
// manifold (every edge walked by exactly two faces, once each way) -- a solid
// that touches itself at a corner or along an edge is written so, with a
// vertex of its own for each side, even where the vertices lie at one
// position; and whether there are none at all.
struct MeshSource {
    bool closedByIndex = false;
    bool noFaces = false;
};
MeshSource CheckMeshSource(const std::string& path, const std::string& lowerExtension);
