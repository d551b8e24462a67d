// Gaps along seams: the open edges that remain after the snap and the
// T-junction splits, traced into loops and zipped where a loop is two paths
// of one narrow stretch.

#include "boolean/conforming/seam_gaps.h"

#include "boolean/conforming/polygon_cut.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace conforming {

namespace {

struct DirectedEdge {
    int64_t key;  // from << 32 | to
    int32_t tri;
    int32_t k;  // the edge runs from corner k to corner k + 1
};

inline int64_t Key(int32_t from, int32_t to) { return (int64_t(from) << 32) | int64_t(uint32_t(to)); }
inline int32_t From(int64_t key) { return int32_t(key >> 32); }
inline int32_t To(int64_t key) { return int32_t(uint32_t(key & 0xffffffff)); }

struct Split {
    int32_t tri;
    int32_t k;
    double t;  // along the edge
    int32_t pos;
};

// Loops longer than this many edges are not one narrow stretch of a seam.
constexpr size_t kMaxLoopEdges = 64;

}  // namespace

void CloseSeamGaps(Surface* s, double width, Triangles* tris)
{
    if (!(width > 0.0))
        return;
    // Edges by first position.
    const TriangleEdges edges(*tris, s->pos.size());
    auto walked = [&](int32_t from, int32_t to) { return edges.walked(from, to); };
    // Open: walked once one way and never the other, also not by a kept
    // triangle.
    std::vector<DirectedEdge> open;
    for (size_t t = 0; t < tris->size(); ++t)
        for (int k = 0; k < 3; ++k) {
            const int32_t from = (*tris)[t][size_t(k)].pos, to = (*tris)[t][size_t((k + 1) % 3)].pos;
            if (walked(to, from) == 0 && walked(from, to) == 1 && !s->keptEdges.walks(to, from))
                open.push_back({Key(from, to), int32_t(t), k});
        }
    if (open.empty())
        return;
    std::sort(open.begin(), open.end(), [](const DirectedEdge& x, const DirectedEdge& y) { return x.key < y.key; });
    // Open edges by their first position.
    std::vector<char> used(open.size(), 0);
    auto outOf = [&](int32_t v, size_t* b, size_t* e) {
        const auto lo = std::lower_bound(open.begin(), open.end(), Key(v, 0),
                                         [](const DirectedEdge& a, int64_t key) { return a.key < key; });
        const auto hi = std::lower_bound(open.begin(), open.end(), Key(v + 1, 0),
                                         [](const DirectedEdge& a, int64_t key) { return a.key < key; });
        *b = size_t(lo - open.begin());
        *e = size_t(hi - open.begin());
    };

    std::vector<Split> splits;
    std::vector<std::vector<Corner>> fills;  // loops to be covered, walked the other way
    std::vector<size_t> loop;
    const std::vector<D3>& P = s->posD;
    for (size_t start = 0; start < open.size(); ++start) {
        if (used[start])
            continue;
        // Trace a loop: at each position the unused open edge that turns back
        // the most, so that two stretches meeting at one point stay apart.
        loop.clear();
        size_t cur = start;
        bool closed = false;
        while (loop.size() <= kMaxLoopEdges) {
            used[cur] = 1;
            loop.push_back(cur);
            const int32_t from = From(open[cur].key), at = To(open[cur].key);
            if (at == From(open[start].key)) {
                closed = true;
                break;
            }
            size_t b = 0, e = 0;
            outOf(at, &b, &e);
            size_t best = open.size();
            double bestCos = HUGE_VAL;
            const D3 back = Sub(P[size_t(from)], P[size_t(at)]);
            const double lb = std::sqrt(Dot(back, back));
            for (size_t i = b; i < e; ++i) {
                if (used[i] && i != start)
                    continue;
                const D3 d = Sub(P[size_t(To(open[i].key))], P[size_t(at)]);
                const double ld = std::sqrt(Dot(d, d));
                const double c = -Dot(back, d) / (lb * ld);  // -1 when it runs straight back
                if (c < bestCos) {
                    bestCos = c;
                    best = i;
                }
            }
            if (best == open.size() || (used[best] && best != start))
                break;
            if (best == start) {
                closed = true;
                break;
            }
            cur = best;
        }
        if (!closed || loop.size() < 3)
            continue;
        // The stretch: the two loop positions farthest apart.
        const size_t n = loop.size();
        size_t i1 = 0, i2 = 0;
        double far2 = -1.0;
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1; j < n; ++j) {
                const D3 d = Sub(P[size_t(From(open[loop[j]].key))], P[size_t(From(open[loop[i]].key))]);
                if (Dot(d, d) > far2) {
                    far2 = Dot(d, d);
                    i1 = i;
                    i2 = j;
                }
            }
        const D3 a = P[size_t(From(open[loop[i1]].key))];
        const D3 chord = Sub(P[size_t(From(open[loop[i2]].key))], a);
        const double len2 = Dot(chord, chord);
        if (!(len2 > 0.0))
            continue;
        std::vector<double> t(n);
        bool narrow = true;
        for (size_t i = 0; i < n && narrow; ++i) {
            const D3 q = Sub(P[size_t(From(open[loop[i]].key))], a);
            t[i] = Dot(q, chord) / len2;
            const D3 off{q.x - t[i] * chord.x, q.y - t[i] * chord.y, q.z - t[i] * chord.z};
            narrow = Dot(off, off) <= width * width;
        }
        if (!narrow)
            continue;
        // Forward path i1 -> i2 must rise in t, the way back fall.
        bool monotone = true;
        for (size_t step = 0; step + 1 < n && monotone; ++step) {
            const size_t i = (i1 + step) % n, j = (i + 1) % n;
            const bool forward = ((i - i1 + n) % n) < ((i2 - i1 + n) % n);
            monotone = forward ? t[j] > t[i] : t[j] < t[i];
        }
        if (!monotone) {
            // The two sides cross each other along the stretch (points of
            // each on both sides of the other's edges): the loop, walked
            // the other way, is cut into triangles of its own, which cover
            // no more than the narrow stretch.
            fills.emplace_back();
            for (size_t i = n; i-- > 0;)
                fills.back().push_back((*tris)[size_t(open[loop[i]].tri)][size_t(open[loop[i]].k)]);
            std::rotate(fills.back().begin(), fills.back().end() - 1, fills.back().end());
            continue;
        }
        // Each edge takes the positions of the other path that lie between
        // its ends along the stretch.
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            const double lo = std::min(t[i], t[j]), hi = std::max(t[i], t[j]);
            const bool forward = ((i - i1 + n) % n) < ((i2 - i1 + n) % n);
            for (size_t m = 0; m < n; ++m) {
                const bool otherForward = ((m - i1 + n) % n) < ((i2 - i1 + n) % n);
                if (otherForward == forward || m == i1 || m == i2 || !(t[m] > lo && t[m] < hi))
                    continue;
                const double along = (t[m] - t[i]) / (t[j] - t[i]);
                splits.push_back({open[loop[i]].tri, open[loop[i]].k, along, From(open[loop[m]].key)});
            }
        }
        ++s->trace->seamGapsZipped;
    }
    s->trace->seamGapsCovered += int64_t(fills.size());
    Triangles filled;
    for (const auto& ring : fills)
        CutPolygon(*s, ring.data(), int32_t(ring.size()), &filled);
    tris->insert(tris->end(), filled.begin(), filled.end());
    if (splits.empty())
        return;
    std::sort(splits.begin(), splits.end(), [](const Split& x, const Split& y) {
        return x.tri < y.tri || (x.tri == y.tri && (x.k < y.k || (x.k == y.k && x.t < y.t)));
    });

    // Cut each triangle with points on its edges: a fan from the corner
    // opposite the edge with the most points, which walks every edge once.
    Triangles out;
    out.reserve(tris->size() + splits.size() * 2);
    size_t sp = 0;
    std::vector<Corner> ring;
    for (size_t tIdx = 0; tIdx < tris->size(); ++tIdx) {
        const auto& tri = (*tris)[tIdx];
        if (sp >= splits.size() || splits[sp].tri != int32_t(tIdx)) {
            out.push_back(tri);
            continue;
        }
        ring.clear();
        int onEdge[3] = {0, 0, 0};
        size_t q = sp;
        for (int k = 0; k < 3; ++k) {
            ring.push_back(tri[size_t(k)]);
            for (; q < splits.size() && splits[q].tri == int32_t(tIdx) && splits[q].k == k; ++q) {
                const Corner &c0 = tri[size_t(k)], &c1 = tri[size_t((k + 1) % 3)];
                int32_t attr = 1;
                if (s->withAttrs) {
                    s->attrs.push_back(Lerp(s->attrs[size_t(c0.attr)], s->attrs[size_t(c1.attr)], float(splits[q].t)));
                    attr = int32_t(s->attrs.size()) - 1;
                }
                ring.push_back(Corner{splits[q].pos, attr});
                ++onEdge[k];
            }
        }
        sp = q;
        // The apex: the corner opposite the edge with the most points.
        int most = 0;
        for (int k = 1; k < 3; ++k)
            if (onEdge[k] > onEdge[most])
                most = k;
        const int apexCorner = (most + 2) % 3;
        size_t apex = 0;
        for (size_t i = 0; i < ring.size(); ++i)
            if (ring[i].pos == tri[size_t(apexCorner)].pos && ring[i].attr == tri[size_t(apexCorner)].attr) {
                apex = i;
                break;
            }
        const size_t m = ring.size();
        for (size_t i = 1; i + 1 < m; ++i) {
            const Corner& c1 = ring[(apex + i) % m];
            const Corner& c2 = ring[(apex + i + 1) % m];
            if (c1.pos == c2.pos || c1.pos == ring[apex].pos || c2.pos == ring[apex].pos)
                continue;
            out.push_back({ring[apex], c1, c2});
        }
    }
    tris->swap(out);
}

}  // namespace conforming
