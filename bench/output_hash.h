#pragma once

// A hash of a mesh's positions and triangles (FNV-1a, in hexadecimal), put
// into a benchmark's label so that a change meant to keep the output can be
// checked bit for bit.

#include <cstdint>
#include <cstdio>
#include <string>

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

}  // namespace benchhash
