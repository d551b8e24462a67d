#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Triangulation of a plane polygon with holes by ear clipping, the holes
// first bridged into the outer boundary.

struct PolygonPoint {
    double x = 0.0;
    double y = 0.0;
};

// Triangulates the polygon whose outer boundary is `outer` (counter-clockwise)
// and whose holes are `holes` (each clockwise, inside the outer boundary, not
// crossing it or each other); every loop lists indices into `points`, and a
// loop may touch itself or another at a shared point. Appends the triangles,
// counter-clockwise, as index triples into `points` to `triangles`. No
// triangle has a corner within `flat` of the line through its other two
// corners, so runs of points on one straight edge never give slivers.
// Returns false, leaving `triangles` as it was, when the loops are not such a
// polygon (no ear left to cut, a hole that finds no bridge, an index out of
// range).
bool TriangulatePolygon(const std::vector<PolygonPoint>& points, const std::vector<int32_t>& outer,
                        const std::vector<std::vector<int32_t>>& holes, double flat,
                        std::vector<std::array<int32_t, 3>>* triangles);

// Twice the signed area of a loop (positive when counter-clockwise).
double LoopTwiceArea(const std::vector<PolygonPoint>& points, const std::vector<int32_t>& loop);

// Even-odd test of p against a loop of `points`.
bool InsideLoop(const std::vector<PolygonPoint>& points, const std::vector<int32_t>& loop, const PolygonPoint& p);
