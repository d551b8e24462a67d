#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <meshcsg/SingleMesh.h>

// The tool's own reader for the plain OBJ text that nearly every mesh file
// is: "v x y z" (optionally followed by a colour "r g b"), "vt u v",
// "vn x y z", triangles "f a b c" whose corners are all written alike
// ("v", "v/vt", "v//vn" or "v/vt/vn", indices counted from 1, or from the
// end when negative), comments, one "o" name before the faces, and "s" and
// "mtllib" lines, which change no triangle. It gives what the import library gives for such a text:
// one corner per triangle corner, vertices merged where a triangle corner
// repeats the same numbers, positions as the nearest floats to the file's
// numbers, normals, texture coordinates and colours as that library's own
// number conversion reads them (colour alpha 1), triangles and corners in
// the file's order. `name` is set to the mesh's name as that library
// gives it: the object's, else "defaultobject"; `closedByIndex` to whether
// the triangles by the file's own vertex numbers make a closed manifold
// (closed_by_index.h). A text this reads is one that the checks of the long
// way (source_check.h) let through.
//
// Returns false, with `out` emptied, when the text holds anything else
// (polygons, groups, materials, a malformed line, a number that is not a
// plain finite decimal, an index naming nothing): the caller then reads the
// file the long way, which knows the whole format and judges faults. The
// text is only ever read within its bounds; what is kept grows with the
// lines read, never with a number written in the file.
// What reading takes at most, in bytes per byte of the text, the text
// itself included: every element kept is a few dozen bytes and comes from a
// line of at least six.
constexpr uint64_t kPlainObjBytesPerTextByte = 48;

bool ReadPlainObj(std::string_view text, SingleMesh& out, std::string& name, bool& closedByIndex);
