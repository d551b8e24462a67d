// The points of an outline that a cut running past the other surface left
// on a straight edge between two faces.

#include "boolean/conforming/straight_points.h"

#include <algorithm>
#include <vector>

namespace conforming {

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
