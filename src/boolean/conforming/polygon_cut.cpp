// The cut of one polygon by itself: the fallback for faces whose outline
// cannot be cut, for polygons of unmerged faces, and for the triangles that
// take the place of flat ones.

#include "boolean/conforming/polygon_cut.h"

#include <array>
#include <vector>

#include "geometry/polygon_triangulation.h"

namespace conforming {

void CutPolygon(const Surface& s, const Corner* c, int32_t n, Triangles* out)
{
    if (n < 3)
        return;
    // A ring that passes one position twice (a needle's two sides, closer
    // than the on-edge distance, both took one seam point) is two rings
    // meeting there; one of two corners is a spike out and back, which
    // covers nothing and whose two edges are matched by each other's
    // neighbours.
    int32_t i = 0, j = 0;
    if (FirstRepeatedPosition(n, [c](int32_t k) { return c[k].pos; }, &i, &j)) {
        std::vector<Corner> ring(c + j, c + n);
        ring.insert(ring.end(), c, c + i);
        CutPolygon(s, c + i, j - i, out);
        CutPolygon(s, ring.data(), int32_t(ring.size()), out);
        return;
    }
    if (n == 3) {
        out->push_back({c[0], c[1], c[2]});
        return;
    }
    const Projection proj(PolygonNormal(s, c, n));
    std::vector<PolygonPoint> pts;
    std::vector<int32_t> outer;
    pts.reserve(size_t(n));
    outer.reserve(size_t(n));
    for (int32_t k = 0; k < n; ++k) {
        pts.push_back(proj(s.posD[size_t(c[k].pos)]));
        outer.push_back(k);
    }
    std::vector<std::array<int32_t, 3>> local;
    // A polygon too thin for ears of the snap distance's height is cut by
    // exact turns instead.
    bool cut = TriangulatePolygon(pts, outer, {}, s.snap, &local);
    if (!cut && TriangulatePolygon(pts, outer, {}, 0.0, &local)) {
        ++s.trace->earsByExactTurns;
        cut = true;
    }
    if (cut) {
        for (const auto& t : local)
            out->push_back({c[t[0]], c[t[1]], c[t[2]]});
        return;
    }
    // A polygon that is no simple polygon in its plane (a sliver thinner
    // than the snap distance that the snap has folded): a fan from its first
    // corner still walks every edge of it once, so its neighbours stay
    // closed; only fan triangles with two corners in one position, or none
    // of area, are left out (the flat ones are mended afterwards).
    ++s.trace->polygonsFanned;
    for (int32_t k = 1; k + 1 < n; ++k) {
        const Corner &c0 = c[0], &c1 = c[k], &c2 = c[k + 1];
        if (c0.pos == c1.pos || c1.pos == c2.pos || c2.pos == c0.pos)
            continue;
        const D3 e = Cross(Sub(s.posD[size_t(c1.pos)], s.posD[size_t(c0.pos)]),
                           Sub(s.posD[size_t(c2.pos)], s.posD[size_t(c0.pos)]));
        if (Dot(e, e) > 0.0)
            out->push_back({c0, c1, c2});
    }
}

}  // namespace conforming
