#include "mesh/repeated_triangles.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <utility>

#include "mesh/triangle_access.h"

namespace {

// The bits of one coordinate, with -0 taken as +0 so that equal positions
// have equal keys.
uint32_t Bits(float f)
{
    if (f == 0.0f)
        f = 0.0f;
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

using CornerKey = std::array<uint32_t, 3>;
using TriangleKey = std::array<CornerKey, 3>;

// The three corners' keys, rotated so that the smallest comes first: equal
// for the three rotations of one corner order, different for the reverse.
TriangleKey KeyOf(const SingleMesh& mesh, int32_t t)
{
    TriangleKey key;
    for (int c = 0; c < 3; ++c) {
        const Vector3& p = mesh.positionArray[mesh.triangleArray[t][c]];
        key[size_t(c)] = CornerKey{Bits(p.x), Bits(p.y), Bits(p.z)};
    }
    std::rotate(key.begin(), std::min_element(key.begin(), key.end()), key.end());
    return key;
}

// Equal for equal keys; mixes every bit of the nine coordinates.
uint64_t HashOf(const TriangleKey& key)
{
    uint64_t h = 0x9e3779b97f4a7c15ull;
    for (const CornerKey& c : key)
        for (uint32_t b : c) {
            h = (h ^ b) * 0xff51afd7ed558ccdull;
            h ^= h >> 29;
        }
    return h ^ (h >> 32);
}

}  // namespace

std::vector<int32_t> FirstOfRepeats(const SingleMesh& mesh)
{
    const int32_t n = mesh.triangleArray.size();
    std::vector<int32_t> firstOf(static_cast<size_t>(n));
    std::iota(firstOf.begin(), firstOf.end(), 0);
    // Open addressing by key, triangles taken in index order: the first to
    // take a key's slot is the lowest index of its repeats.
    size_t slots = 16;
    while (slots < 2 * static_cast<size_t>(n))
        slots *= 2;
    std::vector<int32_t> slot(slots, -1);
    std::vector<TriangleKey> keys(static_cast<size_t>(n));
    for (int32_t t = 0; t < n; ++t) {
        if (!TriangleIndicesValid(mesh, t))
            continue;
        const TriangleKey& key = keys[size_t(t)] = KeyOf(mesh, t);
        size_t at = size_t(HashOf(key)) & (slots - 1);
        while (slot[at] >= 0 && keys[size_t(slot[at])] != key)
            at = (at + 1) & (slots - 1);
        if (slot[at] < 0)
            slot[at] = t;
        else
            firstOf[size_t(t)] = slot[at];
    }
    return firstOf;
}

void RepeatFilter::Drop(std::vector<int32_t>& candidates)
{
    if (candidates.size() <= kCheckFrom)
        return;
    if (!mBuilt) {
        mFirstOf = FirstOfRepeats(mMesh);
        mBuilt = true;
    }
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](int32_t t) {
                                        return t >= 0 && size_t(t) < mFirstOf.size() && mFirstOf[size_t(t)] != t;
                                    }),
                     candidates.end());
}
