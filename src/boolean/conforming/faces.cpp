// Faces: polygons of one plane grown from the largest, across edges where
// the attributes of both sides agree and one affine map carries them.

#include "boolean/conforming/faces.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/polygon_triangulation.h"
#include "geometry/tolerances.h"

namespace conforming {

namespace {

// How far off its face's plane a position may lie: the snap distance where
// the snap moved it, rounding where it stayed where the Boolean put it.
double OffPlane(const Surface& s, int32_t pos) { return s.moved[size_t(pos)] ? s.snap : s.rounding; }

bool WithinPlane(const Surface& s, int32_t p, const D3& n, double offset)
{
    const Polygons& polys = s.polys;
    for (int32_t c = polys.start[size_t(p)]; c < polys.start[size_t(p) + 1]; ++c) {
        const int32_t at = polys.corners[size_t(c)].pos;
        if (!(std::fabs(Dot(n, s.posD[size_t(at)]) - offset) <= OffPlane(s, at)))
            return false;
    }
    return true;
}

D3 Unit(const D3& v)
{
    const double l = std::sqrt(Dot(v, v));
    return l > 0.0 ? D3{v.x / l, v.y / l, v.z / l} : D3{0, 0, 0};
}

// The attributes of the face's corners follow one affine map of the plane
// (fitted on the corners of its largest polygon).
bool AffineAttributes(const Surface& s, const Faces& f, int32_t face)
{
    const Polygons& polys = s.polys;
    const Projection proj(f.normal[size_t(face)]);
    const int32_t seed = f.list[size_t(f.start[size_t(face)])];
    const int32_t b = polys.start[size_t(seed)], e = polys.start[size_t(seed) + 1];
    auto pt = [&](int32_t c) { return proj(s.posD[size_t(polys.corners[size_t(c)].pos)]); };
    int32_t c0 = b, c1 = b, c2 = b;
    double best = -1.0;
    for (int32_t c = b; c < e; ++c) {
        const PolygonPoint p = pt(c), q = pt(b);
        const double d = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
        if (d > best) {
            best = d;
            c1 = c;
        }
    }
    best = -1.0;
    const PolygonPoint p0 = pt(c0), p1 = pt(c1);
    for (int32_t c = b; c < e; ++c) {
        const PolygonPoint p = pt(c);
        const double a = std::fabs((p1.x - p0.x) * (p.y - p0.y) - (p1.y - p0.y) * (p.x - p0.x));
        if (a > best) {
            best = a;
            c2 = c;
        }
    }
    const PolygonPoint p2 = pt(c2);
    const double ux = p1.x - p0.x, uy = p1.y - p0.y, vx = p2.x - p0.x, vy = p2.y - p0.y;
    const double det = ux * vy - uy * vx;
    if (!(std::fabs(det) > 0.0))
        return false;
    const Attr& a0 = s.attrs[size_t(polys.corners[size_t(c0)].attr)];
    const Attr& a1 = s.attrs[size_t(polys.corners[size_t(c1)].attr)];
    const Attr& a2 = s.attrs[size_t(polys.corners[size_t(c2)].attr)];
    double gx[kAttrFloats], gy[kAttrFloats];
    for (int k = 0; k < kAttrFloats; ++k) {
        const double d1 = double(a1.v[k]) - a0.v[k], d2 = double(a2.v[k]) - a0.v[k];
        gx[k] = (d1 * vy - d2 * uy) / det;
        gy[k] = (ux * d2 - vx * d1) / det;
    }
    for (int32_t i = f.start[size_t(face)]; i < f.start[size_t(face) + 1]; ++i) {
        const int32_t p = f.list[size_t(i)];
        for (int32_t c = polys.start[size_t(p)]; c < polys.start[size_t(p) + 1]; ++c) {
            const PolygonPoint q = pt(c);
            const Attr& a = s.attrs[size_t(polys.corners[size_t(c)].attr)];
            for (int k = 0; k < kAttrFloats; ++k) {
                const double want = a0.v[k] + gx[k] * (q.x - p0.x) + gy[k] * (q.y - p0.y);
                if (!(std::fabs(want - a.v[k]) <= tol::kAttributeMatch * std::max(1.0, std::fabs(double(a.v[k])))))
                    return false;
            }
        }
    }
    return true;
}


}  // namespace

Faces FindFaces(const Surface& s, const Edges& edges, bool attributes)
{
    const Polygons& polys = s.polys;
    const int32_t np = polys.count();
    std::vector<D3> unit(static_cast<size_t>(np));
    std::vector<double> area(static_cast<size_t>(np)), offset(static_cast<size_t>(np));
    for (int32_t p = 0; p < np; ++p) {
        const D3 n = PolygonNormal(s, p);
        area[size_t(p)] = std::sqrt(Dot(n, n));
        unit[size_t(p)] = Unit(n);
        offset[size_t(p)] = Dot(unit[size_t(p)], s.posD[size_t(polys.corners[size_t(polys.start[size_t(p)])].pos)]);
    }
    // The polygon across the edge of corner c, walked the other way; -1 if none.
    auto across = [&](int32_t c) { return edges.mate[size_t(c)]; };
    auto attrsMeet = [&](int32_t c, int32_t d) {
        // c runs u -> v in one polygon, d runs v -> u in the other.
        if (!attributes)
            return true;
        const Attr& cu = s.attrs[size_t(polys.corners[size_t(c)].attr)];
        const Attr& cv = s.attrs[size_t(polys.corners[size_t(edges.nextOf[size_t(c)])].attr)];
        const Attr& dv = s.attrs[size_t(polys.corners[size_t(d)].attr)];
        const Attr& du = s.attrs[size_t(polys.corners[size_t(edges.nextOf[size_t(d)])].attr)];
        return NearAttr(cu, du) && NearAttr(cv, dv);
    };
    // Two triangles across the edge of corner c (and of its mate d) lie in
    // one plane when the corner of each off that edge lies on the other's
    // plane, within what the snap may have moved it (the edge's ends lie in
    // both).
    auto coplanar = [&](int32_t c, int32_t d) {
        const int32_t p = edges.polyOf[size_t(c)], q = edges.polyOf[size_t(d)];
        if (!(Dot(unit[size_t(p)], unit[size_t(q)]) > 0.0))
            return false;
        if (polys.size(p) != 3 || polys.size(q) != 3)
            return WithinPlane(s, q, unit[size_t(p)], offset[size_t(p)]) &&
                   WithinPlane(s, p, unit[size_t(q)], offset[size_t(q)]);
        const int32_t pc = polys.corners[size_t(edges.nextOf[size_t(edges.nextOf[size_t(c)])])].pos;
        const int32_t qc = polys.corners[size_t(edges.nextOf[size_t(edges.nextOf[size_t(d)])])].pos;
        return std::fabs(Dot(unit[size_t(p)], s.posD[size_t(qc)]) - offset[size_t(p)]) <= OffPlane(s, qc) &&
               std::fabs(Dot(unit[size_t(q)], s.posD[size_t(pc)]) - offset[size_t(q)]) <= OffPlane(s, pc);
    };

    // Polygons that may share a face with another: those with points on
    // their edges, and those with a coplanar neighbour.
    std::vector<char> candidate(size_t(np), 0);
    for (int32_t p = 0; p < np; ++p) {
        if (polys.size(p) > 3) {
            candidate[size_t(p)] = 1;
            continue;
        }
        for (int32_t c = polys.start[size_t(p)]; c < polys.start[size_t(p) + 1] && !candidate[size_t(p)]; ++c) {
            const int32_t d = across(c);
            if (d >= 0 && coplanar(c, d) && attrsMeet(c, d))
                candidate[size_t(p)] = 1;
        }
    }
    std::vector<int32_t> seeds;
    for (int32_t p = 0; p < np; ++p)
        if (candidate[size_t(p)])
            seeds.push_back(p);
    std::stable_sort(seeds.begin(), seeds.end(),
                     [&](int32_t a, int32_t b) { return area[size_t(a)] > area[size_t(b)]; });

    Faces f;
    f.faceOf.assign(size_t(np), -1);
    f.list.reserve(size_t(np));
    std::vector<int32_t> queue;
    for (int32_t seed : seeds) {
        if (f.faceOf[size_t(seed)] >= 0)
            continue;
        const int32_t face = f.count();
        const D3 n = unit[size_t(seed)];
        const double off = offset[size_t(seed)];
        queue.assign(1, seed);
        f.faceOf[size_t(seed)] = face;
        for (size_t qi = 0; qi < queue.size(); ++qi) {
            const int32_t p = queue[qi];
            f.list.push_back(p);
            for (int32_t c = polys.start[size_t(p)]; c < polys.start[size_t(p) + 1]; ++c) {
                const int32_t d = across(c);
                if (d < 0)
                    continue;
                const int32_t q = edges.polyOf[size_t(d)];
                if (f.faceOf[size_t(q)] >= 0 || !candidate[size_t(q)])
                    continue;
                // On the face's plane, and in one plane with the polygon it
                // joins across: a narrow piece of the next facet of a fine
                // curved wall lies within the rounding of the face's plane,
                // but the polygon across the crease does not lie in its own.
                if (Dot(n, unit[size_t(q)]) > 0.0 && WithinPlane(s, q, n, off) && coplanar(c, d) && attrsMeet(c, d)) {
                    f.faceOf[size_t(q)] = face;
                    queue.push_back(q);
                }
            }
        }
        f.start.push_back(int32_t(f.list.size()));
        f.normal.push_back(n);
        const bool many = queue.size() > 1;
        bool merge = many || polys.size(seed) > 3;
        if (many && attributes && !AffineAttributes(s, f, face)) {
            // Attributes that no single map carries: each polygon on its own.
            f.list.resize(size_t(f.start[size_t(face)]));
            f.start.pop_back();
            f.normal.pop_back();
            for (int32_t p : queue) {
                f.faceOf[size_t(p)] = f.count();
                f.list.push_back(p);
                f.start.push_back(int32_t(f.list.size()));
                f.normal.push_back(unit[size_t(p)]);
                f.merged.push_back(polys.size(p) > 3 ? 1 : 0);
            }
            continue;
        }
        f.merged.push_back(merge ? 1 : 0);
    }
    for (int32_t p = 0; p < np; ++p) {
        if (f.faceOf[size_t(p)] >= 0)
            continue;
        f.faceOf[size_t(p)] = f.count();
        f.list.push_back(p);
        f.start.push_back(int32_t(f.list.size()));
        f.normal.push_back(unit[size_t(p)]);
        f.merged.push_back(0);
    }
    return f;
}

}  // namespace conforming
