#pragma once

// Measurements of whole meshes for the tests: volume, area, closedness,
// winding number, degenerate triangles, bounding box.
//
// Everything is computed in double precision from the float positions, and
// every function tolerates malformed meshes: a triangle that names a vertex
// outside positionArray is skipped (and counted by InvalidTriangleCount), so
// a broken result fails an assertion instead of crashing the test.
//
// Only triangleArray is read; 16-bit triangles and `origin` are ignored.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <meshcsg/AxisAlignedBox.h>
#include <meshcsg/SingleMesh.h>

namespace meshtest {

struct DVec {
    double x = 0.0, y = 0.0, z = 0.0;
};

inline DVec ToD(const Vector3& v) { return {double(v.x), double(v.y), double(v.z)}; }
inline DVec Sub(const DVec& a, const DVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline double Dot(const DVec& a, const DVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline DVec Cross(const DVec& a, const DVec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Len(const DVec& a) { return std::sqrt(Dot(a, a)); }

// True when all three corners of triangle t name existing vertices.
inline bool TriangleValid(const SingleMesh& m, int32_t t)
{
    const IndexTriple& tri = m.triangleArray[t];
    for (int k = 0; k < 3; ++k)
        if (tri[k] < 0 || tri[k] >= m.positionArray.size())
            return false;
    return true;
}

// The three corners of a valid triangle, in double precision.
inline std::array<DVec, 3> Corners(const SingleMesh& m, int32_t t)
{
    const IndexTriple& tri = m.triangleArray[t];
    return {ToD(m.positionArray[tri[0]]), ToD(m.positionArray[tri[1]]), ToD(m.positionArray[tri[2]])};
}

inline int32_t InvalidTriangleCount(const SingleMesh& m)
{
    int32_t n = 0;
    for (int32_t t = 0; t < m.triangleArray.size(); ++t)
        n += TriangleValid(m, t) ? 0 : 1;
    return n;
}

// Signed volume enclosed by the triangles, as the sum of the tetrahedra
// (ref, p0, p1, p2). Positive for a closed, outward-wound mesh. For a closed
// mesh the value does not depend on `ref`; a mesh with a hole gives values
// that differ between reference points, which is how tests detect missing
// surface.
inline double SignedVolume(const SingleMesh& m, const Vector3& ref = Vector3())
{
    const DVec r = ToD(ref);
    double sum = 0.0;
    for (int32_t t = 0; t < m.triangleArray.size(); ++t) {
        if (!TriangleValid(m, t))
            continue;
        auto c = Corners(m, t);
        sum += Dot(Sub(c[0], r), Cross(Sub(c[1], r), Sub(c[2], r)));
    }
    return sum / 6.0;
}

inline double Area(const SingleMesh& m)
{
    double sum = 0.0;
    for (int32_t t = 0; t < m.triangleArray.size(); ++t) {
        if (!TriangleValid(m, t))
            continue;
        auto c = Corners(m, t);
        sum += 0.5 * Len(Cross(Sub(c[1], c[0]), Sub(c[2], c[0])));
    }
    return sum;
}

// Each valid triangle as its three corners' coordinates, in order: two
// meshes with equal lists have the same triangles bit for bit, whatever
// vertices they share.
inline std::vector<std::array<float, 9>> TriangleCorners(const SingleMesh& m)
{
    std::vector<std::array<float, 9>> out;
    for (int32_t t = 0; t < m.triangleArray.size(); ++t) {
        if (!TriangleValid(m, t))
            continue;
        std::array<float, 9> x{};
        for (int k = 0; k < 3; ++k) {
            const Vector3& p = m.positionArray[m.triangleArray[t][k]];
            x[size_t(3 * k)] = p.x;
            x[size_t(3 * k + 1)] = p.y;
            x[size_t(3 * k + 2)] = p.z;
        }
        out.push_back(x);
    }
    return out;
}

// Box of every position (empty box for a mesh without positions).
inline AxisAlignedBox BoundingBox(const SingleMesh& m)
{
    AxisAlignedBox box;
    for (const Vector3& p : m.positionArray)
        box.merge(p);
    return box;
}

// Largest absolute coordinate, at least 1: the scale of default tolerances.
inline double CoordinateScale(const SingleMesh& m)
{
    double s = 1.0;
    for (const Vector3& p : m.positionArray)
        s = std::max({s, std::fabs(double(p.x)), std::fabs(double(p.y)), std::fabs(double(p.z))});
    return s;
}

// Generalised winding number of the surface about point p: the sum of the
// solid angles of the triangles seen from p over 4 pi (Van Oosterom and
// Strackee's formula, robust for triangles seen edge-on). About 1 inside a
// closed outward-wound solid, 0 outside, 1/2 on a face; round it in tests.
inline double WindingNumber(const SingleMesh& m, const Vector3& point)
{
    const DVec p = ToD(point);
    double sum = 0.0;
    for (int32_t t = 0; t < m.triangleArray.size(); ++t) {
        if (!TriangleValid(m, t))
            continue;
        auto c = Corners(m, t);
        DVec a = Sub(c[0], p), b = Sub(c[1], p), d = Sub(c[2], p);
        double la = Len(a), lb = Len(b), ld = Len(d);
        double num = Dot(a, Cross(b, d));
        double den = la * lb * ld + Dot(a, b) * ld + Dot(a, d) * lb + Dot(b, d) * la;
        if (num == 0.0 && den == 0.0)
            continue;  // p on the triangle's plane and inside it: no defined angle
        sum += 2.0 * std::atan2(num, den);
    }
    const double kPi = 3.14159265358979323846;
    return sum / (4.0 * kPi);
}

// Triangles that are invalid, or whose area is negligible against their
// longest edge (coinciding or collinear corners, needles): twice the area is
// at most relTol times the square of the longest edge (relTol is the sine
// of the smallest angle tolerated, roughly).
inline int32_t DegenerateTriangleCount(const SingleMesh& m, double relTol = 1e-6)
{
    int32_t n = 0;
    for (int32_t t = 0; t < m.triangleArray.size(); ++t) {
        if (!TriangleValid(m, t)) {
            ++n;
            continue;
        }
        auto c = Corners(m, t);
        double e = std::max({Len(Sub(c[1], c[0])), Len(Sub(c[2], c[1])), Len(Sub(c[0], c[2]))});
        double twiceArea = Len(Cross(Sub(c[1], c[0]), Sub(c[2], c[0])));
        if (e == 0.0 || twiceArea <= relTol * e * e)
            ++n;
    }
    return n;
}

// Vertex ids after welding: vertices whose positions lie within `tol` of an
// earlier vertex (in every coordinate) get that vertex's id. A grid of cell
// size tol is searched in the 27 cells around each point.
inline std::vector<int32_t> WeldPositions(const SingleMesh& m, double tol)
{
    const int32_t n = m.positionArray.size();
    std::vector<int32_t> id(static_cast<size_t>(n));
    if (!(tol > 0.0)) {
        for (int32_t i = 0; i < n; ++i)
            id[size_t(i)] = i;
        return id;
    }
    struct Key {
        int64_t x, y, z;
        bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const
        {
            return size_t(k.x * 73856093LL) ^ size_t(k.y * 19349663LL) ^ size_t(k.z * 83492791LL);
        }
    };
    std::unordered_map<Key, std::vector<int32_t>, KeyHash> grid;
    for (int32_t i = 0; i < n; ++i) {
        const DVec p = ToD(m.positionArray[i]);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            id[size_t(i)] = i;
            continue;
        }
        Key k{int64_t(std::floor(p.x / tol)), int64_t(std::floor(p.y / tol)), int64_t(std::floor(p.z / tol))};
        int32_t found = -1;
        for (int dx = -1; dx <= 1 && found < 0; ++dx)
            for (int dy = -1; dy <= 1 && found < 0; ++dy)
                for (int dz = -1; dz <= 1 && found < 0; ++dz) {
                    auto it = grid.find(Key{k.x + dx, k.y + dy, k.z + dz});
                    if (it == grid.end())
                        continue;
                    for (int32_t j : it->second) {
                        DVec q = ToD(m.positionArray[j]);
                        if (std::fabs(p.x - q.x) <= tol && std::fabs(p.y - q.y) <= tol &&
                            std::fabs(p.z - q.z) <= tol) {
                            found = j;
                            break;
                        }
                    }
                }
        if (found >= 0) {
            id[size_t(i)] = id[size_t(found)];
        } else {
            id[size_t(i)] = i;
            grid[k].push_back(i);
        }
    }
    return id;
}

struct EdgeReport {
    int32_t openEdges = 0;         // used by one triangle only
    int32_t nonManifoldEdges = 0;  // used by more than two triangles
    int32_t misorientedEdges = 0;  // used twice, both times in the same direction
    int32_t collapsedTriangles = 0;  // two corners welded together; left out of the edge count
    bool closed() const { return openEdges == 0 && nonManifoldEdges == 0 && misorientedEdges == 0; }
};

// Edge use of the surface after welding positions within `tol` (default: 1e-6
// times the coordinate scale). A closed, consistently wound surface has every
// edge used exactly twice, in opposite directions.
inline EdgeReport CheckEdges(const SingleMesh& m, double tol = -1.0)
{
    if (tol < 0.0)
        tol = 1e-6 * CoordinateScale(m);
    const std::vector<int32_t> id = WeldPositions(m, tol);
    // Undirected edge (lo, hi) -> uses along lo->hi and along hi->lo.
    std::unordered_map<uint64_t, std::pair<int32_t, int32_t>> uses;
    EdgeReport r;
    for (int32_t t = 0; t < m.triangleArray.size(); ++t) {
        if (!TriangleValid(m, t))
            continue;
        const IndexTriple& tri = m.triangleArray[t];
        int32_t v[3] = {id[size_t(tri[0])], id[size_t(tri[1])], id[size_t(tri[2])]};
        if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0]) {
            ++r.collapsedTriangles;
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            int32_t a = v[k], b = v[(k + 1) % 3];
            int32_t lo = std::min(a, b), hi = std::max(a, b);
            auto& u = uses[(uint64_t(uint32_t(lo)) << 32) | uint32_t(hi)];
            (a == lo ? u.first : u.second) += 1;
        }
    }
    for (const auto& e : uses) {
        int32_t total = e.second.first + e.second.second;
        if (total == 1)
            ++r.openEdges;
        else if (total > 2)
            ++r.nonManifoldEdges;
        else if (e.second.first != 1)
            ++r.misorientedEdges;
    }
    return r;
}

}  // namespace meshtest
