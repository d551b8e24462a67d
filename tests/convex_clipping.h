#pragma once

// Volumes of convex solids computed in double, independently of the library:
// a solid as its triangles over positions given in double. The intersection
// of two convex solids is bounded by the faces of each clipped by every face
// plane of the other.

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

// The part of polygon f inside the half-space (distance at most eps beyond
// its plane counts as inside), by Sutherland and Hodgman.
inline Polygon ClipPolygon(const Polygon& f, const HalfSpace& h, double eps)
{
    Polygon kept;
    for (size_t i = 0; i < f.size(); ++i) {
        const P3& a = f[i];
        const P3& b = f[(i + 1) % f.size()];
        double sa = Dot3(h.n, a) - h.d, sb = Dot3(h.n, b) - h.d;
        if (std::fabs(sa) <= eps)
            sa = 0.0;
        if (std::fabs(sb) <= eps)
            sb = 0.0;
        if (sa <= 0.0)
            kept.push_back(a);
        if ((sa < 0.0 && sb > 0.0) || (sa > 0.0 && sb < 0.0)) {
            const double t = sa / (sa - sb);
            kept.push_back({a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t});
        }
    }
    return kept.size() >= 3 ? kept : Polygon();
}

// The faces of `solid` inside every half-space of `planes`. A face lying in
// one of the planes is kept only when `keepShared` and it faces the plane's
// way: where the two solids share a face, one of them gives it.
inline Polyhedron FacesInside(const Polyhedron& solid, const std::vector<HalfSpace>& planes, double eps,
                              bool keepShared)
{
    Polyhedron out;
    for (Polygon f : solid) {
        for (const HalfSpace& h : planes) {
            bool on = true;
            for (const P3& v : f)
                on = on && std::fabs(Dot3(h.n, v) - h.d) <= eps;
            if (on) {
                const bool same = f.size() >= 3 && Dot3(Cross3(Sub3(f[1], f[0]), Sub3(f[2], f[0])), h.n) > 0.0;
                if (!(keepShared && same))
                    f.clear();
            } else {
                f = ClipPolygon(f, h, eps);
            }
            if (f.empty())
                break;
        }
        if (!f.empty())
            out.push_back(f);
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

// Volume of the intersection of convex solids a and b: its surface is the
// part of a's surface inside b and the part of b's inside a.
inline double IntersectionVolume(const Polyhedron& a, const Polyhedron& b, const P3& ref, double size)
{
    const double eps = 1e-12 * size;
    return VolumeOf(FacesInside(a, PlanesOf(b), eps, true), ref) +
           VolumeOf(FacesInside(b, PlanesOf(a), eps, false), ref);
}

inline double IntersectionVolume(const Exact& a, const Exact& b, const P3& ref, double size)
{
    return IntersectionVolume(FacesOf(a), FacesOf(b), ref, size);
}

// A solid whose float corners were rounded from a convex one is convex only
// up to that rounding: its triangles in one face bend a little either way,
// and their planes, carried across the face, disagree with the triangles by
// the rounding over the angle at which the other solid's face crosses them.
// Such a solid, star-shaped from its corners' centroid, is the union of the
// tetrahedra joining that centre to each of its triangles; each of those is
// exactly convex, and the intersection volume is the sum over pairs.
struct Tetrahedron {
    Polyhedron faces;
    std::vector<HalfSpace> planes;
    P3 corner[4];
};

inline std::vector<Tetrahedron> TetrahedraOf(const Polyhedron& triangles)
{
    P3 centre = {0.0, 0.0, 0.0};
    size_t count = 0;
    for (const Polygon& f : triangles)
        for (const P3& v : f) {
            for (int k = 0; k < 3; ++k)
                centre[size_t(k)] += v[size_t(k)];
            ++count;
        }
    if (count == 0)
        return {};
    for (double& c : centre)
        c /= double(count);
    std::vector<Tetrahedron> out;
    for (const Polygon& f : triangles) {
        if (f.size() != 3)
            continue;
        Tetrahedron t;
        t.faces = {{f[0], f[1], f[2]}, {centre, f[1], f[0]}, {centre, f[2], f[1]}, {centre, f[0], f[2]}};
        t.corner[0] = centre;
        for (int c = 0; c < 3; ++c)
            t.corner[c + 1] = f[size_t(c)];
        t.planes = PlanesOf(t.faces);
        if (t.planes.size() == 4)
            out.push_back(t);
    }
    return out;
}

// Whether every corner of u lies beyond one face plane of t (by more than
// eps): then the two are apart.
inline bool SeparatedBy(const Tetrahedron& t, const Tetrahedron& u, double eps)
{
    for (const HalfSpace& h : t.planes) {
        bool beyond = true;
        for (const P3& v : u.corner)
            beyond = beyond && Dot3(h.n, v) - h.d > eps;
        if (beyond)
            return true;
    }
    return false;
}

// Volume of the intersection of two solids, each star-shaped from the
// centroid of its corners (convex up to the rounding of its corners), as
// the sum over pairs of their tetrahedra.
inline double StarIntersectionVolume(const Polyhedron& a, const Polyhedron& b, const P3& ref, double size)
{
    const double eps = 1e-12 * size;
    const std::vector<Tetrahedron> ta = TetrahedraOf(a), tb = TetrahedraOf(b);
    double v = 0.0;
    for (const Tetrahedron& t : ta)
        for (const Tetrahedron& u : tb) {
            if (SeparatedBy(t, u, eps) || SeparatedBy(u, t, eps))
                continue;
            v += VolumeOf(FacesInside(t.faces, u.planes, eps, true), ref) +
                 VolumeOf(FacesInside(u.faces, t.planes, eps, false), ref);
        }
    return v;
}

// A mesh's triangles as the faces of a polyhedron, in double.
inline Polyhedron FacesOfMesh(const SingleMesh& m)
{
    Polyhedron faces;
    for (const IndexTriple& t : m.triangleArray) {
        Polygon f;
        for (int k = 0; k < 3; ++k) {
            const Vector3& p = m.positionArray[t[k]];
            f.push_back({double(p.x), double(p.y), double(p.z)});
        }
        faces.push_back(f);
    }
    return faces;
}

inline double PolygonArea(const Polygon& f)
{
    P3 n = {0, 0, 0};
    for (size_t i = 1; i + 1 < f.size(); ++i) {
        const P3 c = Cross3(Sub3(f[i], f[0]), Sub3(f[i + 1], f[0]));
        n = {n[0] + c[0], n[1] + c[1], n[2] + c[2]};
    }
    return 0.5 * std::sqrt(Dot3(n, n));
}

inline double AreaOf(const Polyhedron& faces)
{
    double a = 0.0;
    for (const Polygon& f : faces)
        a += PolygonArea(f);
    return a;
}

// The surface of the common part of convex solids: each solid's faces
// clipped by the face planes of all the others. Where faces of several
// solids lie in one plane facing one way, the solid listed first gives the
// face; faces lying in a plane facing the other way bound nothing.
inline Polyhedron CommonFaces(const std::vector<Polyhedron>& solids, double eps)
{
    Polyhedron out;
    for (size_t i = 0; i < solids.size(); ++i) {
        Polyhedron faces = solids[i];
        for (size_t j = 0; j < solids.size() && !faces.empty(); ++j)
            if (j != i)
                faces = FacesInside(faces, PlanesOf(solids[j]), eps, j > i);
        out.insert(out.end(), faces.begin(), faces.end());
    }
    return out;
}

inline double CommonVolume(const std::vector<Polyhedron>& solids, const P3& ref, double eps)
{
    return VolumeOf(CommonFaces(solids, eps), ref);
}

}  // namespace meshtest
