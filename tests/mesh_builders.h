#pragma once

// Small generators of closed, outward-wound solids for the tests (corners
// counter-clockwise seen from outside), with optional texture coordinates,
// vertex normals and colours, plus translation and general affine maps.
//
// Attribute values, where asked for:
//   normals   the outward surface normal at the vertex (per face for boxes);
//   texCoords per-face (u, v) in [0, 1] for boxes, (longitude, latitude) for
//             spheres, (angle, height) for cylinders;
//   colours   colour1 an affine function of the position, colour2 of the
//             texture coordinates, so both vary across every face.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <meshcsg/SingleMesh.h>

namespace meshtest {

struct Attributes {
    bool texCoords = false;
    bool normals = false;
    bool colours = false;
};

inline Attributes AllAttributes() { return Attributes{true, true, true}; }

namespace detail {

inline ColourValue Colour1At(const Vector3& p)
{
    return ColourValue(0.5f + 0.1f * p.x, 0.5f + 0.07f * p.y, 0.5f + 0.05f * p.z, 1.0f);
}

inline ColourValue Colour2At(const Vector2& uv) { return ColourValue(uv.x, uv.y, 0.25f, 0.5f + 0.5f * uv.x); }

// Appends one vertex with the attributes that `attr` asks for.
inline int32_t AddVertex(SingleMesh& m, const Attributes& attr, const Vector3& p, const Vector3& n, const Vector2& uv)
{
    int32_t i = m.positionArray.add(p);
    if (attr.normals)
        m.normalArray.add(n);
    if (attr.texCoords)
        m.texture0Array.add(uv);
    if (attr.colours) {
        m.colour1Array.add(Colour1At(p));
        m.colour2Array.add(Colour2At(uv));
    }
    return i;
}

inline Vector3 Normalised(Vector3 v)
{
    v.normalise();
    return v;
}

}  // namespace detail

// Axis-aligned box [mn, mx]: 24 vertices (4 per face, so that every face has
// its own normal and texture square) and 12 triangles.
inline SingleMesh MakeBox(const Vector3& mn, const Vector3& mx, Attributes attr = {},
                          const std::string& name = "box")
{
    SingleMesh m(name);
    for (int axis = 0; axis < 3; ++axis) {
        const int ua = (axis + 1) % 3, va = (axis + 2) % 3;  // e_ua x e_va = e_axis
        for (int side = 0; side < 2; ++side) {
            Vector3 n;
            n[axis] = side ? 1.0f : -1.0f;
            // Corners in the (u, v) square, counter-clockwise seen from +e_axis.
            const int su[4] = {0, 1, 1, 0}, sv[4] = {0, 0, 1, 1};
            int32_t idx[4];
            for (int c = 0; c < 4; ++c) {
                Vector3 p;
                p[axis] = side ? mx[axis] : mn[axis];
                p[ua] = su[c] ? mx[ua] : mn[ua];
                p[va] = sv[c] ? mx[va] : mn[va];
                idx[c] = detail::AddVertex(m, attr, p, n, Vector2(float(su[c]), float(sv[c])));
            }
            if (side) {
                m.triangleArray.add(IndexTriple(idx[0], idx[1], idx[2]));
                m.triangleArray.add(IndexTriple(idx[0], idx[2], idx[3]));
            } else {  // seen from -e_axis the square turns the other way
                m.triangleArray.add(IndexTriple(idx[0], idx[2], idx[1]));
                m.triangleArray.add(IndexTriple(idx[0], idx[3], idx[2]));
            }
        }
    }
    return m;
}

// Cube of edge `edge` centred at `centre`.
inline SingleMesh MakeCube(const Vector3& centre, float edge, Attributes attr = {}, const std::string& name = "cube")
{
    const Vector3 h(edge * 0.5f, edge * 0.5f, edge * 0.5f);
    return MakeBox(centre - h, centre + h, attr, name);
}

// Affine map p -> M p + t in double precision.
struct Affine {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double t[3] = {0, 0, 0};

    Vector3 apply(const Vector3& p) const
    {
        double q[3];
        for (int r = 0; r < 3; ++r)
            q[r] = m[r][0] * p.x + m[r][1] * p.y + m[r][2] * p.z + t[r];
        return Vector3(float(q[0]), float(q[1]), float(q[2]));
    }
    double determinant() const
    {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    }
    // Normals map by the cofactor matrix (the inverse transpose up to the
    // determinant's scale), signed so that they keep facing out.
    Vector3 applyToNormal(const Vector3& n) const
    {
        double c[3][3];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) {
                int r1 = (r + 1) % 3, r2 = (r + 2) % 3, k1 = (k + 1) % 3, k2 = (k + 2) % 3;
                c[r][k] = m[r1][k1] * m[r2][k2] - m[r1][k2] * m[r2][k1];
            }
        double s = determinant() < 0 ? -1.0 : 1.0;
        Vector3 out(float(s * (c[0][0] * n.x + c[0][1] * n.y + c[0][2] * n.z)),
                    float(s * (c[1][0] * n.x + c[1][1] * n.y + c[1][2] * n.z)),
                    float(s * (c[2][0] * n.x + c[2][1] * n.y + c[2][2] * n.z)));
        out.normalise();
        return out;
    }

    static Affine Translation(const Vector3& v)
    {
        Affine a;
        a.t[0] = v.x;
        a.t[1] = v.y;
        a.t[2] = v.z;
        return a;
    }
    // Rotation by `angle` radians about the line through `pivot` along `axis`
    // (counter-clockwise looking against the axis), Rodrigues' formula.
    static Affine Rotation(const Vector3& axis, double angle, const Vector3& pivot = Vector3())
    {
        double x = axis.x, y = axis.y, z = axis.z;
        double l = std::sqrt(x * x + y * y + z * z);
        x /= l;
        y /= l;
        z /= l;
        double c = std::cos(angle), s = std::sin(angle), C = 1.0 - c;
        Affine a;
        double r[3][3] = {{c + x * x * C, x * y * C - z * s, x * z * C + y * s},
                          {y * x * C + z * s, c + y * y * C, y * z * C - x * s},
                          {z * x * C - y * s, z * y * C + x * s, c + z * z * C}};
        double p[3] = {pivot.x, pivot.y, pivot.z};
        for (int i = 0; i < 3; ++i) {
            a.t[i] = p[i];
            for (int k = 0; k < 3; ++k) {
                a.m[i][k] = r[i][k];
                a.t[i] -= r[i][k] * p[k];
            }
        }
        return a;
    }
};

// The mesh mapped by `a`: positions and normals move, texture coordinates
// and colours stay. A mirroring map reverses every triangle so that the
// winding keeps facing out.
inline SingleMesh Transformed(const SingleMesh& in, const Affine& a)
{
    SingleMesh m(in.name);
    m = in;
    for (Vector3& p : m.positionArray)
        p = a.apply(p);
    for (Vector3& n : m.normalArray)
        n = a.applyToNormal(n);
    if (a.determinant() < 0)
        for (IndexTriple& t : m.triangleArray)
            std::swap(t[0], t[2]);
    return m;
}

// A prism over the regular `sides`-gon of circumradius `radius` about the
// vertical line through (cx, cy), from z0 to z1, its corners turned by
// `phase`; the caps are zig-zag strips of slivers across the diameter (as
// exporters write a polygon face), from corner 0 and corner sides - 1
// towards the far end, one step on alternate sides, thin at both ends.
// `frame` places it, in double, each corner rounded to float once.
inline SingleMesh MakeStripCappedPrism(int sides, double radius, double phase, double cx, double cy, double z0,
                                       double z1, const Affine& frame = Affine())
{
    SingleMesh m("prism");
    auto add = [&](double x, double y, double z) {
        double q[3];
        for (int r = 0; r < 3; ++r)
            q[r] = frame.m[r][0] * x + frame.m[r][1] * y + frame.m[r][2] * z + frame.t[r];
        return m.positionArray.add(Vector3(float(q[0]), float(q[1]), float(q[2])));
    };
    const double kTurn = 6.283185307179586476925;
    for (int k = 0; k < sides; ++k) {
        const double a = phase + kTurn * k / sides;
        add(cx + radius * std::cos(a), cy + radius * std::sin(a), z0);
        add(cx + radius * std::cos(a), cy + radius * std::sin(a), z1);
    }
    auto bot = [&](int k) { return 2 * (k % sides); };
    auto top = [&](int k) { return 2 * (k % sides) + 1; };
    for (int k = 0; k < sides; ++k) {
        m.triangleArray.add(IndexTriple(bot(k), bot(k + 1), top(k + 1)));
        m.triangleArray.add(IndexTriple(bot(k), top(k + 1), top(k)));
    }
    int i = 0, j = sides - 1;
    for (bool low = true; j - i > 1; low = !low) {
        const int b = low ? i + 1 : j - 1;
        m.triangleArray.add(IndexTriple(top(i), top(b), top(j)));
        m.triangleArray.add(IndexTriple(bot(i), bot(j), bot(b)));
        if (low)
            ++i;
        else
            --j;
    }
    return m;
}

inline void Translate(SingleMesh& m, const Vector3& v)
{
    for (Vector3& p : m.positionArray)
        p += v;
}

inline SingleMesh Translated(const SingleMesh& in, const Vector3& v)
{
    SingleMesh m(in.name);
    m = in;
    Translate(m, v);
    return m;
}

// Box [mn, mx] with every face cut into k x k squares of two triangles,
// vertices shared inside each face.
inline SingleMesh MakeTessellatedBox(const Vector3& mn, const Vector3& mx, int k)
{
    SingleMesh m("box");
    // Face: origin corner o, edge vectors u and v with u x v pointing out.
    auto face = [&](Vector3 o, Vector3 u, Vector3 v) {
        const int32_t base = m.positionArray.size();
        for (int i = 0; i <= k; ++i)
            for (int j = 0; j <= k; ++j)
                m.positionArray.add(o + u * (float(i) / k) + v * (float(j) / k));
        auto at = [&](int i, int j) { return base + i * (k + 1) + j; };
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j) {
                m.triangleArray.add(IndexTriple(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
                m.triangleArray.add(IndexTriple(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
            }
    };
    const Vector3 d = mx - mn;
    const Vector3 X(d.x, 0, 0), Y(0, d.y, 0), Z(0, 0, d.z);
    face(mn, Y, X);                          // bottom, -z
    face(mn + Z, X, Y);                      // top, +z
    face(mn, X, Z);                          // front, -y
    face(mn + Y, Z, X);                      // back, +y
    face(mn, Z, Y);                          // left, -x
    face(mn + X, Y, Z);                      // right, +x
    return m;
}

// The same surface with no shared vertices: every triangle gets corners of
// its own, as meshes read from STL or unindexed OBJ files come.
inline SingleMesh Unshared(const SingleMesh& in)
{
    SingleMesh m(in.name);
    for (const IndexTriple& t : in.triangleArray) {
        for (int c = 0; c < 3; ++c) {
            const int32_t v = t[c];
            m.positionArray.add(in.positionArray[v]);
            if (in.normalArray.size() == in.positionArray.size())
                m.normalArray.add(in.normalArray[v]);
            if (in.texture0Array.size() == in.positionArray.size())
                m.texture0Array.add(in.texture0Array[v]);
            if (in.colour1Array.size() == in.positionArray.size())
                m.colour1Array.add(in.colour1Array[v]);
            if (in.colour2Array.size() == in.positionArray.size())
                m.colour2Array.add(in.colour2Array[v]);
        }
        const int32_t n = m.positionArray.size();
        m.triangleArray.add(IndexTriple(n - 3, n - 2, n - 1));
    }
    return m;
}

// Box [mn, mx] turned by `angle` radians about `axis` through its centre.
inline SingleMesh MakeTurnedBox(const Vector3& mn, const Vector3& mx, const Vector3& axis, double angle,
                                Attributes attr = {}, const std::string& name = "box")
{
    const Vector3 centre = (mn + mx) * 0.5f;
    return Transformed(MakeBox(mn, mx, attr, name), Affine::Rotation(axis, angle, centre));
}

// UV sphere: `rings` bands of latitude (at least 2) and `segments` of
// longitude (at least 3); two poles on the z axis through the centre.
// Vertices are shared, so the texture seam is not split.
inline SingleMesh MakeUvSphere(const Vector3& centre, float radius, int rings, int segments, Attributes attr = {},
                               const std::string& name = "sphere")
{
    const double kPi = 3.14159265358979323846;
    SingleMesh m(name);
    auto vertexAt = [&](double theta, double phi, float u, float v) {
        Vector3 n(float(std::sin(theta) * std::cos(phi)), float(std::sin(theta) * std::sin(phi)),
                  float(std::cos(theta)));
        return detail::AddVertex(m, attr, centre + n * radius, n, Vector2(u, v));
    };
    const int32_t north = vertexAt(0.0, 0.0, 0.5f, 1.0f);
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < segments; ++j)
            vertexAt(kPi * i / rings, 2.0 * kPi * j / segments, float(j) / segments, 1.0f - float(i) / rings);
    const int32_t south = vertexAt(kPi, 0.0, 0.5f, 0.0f);
    auto ring = [&](int i, int j) { return 1 + (i - 1) * segments + (j % segments); };
    for (int j = 0; j < segments; ++j)
        m.triangleArray.add(IndexTriple(north, ring(1, j), ring(1, j + 1)));
    for (int i = 1; i + 1 < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            m.triangleArray.add(IndexTriple(ring(i, j), ring(i + 1, j), ring(i + 1, j + 1)));
            m.triangleArray.add(IndexTriple(ring(i, j), ring(i + 1, j + 1), ring(i, j + 1)));
        }
    for (int j = 0; j < segments; ++j)
        m.triangleArray.add(IndexTriple(ring(rings - 1, j), south, ring(rings - 1, j + 1)));
    return m;
}

// Icosahedron subdivided `subdivisions` times (each step splits every
// triangle into four) with its vertices pushed onto the sphere:
// 20 * 4^subdivisions triangles of nearly equal size.
inline SingleMesh MakeIcosphere(const Vector3& centre, float radius, int subdivisions, Attributes attr = {},
                                const std::string& name = "icosphere")
{
    const double kPi = 3.14159265358979323846;
    const float g = 1.6180339887f;
    std::vector<Vector3> dirs = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0}, {0, -1, g}, {0, 1, g},
                                 {0, -1, -g}, {0, 1, -g}, {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
    for (Vector3& d : dirs)
        d.normalise();
    std::vector<IndexTriple> tris = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                     {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                     {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                     {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (int s = 0; s < subdivisions; ++s) {
        std::map<std::pair<int32_t, int32_t>, int32_t> mid;
        auto midpoint = [&](int32_t a, int32_t b) {
            auto key = std::make_pair(std::min(a, b), std::max(a, b));
            auto it = mid.find(key);
            if (it != mid.end())
                return it->second;
            Vector3 d = dirs[size_t(a)] + dirs[size_t(b)];
            d.normalise();
            dirs.push_back(d);
            int32_t i = int32_t(dirs.size()) - 1;
            mid.emplace(key, i);
            return i;
        };
        std::vector<IndexTriple> next;
        next.reserve(tris.size() * 4);
        for (const IndexTriple& t : tris) {
            int32_t ab = midpoint(t[0], t[1]), bc = midpoint(t[1], t[2]), ca = midpoint(t[2], t[0]);
            next.push_back(IndexTriple(t[0], ab, ca));
            next.push_back(IndexTriple(t[1], bc, ab));
            next.push_back(IndexTriple(t[2], ca, bc));
            next.push_back(IndexTriple(ab, bc, ca));
        }
        tris.swap(next);
    }
    SingleMesh m(name);
    for (const Vector3& d : dirs) {
        float u = float(0.5 + std::atan2(d.y, d.x) / (2.0 * kPi));
        float v = float(0.5 + std::asin(std::max(-1.0f, std::min(1.0f, d.z))) / kPi);
        detail::AddVertex(m, attr, centre + d * radius, d, Vector2(u, v));
    }
    for (const IndexTriple& t : tris)
        m.triangleArray.add(t);
    return m;
}

// Prism over a regular `sides`-gon of circumradius `radius`, its axis from
// the centre of the bottom cap `base` to the centre of the top cap `top`.
// Volume: sides/2 * radius^2 * sin(2 pi / sides) * |top - base|.
inline SingleMesh MakeCylinder(const Vector3& base, const Vector3& top, float radius, int sides, Attributes attr = {},
                               const std::string& name = "cylinder")
{
    const double kPi = 3.14159265358979323846;
    SingleMesh m(name);
    const Vector3 w = detail::Normalised(top - base);
    // Any direction not along w gives the frame (u, v, w), u x v = w.
    Vector3 helper = std::fabs(w.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    const Vector3 u = detail::Normalised(helper - w * w.dotProduct(helper));
    const Vector3 v = w.crossProduct(u);
    const int32_t cb = detail::AddVertex(m, attr, base, w * -1.0f, Vector2(0.5f, 0.0f));
    const int32_t ct = detail::AddVertex(m, attr, top, w, Vector2(0.5f, 1.0f));
    const int32_t first = m.positionArray.size();
    for (int j = 0; j < sides; ++j) {
        double phi = 2.0 * kPi * j / sides;
        Vector3 radial = u * float(std::cos(phi)) + v * float(std::sin(phi));
        detail::AddVertex(m, attr, base + radial * radius, radial, Vector2(float(j) / sides, 0.0f));
        detail::AddVertex(m, attr, top + radial * radius, radial, Vector2(float(j) / sides, 1.0f));
    }
    auto bot = [&](int j) { return first + 2 * (j % sides); };
    auto up = [&](int j) { return first + 2 * (j % sides) + 1; };
    for (int j = 0; j < sides; ++j) {
        m.triangleArray.add(IndexTriple(cb, bot(j + 1), bot(j)));
        m.triangleArray.add(IndexTriple(ct, up(j), up(j + 1)));
        m.triangleArray.add(IndexTriple(bot(j), bot(j + 1), up(j + 1)));
        m.triangleArray.add(IndexTriple(bot(j), up(j + 1), up(j)));
    }
    return m;
}

}  // namespace meshtest
