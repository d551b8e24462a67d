// The conforming form of a Boolean result.
//
// The pass works on the result mesh alone, in five steps:
//  1. Snap: positions within the snap distance become one position (the first
//     of them in vertex order), so the two cut points of one seam, computed
//     on its two sides, are one point.
//  2. Triangles with two corners in one position, or with a corner within the
//     snap distance of the line through the other two, are dropped: after the
//     next step their edges are covered by their neighbours anyway.
//  3. T-junctions: a directed edge that no triangle walks the other way is
//     split at every position lying on it (within the snap distance); such
//     positions are ends of other unmatched edges. Each triangle becomes a
//     polygon with those points on its edges.
//  4. Faces: the polygons of one plane that meet edge to edge and whose
//     attributes agree where they meet are one face; the face's outline
//     (edges walked once) is cut into loops, and straight-through points of
//     an outline that nothing else needs are dropped.
//  5. Each face is triangulated anew from its loops (ear clipping with
//     holes bridged); then vertices equal in position and every attribute
//     become one vertex.

#include <meshcsg/ConformingResult.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "geometry/polygon_triangulation.h"
#include "geometry/position_snap.h"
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
        const double len =
            std::sqrt(double(r.v[0]) * r.v[0] + double(r.v[1]) * r.v[1] + double(r.v[2]) * r.v[2]);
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

uint64_t EdgeKey(int32_t a, int32_t b) { return (uint64_t(uint32_t(a)) << 32) | uint32_t(b); }

// Fraction along a -> b of the foot of p, and whether p lies on the open
// segment within `dist` of it.
bool OnSegment(const D3& a, const D3& b, const D3& p, double dist, double* t)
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
    return true;
}

// One corner of a polygon: a snapped position and the corner's attributes.
struct Corner {
    int32_t pos;
    int32_t attr;
};

struct Surface {
    std::vector<Vector3> pos;  // snapped positions
    std::vector<D3> posD;
    std::vector<Attr> attrs;
    std::vector<std::vector<Corner>> polys;  // one per kept triangle, counter-clockwise seen from the front
    double snap = 0.0;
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
    for (int32_t r : reps)
        s->pos.push_back(usedPos[size_t(r)]);
    s->posD.reserve(reps.size());
    for (const Vector3& p : s->pos)
        s->posD.push_back(ToD(p));

    s->attrs.reserve(size_t(nv));
    for (int32_t v = 0; v < nv; ++v)
        s->attrs.push_back(ReadAttr(m, v, has));

    s->polys.reserve(size_t(m.triangleArray.size()));
    for (int32_t t = 0; t < m.triangleArray.size(); ++t) {
        const IndexTriple& tri = m.triangleArray[t];
        int32_t c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = id[size_t(used[size_t(tri[k])])];
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0])
            continue;
        // Corner opposite the longest edge against that edge.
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
        const double twice = std::sqrt(Dot(Cross(Sub(b, a), Sub(p, a)), Cross(Sub(b, a), Sub(p, a))));
        if (!(twice > s->snap * std::sqrt(best)))
            continue;  // flat: its corner lies on the opposite edge
        s->polys.push_back({Corner{c[0], tri[0]}, Corner{c[1], tri[1]}, Corner{c[2], tri[2]}});
    }
}

// Step 3: every position lying on an edge that no polygon walks the other
// way is inserted into the polygons that walk it.
void SplitTJunctions(Surface* s)
{
    std::unordered_map<uint64_t, int32_t> uses;
    uses.reserve(s->polys.size() * 3);
    for (const auto& poly : s->polys)
        for (size_t k = 0; k < poly.size(); ++k)
            ++uses[EdgeKey(poly[k].pos, poly[(k + 1) % poly.size()].pos)];
    std::vector<std::pair<int32_t, int32_t>> open;
    for (const auto& e : uses) {
        const int32_t a = int32_t(e.first >> 32), b = int32_t(e.first & 0xffffffffu);
        if (uses.find(EdgeKey(b, a)) == uses.end())
            open.push_back({a, b});
    }
    if (open.empty())
        return;
    std::sort(open.begin(), open.end());

    // Grid over the ends of open edges, cells about one typical open edge wide.
    std::vector<int32_t> ends;
    std::vector<double> lengths;
    for (const auto& e : open) {
        ends.push_back(e.first);
        ends.push_back(e.second);
        const D3 d = Sub(s->posD[size_t(e.second)], s->posD[size_t(e.first)]);
        lengths.push_back(std::sqrt(Dot(d, d)));
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
    const double cell = std::max(4.0 * s->snap, lengths[lengths.size() / 2]);
    if (!(cell > 0.0) || !std::isfinite(cell))
        return;
    struct Key {
        int64_t x, y, z;
        bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const
        {
            uint64_t h = uint64_t(k.x) * 0x9E3779B97F4A7C15ull;
            h ^= uint64_t(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
            h ^= uint64_t(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
            return size_t(h ^ (h >> 29));
        }
    };
    auto keyOf = [cell](const D3& p) {
        return Key{int64_t(std::floor(p.x / cell)), int64_t(std::floor(p.y / cell)), int64_t(std::floor(p.z / cell))};
    };
    std::unordered_map<Key, std::vector<int32_t>, KeyHash> grid;
    grid.reserve(ends.size());
    for (int32_t v : ends)
        grid[keyOf(s->posD[size_t(v)])].push_back(v);

    std::unordered_map<uint64_t, std::vector<std::pair<double, int32_t>>> splits;
    std::vector<Key> visited;
    std::vector<std::pair<double, int32_t>> found;
    for (const auto& e : open) {
        const D3 &a = s->posD[size_t(e.first)], &b = s->posD[size_t(e.second)];
        const D3 d = Sub(b, a);
        const double len = std::sqrt(Dot(d, d));
        const int steps = int(std::min(1e6, std::ceil(2.0 * len / cell))) + 1;
        visited.clear();
        found.clear();
        for (int i = 0; i <= steps; ++i) {
            const double f = double(i) / steps;
            const Key k = keyOf(D3{a.x + f * d.x, a.y + f * d.y, a.z + f * d.z});
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dz = -1; dz <= 1; ++dz) {
                        const Key q{k.x + dx, k.y + dy, k.z + dz};
                        if (std::find(visited.begin(), visited.end(), q) != visited.end())
                            continue;
                        visited.push_back(q);
                        auto it = grid.find(q);
                        if (it == grid.end())
                            continue;
                        for (int32_t w : it->second) {
                            if (w == e.first || w == e.second)
                                continue;
                            double t = 0.0;
                            if (OnSegment(a, b, s->posD[size_t(w)], s->snap, &t))
                                found.push_back({t, w});
                        }
                    }
        }
        if (found.empty())
            continue;
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end(),
                                [](const auto& x, const auto& y) { return x.second == y.second; }),
                    found.end());
        splits[EdgeKey(e.first, e.second)] = found;
    }
    if (splits.empty())
        return;

    for (auto& poly : s->polys) {
        std::vector<Corner> ring;
        bool changed = false;
        for (size_t k = 0; k < poly.size(); ++k) {
            const Corner& c0 = poly[k];
            const Corner& c1 = poly[(k + 1) % poly.size()];
            ring.push_back(c0);
            auto it = splits.find(EdgeKey(c0.pos, c1.pos));
            if (it == splits.end())
                continue;
            changed = true;
            for (const auto& tw : it->second) {
                s->attrs.push_back(Lerp(s->attrs[size_t(c0.attr)], s->attrs[size_t(c1.attr)], float(tw.first)));
                ring.push_back(Corner{tw.second, int32_t(s->attrs.size()) - 1});
            }
        }
        if (changed)
            poly.swap(ring);
    }
}

// The polygon's points in its own plane, seen from the front.
std::vector<PolygonPoint> Project(const Surface& s, const std::vector<Corner>& ring, const D3& normal)
{
    int axis = 0;
    const double an[3] = {std::fabs(normal.x), std::fabs(normal.y), std::fabs(normal.z)};
    if (an[1] > an[axis])
        axis = 1;
    if (an[2] > an[axis])
        axis = 2;
    const double sign = (axis == 0 ? normal.x : axis == 1 ? normal.y : normal.z) >= 0.0 ? 1.0 : -1.0;
    std::vector<PolygonPoint> pts;
    pts.reserve(ring.size());
    for (const Corner& c : ring) {
        const D3& p = s.posD[size_t(c.pos)];
        const double u = axis == 0 ? p.y : axis == 1 ? p.z : p.x;
        const double v = axis == 0 ? p.z : axis == 1 ? p.x : p.y;
        pts.push_back(sign > 0.0 ? PolygonPoint{u, v} : PolygonPoint{v, u});
    }
    return pts;
}

D3 PolygonNormal(const Surface& s, const std::vector<Corner>& ring)
{
    // Newell's normal.
    D3 n{0, 0, 0};
    for (size_t k = 0; k < ring.size(); ++k) {
        const D3& a = s.posD[size_t(ring[k].pos)];
        const D3& b = s.posD[size_t(ring[(k + 1) % ring.size()].pos)];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

struct OutVertexKey {
    int32_t pos;
    Attr attr;
    bool operator==(const OutVertexKey& o) const { return pos == o.pos && SameAttr(attr, o.attr); }
};
struct OutVertexHash {
    size_t operator()(const OutVertexKey& k) const
    {
        uint64_t h = uint64_t(uint32_t(k.pos)) * 0x9E3779B97F4A7C15ull;
        for (int i = 0; i < kAttrFloats; ++i) {
            uint32_t bits;
            std::memcpy(&bits, &k.attr.v[i], 4);
            h ^= uint64_t(bits) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        }
        return size_t(h);
    }
};

void WriteMesh(const Surface& s, const std::vector<std::array<Corner, 3>>& tris, const Presence& has,
               SingleMesh* out)
{
    out->setNull();
    std::unordered_map<OutVertexKey, int32_t, OutVertexHash> ids;
    ids.reserve(tris.size());
    for (const auto& t : tris) {
        int32_t idx[3];
        for (int k = 0; k < 3; ++k) {
            const Attr& a = s.attrs[size_t(t[k].attr)];
            OutVertexKey key{t[k].pos, a};
            auto it = ids.find(key);
            if (it == ids.end()) {
                const int32_t n = out->positionArray.add(s.pos[size_t(t[k].pos)]);
                if (has.normals)
                    out->normalArray.add(Vector3(a.v[0], a.v[1], a.v[2]));
                if (has.colours1)
                    out->colour1Array.add(ColourValue(a.v[3], a.v[4], a.v[5], a.v[6]));
                if (has.colours2)
                    out->colour2Array.add(ColourValue(a.v[7], a.v[8], a.v[9], a.v[10]));
                if (has.tex)
                    out->texture0Array.add(Vector2(a.v[11], a.v[12]));
                it = ids.emplace(key, n).first;
            }
            idx[k] = it->second;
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

    std::vector<std::array<Corner, 3>> tris;
    tris.reserve(s.polys.size() + s.polys.size() / 2);
    std::vector<std::array<int32_t, 3>> local;
    std::vector<int32_t> outer;
    for (const auto& poly : s.polys) {
        if (poly.size() == 3) {
            tris.push_back({poly[0], poly[1], poly[2]});
            continue;
        }
        const std::vector<PolygonPoint> pts = Project(s, poly, PolygonNormal(s, poly));
        outer.resize(poly.size());
        for (size_t k = 0; k < poly.size(); ++k)
            outer[k] = int32_t(k);
        local.clear();
        // A polygon too thin for ears of the snap distance's height is cut
        // by exact turns instead.
        if (TriangulatePolygon(pts, outer, {}, s.snap, &local) || TriangulatePolygon(pts, outer, {}, 0.0, &local)) {
            for (const auto& t : local)
                tris.push_back({poly[size_t(t[0])], poly[size_t(t[1])], poly[size_t(t[2])]});
        } else {
            // Keep the triangle's own three corners (inserted points carry
            // attributes made here, numbered after the result's vertices).
            std::vector<Corner> own;
            for (const Corner& c : poly)
                if (c.attr < nv)
                    own.push_back(c);
            if (own.size() == 3)
                tris.push_back({own[0], own[1], own[2]});
        }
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
        const int32_t status = Build(result, &built);
        if (status == 1) {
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
