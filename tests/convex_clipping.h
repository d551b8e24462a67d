#pragma once

// Volumes of convex solids computed in double, independently of the library:
// a solid as its triangles over positions given in double, clipped by the
// face planes of another convex solid. The intersection volume of two convex
// solids is the volume of one clipped by every face plane of the other.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <meshcsg/SingleMesh.h>

namespace meshtest {

using P3 = std::array<double, 3>;

inline P3 Sub3(const P3& a, const P3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline double Dot3(const P3& a, const P3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline P3 Cross3(const P3& a, const P3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A polyhedron as its outward-wound face polygons.
using Polygon = std::vector<P3>;
using Polyhedron = std::vector<Polygon>;

// Half-space n . x <= d.
struct HalfSpace {
    P3 n;
    double d;
};

// A solid as the test defines it, in double: the triangles of a mesh over
// unrounded positions.
struct Exact {
    const SingleMesh* mesh;
    std::vector<P3> at;
    const P3& Corner(const IndexTriple& t, int c) const { return at[size_t(t[c])]; }
};

inline Polyhedron FacesOf(const Exact& m)
{
    Polyhedron faces;
    for (const IndexTriple& t : m.mesh->triangleArray)
        faces.push_back({m.Corner(t, 0), m.Corner(t, 1), m.Corner(t, 2)});
    return faces;
}

inline double AreaOf(const Exact& m)
{
    double area = 0.0;
    for (const IndexTriple& t : m.mesh->triangleArray) {
        const P3 n = Cross3(Sub3(m.Corner(t, 1), m.Corner(t, 0)), Sub3(m.Corner(t, 2), m.Corner(t, 0)));
        area += 0.5 * std::sqrt(Dot3(n, n));
    }
    return area;
}

// The planes of a solid's faces, each polygon's from its first three corners.
inline std::vector<HalfSpace> PlanesOf(const Polyhedron& solid)
{
    std::vector<HalfSpace> planes;
    for (const Polygon& f : solid) {
        if (f.size() < 3)
            continue;
        const P3 a = f[0];
        P3 n = Cross3(Sub3(f[1], a), Sub3(f[2], a));
        const double len = std::sqrt(Dot3(n, n));
        if (!(len > 0.0))
            continue;
        n = {n[0] / len, n[1] / len, n[2] / len};
        planes.push_back({n, Dot3(n, a)});
    }
    return planes;
}

inline std::vector<HalfSpace> PlanesOf(const Exact& m) { return PlanesOf(FacesOf(m)); }

// The part of `solid` inside the half-space, closed by a cap in its plane.
inline Polyhedron Clip(const Polyhedron& solid, const HalfSpace& h, double eps)
{
    bool anyOutside = false;
    for (const Polygon& f : solid)
        for (const P3& v : f)
            anyOutside |= Dot3(h.n, v) - h.d > eps;
    if (!anyOutside)
        return solid;
    Polyhedron out;
    std::vector<P3> onPlane;
    for (const Polygon& f : solid) {
        Polygon kept;
        bool allOn = true;
        for (size_t i = 0; i < f.size(); ++i) {
            const P3& a = f[i];
            const P3& b = f[(i + 1) % f.size()];
            double sa = Dot3(h.n, a) - h.d, sb = Dot3(h.n, b) - h.d;
            if (std::fabs(sa) <= eps)
                sa = 0.0;
            if (std::fabs(sb) <= eps)
                sb = 0.0;
            allOn &= sa == 0.0;
            if (sa <= 0.0)
                kept.push_back(a);
            if (sa == 0.0)
                onPlane.push_back(a);
            if ((sa < 0.0 && sb > 0.0) || (sa > 0.0 && sb < 0.0)) {
                const double s = sa / (sa - sb);
                const P3 x = {a[0] + (b[0] - a[0]) * s, a[1] + (b[1] - a[1]) * s, a[2] + (b[2] - a[2]) * s};
                kept.push_back(x);
                onPlane.push_back(x);
            }
        }
        // A face lying in the plane stays when it faces away from the cap
        // (the solid is then flat there); one facing the cap's way is the cap.
        bool keep = !allOn;
        if (allOn && f.size() >= 3)
            keep = Dot3(Cross3(Sub3(f[1], f[0]), Sub3(f[2], f[0])), h.n) < 0.0;
        if (keep && kept.size() >= 3)
            out.push_back(kept);
    }
    if (onPlane.size() >= 3) {
        P3 c = {0, 0, 0};
        for (const P3& p : onPlane)
            for (int k = 0; k < 3; ++k)
                c[k] += p[k] / double(onPlane.size());
        // u, v span the plane with u x v = n: counter-clockwise about n, the
        // cap's outward normal.
        P3 u = std::fabs(h.n[0]) < 0.9 ? Cross3(h.n, P3{1, 0, 0}) : Cross3(h.n, P3{0, 1, 0});
        const double lu = std::sqrt(Dot3(u, u));
        u = {u[0] / lu, u[1] / lu, u[2] / lu};
        const P3 v = Cross3(h.n, u);
        std::sort(onPlane.begin(), onPlane.end(), [&](const P3& p, const P3& q) {
            const P3 dp = Sub3(p, c), dq = Sub3(q, c);
            return std::atan2(Dot3(dp, v), Dot3(dp, u)) < std::atan2(Dot3(dq, v), Dot3(dq, u));
        });
        out.push_back(onPlane);
    }
    return out;
}

inline double VolumeOf(const Polyhedron& solid, const P3& ref)
{
    double v = 0.0;
    for (const Polygon& f : solid)
        for (size_t i = 1; i + 1 < f.size(); ++i)
            v += Dot3(Sub3(f[0], ref), Cross3(Sub3(f[i], ref), Sub3(f[i + 1], ref))) / 6.0;
    return v;
}

// Volume of the part of convex `a` inside every half-space of `planes`.
inline double IntersectionVolume(const Polyhedron& a, const std::vector<HalfSpace>& planes, const P3& ref,
                                 double size)
{
    Polyhedron solid = a;
    for (const HalfSpace& h : planes) {
        solid = Clip(solid, h, 1e-12 * size);
        if (solid.empty())
            return 0.0;
    }
    return VolumeOf(solid, ref);
}

inline double IntersectionVolume(const Exact& a, const Exact& b, const P3& ref, double size)
{
    return IntersectionVolume(FacesOf(a), PlanesOf(b), ref, size);
}

}  // namespace meshtest
