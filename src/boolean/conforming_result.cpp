// The conforming form of a Boolean result.
//
// The pass works on the result mesh alone:
//  1. Snap: positions within the snap distance become one position (the
//     nearest earlier one in vertex order), so the two cut points of one
//     seam, computed on its two sides, are one point.
//  2. Triangles with two corners in one position, or with a corner within the
//     snap distance of the line through the other two, are dropped: once the
//     next step is done their edges are covered by their neighbours.
//  3. T-junctions: a directed edge that no triangle walks the other way is
//     split at every position lying on it (within the snap distance); such
//     positions are ends of other unmatched edges. Each triangle becomes a
//     polygon with those points on its edges.
//  4. Faces: polygons of one plane that meet edge to edge, whose attributes
//     agree where they meet and follow one affine map over the face, are one
//     face, grown from the largest polygon. A face's outline (the edges that
//     no other polygon of the face walks back) is cut into loops.
//  5. A point of an outline shared by exactly two faces, walked straight
//     through by both, is dropped from both (it was made by a cut that ran
//     past the other surface; the line of two planes needs no such points).
//  6. Each face is triangulated anew from its loops: ear clipping, holes
//     bridged to the outer loop. Vertices equal in position and every
//     attribute become one vertex; unreferenced ones are not written.

#include <meshcsg/ConformingResult.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>

#include "geometry/cell_grid.h"
#include "geometry/polygon_triangulation.h"
#include "geometry/position_snap.h"
#include "geometry/tolerances.h"
#include "mesh/log.h"
#include "mesh/messages.h"

namespace {

void LogFormat(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    LogText(line);
}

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

Attr ReadAttr(const SingleMesh& m, int32_t vtx, const Presence& has)
{
    Attr a;
    std::memset(a.v, 0, sizeof a.v);
    if (has.normals) {
        const Vector3& n = m.normalArray[vtx];
        a.v[0] = n.x;
        a.v[1] = n.y;
        a.v[2] = n.z;
    }
    if (has.colours1) {
        const ColourValue& c = m.colour1Array[vtx];
        a.v[3] = c.r;
        a.v[4] = c.g;
        a.v[5] = c.b;
        a.v[6] = c.a;
    }
    if (has.colours2) {
        const ColourValue& c = m.colour2Array[vtx];
        a.v[7] = c.r;
        a.v[8] = c.g;
        a.v[9] = c.b;
        a.v[10] = c.a;
    }
    if (has.tex) {
        const Vector2& t = m.texture0Array[vtx];
        a.v[11] = t.x;
        a.v[12] = t.y;
    }
    return a;
}

bool SameAttr(const Attr& a, const Attr& b) { return std::memcmp(a.v, b.v, sizeof a.v) == 0; }

bool NearAttr(const Attr& a, const Attr& b)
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
Attr Lerp(const Attr& a, const Attr& b, float t)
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
D3 ToD(const Vector3& v) { return {double(v.x), double(v.y), double(v.z)}; }
D3 Sub(const D3& a, const D3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 Cross(const D3& a, const D3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Fraction along a -> b of the foot of p, when p lies on the open segment
// within `dist` of it.
bool OnSegment(const D3& a, const D3& b, const D3& p, double dist, double* t, double* off2 = nullptr)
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

// The edges of a set of polygons by their first corner: out(v) lists the
// corners (indices into Polygons::corners) at which an edge leaves v, with
// the position each such edge runs to; mate[c] is a corner whose edge runs
// back along the edge of corner c, or -1.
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
        std::vector<int32_t> fill(outStart.begin(), outStart.end() - 1);
        for (size_t c = 0; c < n; ++c) {
            const int32_t slot = fill[size_t(polys.corners[c].pos)]++;
            outList[size_t(slot)] = int32_t(c);
            outTo[size_t(slot)] = polys.corners[size_t(nextOf[c])].pos;
        }
        mate.resize(n);
        for (size_t c = 0; c < n; ++c)
            mate[c] = find(polys.corners[size_t(nextOf[c])].pos, polys.corners[c].pos);
    }

    // A corner whose edge runs from `from` to `to`, or -1.
    int32_t find(int32_t from, int32_t to) const
    {
        for (int32_t i = outStart[size_t(from)]; i < outStart[size_t(from) + 1]; ++i)
            if (outTo[size_t(i)] == to)
                return outList[size_t(i)];
        return -1;
    }
};

struct Surface {
    std::vector<Vector3> pos;  // snapped positions
    std::vector<D3> posD;
    std::vector<Attr> attrs;
    Polygons polys;
    double snap = 0.0;
    int32_t sourceVertices = 0;  // attrs below this index belong to the result's own corners
    bool withAttrs = false;
};

// Steps 1 and 2: snapped positions and the kept triangles as three-corner
// polygons.
void ReadTriangles(const SingleMesh& m, const Presence& has, Surface* s)
{
    const int32_t nv = m.positionArray.size();
    std::vector<int32_t> used(size_t(nv), -1);
    std::vector<Vector3> usedPos;
    for (int32_t t = 0; t < m.triangleArray.size(); ++t)
        for (int k = 0; k < 3; ++k) {
            const int32_t v = m.triangleArray[t][k];
            if (used[size_t(v)] < 0) {
                used[size_t(v)] = int32_t(usedPos.size());
                usedPos.push_back(m.positionArray[v]);
            }
        }
    s->snap = SnapDistance(usedPos);
    std::vector<int32_t> reps;
    const std::vector<int32_t> id = SnapPositions(usedPos, s->snap, &reps);
    s->pos.reserve(reps.size());
    s->posD.reserve(reps.size());
    for (int32_t r : reps) {
        s->pos.push_back(usedPos[size_t(r)]);
        s->posD.push_back(ToD(usedPos[size_t(r)]));
    }

    // Without attributes every corner shares one empty set: the result's
    // own corners name entry 0, points put on edges entry 1.
    s->withAttrs = has.any();
    s->sourceVertices = s->withAttrs ? nv : 1;
    if (s->withAttrs) {
        s->attrs.reserve(size_t(nv));
        for (int32_t v = 0; v < nv; ++v)
            s->attrs.push_back(ReadAttr(m, v, has));
    } else {
        s->attrs.assign(2, ReadAttr(m, 0, has));
    }

    s->polys.corners.reserve(size_t(m.triangleArray.size()) * 3);
    s->polys.start.reserve(size_t(m.triangleArray.size()) + 1);
    for (int32_t t = 0; t < m.triangleArray.size(); ++t) {
        const IndexTriple& tri = m.triangleArray[t];
        int32_t c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = id[size_t(used[size_t(tri[k])])];
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0])
            continue;
        // The corner opposite the longest edge, against that edge.
        int longest = 0;
        double best = -1.0;
        for (int k = 0; k < 3; ++k) {
            const D3 e = Sub(s->posD[size_t(c[(k + 1) % 3])], s->posD[size_t(c[k])]);
            const double l2 = Dot(e, e);
            if (l2 > best) {
                best = l2;
                longest = k;
            }
        }
        const D3& a = s->posD[size_t(c[longest])];
        const D3& b = s->posD[size_t(c[(longest + 1) % 3])];
        const D3& p = s->posD[size_t(c[(longest + 2) % 3])];
        const D3 n = Cross(Sub(b, a), Sub(p, a));
        if (!(std::sqrt(Dot(n, n)) > s->snap * std::sqrt(best)))
            continue;  // flat: that corner lies on the opposite edge
        for (int k = 0; k < 3; ++k)
            s->polys.corners.push_back(Corner{c[k], s->withAttrs ? tri[k] : 0});
        s->polys.close();
    }
}

// Step 3: every position lying on an edge that no polygon walks the other
// way is inserted into the polygons that walk it.
void SplitTJunctions(Surface* s)
{
    Polygons& polys = s->polys;
    Edges edges;
    edges.build(polys, int32_t(s->pos.size()));
    std::vector<int32_t> open;  // corners whose edge is unmatched
    for (int32_t c = 0; c < int32_t(polys.corners.size()); ++c)
        if (edges.mate[size_t(c)] < 0)
            open.push_back(c);
    if (open.empty())
        return;

    // The ends of open edges, filed in a grid of cells about one typical
    // open edge wide.
    std::vector<int32_t> ends;
    std::vector<double> lengths;
    ends.reserve(open.size() * 2);
    lengths.reserve(open.size());
    for (int32_t c : open) {
        const int32_t u = polys.corners[size_t(c)].pos;
        const int32_t v = polys.corners[size_t(edges.nextOf[size_t(c)])].pos;
        ends.push_back(u);
        ends.push_back(v);
        const D3 d = Sub(s->posD[size_t(v)], s->posD[size_t(u)]);
        lengths.push_back(std::sqrt(Dot(d, d)));
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
    const double cellSize = std::max(4.0 * s->snap, lengths[lengths.size() / 2]);
    if (!(cellSize > 0.0) || !std::isfinite(cellSize))
        return;
    CellGrid grid(cellSize, ends.size());
    for (size_t i = 0; i < ends.size(); ++i) {
        const D3& p = s->posD[size_t(ends[i])];
        grid.add(grid.cellOf(p.x, p.y, p.z), int32_t(i));
    }

    // Points found on each open edge, by corner.
    std::vector<int32_t> splitOf(polys.corners.size(), -1);
    struct Hit {
        double t;
        int32_t w;
        double off2;
    };
    std::vector<std::vector<Hit>> splits;
    std::vector<Hit> found;
    for (int32_t c : open) {
        const int32_t u = polys.corners[size_t(c)].pos;
        const int32_t v = polys.corners[size_t(edges.nextOf[size_t(c)])].pos;
        const D3 &a = s->posD[size_t(u)], &b = s->posD[size_t(v)];
        found.clear();
        auto visit = [&](const CellGrid::Cell& cell) {
            for (int32_t i = grid.first(cell); i >= 0; i = grid.next(i)) {
                const int32_t w = ends[size_t(i)];
                double t = 0.0, off2 = 0.0;
                if (w != u && w != v && OnSegment(a, b, s->posD[size_t(w)], s->snap, &t, &off2))
                    found.push_back({t, w, off2});
            }
        };
        const double r = s->snap;
        const CellGrid::Cell lo = grid.cellOf(std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::min(a.z, b.z) - r);
        const CellGrid::Cell hi = grid.cellOf(std::max(a.x, b.x) + r, std::max(a.y, b.y) + r, std::max(a.z, b.z) + r);
        const double cells = double(hi.x - lo.x + 1) * double(hi.y - lo.y + 1) * double(hi.z - lo.z + 1);
        if (cells <= 64.0) {
            for (int64_t x = lo.x; x <= hi.x; ++x)
                for (int64_t y = lo.y; y <= hi.y; ++y)
                    for (int64_t z = lo.z; z <= hi.z; ++z)
                        visit(CellGrid::Cell{x, y, z});
        } else {
            // A long edge: the cells around points half a cell apart along
            // it, or every end when that is less work.
            const D3 d = Sub(b, a);
            const double len = std::sqrt(Dot(d, d));
            const double walk = std::ceil(2.0 * len / cellSize) + 1.0;
            if (walk * 27.0 > double(ends.size())) {
                for (int32_t w : ends) {
                    double t = 0.0, off2 = 0.0;
                    if (w != u && w != v && OnSegment(a, b, s->posD[size_t(w)], s->snap, &t, &off2))
                        found.push_back({t, w, off2});
                }
                goto gathered;
            }
            const int steps = int(walk);
            CellGrid::Cell last{INT64_MIN, 0, 0};
            for (int i = 0; i <= steps; ++i) {
                const double f = double(i) / steps;
                const CellGrid::Cell k = grid.cellOf(a.x + f * d.x, a.y + f * d.y, a.z + f * d.z);
                if (k == last)
                    continue;
                last = k;
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dz = -1; dz <= 1; ++dz)
                            visit(CellGrid::Cell{k.x + dx, k.y + dy, k.z + dz});
            }
        }
    gathered:
        if (found.empty())
            continue;
        std::sort(found.begin(), found.end(), [](const Hit& x, const Hit& y) {
            return x.t < y.t || (x.t == y.t && x.w < y.w);
        });
        found.erase(std::unique(found.begin(), found.end(), [](const Hit& x, const Hit& y) { return x.w == y.w; }),
                    found.end());
        splitOf[size_t(c)] = int32_t(splits.size());
        splits.push_back(found);
    }
    if (splits.empty())
        return;

    Polygons out;
    out.corners.reserve(polys.corners.size() + open.size());
    out.start.reserve(polys.start.size());
    // A position that is a corner of the polygon already is not put on one
    // of its edges as well (near a sharp corner it can lie within the snap
    // distance of an edge).
    auto keep = [&](int32_t p, const Hit& h) {
        for (int32_t c = polys.start[size_t(p)]; c < polys.start[size_t(p) + 1]; ++c) {
            if (polys.corners[size_t(c)].pos == h.w)
                return false;
        }
        return true;
    };
    for (int32_t p = 0; p < polys.count(); ++p) {
        for (int32_t c = polys.start[size_t(p)]; c < polys.start[size_t(p) + 1]; ++c) {
            const Corner c0 = polys.corners[size_t(c)];
            out.corners.push_back(c0);
            if (splitOf[size_t(c)] < 0)
                continue;
            const Corner c1 = polys.corners[size_t(edges.nextOf[size_t(c)])];
            for (const Hit& h : splits[size_t(splitOf[size_t(c)])]) {
                if (!keep(p, h))
                    continue;
                if (s->withAttrs) {
                    s->attrs.push_back(Lerp(s->attrs[size_t(c0.attr)], s->attrs[size_t(c1.attr)], float(h.t)));
                    out.corners.push_back(Corner{h.w, int32_t(s->attrs.size()) - 1});
                } else {
                    out.corners.push_back(Corner{h.w, 1});
                }
            }
        }
        out.close();
    }
    polys.start.swap(out.start);
    polys.corners.swap(out.corners);
}

// Newell's normal of a polygon (its length is twice the area).
D3 PolygonNormal(const Surface& s, int32_t p)
{
    const Polygons& polys = s.polys;
    D3 n{0, 0, 0};
    const int32_t b = polys.start[size_t(p)], e = polys.start[size_t(p) + 1];
    for (int32_t c = b; c < e; ++c) {
        const D3& a = s.posD[size_t(polys.corners[size_t(c)].pos)];
        const D3& q = s.posD[size_t(polys.corners[size_t(c + 1 < e ? c + 1 : b)].pos)];
        n.x += (a.y - q.y) * (a.z + q.z);
        n.y += (a.z - q.z) * (a.x + q.x);
        n.z += (a.x - q.x) * (a.y + q.y);
    }
    return n;
}

// Projection of a face's points into its plane, seen from the front: the
// coordinate along the normal's largest component is dropped, and the other
// two are taken in the order that keeps counter-clockwise loops so.
struct Projection {
    int axis = 2;
    bool swap = false;
    explicit Projection(const D3& normal)
    {
        const double an[3] = {std::fabs(normal.x), std::fabs(normal.y), std::fabs(normal.z)};
        axis = 0;
        if (an[1] > an[axis])
            axis = 1;
        if (an[2] > an[axis])
            axis = 2;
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

// Step 4: faces. faceOf[p] is the face of polygon p; `merged` faces are
// triangulated anew from their outline, the others keep their polygons.
struct Faces {
    std::vector<int32_t> faceOf;
    std::vector<int32_t> start{0}, list;  // face -> its polygons
    std::vector<D3> normal;               // unit normal of the face's plane
    std::vector<char> merged;
    int32_t count() const { return int32_t(start.size()) - 1; }
};

bool WithinPlane(const Surface& s, int32_t p, const D3& n, double offset)
{
    const Polygons& polys = s.polys;
    for (int32_t c = polys.start[size_t(p)]; c < polys.start[size_t(p) + 1]; ++c)
        if (!(std::fabs(Dot(n, s.posD[size_t(polys.corners[size_t(c)].pos)]) - offset) <= s.snap))
            return false;
    return true;
}

D3 Unit(const D3& v)
{
    const double l = std::sqrt(Dot(v, v));
    return l > 0.0 ? D3{v.x / l, v.y / l, v.z / l} : D3{0, 0, 0};
}

// The attributes of the face's corners follow one affine map of the plane
// (fitted on the corners of its largest polygon).
bool AffineAttributes(const Surface& s, const Faces& f, int32_t face)
{
    const Polygons& polys = s.polys;
    const Projection proj(f.normal[size_t(face)]);
    const int32_t seed = f.list[size_t(f.start[size_t(face)])];
    const int32_t b = polys.start[size_t(seed)], e = polys.start[size_t(seed) + 1];
    auto pt = [&](int32_t c) { return proj(s.posD[size_t(polys.corners[size_t(c)].pos)]); };
    int32_t c0 = b, c1 = b, c2 = b;
    double best = -1.0;
    for (int32_t c = b; c < e; ++c) {
        const PolygonPoint p = pt(c), q = pt(b);
        const double d = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
        if (d > best) {
            best = d;
            c1 = c;
        }
    }
    best = -1.0;
    const PolygonPoint p0 = pt(c0), p1 = pt(c1);
    for (int32_t c = b; c < e; ++c) {
        const PolygonPoint p = pt(c);
        const double a = std::fabs((p1.x - p0.x) * (p.y - p0.y) - (p1.y - p0.y) * (p.x - p0.x));
        if (a > best) {
            best = a;
            c2 = c;
        }
    }
    const PolygonPoint p2 = pt(c2);
    const double ux = p1.x - p0.x, uy = p1.y - p0.y, vx = p2.x - p0.x, vy = p2.y - p0.y;
    const double det = ux * vy - uy * vx;
    if (!(std::fabs(det) > 0.0))
        return false;
    const Attr& a0 = s.attrs[size_t(polys.corners[size_t(c0)].attr)];
    const Attr& a1 = s.attrs[size_t(polys.corners[size_t(c1)].attr)];
    const Attr& a2 = s.attrs[size_t(polys.corners[size_t(c2)].attr)];
    double gx[kAttrFloats], gy[kAttrFloats];
    for (int k = 0; k < kAttrFloats; ++k) {
        const double d1 = double(a1.v[k]) - a0.v[k], d2 = double(a2.v[k]) - a0.v[k];
        gx[k] = (d1 * vy - d2 * uy) / det;
        gy[k] = (ux * d2 - vx * d1) / det;
    }
    for (int32_t i = f.start[size_t(face)]; i < f.start[size_t(face) + 1]; ++i) {
        const int32_t p = f.list[size_t(i)];
        for (int32_t c = polys.start[size_t(p)]; c < polys.start[size_t(p) + 1]; ++c) {
            const PolygonPoint q = pt(c);
            const Attr& a = s.attrs[size_t(polys.corners[size_t(c)].attr)];
            for (int k = 0; k < kAttrFloats; ++k) {
                const double want = a0.v[k] + gx[k] * (q.x - p0.x) + gy[k] * (q.y - p0.y);
                if (!(std::fabs(want - a.v[k]) <= tol::kAttributeMatch * std::max(1.0, std::fabs(double(a.v[k])))))
                    return false;
            }
        }
    }
    return true;
}

Faces FindFaces(const Surface& s, const Edges& edges, bool attributes)
{
    const Polygons& polys = s.polys;
    const int32_t np = polys.count();
    std::vector<D3> unit(static_cast<size_t>(np));
    std::vector<double> area(static_cast<size_t>(np)), offset(static_cast<size_t>(np));
    for (int32_t p = 0; p < np; ++p) {
        const D3 n = PolygonNormal(s, p);
        area[size_t(p)] = std::sqrt(Dot(n, n));
        unit[size_t(p)] = Unit(n);
        offset[size_t(p)] = Dot(unit[size_t(p)], s.posD[size_t(polys.corners[size_t(polys.start[size_t(p)])].pos)]);
    }
    // The polygon across the edge of corner c, walked the other way; -1 if none.
    auto across = [&](int32_t c) { return edges.mate[size_t(c)]; };
    auto attrsMeet = [&](int32_t c, int32_t d) {
        // c runs u -> v in one polygon, d runs v -> u in the other.
        if (!attributes)
            return true;
        const Attr& cu = s.attrs[size_t(polys.corners[size_t(c)].attr)];
        const Attr& cv = s.attrs[size_t(polys.corners[size_t(edges.nextOf[size_t(c)])].attr)];
        const Attr& dv = s.attrs[size_t(polys.corners[size_t(d)].attr)];
        const Attr& du = s.attrs[size_t(polys.corners[size_t(edges.nextOf[size_t(d)])].attr)];
        return NearAttr(cu, du) && NearAttr(cv, dv);
    };
    auto coplanar = [&](int32_t p, int32_t q) {
        return Dot(unit[size_t(p)], unit[size_t(q)]) > 0.0 && WithinPlane(s, q, unit[size_t(p)], offset[size_t(p)]) &&
               WithinPlane(s, p, unit[size_t(q)], offset[size_t(q)]);
    };

    // Polygons that may share a face with another: those with points on
    // their edges, and those with a coplanar neighbour.
    std::vector<char> candidate(size_t(np), 0);
    for (int32_t p = 0; p < np; ++p) {
        if (polys.size(p) > 3) {
            candidate[size_t(p)] = 1;
            continue;
        }
        for (int32_t c = polys.start[size_t(p)]; c < polys.start[size_t(p) + 1] && !candidate[size_t(p)]; ++c) {
            const int32_t d = across(c);
            if (d >= 0 && coplanar(p, edges.polyOf[size_t(d)]) && attrsMeet(c, d))
                candidate[size_t(p)] = 1;
        }
    }
    std::vector<int32_t> seeds;
    for (int32_t p = 0; p < np; ++p)
        if (candidate[size_t(p)])
            seeds.push_back(p);
    std::stable_sort(seeds.begin(), seeds.end(),
                     [&](int32_t a, int32_t b) { return area[size_t(a)] > area[size_t(b)]; });

    Faces f;
    f.faceOf.assign(size_t(np), -1);
    f.list.reserve(size_t(np));
    std::vector<int32_t> queue;
    for (int32_t seed : seeds) {
        if (f.faceOf[size_t(seed)] >= 0)
            continue;
        const int32_t face = f.count();
        const D3 n = unit[size_t(seed)];
        const double off = offset[size_t(seed)];
        queue.assign(1, seed);
        f.faceOf[size_t(seed)] = face;
        for (size_t qi = 0; qi < queue.size(); ++qi) {
            const int32_t p = queue[qi];
            f.list.push_back(p);
            for (int32_t c = polys.start[size_t(p)]; c < polys.start[size_t(p) + 1]; ++c) {
                const int32_t d = across(c);
                if (d < 0)
                    continue;
                const int32_t q = edges.polyOf[size_t(d)];
                if (f.faceOf[size_t(q)] >= 0 || !candidate[size_t(q)])
                    continue;
                if (Dot(n, unit[size_t(q)]) > 0.0 && WithinPlane(s, q, n, off) && attrsMeet(c, d)) {
                    f.faceOf[size_t(q)] = face;
                    queue.push_back(q);
                }
            }
        }
        f.start.push_back(int32_t(f.list.size()));
        f.normal.push_back(n);
        const bool many = queue.size() > 1;
        bool merge = many || polys.size(seed) > 3;
        if (many && attributes && !AffineAttributes(s, f, face)) {
            // Attributes that no single map carries: each polygon on its own.
            f.list.resize(size_t(f.start[size_t(face)]));
            f.start.pop_back();
            f.normal.pop_back();
            for (int32_t p : queue) {
                f.faceOf[size_t(p)] = f.count();
                f.list.push_back(p);
                f.start.push_back(int32_t(f.list.size()));
                f.normal.push_back(unit[size_t(p)]);
                f.merged.push_back(polys.size(p) > 3 ? 1 : 0);
            }
            continue;
        }
        f.merged.push_back(merge ? 1 : 0);
    }
    for (int32_t p = 0; p < np; ++p) {
        if (f.faceOf[size_t(p)] >= 0)
            continue;
        f.faceOf[size_t(p)] = f.count();
        f.list.push_back(p);
        f.start.push_back(int32_t(f.list.size()));
        f.normal.push_back(unit[size_t(p)]);
        f.merged.push_back(0);
    }
    return f;
}

// Steps 4 and 5: the outlines of the merged faces as rings of nodes.
struct Outlines {
    std::vector<Corner> corner;
    std::vector<int32_t> prev, next, face;
    std::vector<char> alive;
    std::vector<std::vector<int32_t>> removedAfter;  // positions dropped from the edge node -> next
    std::vector<int32_t> loopStart, loopFace;        // one node of each loop
};

// The outline of merged face `face`; false when its edges do not close into
// loops (the face is then cut polygon by polygon).
bool TraceOutline(const Surface& s, const Edges& edges, const Faces& f, int32_t face, Outlines* o)
{
    const Polygons& polys = s.polys;
    std::vector<std::pair<int32_t, int32_t>> boundary;  // (from position, corner)
    for (int32_t i = f.start[size_t(face)]; i < f.start[size_t(face) + 1]; ++i) {
        const int32_t p = f.list[size_t(i)];
        for (int32_t c = polys.start[size_t(p)]; c < polys.start[size_t(p) + 1]; ++c) {
            const int32_t u = polys.corners[size_t(c)].pos;
            const int32_t v = polys.corners[size_t(edges.nextOf[size_t(c)])].pos;
            const int32_t m = edges.mate[size_t(c)];
            bool inner = m >= 0 && f.faceOf[size_t(edges.polyOf[size_t(m)])] == face;
            for (int32_t k = edges.outStart[size_t(v)]; k < edges.outStart[size_t(v) + 1] && !inner && m >= 0; ++k)
                inner = edges.outTo[size_t(k)] == u &&
                        f.faceOf[size_t(edges.polyOf[size_t(edges.outList[size_t(k)])])] == face;
            if (!inner)
                boundary.push_back({u, c});
        }
    }
    std::sort(boundary.begin(), boundary.end());
    std::vector<char> used(boundary.size(), 0);
    const Projection proj(f.normal[size_t(face)]);
    const size_t firstNode = o->corner.size();
    const size_t firstLoop = o->loopStart.size();
    auto fail = [&]() {
        o->corner.resize(firstNode);
        o->prev.resize(firstNode);
        o->next.resize(firstNode);
        o->face.resize(firstNode);
        o->alive.resize(firstNode);
        o->removedAfter.resize(firstNode);
        o->loopStart.resize(firstLoop);
        o->loopFace.resize(firstLoop);
        return false;
    };
    for (size_t b0 = 0; b0 < boundary.size(); ++b0) {
        if (used[b0])
            continue;
        const int32_t startPos = boundary[b0].first;
        const int32_t loopFirst = int32_t(o->corner.size());
        size_t b = b0;
        int32_t count = 0;
        while (true) {
            used[b] = 1;
            const int32_t c = boundary[b].second;
            const int32_t node = int32_t(o->corner.size());
            o->corner.push_back(polys.corners[size_t(c)]);
            o->prev.push_back(node - 1);
            o->next.push_back(node + 1);
            o->face.push_back(face);
            o->alive.push_back(1);
            o->removedAfter.emplace_back();
            ++count;
            const int32_t v = polys.corners[size_t(edges.nextOf[size_t(c)])].pos;
            if (v == startPos)
                break;
            // The unused edges leaving v; with several (the outline touches
            // itself there), the one turning least to the left of the way back.
            auto lo = std::lower_bound(boundary.begin(), boundary.end(), std::make_pair(v, INT32_MIN));
            size_t pick = boundary.size();
            double bestAngle = 10.0;
            const PolygonPoint pv = proj(s.posD[size_t(v)]);
            const PolygonPoint pu = proj(s.posD[size_t(boundary[b].first)]);
            const double back = std::atan2(pu.y - pv.y, pu.x - pv.x);
            for (auto it = lo; it != boundary.end() && it->first == v; ++it) {
                const size_t k = size_t(it - boundary.begin());
                if (used[k])
                    continue;
                const int32_t w = polys.corners[size_t(edges.nextOf[size_t(it->second)])].pos;
                const PolygonPoint pw = proj(s.posD[size_t(w)]);
                double turn = back - std::atan2(pw.y - pv.y, pw.x - pv.x);  // clockwise from the way back
                while (turn <= 0.0)
                    turn += 2.0 * 3.14159265358979323846;
                while (turn > 2.0 * 3.14159265358979323846)
                    turn -= 2.0 * 3.14159265358979323846;
                if (turn < bestAngle) {
                    bestAngle = turn;
                    pick = k;
                }
            }
            if (pick == boundary.size() || count > int32_t(boundary.size()))
                return fail();
            b = pick;
        }
        const int32_t loopLast = int32_t(o->corner.size()) - 1;
        o->prev[size_t(loopFirst)] = loopLast;
        o->next[size_t(loopLast)] = loopFirst;
        o->loopStart.push_back(loopFirst);
        o->loopFace.push_back(face);
    }
    return true;
}

// Step 5: points of an outline that exactly two faces share and both walk
// straight through are dropped from both.
void DropStraightPoints(const Surface& s, const Faces& f, const std::vector<char>& outlined, Outlines* o,
                        std::vector<char>* changed)
{
    const Polygons& polys = s.polys;
    const size_t nPos = s.pos.size();
    // Faces using each position: the first two, and whether there are more.
    std::vector<int32_t> first(nPos, -1), second(nPos, -1);
    std::vector<char> more(nPos, 0);
    for (int32_t p = 0; p < polys.count(); ++p) {
        const int32_t face = f.faceOf[size_t(p)];
        for (int32_t c = polys.start[size_t(p)]; c < polys.start[size_t(p) + 1]; ++c) {
            const size_t v = size_t(polys.corners[size_t(c)].pos);
            if (first[v] < 0 || first[v] == face)
                first[v] = face;
            else if (second[v] < 0 || second[v] == face)
                second[v] = face;
            else
                more[v] = 1;
        }
    }
    // Outline nodes by position.
    std::vector<std::pair<int32_t, int32_t>> byPos;
    byPos.reserve(o->corner.size());
    for (size_t n = 0; n < o->corner.size(); ++n)
        byPos.push_back({o->corner[n].pos, int32_t(n)});
    std::sort(byPos.begin(), byPos.end());
    std::vector<int32_t> nodeA(nPos, -1), nodeB(nPos, -1);
    std::vector<char> eligible(nPos, 0);
    for (size_t i = 0; i < byPos.size();) {
        size_t j = i;
        while (j < byPos.size() && byPos[j].first == byPos[i].first)
            ++j;
        const size_t v = size_t(byPos[i].first);
        if (j - i == 2 && !more[v] && second[v] >= 0) {
            const int32_t a = byPos[i].second, b = byPos[i + 1].second;
            if (o->face[size_t(a)] != o->face[size_t(b)] && outlined[size_t(o->face[size_t(a)])] &&
                outlined[size_t(o->face[size_t(b)])]) {
                nodeA[v] = a;
                nodeB[v] = b;
                eligible[v] = 1;
            }
        }
        i = j;
    }
    std::vector<int32_t> work;
    for (size_t v = 0; v < nPos; ++v)
        if (eligible[v])
            work.push_back(int32_t(v));
    std::reverse(work.begin(), work.end());
    std::vector<int32_t> points;
    auto ringAtLeast = [&](int32_t n, int k) {
        int32_t m = n;
        for (int i = 0; i < k; ++i) {
            m = o->next[size_t(m)];
            if (m == n)
                return false;
        }
        return true;
    };
    while (!work.empty()) {
        const int32_t v = work.back();
        work.pop_back();
        if (!eligible[size_t(v)])
            continue;
        const int32_t a = nodeA[size_t(v)], b = nodeB[size_t(v)];
        if (!o->alive[size_t(a)] || !o->alive[size_t(b)])
            continue;
        const int32_t ap = o->prev[size_t(a)], an = o->next[size_t(a)];
        const int32_t bp = o->prev[size_t(b)], bn = o->next[size_t(b)];
        const int32_t u = o->corner[size_t(ap)].pos, w = o->corner[size_t(an)].pos;
        if (u == w || o->corner[size_t(bp)].pos != w || o->corner[size_t(bn)].pos != u)
            continue;
        if (!ringAtLeast(a, 3) || !ringAtLeast(b, 3))
            continue;
        points.clear();
        points.insert(points.end(), o->removedAfter[size_t(ap)].begin(), o->removedAfter[size_t(ap)].end());
        points.push_back(v);
        points.insert(points.end(), o->removedAfter[size_t(a)].begin(), o->removedAfter[size_t(a)].end());
        bool straight = true;
        for (int32_t q : points) {
            double t = 0.0;
            if (!OnSegment(s.posD[size_t(u)], s.posD[size_t(w)], s.posD[size_t(q)], s.snap, &t)) {
                straight = false;
                break;
            }
        }
        if (!straight)
            continue;
        // Drop a from its ring and b from its.
        o->alive[size_t(a)] = 0;
        o->alive[size_t(b)] = 0;
        (*changed)[size_t(o->face[size_t(a)])] = 1;
        (*changed)[size_t(o->face[size_t(b)])] = 1;
        o->next[size_t(ap)] = an;
        o->prev[size_t(an)] = ap;
        o->next[size_t(bp)] = bn;
        o->prev[size_t(bn)] = bp;
        o->removedAfter[size_t(ap)] = points;
        o->removedAfter[size_t(bp)] = points;
        o->removedAfter[size_t(a)].clear();
        o->removedAfter[size_t(b)].clear();
        eligible[size_t(v)] = 0;
        for (int32_t q : {u, w})
            if (eligible[size_t(q)])
                work.push_back(q);
    }
    // Loops whose start node was dropped start at a living neighbour.
    for (int32_t& start : o->loopStart)
        while (!o->alive[size_t(start)])
            start = o->next[size_t(start)];
}

using Triangles = std::vector<std::array<Corner, 3>>;

// Cuts one polygon by itself (the fallback, and polygons of unmerged
// faces); a polygon that cannot be cut keeps its three original corners.
void TriangulateOnePolygon(const Surface& s, int32_t p, Triangles* out)
{
    const Polygons& polys = s.polys;
    const int32_t b = polys.start[size_t(p)], n = polys.size(p);
    if (n == 3) {
        out->push_back({polys.corners[size_t(b)], polys.corners[size_t(b) + 1], polys.corners[size_t(b) + 2]});
        return;
    }
    const Projection proj(PolygonNormal(s, p));
    std::vector<PolygonPoint> pts;
    std::vector<int32_t> outer;
    for (int32_t k = 0; k < n; ++k) {
        pts.push_back(proj(s.posD[size_t(polys.corners[size_t(b + k)].pos)]));
        outer.push_back(k);
    }
    std::vector<std::array<int32_t, 3>> local;
    // A polygon too thin for ears of the snap distance's height is cut by
    // exact turns instead.
    if (TriangulatePolygon(pts, outer, {}, s.snap, &local) || TriangulatePolygon(pts, outer, {}, 0.0, &local)) {
        for (const auto& t : local)
            out->push_back({polys.corners[size_t(b + t[0])], polys.corners[size_t(b + t[1])],
                            polys.corners[size_t(b + t[2])]});
        return;
    }
    std::vector<Corner> own;
    for (int32_t k = 0; k < n; ++k)
        if (polys.corners[size_t(b + k)].attr < s.sourceVertices)
            own.push_back(polys.corners[size_t(b + k)]);
    if (own.size() == 3)
        out->push_back({own[0], own[1], own[2]});
}

// Even-odd test of p against a loop.
bool InsideLoop(const std::vector<PolygonPoint>& pts, const std::vector<int32_t>& loop, const PolygonPoint& p)
{
    bool in = false;
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const PolygonPoint &a = pts[size_t(loop[i])], &b = pts[size_t(loop[j])];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// Step 6 for one merged face: its loops cut into triangles. False when they
// cannot be.
bool TriangulateFace(const Surface& s, const Faces& f, const Outlines& o, int32_t face,
                     const std::vector<int32_t>& loops, Triangles* out)
{
    const Projection proj(f.normal[size_t(face)]);
    std::vector<PolygonPoint> pts;
    std::vector<Corner> cornerOf;
    std::vector<std::vector<int32_t>> rings;
    std::vector<double> areas;
    for (int32_t l : loops) {
        std::vector<int32_t> ring;
        const int32_t startNode = o.loopStart[size_t(l)];
        int32_t n = startNode;
        do {
            ring.push_back(int32_t(pts.size()));
            pts.push_back(proj(s.posD[size_t(o.corner[size_t(n)].pos)]));
            cornerOf.push_back(o.corner[size_t(n)]);
            n = o.next[size_t(n)];
        } while (n != startNode);
        areas.push_back(LoopTwiceArea(pts, ring));
        rings.push_back(std::move(ring));
    }
    std::vector<size_t> outers;
    std::vector<size_t> holes;
    for (size_t i = 0; i < rings.size(); ++i) {
        if (rings[i].size() < 3)
            continue;
        if (areas[i] > 0.0)
            outers.push_back(i);
        else if (areas[i] < 0.0)
            holes.push_back(i);
    }
    if (outers.empty())
        return holes.empty();
    std::vector<std::vector<std::vector<int32_t>>> holesOf(outers.size());
    for (size_t h : holes) {
        size_t owner = 0;
        if (outers.size() > 1) {
            // The smallest outer loop around a point of the hole that lies on
            // no outer loop.
            double bestArea = HUGE_VAL;
            bool placed = false;
            for (int32_t q : rings[h]) {
                for (size_t k = 0; k < outers.size(); ++k) {
                    if (InsideLoop(pts, rings[outers[k]], pts[size_t(q)]) && areas[outers[k]] < bestArea) {
                        bestArea = areas[outers[k]];
                        owner = k;
                        placed = true;
                    }
                }
                if (placed)
                    break;
            }
            if (!placed)
                return false;
        }
        holesOf[owner].push_back(rings[h]);
    }
    std::vector<std::array<int32_t, 3>> local;
    for (size_t k = 0; k < outers.size(); ++k) {
        if (!TriangulatePolygon(pts, rings[outers[k]], holesOf[k], s.snap, &local) &&
            !TriangulatePolygon(pts, rings[outers[k]], holesOf[k], 0.0, &local))
            return false;
    }
    for (const auto& t : local)
        out->push_back({cornerOf[size_t(t[0])], cornerOf[size_t(t[1])], cornerOf[size_t(t[2])]});
    return true;
}

// Step 6, output: vertices equal in position and every attribute are one.
void WriteMesh(const Surface& s, const Triangles& tris, const Presence& has, SingleMesh* out)
{
    out->setNull();
    std::vector<int32_t> head(s.pos.size(), -1);
    std::vector<int32_t> chainNext, chainAttr;
    chainNext.reserve(tris.size());
    chainAttr.reserve(tris.size());
    out->triangleArray.reserve(int32_t(tris.size()));
    for (const auto& t : tris) {
        int32_t idx[3];
        for (int k = 0; k < 3; ++k) {
            const Corner& c = t[k];
            const Attr& a = s.attrs[size_t(c.attr)];
            int32_t found = -1;
            for (int32_t i = head[size_t(c.pos)]; i >= 0; i = chainNext[size_t(i)])
                if (SameAttr(s.attrs[size_t(chainAttr[size_t(i)])], a)) {
                    found = i;
                    break;
                }
            if (found < 0) {
                found = out->positionArray.add(s.pos[size_t(c.pos)]);
                chainNext.push_back(head[size_t(c.pos)]);
                chainAttr.push_back(c.attr);
                head[size_t(c.pos)] = found;
                if (has.normals)
                    out->normalArray.add(Vector3(a.v[0], a.v[1], a.v[2]));
                if (has.colours1)
                    out->colour1Array.add(ColourValue(a.v[3], a.v[4], a.v[5], a.v[6]));
                if (has.colours2)
                    out->colour2Array.add(ColourValue(a.v[7], a.v[8], a.v[9], a.v[10]));
                if (has.tex)
                    out->texture0Array.add(Vector2(a.v[11], a.v[12]));
            }
            idx[k] = found;
        }
        out->triangleArray.add(IndexTriple(idx[0], idx[1], idx[2]));
    }
}

int32_t Build(const SingleMesh& result, SingleMesh* conforming)
{
    const int32_t nv = result.positionArray.size();
    for (int32_t t = 0; t < result.triangleArray.size(); ++t)
        for (int k = 0; k < 3; ++k) {
            const int32_t v = result.triangleArray[t][k];
            if (v < 0 || v >= nv) {
                LogFormat(msg::kConformingTriangleIndex, int(t), int(v), int(nv));
                return 0;
            }
            const Vector3& p = result.positionArray[v];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                LogFormat(msg::kConformingPositionNotFinite, int(v));
                return 0;
            }
        }
    Presence has;
    has.normals = result.hasNormals();
    has.colours1 = result.hasColours1();
    has.colours2 = result.hasColours2();
    has.tex = result.hasTexCoords();

    Surface s;
    ReadTriangles(result, has, &s);
    SplitTJunctions(&s);
    Edges edges;
    edges.build(s.polys, int32_t(s.pos.size()));
    Faces f = FindFaces(s, edges, has.any());

    Outlines o;
    std::vector<char> traced(size_t(f.count()), 0);
    for (int32_t face = 0; face < f.count(); ++face)
        if (f.merged[size_t(face)])
            traced[size_t(face)] = TraceOutline(s, edges, f, face, &o) ? 1 : 0;
    std::vector<std::vector<int32_t>> loopsOf(size_t(f.count()));
    for (size_t l = 0; l < o.loopStart.size(); ++l)
        loopsOf[size_t(o.loopFace[l])].push_back(int32_t(l));
    // A face whose outline cannot be cut keeps its polygons; then none of its
    // positions may be dropped from a neighbour's outline either.
    Triangles trial;
    std::vector<int32_t> trialStart(size_t(f.count()) + 1, 0);
    for (int32_t face = 0; face < f.count(); ++face) {
        if (traced[size_t(face)] && !TriangulateFace(s, f, o, face, loopsOf[size_t(face)], &trial))
            traced[size_t(face)] = 0;
        trialStart[size_t(face) + 1] = int32_t(trial.size());
    }
    std::vector<char> changed(size_t(f.count()), 0);
    DropStraightPoints(s, f, traced, &o, &changed);

    Triangles tris;
    tris.reserve(size_t(s.polys.count()));
    for (int32_t face = 0; face < f.count(); ++face) {
        if (traced[size_t(face)] && !changed[size_t(face)]) {
            tris.insert(tris.end(), trial.begin() + trialStart[size_t(face)], trial.begin() + trialStart[size_t(face) + 1]);
            continue;
        }
        if (traced[size_t(face)] && TriangulateFace(s, f, o, face, loopsOf[size_t(face)], &tris))
            continue;
        for (int32_t i = f.start[size_t(face)]; i < f.start[size_t(face) + 1]; ++i)
            TriangulateOnePolygon(s, f.list[size_t(i)], &tris);
    }
    WriteMesh(s, tris, has, conforming);
    return 1;
}

}  // namespace

int32_t MakeConformingResult(const CSGOperation& operation, const SingleMesh& result, SingleMesh* conforming)
{
    (void)operation;
    if (!conforming)
        return -1;
    try {
        SingleMesh built(conforming->name);
        if (Build(result, &built) == 1) {
            built.meshType = result.meshType;
            *conforming = built;
            return 1;
        }
    } catch (...) {
        LogText(msg::kConformingFailed);
    }
    try {
        if (conforming != &result)
            *conforming = result;
    } catch (...) {
    }
    return 0;
}
