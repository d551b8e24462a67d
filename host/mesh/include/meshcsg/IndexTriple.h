#pragma once

#include <cstdint>

// One triangle of a mesh: three 32-bit signed indices into its vertex arrays;
// corner k is entry k.
struct IndexTriple {
    int32_t v[3] = {0, 0, 0};

    IndexTriple() = default;
    IndexTriple(int32_t a, int32_t b, int32_t c) : v{a, b, c} {}

    int32_t& operator[](int k) { return v[k]; }
    const int32_t& operator[](int k) const { return v[k]; }
    bool operator==(const IndexTriple& o) const { return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2]; }
};

// A triangle with unsigned 16-bit vertex indices (compact meshes).
struct IndexTriple16 {
    uint16_t v[3] = {0, 0, 0};

    IndexTriple16() = default;
    IndexTriple16(uint16_t a, uint16_t b, uint16_t c) : v{a, b, c} {}

    uint16_t& operator[](int k) { return v[k]; }
    const uint16_t& operator[](int k) const { return v[k]; }
};
