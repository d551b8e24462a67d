#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "csg_syntax.h"

// An OpenSCAD CSG tree (csg_syntax.h) as a meshcsg model document:
//
//   {"meshcsg_model": 1, "root": node}
//
// where a node has one kind key, "union", "intersection" or "difference"
// (an array of child nodes; difference takes the first minus the rest),
// "polyhedron" ({"points": [[x, y, z], ...], "faces": [[i, j, k, ...], ...]},
// faces counter-clockwise seen from outside) or "file" (a mesh file's path),
// and optionally "transform": {"matrix": [4 rows of 4]} (row-major, applied
// to the column vector (x, y, z, 1)).
//
// OpenSCAD's nodes map as follows: group, union, render and color are
// unions of their children; multmatrix puts its matrix on each child
// (multiplied into a child's own); difference and intersection keep their
// kind; cube, sphere, cylinder and polyhedron become polyhedron leaves,
// tessellated as OpenSCAD does (openscad_shapes.h), polyhedron faces turned
// from OpenSCAD's clockwise to counter-clockwise; linear_extrude and
// rotate_extrude of polygon, square and circle, through 2D group, union,
// difference, intersection and multmatrix, become the same Booleans of the
// extruded outlines (extruding commutes with them: every extrusion is a
// one-to-one map of the plane's points); import of a 3D mesh file becomes
// a file leaf, its path taken from the CSG file's folder. The corners of
// polygon() and of 2D Booleans are put on OpenSCAD's grid of 2^-16 units
// (cut toward zero), as OpenSCAD does. A polygon with
// several paths is filled even-odd: a path inside an odd number of others
// is a hole. Children that are empty (a cube of size zero, a group without
// children, a disabled '*' or background '%' subtree) are left out, as
// OpenSCAD leaves them out. Any other node stops the translation.

class CsgModelError : public std::runtime_error {
public:
    CsgModelError(int line, const std::string& what) : std::runtime_error(what), mLine(line) {}
    int line() const { return mLine; }

private:
    int mLine;
};

// The most points all leaves of one model may have together.
constexpr int64_t kMaxModelPoints = 4000000;

// `folder` is where the CSG file lies (for import); throws CsgModelError
// naming the line of the node at fault, also when the whole model is empty.
// Positional arguments take OpenSCAD's names (cube(size, center),
// cylinder(h, r1, r2, center), ...), and d, d1, d2 stand for twice r, r1, r2.
nlohmann::json TranslateCsg(std::vector<CsgCall> calls, const std::string& folder);
