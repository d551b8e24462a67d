#pragma once

// The working form of a result in the conforming pass: snapped positions,
// corner attributes, polygons (triangles with the points that lie on their
// edges) and the edges between them.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include <meshcsg/ConformingTrace.h>
#include <meshcsg/SingleMesh.h>

#include "geometry/dominant_axis.h"
#include "geometry/polygon_triangulation.h"
#include "geometry/tolerances.h"

namespace conforming {

// Every per-vertex attribute of one corner: normal (0..2), colour 1 (3..6),
// colour 2 (7..10), texture coordinate (11..12). Absent sets stay zero.
constexpr int kAttrFloats = 13;
struct Attr {
    float v[kAttrFloats];
};

struct Presence {
    bool normals = false, colours1 = false, colours2 = false, tex = false;
    bool any() const { return normals || colours1 || colours2 || tex; }
};

inline Attr ReadAttr(const SingleMesh& m, int32_t vtx, const Presence& has)
{
    Attr a;
    std::memset(a.v, 0, sizeof a.v);
    if (has.normals) {
        const Vector3& n = m.normalArray[vtx];
        a.v[0] = n.x;
        a.v[1] = n.y;
        a.v[2] = n.z;
    }
    auto colour = [&](int at, const ColourValue& c) {
        a.v[at] = c.r;
        a.v[at + 1] = c.g;
        a.v[at + 2] = c.b;
        a.v[at + 3] = c.a;
    };
    if (has.colours1)
        colour(3, m.colour1Array[vtx]);
    if (has.colours2)
        colour(7, m.colour2Array[vtx]);
    if (has.tex) {
        const Vector2& t = m.texture0Array[vtx];
        a.v[11] = t.x;
        a.v[12] = t.y;
    }
    return a;
}

inline bool SameAttr(const Attr& a, const Attr& b) { return std::memcmp(a.v, b.v, sizeof a.v) == 0; }

inline bool NearAttr(const Attr& a, const Attr& b)
{
    for (int k = 0; k < kAttrFloats; ++k) {
        const double d = std::fabs(double(a.v[k]) - double(b.v[k]));
        if (!(d <= tol::kAttributeMatch * std::max(1.0, std::fabs(double(a.v[k])))))
            return false;
    }
    return true;
}

// The attributes at fraction t from a to b: texture and colours linear; the
// normal linear and normalised again, or kept when both ends agree.
inline Attr Lerp(const Attr& a, const Attr& b, float t)
{
    Attr r;
    for (int k = 0; k < kAttrFloats; ++k)
        r.v[k] = a.v[k] + t * (b.v[k] - a.v[k]);
    if (a.v[0] == b.v[0] && a.v[1] == b.v[1] && a.v[2] == b.v[2]) {
        r.v[0] = a.v[0];
        r.v[1] = a.v[1];
        r.v[2] = a.v[2];
    } else {
        const double len = std::sqrt(double(r.v[0]) * r.v[0] + double(r.v[1]) * r.v[1] + double(r.v[2]) * r.v[2]);
        if (len > 0.0)
            for (int k = 0; k < 3; ++k)
                r.v[k] = float(r.v[k] / len);
    }
    return r;
}

struct D3 {
    double x, y, z;
};
inline D3 ToD(const Vector3& v) { return {double(v.x), double(v.y), double(v.z)}; }
inline D3 Sub(const D3& a, const D3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline double Dot(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline D3 Cross(const D3& a, const D3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Fraction along a -> b of the foot of p, when p lies on the open segment
// within `dist` of it.
inline bool OnSegment(const D3& a, const D3& b, const D3& p, double dist, double* t, double* off2 = nullptr)
{
    const D3 ab = Sub(b, a);
    const double len2 = Dot(ab, ab);
    if (!(len2 > 0.0))
        return false;
    const double s = Dot(Sub(p, a), ab) / len2;
    if (!(s > 0.0 && s < 1.0))
        return false;
    const D3 foot{a.x + s * ab.x, a.y + s * ab.y, a.z + s * ab.z};
    const D3 off = Sub(p, foot);
    if (Dot(off, off) > dist * dist)
        return false;
    *t = s;
    if (off2)
        *off2 = Dot(off, off);
    return true;
}

// Whether the triangle with corners at a, b, c is one: no corner within
// `onEdge` of the line through the other two (tested for the corner opposite
// the longest edge, against that edge).
inline bool IsTriangle(const D3& p0, const D3& p1, const D3& p2, double onEdge)
{
    // Edge k runs from corner k to corner k + 1. The side from the longest
    // edge's start to the third corner is minus the edge that ends at that
    // start; negation is exact, so the cross product with that edge has the
    // same square length.
    const D3 e[3] = {Sub(p1, p0), Sub(p2, p1), Sub(p0, p2)};
    const double l2[3] = {Dot(e[0], e[0]), Dot(e[1], e[1]), Dot(e[2], e[2])};
    int longest = 0;
    double best = -1.0;
    for (int k = 0; k < 3; ++k)
        if (l2[k] > best) {
            best = l2[k];
            longest = k;
        }
    const D3 n = Cross(e[longest], e[longest == 0 ? 2 : longest - 1]);
    return Dot(n, n) > onEdge * onEdge * best;
}

// Whether the triangle has a normal in float from whichever corner it is
// taken, as the mesh check of a next operation takes it (a normalised cross
// product of unit length): a thin triangle the pass keeps or makes must not
// leave the result unfit to be an operand.
inline bool HasFloatNormal(const Vector3& a, const Vector3& b, const Vector3& c)
{
    const Vector3 p[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        Vector3 n = (p[(k + 1) % 3] - p[k]).crossProduct(p[(k + 2) % 3] - p[k]);
        // A cross product whose squared length lies well inside float's
        // range (no component's square overflows, the sum is far above the
        // smallest normal float) normalises to unit length up to a few
        // roundings: only near zero or overflow can the length fall short.
        const float sq = n.squaredLength();
        if (sq >= 0x1p-100f && sq <= 0x1p100f)
            continue;
        n.normalise();
        if (!(static_cast<double>(n.length()) >= tol::kMinNormalLength))
            return false;
    }
    return true;
}

// One corner of a polygon: a snapped position and the corner's attributes.
struct Corner {
    int32_t pos;
    int32_t attr;
};

// Polygons, counter-clockwise seen from the front, in one array: polygon p
// holds corners start[p] .. start[p + 1] - 1.
struct Polygons {
    std::vector<int32_t> start{0};
    std::vector<Corner> corners;
    int32_t count() const { return int32_t(start.size()) - 1; }
    int32_t size(int32_t p) const { return start[size_t(p) + 1] - start[size_t(p)]; }
    void close() { start.push_back(int32_t(corners.size())); }
};

// Lists of edges leaving one position longer than this are sorted and
// searched by halving (a fan's centre has an edge to every rim point).
constexpr int32_t kSortedListFrom = 16;

// The edges of a set of polygons by their first corner: out(v) lists the
// corners (indices into Polygons::corners) at which an edge leaves v, with
// the position each such edge runs to, in corner order; a list longer than
// kSortedListFrom is sorted by that position and then by corner (a fan's
// centre has an edge to every rim point: found by halving, not by a walk
// along all of them). mate[c] is the lowest corner whose edge runs back along
// the edge of corner c, or -1.
struct Edges {
    std::vector<int32_t> polyOf;  // corner -> polygon
    std::vector<int32_t> nextOf;  // corner -> next corner of its polygon
    std::vector<int32_t> outStart, outList, outTo;
    std::vector<int32_t> mate;

    void build(const Polygons& polys, int32_t positions)
    {
        const size_t n = polys.corners.size();
        polyOf.resize(n);
        nextOf.resize(n);
        outStart.assign(size_t(positions) + 1, 0);
        for (int32_t p = 0; p < polys.count(); ++p) {
            const int32_t b = polys.start[size_t(p)], e = polys.start[size_t(p) + 1];
            for (int32_t c = b; c < e; ++c) {
                polyOf[size_t(c)] = p;
                nextOf[size_t(c)] = c + 1 < e ? c + 1 : b;
                ++outStart[size_t(polys.corners[size_t(c)].pos) + 1];
            }
        }
        for (size_t v = 0; v < size_t(positions); ++v)
            outStart[v + 1] += outStart[v];
        outList.resize(n);
        outTo.resize(n);
        {
            // Each list's start serves as its cursor; once filled, each holds
            // the next list's start, and the starts move back up by one.
            int32_t* cursor = outStart.data();
            for (size_t c = 0; c < n; ++c) {
                const int32_t slot = cursor[size_t(polys.corners[c].pos)]++;
                outList[size_t(slot)] = int32_t(c);
                outTo[size_t(slot)] = polys.corners[size_t(nextOf[c])].pos;
            }
            for (size_t v = size_t(positions); v > 0; --v)
                cursor[v] = cursor[v - 1];
            cursor[0] = 0;
        }
        std::vector<std::pair<int32_t, int32_t>> run;
        for (size_t v = 0; v < size_t(positions); ++v) {
            const int32_t b = outStart[v], e = outStart[v + 1];
            if (e - b <= kSortedListFrom)
                continue;
            run.clear();
            for (int32_t i = b; i < e; ++i)
                run.emplace_back(outTo[size_t(i)], outList[size_t(i)]);
            std::sort(run.begin(), run.end());
            for (int32_t i = b; i < e; ++i) {
                outTo[size_t(i)] = run[size_t(i - b)].first;
                outList[size_t(i)] = run[size_t(i - b)].second;
            }
        }
        mate.resize(n);
        for (size_t c = 0; c < n; ++c)
            mate[c] = find(polys.corners[size_t(nextOf[c])].pos, polys.corners[c].pos);
    }

    // The lowest corner whose edge runs from `from` to `to`, or -1.
    int32_t find(int32_t from, int32_t to) const
    {
        const int32_t b = outStart[size_t(from)], e = outStart[size_t(from) + 1];
        if (e - b > kSortedListFrom) {
            const int32_t* base = outTo.data();
            const int32_t* i = std::lower_bound(base + b, base + e, to);
            return i != base + e && *i == to ? outList[size_t(i - base)] : -1;
        }
        for (int32_t i = b; i < e; ++i)
            if (outTo[size_t(i)] == to)
                return outList[size_t(i)];
        return -1;
    }
};

using Triangles = std::vector<std::array<Corner, 3>>;

// Lists of positions by first position (outTo[outStart[v] ..
// outStart[v + 1] - 1] for v) in which a list longer than kSortedListFrom is
// sorted: a fan's centre reaches every rim point, and its list is halved,
// not walked.
struct OutLists {
    std::vector<int32_t> outStart, outTo;

    // outStart holding the length of list v at v + 1: the starts, and
    // room for the lists.
    void sumLengths()
    {
        int32_t* start = outStart.data();
        const size_t lists = outStart.empty() ? 0 : outStart.size() - 1;
        int32_t longest = 0;
        for (size_t v = 0; v < lists; ++v) {
            longest = std::max(longest, start[v + 1]);
            start[v + 1] += start[v];
        }
        anyLong = longest > kSortedListFrom;
        outTo.resize(outStart.empty() ? 0 : size_t(outStart.back()));
    }

    // Once the lists are filled.
    void sortLong()
    {
        if (!anyLong)
            return;
        const int32_t* start = outStart.data();
        const size_t lists = outStart.size() - 1;
        int32_t* to = outTo.data();
        for (size_t v = 0; v < lists; ++v)
            if (start[v + 1] - start[v] > kSortedListFrom)
                std::sort(to + start[v], to + start[v + 1]);
    }

    bool anyLong = false;

    // How often `to` is in the list of `from`.
    int32_t count(int32_t from, int32_t to) const
    {
        const int32_t* i = outTo.data() + outStart[size_t(from)];
        const int32_t* e = outTo.data() + outStart[size_t(from) + 1];
        if (e - i > kSortedListFrom)
            return countSorted(i, e, to);
        int n = 0;
        for (; i != e; ++i)
            n += *i == to ? 1 : 0;
        return n;
    }

    static int32_t countSorted(const int32_t* b, const int32_t* e, int32_t to)
    {
        const auto r = std::equal_range(b, e, to);
        return int32_t(r.second - r.first);
    }

    bool has(int32_t from, int32_t to) const
    {
        const int32_t* i = outTo.data() + outStart[size_t(from)];
        const int32_t* e = outTo.data() + outStart[size_t(from) + 1];
        if (e - i > kSortedListFrom)
            return std::binary_search(i, e, to);
        for (; i != e; ++i)
            if (*i == to)
                return true;
        return false;
    }
};

// The directed edges of a set of triangles by first position.
struct TriangleEdges : OutLists {
    TriangleEdges(const Triangles& tris, size_t positions)
    {
        outStart.assign(positions + 1, 0);
        for (const auto& t : tris)
            for (int k = 0; k < 3; ++k)
                ++outStart[size_t(t[size_t(k)].pos) + 1];
        sumLengths();
        std::vector<int32_t> fill(outStart.begin(), outStart.end() - 1);
        for (const auto& t : tris)
            for (int k = 0; k < 3; ++k)
                outTo[size_t(fill[size_t(t[size_t(k)].pos)]++)] = t[size_t((k + 1) % 3)].pos;
        sortLong();
    }

    // How many triangles walk the edge from `from` to `to`.
    int32_t walked(int32_t from, int32_t to) const { return count(from, to); }
};

// The edges of the triangles kept as they are, by first position, for the
// positions that the polygons use as well.
struct KeptEdges : OutLists {
    bool empty() const { return outTo.empty(); }
    // Whether a kept triangle walks the edge from `from` to `to`.
    bool walks(int32_t from, int32_t to) const { return !outTo.empty() && has(from, to); }
};

struct Surface {
    // The positions that polygons use, snapped. Positions that only kept
    // triangles use come after them, numbered from pos.size() on.
    std::vector<Vector3> pos;
    std::vector<D3> posD;
    std::vector<Attr> attrs;
    Polygons polys;
    // Triangles of the result that no cut touched and whose neighbours no cut
    // touched either, by index: they go out as they are, and their edges are
    // matched. A vertex of the result names position vertexPos[v] (-1 when no
    // triangle kept or cut uses it); one that the polygons use names the
    // attributes attrs[vertexAttr[v]] (-1 for the others).
    std::vector<int32_t> kept;
    std::vector<int32_t> keptAtCut;  // those of them with a corner at a position of pos
    std::vector<int32_t> vertexPos, vertexAttr;
    // Positions that kept triangles alone use, numbered from pos.size() on
    // in the order of the result's vertices: the vertex of each, whose
    // position and attributes it has.
    int32_t keptOnlyPositions = 0;
    std::vector<int32_t> keptOnlyVertex;
    KeptEdges keptEdges;
    std::vector<char> pinned;  // positions of pos that kept triangles use as well
    double snap = 0.0;
    double onEdge = 0.0;  // a position this close to an edge lies on it
    // Positions of pos that the snap moved (the points it joined were not
    // all at one place). The others lie where the Boolean computed them: on
    // their faces' planes to within `rounding`.
    std::vector<char> moved;
    double rounding = 0.0;
    // Every edge of the cut pieces walked once each way by exact position:
    // the cut closed the result, and the snap joined nothing.
    bool closedByCut = false;
    bool withAttrs = false;
    // What the steps did, counted as they go (never null while the pass runs).
    ConformingTrace* trace = nullptr;
};

// Newell's normal of the polygon with corners c[0] .. c[n - 1] (its length
// is twice the area).
inline D3 PolygonNormal(const Surface& s, const Corner* c, int32_t n)
{
    D3 sum{0, 0, 0};
    for (int32_t k = 0; k < n; ++k) {
        const D3& a = s.posD[size_t(c[k].pos)];
        const D3& q = s.posD[size_t(c[k + 1 < n ? k + 1 : 0].pos)];
        sum.x += (a.y - q.y) * (a.z + q.z);
        sum.y += (a.z - q.z) * (a.x + q.x);
        sum.z += (a.x - q.x) * (a.y + q.y);
    }
    return sum;
}

inline D3 PolygonNormal(const Surface& s, int32_t p)
{
    return PolygonNormal(s, &s.polys.corners[size_t(s.polys.start[size_t(p)])], s.polys.size(p));
}

// Projection of a face's points into its plane, seen from the front: the
// coordinate along the normal's largest component is dropped, and the other
// two are taken in the order that keeps counter-clockwise loops so.
struct Projection {
    int axis = 2;
    bool swap = false;
    explicit Projection(const D3& normal)
    {
        axis = DominantAxis(normal.x, normal.y, normal.z);
        const double along = axis == 0 ? normal.x : axis == 1 ? normal.y : normal.z;
        swap = along < 0.0;
    }
    PolygonPoint operator()(const D3& p) const
    {
        const double u = axis == 0 ? p.y : axis == 1 ? p.z : p.x;
        const double v = axis == 0 ? p.z : axis == 1 ? p.x : p.y;
        return swap ? PolygonPoint{v, u} : PolygonPoint{u, v};
    }
};

}  // namespace conforming
