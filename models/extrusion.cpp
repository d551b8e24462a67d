// Boxes, and linear extrusions of a simple polygon with holes.
//
// The extrusion stacks slices + 1 copies of the loops; with the outline
// counter-clockwise and the holes clockwise the solid lies left of every
// loop edge, so a side quad bottom a, bottom b, top b, top a faces out.

#include <algorithm>
#include <cmath>
#include <vector>

#include "mesh_builder.h"
#include "primitive_checks.h"
#include "primitives.h"
#include "simple_polygon.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

ParamFault BuildBox(const BoxParams& p, SingleMesh* out)
{
    for (int k = 0; k < 3; ++k)
        if (ParamFault f = CheckLength(p.size[k], "size"); !f.empty())
            return {"size", "must hold positive numbers no larger than 1e30"};
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = p.center ? -p.size[k] / 2.0 : 0.0;
        hi[k] = p.center ? p.size[k] / 2.0 : p.size[k];
    }
    MeshBuilder mesh;
    // Corner i has bit 0 for x, bit 1 for y, bit 2 for z at the high side.
    for (int i = 0; i < 8; ++i)
        mesh.vertex(i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]);
    // Each quad lists its corners counter-clockwise seen from outside: here 0 to 2 runs along +y
    // and 2 to 3 along +x, and y cross x points to -z.
    mesh.quad(0, 2, 3, 1);  // -Z
    mesh.quad(4, 5, 7, 6);  // +Z
    mesh.quad(0, 1, 5, 4);  // -Y
    mesh.quad(2, 6, 7, 3);  // +Y
    mesh.quad(0, 4, 6, 2);  // -X
    mesh.quad(1, 3, 7, 5);  // +X
    *out = mesh.take("box");
    return {};
}

// All checks and the cap triangulation come before the first vertex is made, and *out is written
// last, so a fault leaves the caller's mesh as it was.
ParamFault BuildExtrusion(const ExtrudeParams& p, SingleMesh* out)
{
    if (ParamFault f = CheckLength(p.h, "h"); !f.empty())
        return f;
    for (double s : p.scale)
        if (!std::isfinite(s) || !(s > 0.0) || s > kMaxLength)
            return {"scale", "must be a positive number (or two) no larger than 1e30"};
    if (!std::isfinite(p.twist) || std::fabs(p.twist) > 1e6)
        return {"twist", "must be a number of degrees within 1e6"};
    if (ParamFault f = CheckCount(p.slices, 1, kMaxSegments, "slices"); !f.empty())
        return f;

    std::vector<std::vector<Point2>> loops(1);
    if (ParamFault f = CleanLoop(p.points, "points", &loops[0]); !f.empty())
        return f;
    for (size_t i = 0; i < p.holes.size(); ++i) {
        loops.emplace_back();
        if (ParamFault f = CleanLoop(p.holes[i], "holes[" + std::to_string(i) + "]", &loops.back()); !f.empty())
            return f;
    }
    int64_t points = 0;
    for (const std::vector<Point2>& l : loops)
        points += int64_t(l.size());
    if (points > kMaxOutlinePoints)
        return {"points", "the outline and holes have " + std::to_string(points) + " points, more than the " +
                              std::to_string(kMaxOutlinePoints) + " allowed"};
    // Two triangles per side quad, plus a bound of points + 2 * loops for each cap. A cap with h
    // holes needs points + 2h - 2: a square with a square hole needs 8 and is counted as 12.
    // points is 64-bit, so the product is formed in 64 bits.
    if (ParamFault f = CheckTriangles(2 * points * p.slices + 2 * (points + 2 * int64_t(loops.size())), "slices");
        !f.empty())
        return f;
    if (ParamFault f = CheckSimpleRegion(loops, "points"); !f.empty())
        return f;
    // Reverses the outline (l = 0) when its area is not positive and a hole when its area is. The
    // side quads below take their facing from this order.
    for (size_t l = 0; l < loops.size(); ++l)
        if ((TwiceArea(loops[l]) > 0.0) != (l == 0))
            std::reverse(loops[l].begin(), loops[l].end());
    // cap numbers the points across the loops in order, outline first, just as one layer of
    // vertices does.
    std::vector<std::array<int32_t, 3>> cap;
    if (!TriangulateRegion(loops, &cap))
        return {"points", "could not be triangulated for the caps"};

    MeshBuilder mesh;
    const double z0 = p.center ? -p.h / 2.0 : 0.0;
    for (int32_t k = 0; k <= p.slices; ++k) {
        const double t = double(k) / double(p.slices);
        const double sx = 1.0 + (p.scale[0] - 1.0) * t, sy = 1.0 + (p.scale[1] - 1.0) * t;
        // The minus makes a positive twist turn clockwise seen from +Z: with twist 90 and scale 1
        // the top copy of (1, 0) lands on (0, -1).
        const double turn = -p.twist * t * kPi / 180.0;
        const double c = k == 0 || p.twist == 0.0 ? 1.0 : std::cos(turn);
        const double s = k == 0 || p.twist == 0.0 ? 0.0 : std::sin(turn);
        const double z = k == p.slices ? z0 + p.h : z0 + p.h * t;
        for (const std::vector<Point2>& loop : loops)
            for (const Point2& q : loop) {
                // Scaling comes before the turn, so unequal scales act along the outline's own
                // axes at every height.
                const double x = q[0] * sx, y = q[1] * sy;
                mesh.vertex(c * x - s * y, s * x + c * y, z);
            }
    }
    const int32_t layer = int32_t(points);
    int32_t start = 0;
    for (const std::vector<Point2>& loop : loops) {
        const int32_t n = int32_t(loop.size());
        for (int32_t k = 0; k < p.slices; ++k)
            for (int32_t i = 0; i < n; ++i) {
                // With loops of 4 and 3 points layer is 7; k = 1, start = 4, i = 2 give a = 13
                // and, wrapping to the loop's first point, b = 11.
                const int32_t a = k * layer + start + i, b = k * layer + start + (i + 1) % n;
                mesh.quad(a, b, b + layer, a + layer);
            }
        start += n;
    }
    const int32_t top = p.slices * layer;
    for (const auto& t : cap) {
        // The bottom cap is reversed to face down. Both caps reuse the vertices of the first and
        // last layers, so they join the sides without a gap.
        mesh.triangle(t[2], t[1], t[0]);
        mesh.triangle(top + t[0], top + t[1], top + t[2]);
    }
    *out = mesh.take("extrusion");
    return {};
}
