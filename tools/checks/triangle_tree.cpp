#include "triangle_tree.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include <cmath>

#include <meshcsg/TriTriIntersect.h>

namespace {

struct P3 {
    double x, y, z;
};

// Sign of the orientation of d against the plane through a, b, c: +1, -1,
// or 0 where the double result is within its rounding bound (Shewchuk's
// static filter), i.e. d may lie on the plane.
int orientation(const P3& a, const P3& b, const P3& c, const P3& d)
{
    const double adx = a.x - d.x, ady = a.y - d.y, adz = a.z - d.z;
    const double bdx = b.x - d.x, bdy = b.y - d.y, bdz = b.z - d.z;
    const double cdx = c.x - d.x, cdy = c.y - d.y, cdz = c.z - d.z;
    const double t1 = bdx * cdy - bdy * cdx, t2 = cdx * ady - cdy * adx, t3 = adx * bdy - ady * bdx;
    const double det = adz * t1 + bdz * t2 + cdz * t3;
    const double permanent = (std::fabs(bdx * cdy) + std::fabs(bdy * cdx)) * std::fabs(adz) +
                             (std::fabs(cdx * ady) + std::fabs(cdy * adx)) * std::fabs(bdz) +
                             (std::fabs(adx * bdy) + std::fabs(ady * bdx)) * std::fabs(cdz);
    const double bound = 7.7715611723761027e-16 * permanent;
    return det > bound ? 1 : det < -bound ? -1 : 0;
}

// The segment p-q passes through the inside of triangle a, b, c: its ends
// lie strictly on both sides of the plane (sp and sq, the orientations of p
// and q against it), and it passes strictly inside all three edges.
bool pierces(const P3& p, const P3& q, int sp, int sq, const P3& a, const P3& b, const P3& c)
{
    if (sp == 0 || sq == 0 || sp == sq)
        return false;
    const int s1 = orientation(p, q, a, b), s2 = orientation(p, q, b, c), s3 = orientation(p, q, c, a);
    return s1 != 0 && s1 == s2 && s2 == s3;
}

// Two triangles cross when an edge of one passes through the inside of the
// other. Contact only at a point or along a line on the boundary (touching),
// and coplanar overlap, do not count: a crossing is a clear one. A triangle
// whose corners lie strictly on one side of the other's plane crosses
// nothing of it (the signs that are not zero are certain).
bool crossing(const P3 t[3], const P3 u[3])
{
    int st[3], su[3];
    for (int k = 0; k < 3; ++k)
        st[k] = orientation(u[0], u[1], u[2], t[k]);
    if (st[0] != 0 && st[0] == st[1] && st[1] == st[2])
        return false;
    for (int k = 0; k < 3; ++k)
        su[k] = orientation(t[0], t[1], t[2], u[k]);
    if (su[0] != 0 && su[0] == su[1] && su[1] == su[2])
        return false;
    for (int k = 0; k < 3; ++k) {
        const int n = (k + 1) % 3;
        if (pierces(t[k], t[n], st[k], st[n], u[0], u[1], u[2]) ||
            pierces(u[k], u[n], su[k], su[n], t[0], t[1], t[2]))
            return true;
    }
    return false;
}

// Two triangles that share the edge from s to e, with their third corners a
// and b, lie folded onto each other: in one plane, a and b on the same side
// of the edge, so that they overlap.
bool folded(const P3& s, const P3& e, const P3& a, const P3& b)
{
    if (orientation(s, e, a, b) != 0)
        return false;
    const P3 d{e.x - s.x, e.y - s.y, e.z - s.z};
    const P3 da{a.x - s.x, a.y - s.y, a.z - s.z}, db{b.x - s.x, b.y - s.y, b.z - s.z};
    const P3 na{d.y * da.z - d.z * da.y, d.z * da.x - d.x * da.z, d.x * da.y - d.y * da.x};
    const P3 nb{d.y * db.z - d.z * db.y, d.z * db.x - d.x * db.z, d.x * db.y - d.y * db.x};
    return na.x * nb.x + na.y * nb.y + na.z * nb.z > 0.0;
}

const int32_t kLeafSize = 4;

bool overlap(const double alo[3], const double ahi[3], const double blo[3], const double bhi[3])
{
    for (int k = 0; k < 3; ++k)
        if (ahi[k] < blo[k] || bhi[k] < alo[k])
            return false;
    return true;
}

struct PositionKey {
    uint32_t bits[3];
    bool operator==(const PositionKey& o) const { return std::memcmp(bits, o.bits, sizeof bits) == 0; }
};

struct PositionHash {
    size_t operator()(const PositionKey& k) const
    {
        uint64_t h = 1469598103934665603ull;
        for (uint32_t b : k.bits)
            h = (h ^ b) * 1099511628211ull;
        return size_t(h);
    }
};

}  // namespace

std::vector<int64_t> PositionIds(const SingleMesh& mesh)
{
    // Open addressing over the first vertex of each position; ids in the
    // order the positions first occur.
    const int32_t nv = mesh.vertexCount();
    size_t slots = 16;
    while (slots < 2 * size_t(nv))
        slots *= 2;
    std::vector<int32_t> table(slots, -1);
    std::vector<PositionKey> keys;
    std::vector<int64_t> out(static_cast<size_t>(nv));
    for (int32_t i = 0; i < nv; ++i) {
        const Vector3& p = mesh.positionArray[i];
        const float c[3] = {p.x == 0.0f ? 0.0f : p.x, p.y == 0.0f ? 0.0f : p.y, p.z == 0.0f ? 0.0f : p.z};
        PositionKey k;
        std::memcpy(k.bits, c, sizeof k.bits);
        // The hash's low bits follow the low bits of the floats alone (zero
        // for round coordinates): its high bits are folded in first.
        uint64_t h = PositionHash()(k);
        h = (h ^ (h >> 31)) * 0xbf58476d1ce4e5b9ull;
        h ^= h >> 29;
        size_t slot = size_t(h) & (slots - 1);
        while (table[slot] >= 0 && !(keys[size_t(table[slot])] == k))
            slot = (slot + 1) & (slots - 1);
        if (table[slot] < 0) {
            table[slot] = int32_t(keys.size());
            keys.push_back(k);
        }
        out[size_t(i)] = table[slot];
    }
    return out;
}

TriangleTree::TriangleTree(const SingleMesh& mesh, const std::vector<int64_t>& positionIds,
                           std::vector<int32_t> triangles)
    : mMesh(mesh), mIds(positionIds), mTriangles(std::move(triangles))
{
    std::vector<Entry> entries(mTriangles.size());
    for (size_t i = 0; i < mTriangles.size(); ++i) {
        const IndexTriple& t = mesh.triangleArray[mTriangles[i]];
        Box& b = entries[i].box;
        entries[i].triangle = mTriangles[i];
        for (int k = 0; k < 3; ++k) {
            b.lo[k] = b.hi[k] = mesh.positionArray[t[0]][k];
            for (int c = 1; c < 3; ++c) {
                const double v = mesh.positionArray[t[c]][k];
                b.lo[k] = std::min(b.lo[k], v);
                b.hi[k] = std::max(b.hi[k], v);
            }
        }
    }
    mNodes.reserve(2 * entries.size() / kLeafSize + 2);
    if (!entries.empty())
        build(0, int32_t(entries.size()), entries, 0);
    mBoxes.resize(entries.size());
    mCornerIds.resize(3 * entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        mTriangles[i] = entries[i].triangle;
        mBoxes[i] = entries[i].box;
        const IndexTriple& t = mesh.triangleArray[mTriangles[i]];
        for (int c = 0; c < 3; ++c)
            mCornerIds[3 * i + size_t(c)] = mIds[size_t(t[c])];
    }
}

int32_t TriangleTree::build(int32_t begin, int32_t end, std::vector<Entry>& entries, int depth)
{
    Node node;
    node.begin = begin;
    node.end = end;
    node.box = entries[size_t(begin)].box;
    for (int32_t i = begin + 1; i < end; ++i)
        for (int k = 0; k < 3; ++k) {
            node.box.lo[k] = std::min(node.box.lo[k], entries[size_t(i)].box.lo[k]);
            node.box.hi[k] = std::max(node.box.hi[k], entries[size_t(i)].box.hi[k]);
        }
    const int32_t index = int32_t(mNodes.size());
    mNodes.push_back(node);
    if (end - begin <= kLeafSize || depth > 60)
        return index;

    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (node.box.hi[k] - node.box.lo[k] > node.box.hi[axis] - node.box.lo[axis])
            axis = k;
    // The range's entries around their median box centre, in place.
    const int32_t mid = begin + (end - begin) / 2;
    std::nth_element(entries.begin() + begin, entries.begin() + mid, entries.begin() + end,
                     [axis](const Entry& a, const Entry& b) {
                         return a.box.lo[axis] + a.box.hi[axis] < b.box.lo[axis] + b.box.hi[axis];
                     });

    const int32_t left = build(begin, mid, entries, depth + 1);
    const int32_t right = build(mid, end, entries, depth + 1);
    mNodes[size_t(index)].left = left;
    mNodes[size_t(index)].right = right;
    return index;
}

bool TriangleTree::touches(int32_t ea, const TriangleTree& other, int32_t eb, bool touchingCounts) const
{
    const IndexTriple& ta = mMesh.triangleArray[mTriangles[size_t(ea)]];
    const IndexTriple& tb = other.mMesh.triangleArray[other.mTriangles[size_t(eb)]];
    const int64_t* ida = &mCornerIds[3 * size_t(ea)];
    const int64_t* idb = &other.mCornerIds[3 * size_t(eb)];
    // Corners the two share (by position), as pairs of corner numbers.
    int shared = 0, mineAt[3] = {0, 0, 0}, theirsAt[3] = {0, 0, 0};
    if (&mMesh == &other.mMesh && &mIds == &other.mIds)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (ida[i] == idb[j] && shared < 3) {
                    mineAt[shared] = i;
                    theirsAt[shared] = j;
                    ++shared;
                }
    if (touchingCounts && shared > 0)
        return false;
    if (touchingCounts) {
        float p[6][3];
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) {
                p[c][k] = mMesh.positionArray[ta[c]][k];
                p[3 + c][k] = other.mMesh.positionArray[tb[c]][k];
            }
        return nodiv_tri_tri_intersect(p[0], p[1], p[2], p[3], p[4], p[5]) != 0;
    }
    P3 t[3], u[3];
    for (int c = 0; c < 3; ++c) {
        const Vector3& p = mMesh.positionArray[ta[c]];
        const Vector3& q = other.mMesh.positionArray[tb[c]];
        t[c] = {p.x, p.y, p.z};
        u[c] = {q.x, q.y, q.z};
    }
    if (shared == 1) {
        // The shared corner lies exactly in both planes: where the other two
        // corners of one triangle lie strictly on one side of the other's
        // plane, the two meet only at that corner.
        const int i1 = (mineAt[0] + 1) % 3, i2 = (mineAt[0] + 2) % 3;
        const int a1 = orientation(u[0], u[1], u[2], t[i1]), a2 = orientation(u[0], u[1], u[2], t[i2]);
        if (a1 != 0 && a1 == a2)
            return false;
        const int j1 = (theirsAt[0] + 1) % 3, j2 = (theirsAt[0] + 2) % 3;
        const int b1 = orientation(t[0], t[1], t[2], u[j1]), b2 = orientation(t[0], t[1], t[2], u[j2]);
        if (b1 != 0 && b1 == b2)
            return false;
    }
    switch (shared) {
    case 0:
    case 1:
        // An edge from a shared corner starts in the other triangle's plane,
        // so it never counts as passing through; only the edges opposite
        // the shared corner can, where the two fold through each other.
        return crossing(t, u);
    case 2:
        return folded(t[mineAt[0]], t[mineAt[1]], t[3 - mineAt[0] - mineAt[1]], u[3 - theirsAt[0] - theirsAt[1]]);
    default:
        return true;  // two triangles on the same three corners lie on each other
    }
}

bool TriangleTree::descend(int32_t na, const TriangleTree& other, int32_t nb, bool self, bool touching,
                           int32_t* first, int32_t* second) const
{
    const Node& a = mNodes[size_t(na)];
    const Node& b = other.mNodes[size_t(nb)];
    if (!overlap(a.box.lo, a.box.hi, b.box.lo, b.box.hi))
        return false;
    const bool leafA = a.left < 0, leafB = b.left < 0;
    if (leafA && leafB) {
        for (int32_t i = a.begin; i < a.end; ++i)
            for (int32_t j = self && na == nb ? i + 1 : b.begin; j < b.end; ++j) {
                const Box& ba = mBoxes[size_t(i)];
                const Box& bb = other.mBoxes[size_t(j)];
                if (!overlap(ba.lo, ba.hi, bb.lo, bb.hi))
                    continue;
                if (touches(i, other, j, touching)) {
                    *first = mTriangles[size_t(i)];
                    *second = other.mTriangles[size_t(j)];
                    return true;
                }
            }
        return false;
    }
    if (self && na == nb) {
        // A node against itself: each child against itself and the two
        // children against each other.
        return descend(a.left, other, a.left, true, touching, first, second) ||
               descend(a.right, other, a.right, true, touching, first, second) ||
               descend(a.left, other, a.right, false, touching, first, second);
    }
    // Split the larger node (a leaf is never split).
    const bool splitA = !leafA && (leafB || (a.end - a.begin) >= (b.end - b.begin));
    if (splitA)
        return descend(a.left, other, nb, false, touching, first, second) ||
               descend(a.right, other, nb, false, touching, first, second);
    return descend(na, other, b.left, false, touching, first, second) ||
           descend(na, other, b.right, false, touching, first, second);
}

bool TriangleTree::FindSelfContact(int32_t* first, int32_t* second) const
{
    if (mNodes.empty())
        return false;
    return descend(0, *this, 0, true, false, first, second);
}

bool TriangleTree::FindContact(const TriangleTree& other, int32_t* mine, int32_t* theirs) const
{
    if (mNodes.empty() || other.mNodes.empty())
        return false;
    return descend(0, other, 0, false, true, mine, theirs);
}
