#include "solids.h"

#include <cmath>
#include <vector>

namespace {

const float kPi = 3.14159265358979f;

int32_t addVertex(SingleMesh& m, const Vector3& p, const Vector3& n, float u, float v)
{
    m.normalArray.add(n);
    m.texture0Array.add(Vector2(u, v));
    return m.positionArray.add(p);
}

}  // namespace

SingleMesh MakeBox(const Vector3& lo, const Vector3& hi)
{
    SingleMesh m("box");
    // Each face: its outward normal and two in-face axes u, v with u x v
    // along the normal, so corners lo, +u, +u+v, +v run counter-clockwise.
    struct Face {
        int normalAxis, uAxis, vAxis;
        bool positive;
    };
    const Face faces[6] = {{0, 1, 2, true}, {0, 2, 1, false}, {1, 2, 0, true},
                           {1, 0, 2, false}, {2, 0, 1, true}, {2, 1, 0, false}};
    for (const Face& f : faces) {
        Vector3 n;
        n[f.normalAxis] = f.positive ? 1.0f : -1.0f;
        int32_t first = m.vertexCount();
        const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        for (int c = 0; c < 4; ++c) {
            Vector3 p;
            p[f.normalAxis] = f.positive ? hi[f.normalAxis] : lo[f.normalAxis];
            p[f.uAxis] = us[c] > 0 ? hi[f.uAxis] : lo[f.uAxis];
            p[f.vAxis] = vs[c] > 0 ? hi[f.vAxis] : lo[f.vAxis];
            addVertex(m, p, n, us[c], vs[c]);
        }
        m.triangleArray.add(IndexTriple(first, first + 1, first + 2));
        m.triangleArray.add(IndexTriple(first, first + 2, first + 3));
    }
    return m;
}

SingleMesh MakeUvSphere(const Vector3& centre, float radius, int rings, int segments)
{
    SingleMesh m("sphere");
    // A grid of (rings + 1) x (segments + 1) vertices: the seam column is
    // doubled so that u runs from 0 to 1, and the pole rows hold one vertex
    // per segment so that each pole triangle has its own u.
    for (int r = 0; r <= rings; ++r) {
        const float theta = kPi * float(r) / float(rings);  // 0 at +Z
        for (int s = 0; s <= segments; ++s) {
            // The seam column repeats column 0 bit for bit, so the surface
            // closes when positions are compared exactly.
            const float phi = 2.0f * kPi * float(s % segments) / float(segments);
            Vector3 n(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
            if (r == 0 || r == rings)
                n = Vector3(0, 0, r == 0 ? 1.0f : -1.0f);
            addVertex(m, centre + n * radius, n, float(s) / float(segments), 1.0f - float(r) / float(rings));
        }
    }
    auto at = [segments](int r, int s) { return int32_t(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // Seen from outside, going down (rising r) and east (rising s)
            // is counter-clockwise as (r,s), (r+1,s), (r+1,s+1).
            if (r > 0)
                m.triangleArray.add(IndexTriple(at(r, s), at(r + 1, s), at(r, s + 1)));
            if (r < rings - 1)
                m.triangleArray.add(IndexTriple(at(r, s + 1), at(r + 1, s), at(r + 1, s + 1)));
        }
    return m;
}

SingleMesh MakeCylinder(const Vector3& base, float radius, float height, int segments)
{
    SingleMesh m("cylinder");
    const Vector3 up(0, 0, 1);
    const Vector3 top = base + up * height;
    // Every ring point is computed once, so the side and the caps meet at
    // exactly the same positions.
    const size_t count = size_t(segments);
    std::vector<Vector3> dirs(count), lower(count), upper(count);
    for (int s = 0; s < segments; ++s) {
        const float phi = 2.0f * kPi * float(s) / float(segments);
        dirs[size_t(s)] = Vector3(std::cos(phi), std::sin(phi), 0.0f);
        lower[size_t(s)] = base + dirs[size_t(s)] * radius;
        upper[size_t(s)] = top + dirs[size_t(s)] * radius;
    }
    // Side: two rings of vertices with the seam doubled.
    for (int s = 0; s <= segments; ++s) {
        const size_t i = size_t(s % segments);
        addVertex(m, lower[i], dirs[i], float(s) / float(segments), 0.0f);
        addVertex(m, upper[i], dirs[i], float(s) / float(segments), 1.0f);
    }
    for (int s = 0; s < segments; ++s) {
        const int32_t b0 = 2 * s, t0 = 2 * s + 1, b1 = 2 * s + 2, t1 = 2 * s + 3;
        m.triangleArray.add(IndexTriple(b0, b1, t1));
        m.triangleArray.add(IndexTriple(b0, t1, t0));
    }
    // Caps: a centre vertex and a ring each.
    for (int cap = 0; cap < 2; ++cap) {
        const bool isTop = cap == 1;
        const Vector3 n = isTop ? up : -up;
        const int32_t centre = addVertex(m, isTop ? top : base, n, 0.5f, 0.5f);
        const int32_t ring = m.vertexCount();
        for (int s = 0; s < segments; ++s) {
            const Vector3& d = dirs[size_t(s)];
            addVertex(m, (isTop ? upper : lower)[size_t(s)], n, 0.5f + 0.5f * d.x, 0.5f + 0.5f * d.y);
        }
        for (int s = 0; s < segments; ++s) {
            const int32_t a = ring + s, b = ring + (s + 1) % segments;
            if (isTop)
                m.triangleArray.add(IndexTriple(centre, a, b));
            else
                m.triangleArray.add(IndexTriple(centre, b, a));
        }
    }
    return m;
}
