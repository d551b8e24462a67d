// Mending the places where the surface is still not closed: the triangles on
// unmatched edges, taken out together with the others on such edges that
// they touch, leave a hole whose rim the surrounding triangles define; one
// simple rim is covered anew by a cut of that loop.

#include "boolean/conforming/mend.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "boolean/conforming/polygon_cut.h"
#include "boolean/shared_key_groups.h"
#include "geometry/tolerances.h"

namespace conforming {

namespace {

inline int64_t Key(int32_t from, int32_t to) { return (int64_t(from) << 32) | int64_t(uint32_t(to)); }

// Rims longer than this are left alone: the place is no small one.
constexpr size_t kMaxRimEdges = 64;

double TriangleArea(const Surface& s, const std::array<Corner, 3>& t)
{
    const D3 n = Cross(Sub(s.posD[size_t(t[1].pos)], s.posD[size_t(t[0].pos)]),
                       Sub(s.posD[size_t(t[2].pos)], s.posD[size_t(t[0].pos)]));
    return 0.5 * std::sqrt(Dot(n, n));
}

// The signed volume of the tetrahedron of a triangle and `origin`.
double TriangleVolume(const Surface& s, const std::array<Corner, 3>& t, const D3& origin)
{
    const D3 a = Sub(s.posD[size_t(t[0].pos)], origin), b = Sub(s.posD[size_t(t[1].pos)], origin),
             c = Sub(s.posD[size_t(t[2].pos)], origin);
    return Dot(a, Cross(b, c)) / 6.0;
}

}  // namespace

void MendUnmatchedEdges(Surface* s, Triangles* tris)
{
    // How often each directed edge is walked, kept triangles included.
    const TriangleEdges edges(*tris, s->pos.size());
    auto count = [&](int32_t u, int32_t v) { return edges.walked(u, v) + (s->keptEdges.walks(u, v) ? 1 : 0); };
    auto matched = [&](int32_t u, int32_t v) { return count(u, v) == 1 && count(v, u) == 1; };

    std::vector<int32_t> bad;
    for (size_t t = 0; t < tris->size(); ++t)
        for (int k = 0; k < 3; ++k)
            if (!matched((*tris)[t][size_t(k)].pos, (*tris)[t][size_t((k + 1) % 3)].pos)) {
                bad.push_back(int32_t(t));
                break;
            }
    if (bad.empty())
        return;

    // Places: the triangles on unmatched edges, joined where they share a
    // position.
    std::vector<std::pair<int32_t, int32_t>> byPos;
    for (size_t i = 0; i < bad.size(); ++i)
        for (int k = 0; k < 3; ++k)
            byPos.push_back({(*tris)[size_t(bad[i])][size_t(k)].pos, int32_t(i)});
    std::vector<std::pair<int32_t, int32_t>> places = GroupBySharedKeys(std::move(byPos), bad.size());  // (root, triangle)
    for (auto& p : places)
        p.second = bad[size_t(p.second)];

    std::vector<char> drop(tris->size(), 0);
    Triangles added;
    std::unordered_map<int64_t, int32_t> inside, coverWalks;
    Triangles cover;
    std::vector<std::pair<int32_t, int32_t>> rim;  // directed edges the cover must walk
    std::vector<Corner> ring, cornerAt;
    for (size_t i = 0; i < places.size();) {
        size_t j = i;
        while (j < places.size() && places[j].first == places[i].first)
            ++j;
        const size_t first = i;
        i = j;
        // The walks of the place's own triangles.
        inside.clear();
        for (size_t q = first; q < j; ++q) {
            const auto& t = (*tris)[size_t(places[q].second)];
            for (int k = 0; k < 3; ++k)
                ++inside[Key(t[size_t(k)].pos, t[size_t((k + 1) % 3)].pos)];
        }
        auto own = [&](int32_t u, int32_t v) {
            const auto it = inside.find(Key(u, v));
            return it == inside.end() ? 0 : it->second;
        };
        // The rest of the surface walks each edge of the place some times
        // each way; the cover must make that once each way where the rest
        // walks it at all. Edges the rest walks neither way lie inside the
        // hole; ones it walks both ways need nothing.
        auto rest = [&](int32_t u, int32_t v) { return count(u, v) - own(u, v); };
        rim.clear();
        bool usable = true;
        for (const auto& e : inside) {
            const int32_t u = int32_t(e.first >> 32), v = int32_t(uint32_t(e.first & 0xffffffff));
            const int32_t forth = rest(u, v), back = rest(v, u);
            if (forth > 1 || back > 1) {
                usable = false;
                break;
            }
            if (forth == 1 && back == 0)
                rim.push_back({v, u});
            else if (forth == 0 && back == 1)
                rim.push_back({u, v});
        }
        if (!usable || rim.size() < 3 || rim.size() > kMaxRimEdges)
            continue;
        std::sort(rim.begin(), rim.end());
        rim.erase(std::unique(rim.begin(), rim.end()), rim.end());
        // One simple loop: every position leaves once.
        bool simple = true;
        for (size_t r = 1; r < rim.size() && simple; ++r)
            simple = rim[r].first != rim[r - 1].first;
        if (!simple)
            continue;
        ring.clear();
        int32_t at = rim[0].first;
        for (size_t step = 0; step < rim.size(); ++step) {
            const auto it = std::lower_bound(rim.begin(), rim.end(), std::make_pair(at, INT32_MIN));
            if (it == rim.end() || it->first != at) {
                simple = false;
                break;
            }
            // The corner's attributes from a triangle of the place there.
            Corner c{at, -1};
            for (size_t q = first; q < j && c.attr < 0; ++q)
                for (const Corner& k : (*tris)[size_t(places[q].second)])
                    if (k.pos == at) {
                        c.attr = k.attr;
                        break;
                    }
            ring.push_back(c);
            at = it->second;
        }
        if (!simple || at != rim[0].first || ring.size() != rim.size())
            continue;
        bool attrs = true;
        for (const Corner& c : ring)
            attrs = attrs && c.attr >= 0;
        if (!attrs)
            continue;
        cover.clear();
        CutPolygon(*s, ring.data(), int32_t(ring.size()), &cover);
        // The cover together with the rest walks each of its edges once each
        // way (a cut whose diagonal the rest walks already would not).
        coverWalks.clear();
        for (const auto& t : cover)
            for (int k = 0; k < 3; ++k)
                ++coverWalks[Key(t[size_t(k)].pos, t[size_t((k + 1) % 3)].pos)];
        auto covered = [&](int32_t u, int32_t v) {
            const auto it = coverWalks.find(Key(u, v));
            return it == coverWalks.end() ? 0 : it->second;
        };
        bool fits = !cover.empty();
        for (const auto& e : coverWalks) {
            const int32_t u = int32_t(e.first >> 32), v = int32_t(uint32_t(e.first & 0xffffffff));
            fits = fits && rest(u, v) + covered(u, v) == 1 && rest(v, u) + covered(v, u) == 1;
        }
        // The cover spans what the place spanned, and at most a seam gap's
        // width more along its rim: a place around a hole that is no gap
        // (the open boundary of a one-sided selection) is not closed.
        // And it lies where the place lay: the two enclose no more volume
        // between them than a seam gap's width over their area.
        double placeArea = 0.0, coverArea = 0.0, rimLength = 0.0, between = 0.0;
        const D3& origin = s->posD[size_t(ring[0].pos)];
        for (size_t q = first; q < j; ++q) {
            placeArea += TriangleArea(*s, (*tris)[size_t(places[q].second)]);
            between += TriangleVolume(*s, (*tris)[size_t(places[q].second)], origin);
        }
        for (const auto& t : cover) {
            coverArea += TriangleArea(*s, t);
            between -= TriangleVolume(*s, t, origin);
        }
        for (const auto& e : rim) {
            const D3 d = Sub(s->posD[size_t(e.second)], s->posD[size_t(e.first)]);
            rimLength += std::sqrt(Dot(d, d));
        }
        const double gap = tol::kSeamGapOfSnap * s->snap;
        if (!fits || coverArea > placeArea + gap * rimLength ||
            std::fabs(between) > gap * std::max(placeArea, coverArea))
            continue;
        ++s->trace->placesMended;
        for (size_t q = first; q < j; ++q)
            drop[size_t(places[q].second)] = 1;
        added.insert(added.end(), cover.begin(), cover.end());
    }
    size_t w = 0;
    for (size_t t = 0; t < tris->size(); ++t)
        if (!drop[t])
            (*tris)[w++] = (*tris)[t];
    tris->resize(w);
    tris->insert(tris->end(), added.begin(), added.end());
}

}  // namespace conforming
