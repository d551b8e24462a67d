#include "mesh/repeated_triangles.h"

#include <algorithm>
#include <array>
#include <cstring>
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

}  // namespace

void DropRepeats(const SingleMesh& mesh, std::vector<int32_t>& candidates, size_t from)
{
    if (candidates.size() <= from)
        return;
    std::vector<std::pair<TriangleKey, int32_t>> keyed;
    keyed.reserve(candidates.size());
    for (int32_t t : candidates)
        if (TriangleIndicesValid(mesh, t))
            keyed.emplace_back(KeyOf(mesh, t), t);
    // Equal keys lie together, the lowest index first; the others go.
    std::sort(keyed.begin(), keyed.end());
    std::vector<int32_t> repeats;
    for (size_t i = 1; i < keyed.size(); ++i)
        if (keyed[i].first == keyed[i - 1].first)
            repeats.push_back(keyed[i].second);
    if (repeats.empty())
        return;
    std::sort(repeats.begin(), repeats.end());
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](int32_t t) { return std::binary_search(repeats.begin(), repeats.end(), t); }),
                     candidates.end());
}
