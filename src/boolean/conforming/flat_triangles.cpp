// Flat triangles that cover again what their neighbours cover: made where a
// face's polygon was no simple polygon in its plane and was cut as a fan, or
// where a narrow gap was zipped. Each leaves its long side walked by nothing
// else and its short sides walked twice.

#include "boolean/conforming/flat_triangles.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "boolean/shared_key_groups.h"
#include "geometry/tolerances.h"

namespace conforming {

namespace {

// A sliver no wider than a seam gap: a corner within that of the line
// through the other two.
bool Flat(const Surface& s, const std::array<Corner, 3>& t)
{
    return !IsTriangle(s.posD[size_t(t[0].pos)], s.posD[size_t(t[1].pos)], s.posD[size_t(t[2].pos)],
                       tol::kSeamGapOfSnap * s.snap);
}

// The flat triangles of `tris`, by index.
std::vector<int32_t> FlatOnes(const Surface& s, const Triangles& tris)
{
    std::vector<int32_t> flat;
    for (size_t t = 0; t < tris.size(); ++t)
        if (Flat(s, tris[t]))
            flat.push_back(int32_t(t));
    return flat;
}

inline int64_t Key(int32_t from, int32_t to) { return (int64_t(from) << 32) | int64_t(uint32_t(to)); }

// How often each of a set of directed edges is walked: the keys pushed, then
// counted into lists by first position, each sorted by the second.
struct EdgeWalks {
    std::vector<int64_t> keys;

    // `positions`: more than any position in a key (or asked about later).
    void count(size_t positions)
    {
        start.assign(positions + 1, 0);
        for (int64_t k : keys)
            ++start[size_t(k >> 32) + 1];
        for (size_t p = 0; p < positions; ++p)
            start[p + 1] += start[p];
        to.resize(keys.size());
        {
            // Each list's start serves as its cursor, and the starts move back
            // up by one after.
            int32_t* cursor = start.data();
            for (int64_t k : keys)
                to[size_t(cursor[size_t(k >> 32)]++)] = int32_t(uint32_t(k & 0xffffffff));
            for (size_t p = positions; p > 0; --p)
                cursor[p] = cursor[p - 1];
            cursor[0] = 0;
        }
        keys.clear();
        // Each list sorted and its repeats counted, moved down in place.
        walks.resize(to.size());
        int32_t w = 0;
        for (size_t p = 0; p < positions; ++p) {
            const int32_t b = start[p], e = start[p + 1];
            start[p] = w;
            std::sort(to.begin() + b, to.begin() + e);
            for (int32_t i = b; i < e;) {
                int32_t j = i;
                while (j < e && to[size_t(j)] == to[size_t(i)])
                    ++j;
                to[size_t(w)] = to[size_t(i)];
                walks[size_t(w)] = j - i;
                ++w;
                i = j;
            }
        }
        start[positions] = w;
        to.resize(size_t(w));
        walks.resize(size_t(w));
    }

    // 0 for an edge neither in the table nor added since.
    int32_t of(int64_t key) const
    {
        const int32_t i = find(key);
        if (i >= 0)
            return walks[size_t(i)];
        const auto e = added.find(key);
        return e == added.end() ? 0 : e->second;
    }

    // The count of an edge, added (at 0) when new.
    int32_t& at(int64_t key)
    {
        const int32_t i = find(key);
        if (i >= 0)
            return walks[size_t(i)];
        return added[key];
    }

private:
    int32_t find(int64_t key) const
    {
        const size_t from = size_t(key >> 32);
        const int32_t v = int32_t(uint32_t(key & 0xffffffff));
        const int32_t* b = to.data() + start[from];
        const int32_t* e = to.data() + start[from + 1];
        const int32_t* i = e - b > kSortedListFrom ? std::lower_bound(b, e, v) : std::find(b, e, v);
        return i != e && *i == v ? int32_t(i - to.data()) : -1;
    }

    std::vector<int32_t> start, to, walks;
    std::map<int64_t, int32_t> added;  // edges first walked after counting
};

// Flat triangles dropped in one sweep may let others go in the next.
constexpr int kDropSweeps = 4;

}  // namespace

bool DropSurplusFlatTriangles(const Surface& s, Triangles* tris)
{
    std::vector<int32_t> flats = FlatOnes(s, *tris);
    if (flats.empty())
        return false;
    // How often each directed edge between corners of flat triangles is
    // walked (kept triangles included).
    std::vector<char> atFlat(s.pos.size(), 0);
    for (int32_t t : flats)
        for (int k = 0; k < 3; ++k)
            atFlat[size_t((*tris)[size_t(t)][size_t(k)].pos)] = 1;
    // A table sorted by edge; every edge of a flat triangle is in it.
    EdgeWalks walks;
    for (const auto& t : *tris)
        for (int k = 0; k < 3; ++k) {
            const int32_t u = t[size_t(k)].pos, v = t[size_t((k + 1) % 3)].pos;
            if (atFlat[size_t(u)] && atFlat[size_t(v)])
                walks.keys.push_back(Key(u, v));
        }
    walks.count(s.pos.size());
    auto count = [&](int32_t u, int32_t v) { return walks.of(Key(u, v)) + (s.keptEdges.walks(u, v) ? 1 : 0); };
    // Only slivers on an unmatched edge can be surplus.
    flats.erase(std::remove_if(flats.begin(), flats.end(),
                               [&](int32_t t) {
                                   const auto& tri = (*tris)[size_t(t)];
                                   for (int k = 0; k < 3; ++k) {
                                       const int32_t u = tri[size_t(k)].pos, v = tri[size_t((k + 1) % 3)].pos;
                                       if (count(u, v) != 1 || count(v, u) != 1)
                                           return false;
                                   }
                                   return true;
                               }),
                flats.end());
    if (flats.empty())
        return false;
    std::vector<char> drop(tris->size(), 0);
    // Whether dropping the flat triangles `group` leaves fewer edges
    // unmatched; if so they are dropped.
    std::vector<int64_t> touched;
    auto tryDrop = [&](const std::vector<int32_t>& group) {
        touched.clear();
        for (int32_t t : group)
            for (int k = 0; k < 3; ++k) {
                const int32_t u = (*tris)[size_t(t)][size_t(k)].pos, v = (*tris)[size_t(t)][size_t((k + 1) % 3)].pos;
                touched.push_back(Key(std::min(u, v), std::max(u, v)));
            }
        std::sort(touched.begin(), touched.end());
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        // An edge is matched when it is walked once each way (or not at all).
        auto unmatchedEdges = [&]() {
            int32_t n = 0;
            for (int64_t e : touched) {
                const int32_t u = int32_t(e >> 32), v = int32_t(uint32_t(e & 0xffffffff));
                const int32_t forth = count(u, v), back = count(v, u);
                n += (forth == 0 && back == 0) || (forth == 1 && back == 1) ? 0 : 1;
            }
            return n;
        };
        const int32_t before = unmatchedEdges();
        for (int32_t t : group)
            for (int k = 0; k < 3; ++k)
                --walks.at(Key((*tris)[size_t(t)][size_t(k)].pos, (*tris)[size_t(t)][size_t((k + 1) % 3)].pos));
        if (unmatchedEdges() < before) {
            for (int32_t t : group)
                drop[size_t(t)] = 1;
            return true;
        }
        for (int32_t t : group)
            for (int k = 0; k < 3; ++k)
                ++walks.at(Key((*tris)[size_t(t)][size_t(k)].pos, (*tris)[size_t(t)][size_t((k + 1) % 3)].pos));
        return false;
    };
    bool any = false;
    std::vector<int32_t> group(1);
    for (int sweep = 0; sweep < kDropSweeps; ++sweep) {
        bool changed = false;
        // One at a time.
        for (int32_t t : flats) {
            if (drop[size_t(t)])
                continue;
            group[0] = t;
            if (tryDrop(group))
                changed = any = true;
        }
        // Flat triangles that share edges, together (a fan of flat triangles
        // across a sliver covers it only as a whole).
        std::vector<int64_t> edgeOf;
        for (int32_t t : flats)
            if (!drop[size_t(t)])
                for (int k = 0; k < 3; ++k) {
                    const int32_t u = (*tris)[size_t(t)][size_t(k)].pos, v = (*tris)[size_t(t)][size_t((k + 1) % 3)].pos;
                    edgeOf.push_back(Key(std::min(u, v), std::max(u, v)));
                }
        std::vector<int32_t> live;
        for (int32_t t : flats)
            if (!drop[size_t(t)])
                live.push_back(t);
        // Components by shared edges.
        std::vector<std::pair<int64_t, int32_t>> byEdge;
        for (size_t i = 0; i < live.size(); ++i)
            for (int k = 0; k < 3; ++k)
                byEdge.push_back({edgeOf[i * 3 + size_t(k)], int32_t(i)});
        std::vector<std::pair<int32_t, int32_t>> byRoot = GroupBySharedKeys(std::move(byEdge), live.size());
        for (auto& g : byRoot)
            g.second = live[size_t(g.second)];
        for (size_t i = 0; i < byRoot.size();) {
            size_t j = i;
            group.clear();
            while (j < byRoot.size() && byRoot[j].first == byRoot[i].first)
                group.push_back(byRoot[j++].second);
            if (group.size() > 1 && tryDrop(group))
                changed = any = true;
            i = j;
        }
        group.assign(1, 0);
        if (!changed)
            break;
    }
    if (!any)
        return false;
    size_t w = 0;
    for (size_t t = 0; t < tris->size(); ++t)
        if (!drop[t])
            (*tris)[w++] = (*tris)[t];
    tris->resize(w);
    return true;
}

void FlipSliversOffDoubledEdges(const Surface& s, Triangles* tris)
{
    std::vector<int32_t> slivers = FlatOnes(s, *tris);
    if (slivers.empty())
        return;
    // The long side of each sliver: the corner before it.
    auto longSide = [&](int32_t t) {
        const auto& S = (*tris)[size_t(t)];
        int longest = 0;
        double best = -1.0;
        for (int k = 0; k < 3; ++k) {
            const D3 e = Sub(s.posD[size_t(S[size_t((k + 1) % 3)].pos)], s.posD[size_t(S[size_t(k)].pos)]);
            if (Dot(e, e) > best) {
                best = Dot(e, e);
                longest = k;
            }
        }
        return longest;
    };
    // First only the walks of the slivers' long sides: most are walked
    // twice, and then there is nothing to do.
    {
        std::vector<char> atSide(s.pos.size(), 0);
        for (int32_t t : slivers) {
            const int k = longSide(t);
            atSide[size_t((*tris)[size_t(t)][size_t(k)].pos)] = 1;
            atSide[size_t((*tris)[size_t(t)][size_t((k + 1) % 3)].pos)] = 1;
        }
        EdgeWalks sideWalks;
        for (const auto& t : *tris)
            for (int k = 0; k < 3; ++k) {
                const int32_t u = t[size_t(k)].pos, v = t[size_t((k + 1) % 3)].pos;
                if (atSide[size_t(u)] && atSide[size_t(v)])
                    sideWalks.keys.push_back(Key(std::min(u, v), std::max(u, v)));
            }
        sideWalks.count(s.pos.size());
        slivers.erase(std::remove_if(slivers.begin(), slivers.end(),
                                     [&](int32_t t) {
                                         const int k = longSide(t);
                                         const int32_t u = (*tris)[size_t(t)][size_t(k)].pos,
                                                       v = (*tris)[size_t(t)][size_t((k + 1) % 3)].pos;
                                         return sideWalks.of(Key(std::min(u, v), std::max(u, v))) <= 2;
                                     }),
                      slivers.end());
        if (slivers.empty())
            return;
    }
    std::vector<char> atSliver(s.pos.size(), 0);
    for (int32_t t : slivers)
        for (int k = 0; k < 3; ++k)
            atSliver[size_t((*tris)[size_t(t)][size_t(k)].pos)] = 1;
    // The walks of the edges at those slivers' corners, and the triangles
    // walking the edges between two such corners.
    EdgeWalks walks;
    std::unordered_multimap<int64_t, int32_t> walkedBy;
    for (size_t t = 0; t < tris->size(); ++t)
        for (int k = 0; k < 3; ++k) {
            const int32_t u = (*tris)[t][size_t(k)].pos, v = (*tris)[t][size_t((k + 1) % 3)].pos;
            if (atSliver[size_t(u)] || atSliver[size_t(v)])
                walks.keys.push_back(Key(u, v));
            if (atSliver[size_t(u)] && atSliver[size_t(v)])
                walkedBy.insert({Key(u, v), int32_t(t)});
        }
    walks.count(s.pos.size());
    auto count = [&](int32_t u, int32_t v) { return walks.of(Key(u, v)) + (s.keptEdges.walks(u, v) ? 1 : 0); };
    auto normal = [&](int32_t a, int32_t b, int32_t c) {
        return Cross(Sub(s.posD[size_t(b)], s.posD[size_t(a)]), Sub(s.posD[size_t(c)], s.posD[size_t(a)]));
    };
    std::vector<char> changed(tris->size(), 0);
    for (int32_t t : slivers) {
        if (changed[size_t(t)])
            continue;
        const auto S = (*tris)[size_t(t)];
        // The long side a -> b, opposite the middle corner m.
        const int longest = longSide(t);
        const Corner ca = S[size_t(longest)], cb = S[size_t((longest + 1) % 3)], cm = S[size_t((longest + 2) % 3)];
        const int32_t a = ca.pos, b = cb.pos, m = cm.pos;
        if (count(a, b) + count(b, a) <= 2)
            continue;
        // The neighbour across the long side that the flip fits best: the
        // one whose two new triangles both keep its facing, the widest.
        int32_t pick = -1;
        double pickHeight = 0.0;
        const auto range = walkedBy.equal_range(Key(b, a));
        for (auto it = range.first; it != range.second; ++it) {
            const int32_t n = it->second;
            if (n == t || changed[size_t(n)])
                continue;
            const auto& N = (*tris)[size_t(n)];
            int32_t c = -1;
            for (const Corner& q : N)
                if (q.pos != a && q.pos != b)
                    c = q.pos;
            if (c < 0 || c == m || count(c, m) != 0 || count(m, c) != 0)
                continue;
            const D3 nN = normal(b, a, c);
            if (!(Dot(normal(a, c, m), nN) > 0.0) || !(Dot(normal(c, b, m), nN) > 0.0))
                continue;
            const double height = std::sqrt(Dot(nN, nN));
            if (height > pickHeight) {
                pickHeight = height;
                pick = n;
            }
        }
        if (pick < 0)
            continue;
        const auto N = (*tris)[size_t(pick)];
        Corner cc{-1, -1};
        for (const Corner& q : N)
            if (q.pos != a && q.pos != b)
                cc = q;
        // The quad a, c, b, m with the diagonal c - m for a - b.
        ++s.trace->sliversFlipped;
        (*tris)[size_t(t)] = {ca, cc, cm};
        (*tris)[size_t(pick)] = {cc, cb, cm};
        changed[size_t(t)] = changed[size_t(pick)] = 1;
        --walks.at(Key(a, b));
        --walks.at(Key(b, a));
        ++walks.at(Key(cc.pos, m));
        ++walks.at(Key(m, cc.pos));
    }
}

}  // namespace conforming
