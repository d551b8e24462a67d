#pragma once

// Pairs of triangles of a surface that cross or overlap each other, found by
// exact predicates on the float corners after exact position matching (two
// corners are one point only when their coordinates are equal). Triangles
// that share a corner or an edge are held to the same test: sharing a corner
// they may meet only there, sharing an edge only along it.
//
// What counts: an edge of one triangle passing through the inside of the
// other; two triangles in one plane whose insides overlap (a corner strictly
// inside the other, edges crossing, or two triangles folded onto each other
// across a shared edge); an edge from a shared corner running in the other
// triangle's plane into its inside. Mere touching (a corner lying exactly on
// the other triangle) is left alone.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include <meshcsg/SingleMesh.h>

#include "geometry/orient3d.h"
#include "mesh_checks.h"

namespace meshtest {

namespace crossing_detail {

// Sign of the orientation of a, b, c seen along coordinate axis k (the
// other two coordinates in cyclic order), exact: the 3D orientation against
// a point moved off a along that axis only.
inline int Orient2d(const Vector3& a, const Vector3& b, const Vector3& c, int k)
{
    Vector3 q = a;
    const float step = std::max(1.0f, std::fabs(a[k]));
    q[k] = a[k] + step;
    return Orient3dSign(a, b, c, q);
}

inline int Sgn(double v) { return v > 0.0 ? 1 : v < 0.0 ? -1 : 0; }

struct Tri {
    Vector3 p[3];
    int32_t id[3];
    float lo[3], hi[3];
};

inline int Shared(const Tri& t, const Tri& u, int at[3][2])
{
    int n = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (t.id[i] == u.id[j]) {
                at[n][0] = i;
                at[n][1] = j;
                ++n;
            }
    return n;
}

// Whether the segment p-q passes strictly through the inside of t.
inline bool SegmentPierces(const Vector3& p, const Vector3& q, const Tri& t)
{
    const int sp = Orient3dSign(t.p[0], t.p[1], t.p[2], p), sq = Orient3dSign(t.p[0], t.p[1], t.p[2], q);
    if (sp == 0 || sq == 0 || sp == sq)
        return false;
    const int s0 = Orient3dSign(p, q, t.p[0], t.p[1]);
    const int s1 = Orient3dSign(p, q, t.p[1], t.p[2]);
    const int s2 = Orient3dSign(p, q, t.p[2], t.p[0]);
    return s0 != 0 && s0 == s1 && s1 == s2;
}

// Dominant axis of t's normal.
inline int Axis(const Tri& t)
{
    const DVec n = Cross(Sub(ToD(t.p[1]), ToD(t.p[0])), Sub(ToD(t.p[2]), ToD(t.p[0])));
    const double a[3] = {std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)};
    return a[0] >= a[1] && a[0] >= a[2] ? 0 : a[1] >= a[2] ? 1 : 2;
}

// Whether x lies strictly inside t, all in t's plane, seen along axis k.
inline bool StrictlyInside(const Vector3& x, const Tri& t, int k)
{
    const int s0 = Orient2d(t.p[0], t.p[1], x, k), s1 = Orient2d(t.p[1], t.p[2], x, k),
              s2 = Orient2d(t.p[2], t.p[0], x, k);
    return s0 != 0 && s0 == s1 && s1 == s2;
}

// Whether the direction from t's corner c towards x lies strictly inside
// t's angle at c, seen along axis k.
inline bool InsideAngle(const Tri& t, int c, const Vector3& x, int k)
{
    const Vector3 &s = t.p[c], &a = t.p[(c + 1) % 3], &b = t.p[(c + 2) % 3];
    const int turn = Orient2d(s, a, b, k);
    return turn != 0 && Orient2d(s, a, x, k) == turn && Orient2d(s, x, b, k) == turn;
}

inline bool Overlap(const Tri& t, const Tri& u)
{
    int at[3][2];
    const int shared = Shared(t, u, at);
    if (shared == 3)
        return true;
    auto notShared = [&](int side, int i) {
        for (int s = 0; s < shared; ++s)
            if (at[s][side] == i)
                return false;
        return true;
    };
    bool coplanar = true;
    for (int i = 0; i < 3 && coplanar; ++i)
        coplanar = Orient3dSign(t.p[0], t.p[1], t.p[2], u.p[i]) == 0;
    if (coplanar) {
        const int k = Axis(t);
        if (shared == 2) {
            // Folded onto each other: the far corners on one side of the edge.
            const int ft = 3 - at[0][0] - at[1][0], fu = 3 - at[0][1] - at[1][1];
            const Vector3 &a = t.p[at[0][0]], &b = t.p[at[1][0]];
            const int st = Orient2d(a, b, t.p[ft], k), su = Orient2d(a, b, u.p[fu], k);
            return st != 0 && st == su;
        }
        for (int i = 0; i < 3; ++i) {
            if (notShared(1, i) && StrictlyInside(u.p[i], t, k))
                return true;
            if (notShared(0, i) && StrictlyInside(t.p[i], u, k))
                return true;
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const Vector3 &a = t.p[i], &b = t.p[(i + 1) % 3], &c = u.p[j], &d = u.p[(j + 1) % 3];
                const int o1 = Orient2d(a, b, c, k), o2 = Orient2d(a, b, d, k);
                const int o3 = Orient2d(c, d, a, k), o4 = Orient2d(c, d, b, k);
                if (o1 != 0 && o2 != 0 && o3 != 0 && o4 != 0 && o1 != o2 && o3 != o4)
                    return true;
            }
        if (shared == 1) {
            const int ct = at[0][0], cu = at[0][1];
            for (int i = 1; i < 3; ++i)
                if (InsideAngle(t, ct, u.p[(cu + i) % 3], k) || InsideAngle(u, cu, t.p[(ct + i) % 3], k))
                    return true;
        }
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (SegmentPierces(t.p[i], t.p[(i + 1) % 3], u) || SegmentPierces(u.p[i], u.p[(i + 1) % 3], t))
            return true;
    }
    if (shared == 1) {
        // An edge from the shared corner lying in the other's plane and
        // running into its inside.
        const int ct = at[0][0], cu = at[0][1];
        for (int i = 1; i < 3; ++i) {
            const Vector3& x = t.p[(ct + i) % 3];
            if (Orient3dSign(u.p[0], u.p[1], u.p[2], x) == 0 && InsideAngle(u, cu, x, Axis(u)))
                return true;
            const Vector3& y = u.p[(cu + i) % 3];
            if (Orient3dSign(t.p[0], t.p[1], t.p[2], y) == 0 && InsideAngle(t, ct, y, Axis(t)))
                return true;
        }
    }
    return false;
}

}  // namespace crossing_detail

// The number of crossing or overlapping pairs (counting stops at `limit`);
// degenerate triangles (two corners at one position, or collinear) are left
// out, as the closedness check counts them apart.
inline int32_t CrossingPairs(const SingleMesh& m, int32_t limit = 1000)
{
    using namespace crossing_detail;
    std::map<std::tuple<float, float, float>, int32_t> ids;
    std::vector<Tri> tris;
    for (int32_t t = 0; t < m.triangleArray.size(); ++t) {
        if (!TriangleValid(m, t))
            continue;
        Tri x;
        for (int k = 0; k < 3; ++k) {
            x.p[k] = m.positionArray[m.triangleArray[t][k]];
            x.id[k] = ids.emplace(std::make_tuple(x.p[k].x, x.p[k].y, x.p[k].z), int32_t(ids.size())).first->second;
        }
        if (x.id[0] == x.id[1] || x.id[1] == x.id[2] || x.id[2] == x.id[0])
            continue;
        bool flat = true;
        for (int k = 0; k < 3 && flat; ++k)
            flat = Orient2d(x.p[0], x.p[1], x.p[2], k) == 0;
        if (flat)
            continue;
        for (int k = 0; k < 3; ++k) {
            x.lo[k] = std::min({x.p[0][k], x.p[1][k], x.p[2][k]});
            x.hi[k] = std::max({x.p[0][k], x.p[1][k], x.p[2][k]});
        }
        tris.push_back(x);
    }
    std::sort(tris.begin(), tris.end(), [](const Tri& a, const Tri& b) { return a.lo[0] < b.lo[0]; });
    int32_t found = 0;
    for (size_t i = 0; i < tris.size() && found < limit; ++i)
        for (size_t j = i + 1; j < tris.size() && tris[j].lo[0] <= tris[i].hi[0] && found < limit; ++j) {
            const Tri &a = tris[i], &b = tris[j];
            if (a.lo[1] > b.hi[1] || b.lo[1] > a.hi[1] || a.lo[2] > b.hi[2] || b.lo[2] > a.hi[2])
                continue;
            found += Overlap(a, b) ? 1 : 0;
        }
    return found;
}

}  // namespace meshtest
