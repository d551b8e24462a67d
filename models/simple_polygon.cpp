/*
 * Makes loops of points fit to bound a solid, then splits the region they enclose into triangles.
 * CleanLoop comes first, one loop at a time; CheckSimpleRegion then takes the cleaned loops
 * together, and TriangulateRegion comes last. Side and overlap tests compare exactly, with no
 * tolerance. Nothing is kept between calls, and an empty ParamFault means success.
 */
#include "simple_polygon.h"

#include <algorithm>
#include <cmath>

#include "geometry/polygon_triangulation.h"

namespace {

// Positive when b lies left of o -> a, zero when the three are in line: o (0,0), a (1,0), b (0,1)
// gives 1.
double cross(const Point2& o, const Point2& a, const Point2& b)
{
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Multiplying signs instead of the values themselves keeps tiny products from underflowing to 0.
int sign(double v) { return (v > 0.0) - (v < 0.0); }

// p on the segment a-b, given that it lies on their line.
bool withinBox(const Point2& a, const Point2& b, const Point2& p)
{
    return std::min(a[0], b[0]) <= p[0] && p[0] <= std::max(a[0], b[0]) && std::min(a[1], b[1]) <= p[1] &&
           p[1] <= std::max(a[1], b[1]);
}

// The closed segments a-b and c-d share a point.
bool segmentsMeet(const Point2& a, const Point2& b, const Point2& c, const Point2& d)
{
    // The side of each segment's line on which the other's two ends lie.
    const int d1 = sign(cross(a, b, c)), d2 = sign(cross(a, b, d));
    const int d3 = sign(cross(c, d, a)), d4 = sign(cross(c, d, b));
    if (d1 * d2 < 0 && d3 * d4 < 0)
        return true;
    // What remains is touching: an end on the other's line counts only inside that segment's box,
    // so collinear segments with a gap between them do not meet.
    return (d1 == 0 && withinBox(a, b, c)) || (d2 == 0 && withinBox(a, b, d)) || (d3 == 0 && withinBox(c, d, a)) ||
           (d4 == 0 && withinBox(c, d, b));
}

// Even-odd rule: each edge crossed by a ray from p towards +X flips the answer.
bool insideLoop(const std::vector<Point2>& loop, const Point2& p)
{
    bool in = false;
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const Point2 &a = loop[i], &b = loop[j];
        // Comparing both ends with the same strict test counts a vertex at p's height once where
        // the loop passes through it. It also skips horizontal edges, so the division never meets
        // a zero height.
        if ((a[1] > p[1]) != (b[1] > p[1]) && p[0] < (b[0] - a[0]) * (p[1] - a[1]) / (b[1] - a[1]) + a[0])
            in = !in;
    }
    return in;
}

// The X range lets CheckSimpleRegion pass over pairs that cannot meet.
struct Edge {
    int32_t loop, index;  // from point index to index + 1 of its loop
    double minX, maxX;
};

}  // namespace

double TwiceArea(const std::vector<Point2>& loop)
{
    // Shoelace sum, j trailing i by one: the unit square taken counter-clockwise gives 2, and an
    // empty loop 0.
    double twice = 0.0;
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++)
        twice += loop[j][0] * loop[i][1] - loop[i][0] * loop[j][1];
    return twice;
}

// `out` is written only on success.
ParamFault CleanLoop(const std::vector<Point2>& points, const std::string& key, std::vector<Point2>* out)
{
    if (points.size() > size_t(kMaxOutlinePoints))
        return {key, "has " + std::to_string(points.size()) + " points, more than the " +
                         std::to_string(kMaxOutlinePoints) + " allowed"};
    // The bound also keeps the products in cross and TwiceArea far from overflow.
    for (const Point2& p : points)
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || std::fabs(p[0]) > kMaxLength ||
            std::fabs(p[1]) > kMaxLength)
            return {key, "holds a coordinate that is not a finite number within 1e30"};
    std::vector<Point2> loop = points;
    // Repeated and collinear points go, until none is left; every pass
    // removes at least one point, so this ends.
    bool changed = true;
    // Dropping a point gives its neighbours new neighbours, which may now be in line, hence the
    // further passes.
    while (changed && loop.size() >= 3) {
        changed = false;
        std::vector<Point2> kept;
        for (size_t i = 0; i < loop.size(); ++i) {
            // Comparing with the last point kept collapses a run of repeats to one. While nothing
            // is kept, the loop's last point stands in, so of a repeated closing point the first
            // copy goes.
            const Point2& prev = kept.empty() ? loop.back() : kept.back();
            const Point2& next = loop[(i + 1) % loop.size()];
            const Point2& p = loop[i];
            const bool repeated = p == prev;
            // With next equal to p the cross product is 0 whatever the direction, and both copies
            // would go; p is left for the next step to judge.
            const bool inLine = !repeated && next != p && cross(prev, p, next) == 0.0;
            // A negative dot product means the path reverses: (0,0), (2,0), (1,0) gives 2 * -1 =
            // -2.
            if (inLine && (p[0] - prev[0]) * (next[0] - p[0]) + (p[1] - prev[1]) * (next[1] - p[1]) < 0.0)
                return {key, "turns back on itself at point " + std::to_string(i)};
            if (repeated || inLine)
                changed = true;
            else
                kept.push_back(p);
        }
        loop.swap(kept);
    }
    // The passes may have left fewer than three points; a figure eight with equal halves also has
    // zero area.
    if (loop.size() < 3 || TwiceArea(loop) == 0.0)
        return {key, "must be a polygon of at least three points enclosing an area"};
    *out = loop;
    return {};
}

ParamFault CheckSimpleRegion(const std::vector<std::vector<Point2>>& loops, const std::string& key)
{
    std::vector<Edge> edges;
    for (size_t l = 0; l < loops.size(); ++l)
        for (size_t i = 0; i < loops[l].size(); ++i) {
            const Point2 &a = loops[l][i], &b = loops[l][(i + 1) % loops[l].size()];
            edges.push_back({int32_t(l), int32_t(i), std::min(a[0], b[0]), std::max(a[0], b[0])});
        }
    // Sorted by left end for the sweep below; loop and index break ties, so the same input names
    // the same edges.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
        return a.minX < b.minX || (a.minX == b.minX && (a.loop < b.loop || (a.loop == b.loop && a.index < b.index)));
    });
    auto at = [&](const Edge& e, int k) -> const Point2& {
        const std::vector<Point2>& loop = loops[size_t(e.loop)];
        return loop[(size_t(e.index) + size_t(k)) % loop.size()];
    };
    auto name = [&](const Edge& e) {
        return "edge " + std::to_string(e.index) + (loops.size() > 1 ? " of loop " + std::to_string(e.loop) : "");
    };
    // Once an edge starts right of this one's maxX, so do all later ones, and the inner loop can
    // stop.
    for (size_t i = 0; i < edges.size(); ++i)
        for (size_t j = i + 1; j < edges.size() && edges[j].minX <= edges[i].maxX; ++j) {
            const Edge &e = edges[i], &f = edges[j];
            if (e.loop == f.loop) {
                const int32_t n = int32_t(loops[size_t(e.loop)].size());
                // Neighbours share one point; after cleaning they do not
                // run back along each other, so they meet only there.
                if ((e.index + 1) % n == f.index || (f.index + 1) % n == e.index)
                    continue;
            }
            if (segmentsMeet(at(e, 0), at(e, 1), at(f, 0), at(f, 1)))
                return {key, "is not a simple polygon: " + name(e) + " meets " + name(f)};
        }
    // The edges are known not to meet by now, so one point of a hole tells where the whole hole
    // lies.
    for (size_t l = 1; l < loops.size(); ++l) {
        if (!insideLoop(loops[0], loops[l][0]))
            return {key, "hole " + std::to_string(l - 1) + " lies outside the outline"};
        for (size_t m = 1; m < loops.size(); ++m)
            if (m != l && insideLoop(loops[m], loops[l][0]))
                return {key, "hole " + std::to_string(l - 1) + " lies inside hole " + std::to_string(m - 1)};
    }
    return {};
}

bool TriangulateRegion(const std::vector<std::vector<Point2>>& loops, std::vector<std::array<int32_t, 3>>* triangles)
{
    std::vector<PolygonPoint> pts;
    std::vector<std::vector<int32_t>> rings;
    for (const std::vector<Point2>& loop : loops) {
        std::vector<int32_t> ring;
        for (const Point2& p : loop) {
            // Numbers run on across loops: after an outline of 4 points, the first hole starts at
            // 4.
            ring.push_back(int32_t(pts.size()));
            pts.push_back({p[0], p[1]});
        }
        // The outline counter-clockwise, holes clockwise.
        const bool outer = rings.empty();
        // Only the indices are reversed; pts keeps the caller's order, so the triples still fit
        // the caller's points.
        if ((TwiceArea(loop) > 0.0) != outer)
            std::reverse(ring.begin(), ring.end());
        rings.push_back(ring);
    }
    // Needs at least one loop, the outline.
    const std::vector<std::vector<int32_t>> holes(rings.begin() + 1, rings.end());
    return TriangulatePolygon(pts, rings[0], holes, 0.0, triangles);
}
