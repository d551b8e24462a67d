#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "primitive_params.h"

// Outlines of extrusions and profiles of revolutions: loops of points in a
// plane, made fit for a closed solid.

// A loop as a solid needs it: every coordinate finite and within kMaxLength,
// a point repeated right after itself (the closing point repeated at the end
// included) taken once, exactly collinear points dropped (they change no
// edge), at least three points and an area left. Fault under `key` when not.
ParamFault CleanLoop(const std::vector<Point2>& points, const std::string& key, std::vector<Point2>* out);

// The loops (cleaned) bound a simple region: no two edges meet except
// neighbours at their shared point (no crossing, no touching, no repeated
// point), and every loop after the first lies inside the first and outside
// the others. Fault under `key` naming the offending edges.
ParamFault CheckSimpleRegion(const std::vector<std::vector<Point2>>& loops, const std::string& key);

// Twice the signed area (positive when counter-clockwise).
double TwiceArea(const std::vector<Point2>& loop);

// Triangles of the region (first loop outer, the others holes, any winding)
// as index triples into the loops' points numbered one loop after the
// other, counter-clockwise. False when ear clipping finds no triangulation.
bool TriangulateRegion(const std::vector<std::vector<Point2>>& loops, std::vector<std::array<int32_t, 3>>* triangles);
