// The outline of a face: traced edge by edge, turning least to the left
// where it touches itself.

#include "boolean/conforming/outlines.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "geometry/polygon_triangulation.h"

namespace conforming {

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

// The outline of merged face `face`. Every polygon is a closed ring, so each
// position of a face is left as often as it is entered; taking out edges
// walked both ways in pairs keeps that so, and a walk over the edges that
// stay can only end where it began: with the edges matched one for one the
// outline always closes. False (nothing added, the face cut polygon by
// polygon) only were that ever not so.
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

std::vector<char> TraceOutlines(const Surface& s, const Edges& edges, const Faces& f, Outlines* out)
{
    Outlines& o = *out;
    o.reserve(s.polys.corners.size());
    std::vector<char> traced(size_t(f.count()), 0);
    for (int32_t face = 0; face < f.count(); ++face)
        if (f.merged[size_t(face)])
            traced[size_t(face)] = TraceOutline(s, edges, f, face, &o) ? 1 : 0;
    // The loops of each face, in order.
    o.faceLoopStart.assign(size_t(f.count()) + 1, 0);
    o.faceLoops.resize(o.loopStart.size());
    for (size_t l = 0; l < o.loopStart.size(); ++l)
        ++o.faceLoopStart[size_t(o.loopFace[l]) + 1];
    for (size_t face = 0; face < size_t(f.count()); ++face)
        o.faceLoopStart[face + 1] += o.faceLoopStart[face];
    {
        std::vector<int32_t> fill(o.faceLoopStart.begin(), o.faceLoopStart.end() - 1);
        for (size_t l = 0; l < o.loopStart.size(); ++l)
            o.faceLoops[size_t(fill[size_t(o.loopFace[l])]++)] = int32_t(l);
    }
    return traced;
}

}  // namespace conforming
