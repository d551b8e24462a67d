#include "mesh/tri_box_tree.h"

#include "mesh/radix_sort.h"

#include <algorithm>
#include <cmath>


namespace {

constexpr int32_t kLeafSize = 4;

// The bounds are inverted so that the first Grow takes over the other box exactly, whatever its
// values.
TriBox EmptyBox()
{
    TriBox b;
    for (int k = 0; k < 3; ++k) {
        b.mn[k] = INFINITY;
        b.mx[k] = -INFINITY;
    }
    return b;
}

void Grow(TriBox& b, const TriBox& o)
{
    for (int k = 0; k < 3; ++k) {
        b.mn[k] = std::min(b.mn[k], o.mn[k]);
        b.mx[k] = std::max(b.mx[k], o.mx[k]);
    }
}

}  // namespace

// Reads the indices unchecked, so the triangle must have passed TriangleIndicesValid. Corners at x
// = 1, 4 and 2 with pad 0.5 give the range 0.5 to 4.5.
TriBox TriangleBox(const SingleMesh& mesh, int32_t i, float pad)
{
    const IndexTriple& t = mesh.triangleArray[i];
    const Vector3& p = mesh.positionArray[t[0]];
    const Vector3& q = mesh.positionArray[t[1]];
    const Vector3& r = mesh.positionArray[t[2]];
    TriBox b;
    for (int k = 0; k < 3; ++k) {
        b.mn[k] = std::min(p[k], std::min(q[k], r[k])) - pad;
        b.mx[k] = std::max(p[k], std::max(q[k], r[k])) + pad;
    }
    return b;
}

namespace {

// Spreads the low 21 bits of v so that two zero bits follow each bit.
uint64_t Spread(uint64_t v)
{
    // 21 bits from each of three axes fill 63 of the 64 bits. For example 5 (binary 101) becomes
    // 65: bit 0 stays and bit 2 moves to bit 6.
    v &= 0x1fffff;
    v = (v | v << 32) & 0x1f00000000ffffULL;
    v = (v | v << 16) & 0x1f0000ff0000ffULL;
    v = (v | v << 8) & 0x100f00f00f00f00fULL;
    v = (v | v << 4) & 0x10c30c30c30c30c3ULL;
    v = (v | v << 2) & 0x1249249249249249ULL;
    return v;
}

}  // namespace

void TriBoxTree::Build(const SingleMesh& mesh, float pad)
{
    mNodes.clear();
    mOrder.clear();
    const int32_t n = mesh.triangleArray.size();
    mBoxes.assign(static_cast<size_t>(n), EmptyBox());
    mOrder.reserve(static_cast<size_t>(n));
    TriBox centres = EmptyBox();
    for (int32_t i = 0; i < n; ++i) {
        if (!TriangleIndicesValid(mesh, i))
            continue;
        TriBox b = TriangleBox(mesh, i, pad);
        // A box with a coordinate that is not a number overlaps nothing.
        bool finite = true;
        for (int k = 0; k < 3; ++k)
            finite = finite && std::isfinite(b.mn[k]) && std::isfinite(b.mx[k]);
        if (!finite)
            continue;
        mBoxes[static_cast<size_t>(i)] = b;
        mOrder.push_back(i);
        for (int k = 0; k < 3; ++k) {
            const float c = 0.5f * (b.mn[k] + b.mx[k]);
            centres.mn[k] = std::min(centres.mn[k], c);
            centres.mx[k] = std::max(centres.mx[k], c);
        }
    }
    if (mOrder.empty())
        return;

    // Triangles in the order of the Morton code of their box centres: ranges
    // of that order are compact in space, so halving ranges gives the tree.
    std::vector<std::pair<uint64_t, int32_t>> keyed;
    keyed.reserve(mOrder.size());
    float scale[3];
    for (int k = 0; k < 3; ++k) {
        const float extent = centres.mx[k] - centres.mn[k];
        scale[k] = extent > 0.0f ? 2097151.0f / extent : 0.0f;
    }
    for (int32_t i : mOrder) {
        const TriBox& b = mBoxes[static_cast<size_t>(i)];
        uint64_t code = 0;
        for (int k = 0; k < 3; ++k) {
            const float c = 0.5f * (b.mn[k] + b.mx[k]);
            // Near float's largest values the centre or the extent overflows
            // and the cell comes out infinite or not a number: such boxes take
            // the nearest end of the code range (the order only shapes the tree).
            const float cell = (c - centres.mn[k]) * scale[k];
            const float clamped = cell >= 0.0f ? std::min(cell, 2097151.0f) : 0.0f;
            code |= Spread(static_cast<uint64_t>(clamped)) << k;
        }
        keyed.emplace_back(code, i);
    }
    // By code, and by triangle index among equal codes (keyed rises by index).
    RadixSortByKey(keyed);
    for (size_t e = 0; e < keyed.size(); ++e)
        mOrder[e] = keyed[e].second;

    // Nodes top-down (children after their parent), boxes bottom-up. A node
    // holds its range of entries until it is split.
    mNodes.reserve(2 * mOrder.size() / kLeafSize + 2);
    mNodes.push_back(Node{EmptyBox(), 0, static_cast<int32_t>(mOrder.size())});
    for (size_t k = 0; k < mNodes.size(); ++k) {
        const int32_t first = mNodes[k].first, count = mNodes[k].count;
        if (count <= kLeafSize)
            continue;
        const int32_t half = count / 2;
        mNodes[k].first = static_cast<int32_t>(mNodes.size());
        mNodes[k].count = 0;
        mNodes.push_back(Node{EmptyBox(), first, half});
        mNodes.push_back(Node{EmptyBox(), first + half, count - half});
    }
    for (size_t k = mNodes.size(); k-- > 0;) {
        Node& node = mNodes[k];
        TriBox box = EmptyBox();
        if (node.count > 0) {
            for (int32_t e = node.first; e < node.first + node.count; ++e)
                Grow(box, mBoxes[static_cast<size_t>(mOrder[static_cast<size_t>(e)])]);
        } else {
            Grow(box, mNodes[static_cast<size_t>(node.first)].box);
            Grow(box, mNodes[static_cast<size_t>(node.first + 1)].box);
        }
        node.box = box;
    }
}

void TriBoxTree::Query(const TriBox& box, std::vector<int32_t>& out) const
{
    ForEachOverlapping(box, [&out](int32_t tri) { out.push_back(tri); });
}

// Sorts only the hits this call adds; what out held before stays in front, untouched.
void TriBoxTree::QuerySorted(const TriBox& box, std::vector<int32_t>& out) const
{
    const size_t from = out.size();
    Query(box, out);
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
}
