#include "cutting/coplanar_seams.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/dominant_axis.h"
#include "geometry/orient3d.h"
#include "geometry/plane_side.h"

namespace {

// Sign of the turn a -> b -> c seen along coordinate axis k (the other two
// coordinates in cyclic order), exact: the orientation of a, b, c against a
// point moved off a along that axis only.
int Turn(const Vector3& a, const Vector3& b, const Vector3& c, int k)
{
    // In double first: the differences of floats are exact there, and
    // where the two products are exact too (as for coordinates of few
    // digits) or differ by more than their rounding, the sign of their
    // difference is the sign of the turn.
    const int i = (k + 1) % 3, j = (k + 2) % 3;
    const double bx = double(b[i]) - a[i], by = double(b[j]) - a[j];
    const double cx = double(c[i]) - a[i], cy = double(c[j]) - a[j];
    const bool exactDifferences = bx + a[i] == double(b[i]) && by + a[j] == double(b[j]) &&
                                  cx + a[i] == double(c[i]) && cy + a[j] == double(c[j]);
    if (exactDifferences) {
        const double l = bx * cy, r = by * cx;
        const double det = l - r;
        if (std::fabs(det) > 4.0 * DBL_EPSILON * (std::fabs(l) + std::fabs(r)))
            return det > 0.0 ? 1 : -1;
        if (std::fma(bx, cy, -l) == 0.0 && std::fma(by, cx, -r) == 0.0)
            return det > 0.0 ? 1 : det < 0.0 ? -1 : 0;
    }
    Vector3 q = a;
    q[k] = a[k] + std::max(1.0f, std::fabs(a[k]));
    return Orient3dSign(a, b, c, q);
}

}  // namespace

int PlaneAxis(const Vector3 t[3])
{
    double n[3];
    TriangleNormal(t[0], t[1], t[2], n);
    return DominantAxis(n[0], n[1], n[2]);
}

bool InsideCoplanar(const Vector3 u[3], const double p[3], int axis)
{
    // On u's boundary counts as inside.
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    double side[3];
    for (int k = 0; k < 3; ++k) {
        const Vector3 &a = u[k], &b = u[(k + 1) % 3];
        side[k] = (double(b[i]) - a[i]) * (p[j] - a[j]) - (double(b[j]) - a[j]) * (p[i] - a[i]);
    }
    return (side[0] >= 0.0 && side[1] >= 0.0 && side[2] >= 0.0) || (side[0] <= 0.0 && side[1] <= 0.0 && side[2] <= 0.0);
}

bool CoplanarContains(const Vector3 u[3], const Vector3 t[3])
{
    const int axis = PlaneAxis(u);
    const int turn = Turn(u[0], u[1], u[2], axis);
    if (turn == 0)
        return false;
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k)
            if (turn * Turn(u[k], u[(k + 1) % 3], t[c], axis) < 0)
                return false;
    return true;
}

void CoplanarSeams(const Vector3 t[3], int tMesh, const Vector3 u[3], const bool skip[3], std::vector<SeamSegment>& out)
{
    const int axis = PlaneAxis(t);
    const int turn = Turn(t[0], t[1], t[2], axis);
    if (turn == 0)
        return;
    const int8_t uMesh = int8_t(1 - tMesh);
    // Sides of u's corners against t's edge lines, +1 towards t's inside.
    int side[3][3];
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k)
            side[c][k] = turn * Turn(t[k], t[(k + 1) % 3], u[c], axis);
    struct Candidate {
        SeamEnd end;
        double along;
    };
    // A partner beyond one of t's sides (touching t only along it or at a
    // corner) cuts nothing; of it only its corners inside that side stay
    // there.
    for (int k = 0; k < 3; ++k)
        if (side[0][k] <= 0 && side[1][k] <= 0 && side[2][k] <= 0) {
            for (int c = 0; c < 3; ++c)
                if (side[c][k] == 0 && side[c][(k + 1) % 3] > 0 && side[c][(k + 2) % 3] > 0) {
                    const SeamEnd end{u[c], int8_t(tMesh), int8_t(3 + k)};
                    out.push_back(SeamSegment{end, end});
                }
            return;
        }
    for (int f = 0; f < 3; ++f) {
        const int c0 = f, c1 = (f + 1) % 3;
        const Vector3 &p = u[c0], &q = u[c1];
        const double d[3] = {double(q.x) - p.x, double(q.y) - p.y, double(q.z) - p.z};
        auto along = [&](const Vector3& x) {
            return (double(x.x) - p.x) * d[0] + (double(x.y) - p.y) * d[1] + (double(x.z) - p.z) * d[2];
        };
        Candidate found[8];
        int n = 0;
        // u's ends inside t or on its boundary.
        for (int c : {c0, c1}) {
            if (side[c][0] < 0 || side[c][1] < 0 || side[c][2] < 0)
                continue;
            const int zeros = (side[c][0] == 0) + (side[c][1] == 0) + (side[c][2] == 0);
            SeamEnd end{u[c], uMesh, int8_t(c)};
            if (zeros == 1) {
                for (int k = 0; k < 3; ++k)
                    if (side[c][k] == 0)
                        end = SeamEnd{u[c], int8_t(tMesh), int8_t(3 + k)};
            } else if (zeros >= 2) {
                // At t's corner between the two edges.
                for (int k = 0; k < 3; ++k)
                    if (side[c][k] != 0)
                        end = SeamEnd{t[(k + 2) % 3], int8_t(tMesh), int8_t((k + 2) % 3)};
            }
            found[n++] = Candidate{end, along(end.point)};
        }
        // Crossings of the edge with t's edges, and t's corners on it.
        int cornerTurn[3];
        for (int k = 0; k < 3; ++k)
            cornerTurn[k] = Turn(p, q, t[k], axis);
        for (int k = 0; k < 3; ++k) {
            const Vector3 &a = t[k], &b = t[(k + 1) % 3];
            const int sa = cornerTurn[k], sb = cornerTurn[(k + 1) % 3];
            if (sa == 0) {
                // t's corner k on the line of the edge, between its ends.
                const double at = along(a);
                if (at > 0.0 && at < along(q))
                    found[n++] = Candidate{SeamEnd{a, int8_t(tMesh), int8_t(k)}, at};
            } else if (sa * sb < 0 && side[c0][k] * side[c1][k] < 0) {
                const Vector3 x = EdgeEdgeCrossing(p, q, a, b);
                found[n++] = Candidate{SeamEnd{x, int8_t(tMesh), int8_t(3 + k)}, along(x)};
            }
        }
        // Crossings with two of t's sides that round to one point lie at
        // the corner between them, within a float step of it: they are it.
        for (int m = 0; m < n; ++m)
            for (int o = m + 1; o < n; ++o) {
                SeamEnd &x = found[m].end, &y = found[o].end;
                if (x.mesh != tMesh || y.mesh != tMesh || x.where < 3 || y.where < 3 || x.where == y.where ||
                    !(x.point == y.point))
                    continue;
                const int k1 = x.where - 3, k2 = y.where - 3;
                const int corner = (k1 + 1) % 3 == k2 ? k2 : k1;
                x = y = SeamEnd{t[corner], int8_t(tMesh), int8_t(corner)};
            }
        if (skip && skip[f]) {
            // The edge cuts nothing, but where it meets t's sides the faces
            // across them meet it too: those points stay on the sides.
            for (int m = 0; m < n; ++m)
                if (found[m].end.mesh == tMesh && found[m].end.where >= 3)
                    out.push_back(SeamSegment{found[m].end, found[m].end});
            continue;
        }
        if (n < 2)
            continue;
        int lo = 0, hi = 0;
        for (int m = 1; m < n; ++m) {
            if (found[m].along < found[lo].along)
                lo = m;
            if (found[m].along > found[hi].along)
                hi = m;
        }
        if (found[lo].end.point == found[hi].end.point)
            continue;
        out.push_back(SeamSegment{found[lo].end, found[hi].end});
    }
}

void PartnerSeams(const Vector3 t[3], int tMesh, const std::vector<Partner>& partners,
                  std::vector<std::array<float, 6>>& directed, std::vector<SeamSegment>& out)
{
    directed.clear();
    auto key = [](const Vector3& a, const Vector3& b) { return std::array<float, 6>{a.x, a.y, a.z, b.x, b.y, b.z}; };
    for (const auto& u : partners)
        for (int f = 0; f < 3; ++f)
            directed.push_back(key(u[size_t(f)], u[size_t((f + 1) % 3)]));
    std::sort(directed.begin(), directed.end());
    for (const auto& u : partners) {
        bool skip[3];
        for (int f = 0; f < 3; ++f)
            skip[f] = std::binary_search(directed.begin(), directed.end(), key(u[size_t((f + 1) % 3)], u[size_t(f)]));
        CoplanarSeams(t, tMesh, u.data(), skip, out);
    }
}

bool WithinOnePartner(const Vector3 t[3], const std::vector<Partner>& partners)
{
    for (const auto& u : partners)
        if (CoplanarContains(u.data(), t))
            return true;
    return false;
}

Cover CoverOf(const CTriangle& whole, const CTriangle& piece, const std::vector<Partner>& partners)
{
    const int axis = PlaneAxis(whole.vertex);
    double c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = (double(piece.vertex[0][k]) + piece.vertex[1][k] + piece.vertex[2][k]) / 3.0;
    for (const auto& u : partners)
        if (InsideCoplanar(u.data(), c, axis)) {
            const TrianglePlane pu(u[0], u[1], u[2]);
            return pu.NormalDot(whole.normal) > 0.0 ? Cover::kSame : Cover::kOpposite;
        }
    return Cover::kNone;
}
