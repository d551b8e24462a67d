#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Floats as their bit patterns, for telling apart values that compare equal
// (-0 and +0) and finding positions by exact value.

inline uint32_t FloatBits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// A position as the bits of its three coordinates.
using Bits3 = std::array<uint32_t, 3>;

struct Bits3Hash {
    size_t operator()(const Bits3& b) const
    {
        uint64_t h = 0x9e3779b97f4a7c15ull;
        for (uint32_t v : b) {
            h ^= v;
            h *= 0xff51afd7ed558ccdull;
            h ^= h >> 32;
        }
        return size_t(h);
    }
};
