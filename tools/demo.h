#pragma once

#include <string>

// Builds a box, a UV sphere and a cylinder in code (with normals and texture
// coordinates), writes them to `dir` (created when missing), runs all five
// operation kinds on three overlapping pairs of them, writes every result to
// `dir` as OBJ and prints a table of case, kind, triangles, volume, area,
// status and time on standard output. Returns an exit code.
int RunDemo(const std::string& dir);
