#pragma once

// Hashes of a benchmark's output, so that a change meant to keep it can be
// checked: Hash, of the positions and triangles bit for bit (FNV-1a, in
// hexadecimal, for a label); Geometry, of the surface however its vertices
// and triangles are numbered.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <meshcsg/SingleMesh.h>

namespace benchhash {

inline std::string Hash(const SingleMesh& m)
{
    uint64_t h = 1469598103934665603ull;
    auto bytes = [&](const void* p, size_t n) {
        const unsigned char* c = static_cast<const unsigned char*>(p);
        for (size_t k = 0; k < n; ++k)
            h = (h ^ c[k]) * 1099511628211ull;
    };
    if (m.vertexCount() > 0)
        bytes(m.positionArray.data(), sizeof(Vector3) * size_t(m.vertexCount()));
    if (m.triangleCount() > 0)
        bytes(m.triangleArray.data(), sizeof(IndexTriple) * size_t(m.triangleCount()));
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Every triangle as its three corners (position and every attribute the
// mesh carries), started at its least corner so that the winding is kept,
// the triangles sorted, then FNV-1a over them: two meshes with the same
// triangles in any order and any vertex numbering hash the same. Folded to
// 32 bits, so that a benchmark counter holds it exactly.
inline double Geometry(const SingleMesh& m)
{
    constexpr int kFloats = 3 + 3 + 4 + 4 + 2;
    using Corner = std::array<uint32_t, kFloats>;
    using Tri = std::array<Corner, 3>;
    const bool n = m.hasNormals(), c1 = m.hasColours1(), c2 = m.hasColours2(), uv = m.hasTexCoords();
    auto bits = [](float f) {
        f += 0.0f;  // -0 and +0 alike
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    auto corner = [&](int32_t v) {
        Corner k{};
        const Vector3& p = m.positionArray[v];
        k[0] = bits(p.x), k[1] = bits(p.y), k[2] = bits(p.z);
        if (n) {
            const Vector3& q = m.normalArray[v];
            k[3] = bits(q.x), k[4] = bits(q.y), k[5] = bits(q.z);
        }
        if (c1) {
            const ColourValue& c = m.colour1Array[v];
            k[6] = bits(c.r), k[7] = bits(c.g), k[8] = bits(c.b), k[9] = bits(c.a);
        }
        if (c2) {
            const ColourValue& c = m.colour2Array[v];
            k[10] = bits(c.r), k[11] = bits(c.g), k[12] = bits(c.b), k[13] = bits(c.a);
        }
        if (uv) {
            const Vector2& t = m.texture0Array[v];
            k[14] = bits(t.x), k[15] = bits(t.y);
        }
        return k;
    };
    std::vector<Tri> tris;
    tris.reserve(size_t(m.triangleCount()));
    const int32_t nv = m.vertexCount();
    for (const IndexTriple& t : m.triangleArray) {
        if (t[0] < 0 || t[0] >= nv || t[1] < 0 || t[1] >= nv || t[2] < 0 || t[2] >= nv)
            continue;
        Tri r{corner(t[0]), corner(t[1]), corner(t[2])};
        std::rotate(r.begin(), std::min_element(r.begin(), r.end()), r.end());
        tris.push_back(r);
    }
    std::sort(tris.begin(), tris.end());
    uint64_t h = 14695981039346656037ull;
    const unsigned char* c = reinterpret_cast<const unsigned char*>(tris.data());
    for (size_t i = 0; i < tris.size() * sizeof(Tri); ++i) {
        h ^= c[i];
        h *= 1099511628211ull;
    }
    return double(uint32_t(h ^ (h >> 32)));
}

}  // namespace benchhash
