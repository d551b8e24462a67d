// Faces: polygons of one plane grown from the largest, across edges where
// the attributes of both sides agree; an outline traced edge by edge, turning
// least to the left where it touches itself; and the points of an outline
// that a cut running past the other surface left on a straight edge.

#include "boolean/conforming/faces.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "geometry/polygon_triangulation.h"
#include "geometry/tolerances.h"

namespace conforming {

namespace {

// How far off its face's plane a position may lie: the snap distance where
// the snap moved it, rounding where it stayed where the Boolean put it.
double OffPlane(const Surface& s, int32_t pos) { return s.moved[size_t(pos)] ? s.snap : s.rounding; }

bool WithinPlane(const Surface& s, int32_t p, const D3& n, double offset)
{
    const Polygons& polys = s.polys;
    for (int32_t c = polys.start[size_t(p)]; c < polys.start[size_t(p) + 1]; ++c) {
        const int32_t at = polys.corners[size_t(c)].pos;
        if (!(std::fabs(Dot(n, s.posD[size_t(at)]) - offset) <= OffPlane(s, at)))
            return false;
    }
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


}  // namespace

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
    // Two triangles across the edge of corner c (and of its mate d) lie in
    // one plane when the corner of each off that edge lies on the other's
    // plane, within what the snap may have moved it (the edge's ends lie in
    // both).
    auto coplanar = [&](int32_t c, int32_t d) {
        const int32_t p = edges.polyOf[size_t(c)], q = edges.polyOf[size_t(d)];
        if (!(Dot(unit[size_t(p)], unit[size_t(q)]) > 0.0))
            return false;
        if (polys.size(p) != 3 || polys.size(q) != 3)
            return WithinPlane(s, q, unit[size_t(p)], offset[size_t(p)]) &&
                   WithinPlane(s, p, unit[size_t(q)], offset[size_t(q)]);
        const int32_t pc = polys.corners[size_t(edges.nextOf[size_t(edges.nextOf[size_t(c)])])].pos;
        const int32_t qc = polys.corners[size_t(edges.nextOf[size_t(edges.nextOf[size_t(d)])])].pos;
        return std::fabs(Dot(unit[size_t(p)], s.posD[size_t(qc)]) - offset[size_t(p)]) <= OffPlane(s, qc) &&
               std::fabs(Dot(unit[size_t(q)], s.posD[size_t(pc)]) - offset[size_t(q)]) <= OffPlane(s, pc);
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
            if (d >= 0 && coplanar(c, d) && attrsMeet(c, d))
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
                // On the face's plane, and in one plane with the polygon it
                // joins across: a narrow piece of the next facet of a fine
                // curved wall lies within the rounding of the face's plane,
                // but the polygon across the crease does not lie in its own.
                if (Dot(n, unit[size_t(q)]) > 0.0 && WithinPlane(s, q, n, off) && coplanar(c, d) && attrsMeet(c, d)) {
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

namespace {

using Boundary = std::vector<std::pair<int32_t, int32_t>>;  // (from position, corner), sorted

// Of the unused boundary edges leaving v (from `lo` on), the one turning least
// to the left of the way back to u (the outline touches itself at v).
size_t PickLeastTurn(const Surface& s, const Edges& edges, const Projection& proj, const Boundary& boundary,
                     const std::vector<char>& used, Boundary::const_iterator lo, int32_t v, int32_t u)
{
    const Polygons& polys = s.polys;
    size_t pick = boundary.size();
    double bestAngle = 10.0;
    const PolygonPoint pv = proj(s.posD[size_t(v)]);
    const PolygonPoint pu = proj(s.posD[size_t(u)]);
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
    return pick;
}

}  // namespace

// The outline of merged face `face`; false when its edges do not close into
// loops (the face is then cut polygon by polygon).
bool TraceOutline(const Surface& s, const Edges& edges, const Faces& f, int32_t face, Outlines* o)
{
    const Polygons& polys = s.polys;
    Boundary& boundary = o->boundary;
    // The face's outline: the edges of its polygons that no edge of the face
    // walks back. Where polygons overlap along a needle (two walk an edge
    // one way, a third the other way), taking every edge walked back as
    // inner leaves an outline that does not close; then edges are matched
    // one for one, and the surplus stays outline.
    auto collect = [&](bool oneForOne) {
        boundary.clear();
        std::vector<std::array<int32_t, 4>>& back = o->pairs;  // (low, high, way, corner)
        back.clear();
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
                else if (oneForOne)
                    back.push_back({std::min(u, v), std::max(u, v), u < v ? 0 : 1, c});
            }
        }
        std::sort(back.begin(), back.end());
        for (size_t i = 0; i < back.size();) {
            size_t j = i, ways[2] = {0, 0};
            for (; j < back.size() && back[j][0] == back[i][0] && back[j][1] == back[i][1]; ++j)
                ++ways[size_t(back[j][2])];
            const int32_t more = ways[0] > ways[1] ? 0 : 1;
            size_t surplus = ways[size_t(more)] - ways[size_t(1 - more)];
            for (size_t k = i; k < j && surplus > 0; ++k)
                if (back[k][2] == more) {
                    boundary.push_back({more == 0 ? back[k][0] : back[k][1], back[k][3]});
                    --surplus;
                }
            i = j;
        }
        std::sort(boundary.begin(), boundary.end());
    };
    std::vector<char>& used = o->boundaryUsed;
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
        o->loopBegin.resize(firstLoop);
        o->loopEnd.resize(firstLoop);
        return false;
    };
    // Walks the outline's loops; false (and nothing added) when one does not
    // close.
    auto trace = [&]() {
        used.assign(boundary.size(), 0);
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
                const auto lo = std::lower_bound(boundary.cbegin(), boundary.cend(), std::make_pair(v, INT32_MIN));
                size_t pick = boundary.size();
                size_t unused = 0;
                for (auto it = lo; it != boundary.cend() && it->first == v; ++it)
                    if (!used[size_t(it - boundary.cbegin())]) {
                        pick = size_t(it - boundary.cbegin());
                        ++unused;
                    }
                if (unused > 1)
                    pick = PickLeastTurn(s, edges, proj, boundary, used, lo, v, boundary[b].first);
                if (pick == boundary.size() || count > int32_t(boundary.size()))
                    return fail();
                b = pick;
            }
            const int32_t loopLast = int32_t(o->corner.size()) - 1;
            o->prev[size_t(loopFirst)] = loopLast;
            o->next[size_t(loopLast)] = loopFirst;
            o->loopStart.push_back(loopFirst);
            o->loopFace.push_back(face);
            o->loopBegin.push_back(loopFirst);
            o->loopEnd.push_back(loopLast + 1);
        }
        return true;
    };
    collect(false);
    if (trace())
        return true;
    collect(true);
    return trace();
}

// Step 5: points of an outline that exactly two faces share and both walk
// straight through are dropped from both.
void DropStraightPoints(const Surface& s, const Faces& f, const std::vector<char>& outlined, Outlines* o,
                        std::vector<char>* changed, std::vector<std::pair<int32_t, int32_t>>* shared)
{
    const Polygons& polys = s.polys;
    const size_t nPos = s.pos.size();
    // Faces using each position: the first two, and whether there are more.
    std::vector<int32_t> first(nPos, -1), second(nPos, -1);
    // A position that a kept triangle uses stays.
    std::vector<char> more(s.pinned.begin(), s.pinned.end());
    more.resize(nPos, 0);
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
    // Outline nodes by position, each position's in node order (counted
    // out by position).
    std::vector<std::pair<int32_t, int32_t>> byPos(o->corner.size());
    {
        std::vector<int32_t> at(nPos + 1, 0);
        for (const Corner& c : o->corner)
            ++at[size_t(c.pos) + 1];
        for (size_t v = 0; v < nPos; ++v)
            at[v + 1] += at[v];
        for (size_t n = 0; n < o->corner.size(); ++n)
            byPos[size_t(at[size_t(o->corner[n].pos)]++)] = {o->corner[n].pos, int32_t(n)};
    }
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
        shared->push_back({o->face[size_t(a)], o->face[size_t(b)]});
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

}  // namespace conforming
