// Flat triangles that cover again what their neighbours cover: made where a
// face's polygon was no simple polygon in its plane and was cut as a fan, or
// where a narrow gap was zipped. Each leaves its long side walked by nothing
// else and its short sides walked twice.

#include "boolean/conforming_flats.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace conforming {

namespace {

bool Flat(const Surface& s, const std::array<Corner, 3>& t)
{
    return !IsTriangle(s.posD[size_t(t[0].pos)], s.posD[size_t(t[1].pos)], s.posD[size_t(t[2].pos)], s.onEdge);
}

inline int64_t Key(int32_t from, int32_t to) { return (int64_t(from) << 32) | int64_t(uint32_t(to)); }

// Flat triangles dropped in one sweep may let others go in the next.
constexpr int kDropSweeps = 4;

}  // namespace

void DropSurplusFlatTriangles(const Surface& s, Triangles* tris)
{
    std::vector<int32_t> flats;
    for (size_t t = 0; t < tris->size(); ++t)
        if (Flat(s, (*tris)[t]))
            flats.push_back(int32_t(t));
    if (flats.empty())
        return;
    // How often each directed edge between corners of flat triangles is
    // walked (kept triangles included).
    std::vector<char> atFlat(s.pos.size(), 0);
    for (int32_t t : flats)
        for (int k = 0; k < 3; ++k)
            atFlat[size_t((*tris)[size_t(t)][size_t(k)].pos)] = 1;
    std::unordered_map<int64_t, int32_t> walks;
    for (const auto& t : *tris)
        for (int k = 0; k < 3; ++k) {
            const int32_t u = t[size_t(k)].pos, v = t[size_t((k + 1) % 3)].pos;
            if (atFlat[size_t(u)] && atFlat[size_t(v)])
                ++walks[Key(u, v)];
        }
    auto count = [&](int32_t u, int32_t v) {
        const auto it = walks.find(Key(u, v));
        return (it == walks.end() ? 0 : it->second) + (s.keptEdges.walks(u, v) ? 1 : 0);
    };
    // An edge is matched when it is walked once each way.
    auto unmatched = [&](int32_t u, int32_t v, int32_t less) {
        const int32_t forth = count(u, v) - less, back = count(v, u);
        return forth == 0 && back == 0 ? 0 : (forth == 1 && back == 1 ? 0 : 1);
    };
    std::vector<char> drop(tris->size(), 0);
    bool any = false;
    for (int sweep = 0; sweep < kDropSweeps; ++sweep) {
        bool changed = false;
        for (int32_t t : flats) {
            if (drop[size_t(t)])
                continue;
            const auto& tri = (*tris)[size_t(t)];
            int32_t before = 0, after = 0;
            for (int k = 0; k < 3; ++k) {
                const int32_t u = tri[size_t(k)].pos, v = tri[size_t((k + 1) % 3)].pos;
                before += unmatched(u, v, 0);
                after += unmatched(u, v, 1);
            }
            if (after >= before)
                continue;
            for (int k = 0; k < 3; ++k)
                --walks[Key(tri[size_t(k)].pos, tri[size_t((k + 1) % 3)].pos)];
            drop[size_t(t)] = 1;
            changed = any = true;
        }
        if (!changed)
            break;
    }
    if (!any)
        return;
    size_t w = 0;
    for (size_t t = 0; t < tris->size(); ++t)
        if (!drop[t])
            (*tris)[w++] = (*tris)[t];
    tris->resize(w);
}

}  // namespace conforming
