#include "cutting/seam_cut.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "cutting/cut_trace.h"
#include "geometry/dominant_axis.h"
#include "geometry/orient3d.h"
#include "geometry/point_order.h"
#include "geometry/plane_side.h"
#include "geometry/tolerances.h"

void TriangleNormal(const Vector3& a, const Vector3& b, const Vector3& c, double n[3])
{
    const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
    const double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
    n[0] = uy * vz - uz * vy;
    n[1] = uz * vx - ux * vz;
    n[2] = ux * vy - uy * vx;
}

namespace {

// The corner a triangle's fixed rotation starts at: its first in that order.
int FirstCorner(const Vector3 t[3])
{
    int m = 0;
    for (int k = 1; k < 3; ++k)
        if (PointBefore(t[k], t[m]))
            m = k;
    return m;
}

double Cross2(const PolygonPoint& a, const PolygonPoint& b, const PolygonPoint& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// An end of the segment with its place along the line where the planes
// meet.
struct LineEnd {
    SeamEnd end;
    double t;
};

// The points of triangle t (rotated by `rot` from the caller's order) that
// lie on the other's plane: its corners on it and the crossings of its edges
// whose ends lie on opposite sides. `otherSide`: the sides of the other's
// corners against t's plane. Where the other has an edge lying in t's plane
// (the two meet along that edge's line), an edge of t crosses the other's
// plane on that line: the crossing is taken from the two edges, as every
// triangle in t's plane that shares that edge takes it.
int OnOtherPlane(const Vector3 t[3], const int side[3], const Vector3 other[3], const int otherSide[3], int8_t mesh,
                 int rot, LineEnd out[3])
{
    int inPlane = -1;  // the other's corner opposite its edge in t's plane
    for (int k = 0; k < 3; ++k)
        if (otherSide[k] != 0 && otherSide[(k + 1) % 3] == 0 && otherSide[(k + 2) % 3] == 0)
            inPlane = k;
    int n = 0;
    for (int k = 0; k < 3; ++k) {
        const int j = (k + 1) % 3;
        if (side[k] == 0)
            out[n++].end = SeamEnd{t[k], mesh, int8_t((k + rot) % 3)};
        if (side[k] * side[j] < 0) {
            const Vector3 x = inPlane >= 0 ? EdgeEdgeCrossing(t[k], t[j], other[(inPlane + 1) % 3],
                                                              other[(inPlane + 2) % 3])
                                           : EdgeCrossing(t[k], t[j], other);
            out[n++].end = SeamEnd{x, mesh, int8_t(3 + (k + rot) % 3)};
        }
    }
    return n;
}

// Flips the diagonals of tris[from, end) (the ear clipping of one face) until
// each quadrilateral of two triangles is cut the Delaunay way: ear clipping
// cuts fans and needles, and a needle of one face lying along a crease can
// pass for a part of the face across it.
void FlipToDelaunay(const std::vector<PolygonPoint>& F, std::vector<std::array<int32_t, 3>>& tris, size_t from,
                    size_t end)
{
    if (end - from < 2)
        return;
    auto key = [](int32_t a, int32_t b) { return (uint64_t(uint32_t(a)) << 32) | uint64_t(uint32_t(b)); };
    // Directed edge -> (triangle, corner the edge starts at), the first one
    // of the face to have it: a hash table, open addressing.
    size_t slots = 16;
    while (slots < 6 * (end - from))
        slots *= 2;
    std::vector<uint64_t> keys(slots);
    std::vector<int32_t> owner(slots);
    auto slotOf = [&](uint64_t k) {
        uint64_t h = k * 0x9e3779b97f4a7c15ull;
        h ^= h >> 32;
        size_t at = size_t(h) & (slots - 1);
        while (owner[at] >= 0 && keys[at] != k)
            at = (at + 1) & (slots - 1);
        return at;
    };
    auto build = [&]() {
        std::fill(owner.begin(), owner.end(), -1);
        for (size_t t = from; t < end; ++t)
            for (int k = 0; k < 3; ++k) {
                const uint64_t e = key(tris[t][size_t(k)], tris[t][size_t((k + 1) % 3)]);
                const size_t at = slotOf(e);
                if (owner[at] < 0) {
                    keys[at] = e;
                    owner[at] = int32_t(3 * (t - from)) + k;
                }
            }
    };
    auto find = [&](int32_t a, int32_t b) { return owner[slotOf(key(a, b))]; };
    for (int round = 0; round < 8; ++round) {
        build();
        std::vector<char> changed(end - from, 0);
        bool any = false;
        for (size_t t = from; t < end; ++t) {
            if (changed[t - from])
                continue;
            for (int k = 0; k < 3; ++k) {
                const int32_t a = tris[t][size_t(k)], b = tris[t][size_t((k + 1) % 3)], c = tris[t][size_t((k + 2) % 3)];
                const int32_t o = find(b, a);
                if (o < 0)
                    continue;
                const size_t u = from + size_t(o / 3);
                if (u == t || changed[u - from])
                    continue;
                const int32_t d = tris[u][size_t((o % 3 + 2) % 3)];
                const PolygonPoint &pa = F[size_t(a)], &pb = F[size_t(b)], &pc = F[size_t(c)], &pd = F[size_t(d)];
                // The new diagonal c-d must cross a-b: the quadrilateral is
                // convex.
                if (!(Cross2(pc, pd, pa) < 0.0 && Cross2(pc, pd, pb) > 0.0))
                    continue;
                // d inside the circle through a, b, c (counter-clockwise).
                const double adx = pa.x - pd.x, ady = pa.y - pd.y, bdx = pb.x - pd.x, bdy = pb.y - pd.y;
                const double cdx = pc.x - pd.x, cdy = pc.y - pd.y;
                const double det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) -
                                   (bdx * bdx + bdy * bdy) * (adx * cdy - cdx * ady) +
                                   (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
                const double scale = (adx * adx + ady * ady + bdx * bdx + bdy * bdy + cdx * cdx + cdy * cdy);
                if (!(det > 1e-12 * scale * scale))
                    continue;
                tris[t] = {c, a, d};
                tris[u] = {d, b, c};
                changed[t - from] = changed[u - from] = 1;
                any = true;
                break;
            }
        }
        if (!any)
            break;
    }
}

}  // namespace

Vector3 EdgeCrossing(const Vector3& p, const Vector3& q, const Vector3 tri[3])
{
    const bool swap = PointBefore(q, p);
    const Vector3& P = swap ? q : p;
    const Vector3& Q = swap ? p : q;
    const int r = FirstCorner(tri);
    const Vector3& a = tri[r];
    double n[3];
    TriangleNormal(a, tri[(r + 1) % 3], tri[(r + 2) % 3], n);
    const double dp = n[0] * (double(P.x) - a.x) + n[1] * (double(P.y) - a.y) + n[2] * (double(P.z) - a.z);
    const double dq = n[0] * (double(Q.x) - a.x) + n[1] * (double(Q.y) - a.y) + n[2] * (double(Q.z) - a.z);
    double t = dp / (dp - dq);
    if (!(t >= 0.0 && t <= 1.0))
        t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : 0.5;
    return Vector3(static_cast<float>(P.x + (double(Q.x) - P.x) * t),
                   static_cast<float>(P.y + (double(Q.y) - P.y) * t),
                   static_cast<float>(P.z + (double(Q.z) - P.z) * t));
}

Vector3 EdgeEdgeCrossing(const Vector3& p, const Vector3& q, const Vector3& r, const Vector3& s)
{
    // Each edge from its first end in the fixed order, the edge whose first
    // end comes first (then whose second end does) first.
    const Vector3* e[2][2] = {{&p, &q}, {&r, &s}};
    for (auto& edge : e)
        if (PointBefore(*edge[1], *edge[0]))
            std::swap(edge[0], edge[1]);
    if (PointBefore(*e[1][0], *e[0][0]) || (*e[1][0] == *e[0][0] && PointBefore(*e[1][1], *e[0][1])))
        std::swap(e[0], e[1]);
    const Vector3 &a = *e[0][0], &b = *e[0][1], &c = *e[1][0], &d = *e[1][1];
    const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double v[3] = {double(d.x) - c.x, double(d.y) - c.y, double(d.z) - c.z};
    const double w[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
    // a + t u = c + s v: t = ((w x v) . (u x v)) / |u x v|^2.
    const double uv[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double wv[3] = {w[1] * v[2] - w[2] * v[1], w[2] * v[0] - w[0] * v[2], w[0] * v[1] - w[1] * v[0]};
    const double den = uv[0] * uv[0] + uv[1] * uv[1] + uv[2] * uv[2];
    // The crossing of the two lines, which may lie beyond the first edge
    // (where it is the crossing of the second edge with the first's line).
    double t = (wv[0] * uv[0] + wv[1] * uv[1] + wv[2] * uv[2]) / den;
    if (!std::isfinite(t))
        t = 0.5;
    const Vector3 x(static_cast<float>(a.x + u[0] * t), static_cast<float>(a.y + u[1] * t),
                    static_cast<float>(a.z + u[2] * t));
    if (!std::isfinite(x.x) || !std::isfinite(x.y) || !std::isfinite(x.z))
        return Vector3(static_cast<float>(0.5 * (double(c.x) + d.x)), static_cast<float>(0.5 * (double(c.y) + d.y)),
                       static_cast<float>(0.5 * (double(c.z) + d.z)));
    return x;
}

Meeting MeetTriangles(const Vector3 first[3], const Vector3 second[3], double band, SeamSegment* segment)
{
    // Both triangles in their fixed rotation, so that every decision below
    // is the same whichever of the two is being cut.
    const int rx = FirstCorner(first), ry = FirstCorner(second);
    Vector3 x[3], y[3];
    for (int k = 0; k < 3; ++k) {
        x[k] = first[(k + rx) % 3];
        y[k] = second[(k + ry) % 3];
    }
    auto oneSide = [](const int s[3]) {
        return (s[0] > 0 && s[1] > 0 && s[2] > 0) || (s[0] < 0 && s[1] < 0 && s[2] < 0);
    };
    auto inPlane = [](const int s[3]) { return s[0] == 0 && s[1] == 0 && s[2] == 0; };
    // Most candidates lie wholly on one side of the other's plane.
    const TrianglePlane px(x[0], x[1], x[2]);
    if (!px.HasPlane())
        return Meeting::kUnclear;
    int sx[3], sy[3];
    double hx[3], hy[3];  // distances from the other's plane
    for (int k = 0; k < 3; ++k)
        sy[k] = px.Side(y[k], band, &hy[k]);
    if (oneSide(sy))
        return Meeting::kApart;
    const TrianglePlane py(y[0], y[1], y[2]);
    if (!py.HasPlane())
        return Meeting::kUnclear;
    for (int k = 0; k < 3; ++k)
        sx[k] = py.Side(x[k], band, &hx[k]);
    if (oneSide(sx))
        return Meeting::kApart;
    if (inPlane(sx) || inPlane(sy))
        return Meeting::kCoplanar;
    // Places along the line where the planes meet.
    double nX[3], nY[3];
    TriangleNormal(x[0], x[1], x[2], nX);
    TriangleNormal(y[0], y[1], y[2], nY);
    const double d[3] = {nX[1] * nY[2] - nX[2] * nY[1], nX[2] * nY[0] - nX[0] * nY[2], nX[0] * nY[1] - nX[1] * nY[0]};
    const double dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(dl > 0.0) || !std::isfinite(dl))
        return Meeting::kUnclear;
    // Most pairs whose planes cut both meet nowhere: their stretches of the
    // line lie apart, which the crossings' places, interpolated from the
    // corners' distances, show before the crossings are computed.
    {
        auto stretch = [&](const Vector3 t[3], const int side[3], const double h[3], double* lo, double* hi) {
            *lo = HUGE_VAL;
            *hi = -HUGE_VAL;
            for (int k = 0; k < 3; ++k) {
                const int j = (k + 1) % 3;
                const double tk = d[0] * t[k].x + d[1] * t[k].y + d[2] * t[k].z;
                if (side[k] == 0) {
                    *lo = std::min(*lo, tk);
                    *hi = std::max(*hi, tk);
                }
                if (side[k] * side[j] < 0) {
                    const double tj = d[0] * t[j].x + d[1] * t[j].y + d[2] * t[j].z;
                    const double at = tk + (tj - tk) * (h[k] / (h[k] - h[j]));
                    *lo = std::min(*lo, at);
                    *hi = std::max(*hi, at);
                }
            }
        };
        double xlo, xhi, ylo, yhi;
        stretch(x, sx, hx, &xlo, &xhi);
        stretch(y, sy, hy, &ylo, &yhi);
        double reach = 0.0;
        for (int k = 0; k < 3; ++k)
            reach = std::max({reach, std::fabs(double(x[k].x)), std::fabs(double(x[k].y)), std::fabs(double(x[k].z)),
                              std::fabs(double(y[k].x)), std::fabs(double(y[k].y)), std::fabs(double(y[k].z))});
        const double margin = 8.0 * tol::kFloatRounding * reach * (std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]));
        if (std::min(xhi, yhi) < std::max(xlo, ylo) - margin)
            return Meeting::kApart;
    }
    LineEnd ex[3], ey[3];
    const int nx = OnOtherPlane(x, sx, y, sy, 0, rx, ex);
    const int ny = OnOtherPlane(y, sy, x, sx, 1, ry, ey);
    if (nx != 2 || ny != 2)
        return nx < 2 || ny < 2 ? Meeting::kApart : Meeting::kUnclear;
    for (LineEnd* e : {&ex[0], &ex[1], &ey[0], &ey[1]})
        e->t = d[0] * e->end.point.x + d[1] * e->end.point.y + d[2] * e->end.point.z;
    if (ex[1].t < ex[0].t)
        std::swap(ex[0], ex[1]);
    if (ey[1].t < ey[0].t)
        std::swap(ey[0], ey[1]);
    // The overlap of the two triangles' stretches of the line: at each end
    // the inner of the two ends there (the first mesh's where they tie), so
    // that an end on one triangle's boundary lies inside the other.
    const LineEnd* lo = ey[0].t > ex[0].t ? &ey[0] : &ex[0];
    const LineEnd* hi = ey[1].t < ex[1].t ? &ey[1] : &ex[1];
    // Two ends closer than the triangles' points can tell apart are one
    // point: a corner of either triangle, an input point, stands for it
    // rather than a crossing computed beside it (which would lie within a
    // rounding of the corner's two sides there).
    double reach = 0.0;
    for (int k = 0; k < 3; ++k)
        reach = std::max({reach, std::fabs(double(x[k].x)), std::fabs(double(x[k].y)), std::fabs(double(x[k].z)),
                          std::fabs(double(y[k].x)), std::fabs(double(y[k].y)), std::fabs(double(y[k].z))});
    const double margin = tol::kUnresolved * reach * (std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]));
    auto preferCorner = [&](const LineEnd*& end, const LineEnd& a, const LineEnd& b) {
        const LineEnd& other = end == &a ? b : a;
        if (std::fabs(a.t - b.t) <= margin && end->end.where >= 3 && other.end.where < 3)
            end = &other;
    };
    preferCorner(lo, ex[0], ey[0]);
    preferCorner(hi, ex[1], ey[1]);
    // A short segment is still one: the next one along the seam starts at
    // its end. But a corner and a crossing closer than that are one point:
    // the triangles touch there.
    if (!(hi->t > lo->t) || lo->end.point == hi->end.point ||
        (hi->t - lo->t <= margin && (lo->end.where < 3 || hi->end.where < 3)))
        return Meeting::kApart;
    (*segment)[0] = lo->end;
    (*segment)[1] = hi->end;
    return Meeting::kSegment;
}

namespace {

// The faces that the triangle's sides (E[0, sides)) and the segments (the
// rest of E) enclose, seen as F: each face's loop, counter-clockwise, and
// the loops of the holes in it, clockwise; `outline` receives twice the area
// inside the sides. False where segments cross or overlap, where the seam
// does not pass through an inside point (an end left hanging, a branch), or
// where a segment has one face on both sides.
bool TraceFaces(const std::vector<PolygonPoint>& F, const std::vector<int32_t>& edgeOf,
                const std::vector<std::array<int32_t, 2>>& E, size_t sides, SeamScratch& s,
                std::vector<std::vector<int32_t>>& faceLoops, std::vector<std::vector<std::vector<int32_t>>>& holeLoops,
                double& outline)
{
    const int32_t nv = int32_t(F.size());
    // No two segments cross or overlap: swept along u.
    {
        std::vector<int32_t>& order = s.sweep;
        order.clear();
        for (size_t e = sides; e < E.size(); ++e)
            order.push_back(int32_t(e));
        auto minU = [&](int32_t e) { return std::min(F[size_t(E[size_t(e)][0])].x, F[size_t(E[size_t(e)][1])].x); };
        auto maxU = [&](int32_t e) { return std::max(F[size_t(E[size_t(e)][0])].x, F[size_t(E[size_t(e)][1])].x); };
        std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return minU(a) < minU(b); });
        for (size_t i = 0; i < order.size(); ++i) {
            const int32_t a = E[size_t(order[i])][0], b = E[size_t(order[i])][1];
            const double top = maxU(order[i]);
            const PolygonPoint &pa = F[size_t(a)], &pb = F[size_t(b)];
            for (size_t j = i + 1; j < order.size() && minU(order[j]) <= top; ++j) {
                const int32_t c = E[size_t(order[j])][0], d = E[size_t(order[j])][1];
                const PolygonPoint &pc = F[size_t(c)], &pd = F[size_t(d)];
                if (std::max(pc.y, pd.y) < std::min(pa.y, pb.y) || std::min(pc.y, pd.y) > std::max(pa.y, pb.y))
                    continue;
                const bool shared = a == c || a == d || b == c || b == d;
                if (shared) {
                    // Two segments from one point: they overlap when the
                    // other ends lie on one ray from it.
                    const int32_t o = (a == c || a == d) ? a : b;
                    const int32_t p = o == a ? b : a;
                    const int32_t q = (c == o) ? d : c;
                    const PolygonPoint &po = F[size_t(o)], &pp = F[size_t(p)], &pq = F[size_t(q)];
                    if (Cross2(po, pp, pq) == 0.0 &&
                        (pp.x - po.x) * (pq.x - po.x) + (pp.y - po.y) * (pq.y - po.y) > 0.0)
                        return false;
                    continue;
                }
                const double o1 = Cross2(pa, pb, pc), o2 = Cross2(pa, pb, pd);
                const double o3 = Cross2(pc, pd, pa), o4 = Cross2(pc, pd, pb);
                // Segments are cut at the points of others lying on them, so
                // an end on the other's line lies beyond it: only a crossing
                // of both lines strictly inside both is refused.
                if (o1 == 0.0 || o2 == 0.0 || o3 == 0.0 || o4 == 0.0)
                    continue;
                if ((o1 > 0.0) != (o2 > 0.0) && (o3 > 0.0) != (o4 > 0.0))
                    return false;
            }
        }
    }

    // An inside point where the segments do not pass through (an end left
    // hanging, or a branch) would leave the surface uncut beyond it.
    std::vector<int32_t>& degree = s.degree;
    degree.assign(size_t(nv), 0);
    for (size_t e = sides; e < E.size(); ++e) {
        ++degree[size_t(E[e][0])];
        ++degree[size_t(E[e][1])];
    }
    for (int32_t v = 3; v < nv; ++v)
        if (edgeOf[size_t(v)] < 0 && (degree[size_t(v)] < 2 || degree[size_t(v)] % 2 != 0))
            return false;

    // Half-edges 2e (E[e][0] -> E[e][1]) and 2e + 1, those leaving each
    // vertex in counter-clockwise order.
    const int32_t nh = int32_t(2 * E.size());
    auto from = [&](int32_t h) { return E[size_t(h / 2)][size_t(h % 2)]; };
    auto to = [&](int32_t h) { return E[size_t(h / 2)][size_t(1 - h % 2)]; };
    std::vector<int32_t>& start = s.halfStart;
    std::vector<int32_t>& list = s.halfList;
    start.assign(size_t(nv) + 1, 0);
    for (int32_t h = 0; h < nh; ++h)
        ++start[size_t(from(h)) + 1];
    for (int32_t v = 0; v < nv; ++v)
        start[size_t(v) + 1] += start[size_t(v)];
    list.assign(size_t(nh), -1);
    {
        std::vector<int32_t>& fill = s.fill;
        fill.assign(start.begin(), start.end() - 1);
        for (int32_t h = 0; h < nh; ++h)
            list[size_t(fill[size_t(from(h))]++)] = h;
    }
    std::vector<double>& angle = s.angle;
    angle.resize(size_t(nh));
    for (int32_t h = 0; h < nh; ++h) {
        const PolygonPoint &a = F[size_t(from(h))], &b = F[size_t(to(h))];
        // A number that grows with the direction's angle, cheaper than it.
        const double dx = b.x - a.x, dy = b.y - a.y;
        if (!(std::fabs(dx) + std::fabs(dy) > 0.0))
            return false;  // two points one in the triangle's view
        const double r = dy / (std::fabs(dx) + std::fabs(dy));
        angle[size_t(h)] = dx < 0.0 ? 2.0 - r : dy < 0.0 ? 4.0 + r : r;
    }
    std::vector<int32_t>& slot = s.slot;
    slot.resize(size_t(nh));
    for (int32_t v = 0; v < nv; ++v) {
        auto b = list.begin() + start[size_t(v)], e = list.begin() + start[size_t(v) + 1];
        std::sort(b, e, [&](int32_t x, int32_t y) { return angle[size_t(x)] < angle[size_t(y)]; });
        for (auto i = b; i != e; ++i) {
            if (i != b && !(angle[size_t(*i)] > angle[size_t(*(i - 1))]))
                return false;  // two edges leaving one point the same way
            slot[size_t(*i)] = int32_t(i - list.begin());
        }
    }
    // The face to the left of h goes on along the edge that leaves h's end
    // next clockwise from the way back.
    auto next = [&](int32_t h) {
        const int32_t v = to(h);
        const int32_t b = start[size_t(v)], e = start[size_t(v) + 1];
        int32_t i = slot[size_t(h ^ 1)] - 1;
        if (i < b)
            i = e - 1;
        return list[size_t(i)];
    };
    std::vector<int32_t>& cycleOf = s.cycleOf;
    cycleOf.assign(size_t(nh), -1);
    std::vector<double>& area = s.area;
    std::vector<int32_t>& cycleStart = s.cycleStart;
    area.clear();
    cycleStart.clear();
    for (int32_t h0 = 0; h0 < nh; ++h0) {
        if (cycleOf[size_t(h0)] >= 0)
            continue;
        const int32_t c = int32_t(area.size());
        double twice = 0.0;
        int32_t h = h0, steps = 0;
        do {
            if (cycleOf[size_t(h)] >= 0 || ++steps > nh)
                return false;
            cycleOf[size_t(h)] = c;
            twice += Cross2(F[0], F[size_t(from(h))], F[size_t(to(h))]);
            h = next(h);
        } while (h != h0);
        area.push_back(twice);
        cycleStart.push_back(h0);
    }
    // A segment with one face on both sides hangs into that face.
    for (int32_t h = int32_t(2 * sides); h < nh; h += 2)
        if (cycleOf[size_t(h)] == cycleOf[size_t(h + 1)])
            return false;
    const int32_t outer = cycleOf[1];  // the way back along the first side runs outside
    auto loopOf = [&](int32_t c) {
        std::vector<int32_t> loop;
        int32_t h = cycleStart[size_t(c)];
        do {
            loop.push_back(from(h));
            h = next(h);
        } while (h != cycleStart[size_t(c)]);
        return loop;
    };
    std::vector<int32_t>& faces = s.faces;
    std::vector<int32_t>& holes = s.holes;
    faces.clear();
    holes.clear();
    for (int32_t c = 0; c < int32_t(area.size()); ++c) {
        if (c == outer)
            continue;
        if (area[size_t(c)] > 0.0)
            faces.push_back(c);
        else if (area[size_t(c)] < 0.0)
            holes.push_back(c);
        else
            return false;
    }
    outline = -area[size_t(outer)];
    // Each hole (a loop of segments that touches nothing else) goes into the
    // smallest face around it.
    holeLoops.assign(faces.size(), {});
    for (int32_t c : faces)
        faceLoops.push_back(loopOf(c));
    for (int32_t c : holes) {
        const int32_t v = from(cycleStart[size_t(c)]);
        const PolygonPoint& p = F[size_t(v)];
        int32_t best = -1;
        for (size_t f = 0; f < faces.size(); ++f) {
            const std::vector<int32_t>& loop = faceLoops[f];
            // The face inside the loop has the loop's own points.
            if (std::find(loop.begin(), loop.end(), v) != loop.end())
                continue;
            if (InsideLoop(F, loop, p) && (best < 0 || area[size_t(faces[f])] < area[size_t(faces[size_t(best)])]))
                best = int32_t(f);
        }
        if (best < 0)
            return false;
        holeLoops[size_t(best)].push_back(loopOf(c));
    }
    return true;
}

// The triangle's plane seen along its dominant axis, counter-clockwise as
// the triangle winds.
struct FlatView {
    int iu = 1, iv = 2;
    PolygonPoint operator()(const Vector3& p) const
    {
        const double c[3] = {p.x, p.y, p.z};
        return PolygonPoint{c[iu], c[iv]};
    }
};

// False where the triangle has no plane.
bool ViewOf(const Vector3 W[3], FlatView& view)
{
    double n[3];
    TriangleNormal(W[0], W[1], W[2], n);
    const int axis = DominantAxis(n[0], n[1], n[2]);
    if (!(std::fabs(n[axis]) > 0.0) || !std::isfinite(n[axis]))
        return false;
    view.iu = (axis + 1) % 3;
    view.iv = (axis + 2) % 3;
    if (n[axis] < 0.0)
        std::swap(view.iu, view.iv);
    return true;
}

// The arrangement's vertices: the corners, then each distinct end (told by
// its bits), into s.points and s.flat; s.endVertex names each end's vertex,
// s.edgeOf the side each vertex lies on (-2 a corner, -1 inside). False
// where one point is named on two sides.
bool GatherPoints(const Vector3 W[3], int wholeMesh, const std::vector<SeamSegment>& segments, const FlatView& flatOf,
                  SeamScratch& s)
{
    std::vector<Vector3>& P = s.points;
    std::vector<PolygonPoint>& F = s.flat;
    P.assign(W, W + 3);
    F.clear();
    for (int k = 0; k < 3; ++k)
        F.push_back(flatOf(W[k]));
    std::vector<int32_t>& edgeOf = s.edgeOf;
    edgeOf.assign(3, -2);  // corners
    std::vector<int32_t>& endVertex = s.endVertex;
    endVertex.assign(segments.size() * 2, -1);
    struct Key {
        uint32_t bits[3];
        int32_t end;
    };
    std::vector<Key> keys;
    keys.reserve(segments.size() * 2);
    for (size_t i = 0; i < segments.size(); ++i)
        for (int e = 0; e < 2; ++e) {
            const SeamEnd& end = segments[i][size_t(e)];
            if (end.mesh == wholeMesh && end.where < 3) {
                endVertex[2 * i + size_t(e)] = end.where;
                continue;
            }
            int corner = -1;
            for (int k = 0; k < 3 && corner < 0; ++k)
                if (end.point == W[k])
                    corner = k;
            if (corner >= 0) {
                endVertex[2 * i + size_t(e)] = corner;
                continue;
            }
            Key key;
            std::memcpy(key.bits, &end.point.x, 4);
            std::memcpy(key.bits + 1, &end.point.y, 4);
            std::memcpy(key.bits + 2, &end.point.z, 4);
            key.end = int32_t(2 * i + size_t(e));
            keys.push_back(key);
        }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return std::memcmp(a.bits, b.bits, sizeof a.bits) < 0 ||
               (std::memcmp(a.bits, b.bits, sizeof a.bits) == 0 && a.end < b.end);
    });
    for (size_t i = 0; i < keys.size(); ++i) {
        const SeamEnd& end = segments[size_t(keys[i].end / 2)][size_t(keys[i].end % 2)];
        const int32_t edge = end.mesh == wholeMesh ? end.where - 3 : -1;
        if (i > 0 && std::memcmp(keys[i].bits, keys[i - 1].bits, sizeof keys[i].bits) == 0) {
            const int32_t v = endVertex[size_t(keys[i - 1].end)];
            // A point that one segment names on an edge and another only
            // inside (it lies on the other surface there) is on the edge;
            // one on two edges would be a corner.
            if (edgeOf[size_t(v)] < 0)
                edgeOf[size_t(v)] = edge;
            else if (edge >= 0 && edgeOf[size_t(v)] != edge)
                return false;
            endVertex[size_t(keys[i].end)] = v;
            continue;
        }
        endVertex[size_t(keys[i].end)] = int32_t(P.size());
        P.push_back(end.point);
        F.push_back(flatOf(end.point));
        edgeOf.push_back(edge);
    }
    return true;
}

// The largest coordinate of the triangle's corners in the view: the scale
// of the float rounding of its points.
double ReachOf(const std::vector<PolygonPoint>& F)
{
    double reach = 0.0;
    for (int k = 0; k < 3; ++k)
        reach = std::max({reach, std::fabs(F[size_t(k)].x), std::fabs(F[size_t(k)].y)});
    return reach;
}

// Inside points lie inside the triangle; one within a float rounding of a
// side (where an edge of the other surface passes through that side) lies
// on it, for this triangle and for the one across that side alike. False
// for a point near two sides (at a corner).
bool SettleNearSides(double reach, SeamScratch& s)
{
    const std::vector<PolygonPoint>& F = s.flat;
    std::vector<int32_t>& edgeOf = s.edgeOf;
    const int32_t nv = int32_t(s.points.size());
    const double onSideDistance = 2.0 * tol::kFloatRounding * reach;
    for (int32_t v = 3; v < nv; ++v) {
        if (edgeOf[size_t(v)] >= 0)
            continue;
        for (int k = 0; k < 3; ++k) {
            const PolygonPoint &a = F[size_t(k)], &b = F[size_t((k + 1) % 3)];
            const double side = Cross2(a, b, F[size_t(v)]);
            if (side > onSideDistance * std::hypot(b.x - a.x, b.y - a.y))
                continue;
            if (edgeOf[size_t(v)] != -1)
                return false;  // near two sides: at a corner
            edgeOf[size_t(v)] = k;
        }
    }
    return true;
}

// The triangle's sides through the points on them, in order along each
// side, into s.edges. False for a point beyond its side's ends, or two
// points of one place on a side.
bool ChainSides(const Vector3 W[3], SeamScratch& s)
{
    const std::vector<Vector3>& P = s.points;
    const std::vector<int32_t>& edgeOf = s.edgeOf;
    const int32_t nv = int32_t(P.size());
    std::vector<std::array<int32_t, 2>>& E = s.edges;
    E.clear();
    for (int k = 0; k < 3; ++k) {
        const Vector3 &a = W[k], &b = W[(k + 1) % 3];
        const double ex = double(b.x) - a.x, ey = double(b.y) - a.y, ez = double(b.z) - a.z;
        const double len2 = ex * ex + ey * ey + ez * ez;
        std::vector<std::pair<double, int32_t>>& along = s.along;
        along.clear();
        for (int32_t v = 3; v < nv; ++v)
            if (edgeOf[size_t(v)] == k) {
                const double t =
                    ((double(P[size_t(v)].x) - a.x) * ex + (double(P[size_t(v)].y) - a.y) * ey +
                     (double(P[size_t(v)].z) - a.z) * ez) /
                    len2;
                if (!(t > 0.0 && t < 1.0))
                    return false;
                along.push_back({t, v});
            }
        // Points of one place along the side (two crossings a float step
        // apart) go by their coordinates along the side's way, which the
        // triangle across the side reads the same, backwards.
        const double dir[3] = {ex, ey, ez};
        auto before = [&](const std::pair<double, int32_t>& x, const std::pair<double, int32_t>& y) {
            if (x.first != y.first)
                return x.first < y.first;
            const Vector3 &p = P[size_t(x.second)], &q = P[size_t(y.second)];
            for (int c = 0; c < 3; ++c)
                if (p[c] != q[c])
                    return dir[c] != 0.0 ? (dir[c] > 0.0) == (p[c] < q[c]) : p[c] < q[c];
            return x.second < y.second;
        };
        std::sort(along.begin(), along.end(), before);
        int32_t from = k;
        for (size_t i = 0; i < along.size(); ++i) {
            if (i > 0 && P[size_t(along[i].second)] == P[size_t(along[i - 1].second)])
                return false;
            E.push_back({from, along[i].second});
            from = along[i].second;
        }
        E.push_back({from, (k + 1) % 3});
    }
    return true;
}

// The segments after the sides in s.edges, each cut at the points of others
// lying on it (where seams meet in a T, or run along one line), so that
// segments meet only at their ends or overlap as equal pieces; equal pieces
// once. A segment along a side of the triangle (the other surface touching
// it there) cuts nothing off it and is left out.
void AddSegments(const std::vector<SeamSegment>& segments, size_t sides, SeamScratch& s)
{
    const std::vector<PolygonPoint>& F = s.flat;
    const std::vector<int32_t>& edgeOf = s.edgeOf;
    const std::vector<int32_t>& endVertex = s.endVertex;
    const int32_t nv = int32_t(s.points.size());
    std::vector<std::array<int32_t, 2>>& E = s.edges;
    auto onSide = [&](int32_t v, int k) {
        return v < 3 ? (v == k || v == (k + 1) % 3) : edgeOf[size_t(v)] == k;
    };
    std::vector<int32_t>& byU = s.byU;
    byU.resize(size_t(nv));
    for (int32_t v = 0; v < nv; ++v)
        byU[size_t(v)] = v;
    std::sort(byU.begin(), byU.end(), [&](int32_t x, int32_t y) { return F[size_t(x)].x < F[size_t(y)].x; });
    for (size_t i = 0; i < segments.size(); ++i) {
        int32_t a = endVertex[2 * i], b = endVertex[2 * i + 1];
        if (a == b)
            continue;
        bool alongSide = false;
        for (int k = 0; k < 3; ++k)
            alongSide = alongSide || (onSide(a, k) && onSide(b, k));
        if (alongSide)
            continue;
        std::vector<std::pair<double, int32_t>>& along = s.along;
        along.clear();
        const PolygonPoint &fa = F[size_t(a)], &fb = F[size_t(b)];
        const double dx = fb.x - fa.x, dy = fb.y - fa.y;
        const double lo[2] = {std::min(fa.x, fb.x), std::min(fa.y, fb.y)};
        const double hi[2] = {std::max(fa.x, fb.x), std::max(fa.y, fb.y)};
        // The points within the segment's span along u, by the points
        // sorted along u.
        auto first = std::lower_bound(byU.begin(), byU.end(), lo[0],
                                      [&](int32_t v, double x) { return F[size_t(v)].x < x; });
        for (auto it = first; it != byU.end() && F[size_t(*it)].x <= hi[0]; ++it) {
            const int32_t v = *it;
            const PolygonPoint& fv = F[size_t(v)];
            if (v == a || v == b || fv.y < lo[1] || fv.y > hi[1] || Cross2(fa, fb, fv) != 0.0)
                continue;
            const double t = (fv.x - fa.x) * dx + (fv.y - fa.y) * dy;
            if (t > 0.0 && t < dx * dx + dy * dy)
                along.push_back({t, v});
        }
        std::sort(along.begin(), along.end());
        int32_t from = a;
        for (const auto& at : along) {
            E.push_back({std::min(from, at.second), std::max(from, at.second)});
            from = at.second;
        }
        E.push_back({std::min(from, b), std::max(from, b)});
    }
    std::sort(E.begin() + std::ptrdiff_t(sides), E.end());
    E.erase(std::unique(E.begin() + std::ptrdiff_t(sides), E.end()), E.end());
}

// The faces the segments and the sides enclose, into s.faceLoops and
// s.holeLoops, and twice the area inside the sides into `outline`: with one
// chord across (the common case) the two parts of the outline, else traced
// edge by edge. False where TraceFaces refuses the segments.
bool FacesOf(size_t sides, SeamScratch& s, double& outline)
{
    const std::vector<PolygonPoint>& F = s.flat;
    const std::vector<int32_t>& edgeOf = s.edgeOf;
    const std::vector<std::array<int32_t, 2>>& E = s.edges;
    const int32_t nv = int32_t(s.points.size());
    std::vector<std::vector<int32_t>>& faceLoops = s.faceLoops;
    std::vector<std::vector<std::vector<int32_t>>>& holeLoops = s.holeLoops;
    faceLoops.clear();
    holeLoops.clear();
    outline = 0.0;
    bool inside = false;
    for (int32_t v = 3; v < nv && !inside; ++v)
        inside = edgeOf[size_t(v)] < 0;
    if (!(E.size() == sides + 1 && !inside))
        return TraceFaces(F, edgeOf, E, sides, s, faceLoops, holeLoops, outline);
    std::vector<int32_t>& ring = s.ring;
    ring.clear();
    for (size_t e = 0; e < sides; ++e)
        ring.push_back(E[e][0]);
    const auto ia = std::find(ring.begin(), ring.end(), E[sides][0]) - ring.begin();
    const auto ib = std::find(ring.begin(), ring.end(), E[sides][1]) - ring.begin();
    faceLoops.assign(2, {});
    for (auto i = ia;; i = (i + 1) % std::ptrdiff_t(ring.size())) {
        faceLoops[0].push_back(ring[size_t(i)]);
        if (i == ib)
            break;
    }
    for (auto i = ib;; i = (i + 1) % std::ptrdiff_t(ring.size())) {
        faceLoops[1].push_back(ring[size_t(i)]);
        if (i == ia)
            break;
    }
    holeLoops.assign(2, {});
    for (size_t i = 0; i < ring.size(); ++i)
        outline += Cross2(F[0], F[size_t(ring[i])], F[size_t(ring[(i + 1) % ring.size()])]);
    return true;
}

// How far the outline may be off the triangle's own: the float rounding of
// the points on its sides moves each off its side's line.
double OutlineSlack(const std::vector<PolygonPoint>& F, double reach)
{
    double perimeter = 0.0;
    for (int k = 0; k < 3; ++k) {
        const PolygonPoint &a = F[size_t(k)], &b = F[size_t((k + 1) % 3)];
        perimeter += std::hypot(b.x - a.x, b.y - a.y);
    }
    return 4.0 * tol::kFloatRounding * reach * perimeter;
}

// A triangle of one face whose three corners all lie on one side of the
// triangle being cut (a run of points along that side, each within a
// rounding of its line) has no area in float, and would be lost with the
// middle point of the run: its diagonal is flipped with the triangle across
// it, so that the middle point joins a corner off the side.
void FlipSideSlivers(const std::vector<PolygonPoint>& F, const std::vector<int32_t>& edgeOf,
                     std::vector<std::array<int32_t, 3>>& tris, size_t from, size_t end)
{
    auto onSide = [&](int32_t v, int k) { return v < 3 ? (v == k || v == (k + 1) % 3) : edgeOf[size_t(v)] == k; };
    for (size_t t = from; t < end; ++t) {
        const std::array<int32_t, 3> T = tris[t];
        int side = -1;
        for (int k = 0; k < 3 && side < 0; ++k)
            if (onSide(T[0], k) && onSide(T[1], k) && onSide(T[2], k))
                side = k;
        if (side < 0)
            continue;
        // The corner between the other two along the side.
        const PolygonPoint &s0 = F[size_t(side)], &s1 = F[size_t((side + 1) % 3)];
        double along[3];
        for (int c = 0; c < 3; ++c)
            along[c] = (F[size_t(T[size_t(c)])].x - s0.x) * (s1.x - s0.x) + (F[size_t(T[size_t(c)])].y - s0.y) * (s1.y - s0.y);
        int middle = -1;
        for (int c = 0; c < 3 && middle < 0; ++c) {
            const double here = along[c], p = along[(c + 1) % 3], q = along[(c + 2) % 3];
            if ((here > p && here < q) || (here < p && here > q))
                middle = c;
        }
        if (middle < 0)
            continue;
        const int32_t m = T[size_t(middle)], a = T[size_t((middle + 1) % 3)], b = T[size_t((middle + 2) % 3)];
        // The triangle across a-b, which has it as b-a.
        for (size_t u = from; u < end; ++u) {
            if (u == t)
                continue;
            const std::array<int32_t, 3>& U = tris[u];
            for (int k = 0; k < 3; ++k)
                if (U[size_t(k)] == b && U[size_t((k + 1) % 3)] == a) {
                    const int32_t d = U[size_t((k + 2) % 3)];
                    if (!(Cross2(F[size_t(m)], F[size_t(a)], F[size_t(d)]) > 0.0 &&
                          Cross2(F[size_t(m)], F[size_t(d)], F[size_t(b)]) > 0.0))
                        break;
                    tris[t] = {m, a, d};
                    tris[u] = {m, d, b};
                    u = end;
                    break;
                }
            if (u == end)
                break;
        }
    }
}

// Where the two surfaces meet at a small angle, a seam point on the side of
// the triangle being cut (its edge crossing the other face) and one inside it
// (an edge of the other surface crossing this face) can lie much closer
// together than the faces: a piece spanning from that short seam edge to a
// far corner, next to one that joins the side point to the corner, folds
// across the other surface's piece fanning out from the inside point. The
// diagonal from the far corner is flipped to the inside point, so that both
// surfaces fan out from it.
void FlipSeamFans(const std::vector<PolygonPoint>& F, const std::vector<int32_t>& edgeOf,
                  std::vector<std::array<int32_t, 3>>& tris, size_t from, size_t end)
{
    auto dist2 = [&](int32_t i, int32_t j) {
        const double dx = F[size_t(i)].x - F[size_t(j)].x, dy = F[size_t(i)].y - F[size_t(j)].y;
        return dx * dx + dy * dy;
    };
    for (size_t t = from; t < end; ++t)
        for (int k = 0; k < 3; ++k) {
            const int32_t a = tris[t][size_t(k)], b = tris[t][size_t((k + 1) % 3)], c = tris[t][size_t((k + 2) % 3)];
            // a on a side, c inside next to it, b far from both.
            if (a < 3 || edgeOf[size_t(a)] < 0 || c < 3 || edgeOf[size_t(c)] >= 0 ||
                !(dist2(a, c) < tol::kSeamFanShortEdge * tol::kSeamFanShortEdge * dist2(a, b)))
                continue;
            size_t u = end;
            int32_t d = -1;
            for (size_t v = from; v < end && u == end; ++v)
                for (int m = 0; m < 3; ++m)
                    if (v != t && tris[v][size_t(m)] == b && tris[v][size_t((m + 1) % 3)] == a) {
                        u = v;
                        d = tris[v][size_t((m + 2) % 3)];
                        break;
                    }
            if (u == end)
                continue;
            const PolygonPoint &pa = F[size_t(a)], &pb = F[size_t(b)], &pc = F[size_t(c)], &pd = F[size_t(d)];
            if (!(Cross2(pc, pd, pa) < 0.0 && Cross2(pc, pd, pb) > 0.0))
                continue;
            tris[t] = {c, a, d};
            tris[u] = {d, b, c};
            break;
        }
}

// Each face cut into triangles by ear clipping, its diagonals flipped the
// Delaunay way, into s.triangles (s.faceOfTriangle: each one's face). False
// where a face cannot be cut, or the triangles do not cover the outline once
// (segments that cross unseen would cover more).
bool TriangulateFaces(double outline, double slack, SeamScratch& s)
{
    const std::vector<PolygonPoint>& F = s.flat;
    std::vector<std::array<int32_t, 3>>& tris = s.triangles;
    tris.clear();
    s.faceOfTriangle.clear();
    for (size_t f = 0; f < s.faceLoops.size(); ++f) {
        const size_t first = tris.size();
        // Every ear with area: a fine rim's corners, bent by less than any
        // band, are still corners, and are cut one by one, not fanned.
        if (!TriangulatePolygon(F, s.faceLoops[f], s.holeLoops[f], 0.0, &tris))
            return false;
        FlipToDelaunay(F, tris, first, tris.size());
        FlipSideSlivers(F, s.edgeOf, tris, first, tris.size());
        FlipSeamFans(F, s.edgeOf, tris, first, tris.size());
        s.faceOfTriangle.resize(tris.size(), int32_t(f));
    }
    double sum = 0.0;
    for (const auto& t : tris)
        sum += Cross2(F[size_t(t[0])], F[size_t(t[1])], F[size_t(t[2])]);
    return std::fabs(sum - outline) <= 1e-9 * outline + slack;
}

// The pieces of s.triangles appended to out, their attributes by their
// corners' places in the triangle (whole2: twice its area in the view), and
// each one's face numbered in the order of their first pieces into
// s.pieceFace.
void EmitPieces(const CTriangle& whole, double whole2, TriangleList& out, SeamScratch& s)
{
    const std::vector<Vector3>& P = s.points;
    const std::vector<PolygonPoint>& F = s.flat;
    s.pieceFace.clear();
    std::vector<int32_t> renumber(s.faceLoops.size(), -1);
    int32_t numbered = 0;
    for (size_t ti = 0; ti < s.triangles.size(); ++ti) {
        const auto& t = s.triangles[ti];
        CTriangle piece;
        piece.SetVertices(P[size_t(t[0])], P[size_t(t[1])], P[size_t(t[2])]);
        // Its winding is the triangle's (the faces are counter-clockwise in
        // the triangle's own view, in double); a sliver's float normal may
        // still point elsewhere, as rounding noise.
        if (!piece.IsValid())
            continue;  // no area in float
        double w[3][3];
        for (int k = 0; k < 3; ++k) {
            const PolygonPoint& p = F[size_t(t[size_t(k)])];
            w[k][0] = Cross2(F[1], F[2], p) / whole2;
            w[k][1] = Cross2(F[2], F[0], p) / whole2;
            w[k][2] = 1.0 - w[k][0] - w[k][1];
        }
        if (whole.hasTexCoords) {
            Vector2 uv[3];
            for (int k = 0; k < 3; ++k)
                uv[k] = Vector2(
                    float(w[k][0] * whole.texCoord[0].x + w[k][1] * whole.texCoord[1].x + w[k][2] * whole.texCoord[2].x),
                    float(w[k][0] * whole.texCoord[0].y + w[k][1] * whole.texCoord[1].y + w[k][2] * whole.texCoord[2].y));
            piece.SetTexCoords(uv[0], uv[1], uv[2]);
        }
        if (whole.hasNormals)
            piece.SetNormals(whole.vertexNormal[0], whole.vertexNormal[1], whole.vertexNormal[2]);
        auto blend = [&](const ColourValue* c, int k) {
            return ColourValue(float(w[k][0] * c[0].r + w[k][1] * c[1].r + w[k][2] * c[2].r),
                               float(w[k][0] * c[0].g + w[k][1] * c[1].g + w[k][2] * c[2].g),
                               float(w[k][0] * c[0].b + w[k][1] * c[1].b + w[k][2] * c[2].b),
                               float(w[k][0] * c[0].a + w[k][1] * c[1].a + w[k][2] * c[2].a));
        };
        if (whole.hasColours1)
            piece.SetColours1(blend(whole.colour1, 0), blend(whole.colour1, 1), blend(whole.colour1, 2));
        if (whole.hasColours2)
            piece.SetColours2(blend(whole.colour2, 0), blend(whole.colour2, 1), blend(whole.colour2, 2));
        out.push_back(piece);
        int32_t& face = renumber[size_t(s.faceOfTriangle[ti])];
        if (face < 0)
            face = numbered++;
        s.pieceFace.push_back(face);
    }
}

}  // namespace

bool CutAlongSeams(const CTriangle& whole, int wholeMesh, const std::vector<SeamSegment>& segments,
                   TriangleList& out, SeamScratch& s)
{
    const Vector3* W = whole.vertex;
    FlatView view;
    if (!ViewOf(W, view))
        return false;
    if (!GatherPoints(W, wholeMesh, segments, view, s)) {
        MESHCSG_TRACE_CUT(refusedPoints);
        return false;
    }
    const double reach = ReachOf(s.flat);
    if (!SettleNearSides(reach, s)) {
        MESHCSG_TRACE_CUT(refusedNearCorner);
        return false;
    }
    if (!ChainSides(W, s)) {
        MESHCSG_TRACE_CUT(refusedSides);
        return false;
    }
    const size_t sides = s.edges.size();
    AddSegments(segments, sides, s);
    // Nothing cuts the triangle, and nothing lies on its sides: it stays
    // whole. Points on its sides (where seams of the faces across them end)
    // make it a polygon of more corners, cut into triangles.
    if (s.edges.size() == sides && sides == 3) {
        out.push_back(whole);
        s.pieceFace.assign(1, 0);
        return true;
    }
    double outline = 0.0;
    if (!FacesOf(sides, s, outline)) {
        MESHCSG_TRACE_CUT(refusedFaces);
        return false;
    }
    // The outline is the triangle's, but for the float rounding of the
    // points on its sides.
    const std::vector<PolygonPoint>& F = s.flat;
    const double whole2 = Cross2(F[0], F[1], F[2]);
    const double slack = OutlineSlack(F, reach);
    if (!(whole2 > 0.0) || !(std::fabs(outline - whole2) <= slack)) {
        MESHCSG_TRACE_CUT(refusedOutline);
        return false;
    }
    if (!TriangulateFaces(outline, slack, s)) {
        MESHCSG_TRACE_CUT(refusedTriangles);
        return false;
    }
    EmitPieces(whole, whole2, out, s);
    return true;
}
