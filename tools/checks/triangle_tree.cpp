#include "triangle_tree.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <numeric>
#include <system_error>
#include <thread>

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

// The side of points against the plane through o, b, c: the orientation
// above of (p, b, c, o), its cross product of the edges from o taken once.
class SidesOfPlane {
public:
    SidesOfPlane(const P3& o, const P3& b, const P3& c) : mO(o)
    {
        const double bdx = b.x - o.x, bdy = b.y - o.y, bdz = b.z - o.z;
        const double cdx = c.x - o.x, cdy = c.y - o.y, cdz = c.z - o.z;
        mT[0] = bdy * cdz - bdz * cdy;
        mT[1] = bdz * cdx - bdx * cdz;
        mT[2] = bdx * cdy - bdy * cdx;
        mP[0] = std::fabs(bdy * cdz) + std::fabs(bdz * cdy);
        mP[1] = std::fabs(bdz * cdx) + std::fabs(bdx * cdz);
        mP[2] = std::fabs(bdx * cdy) + std::fabs(bdy * cdx);
    }

    // +1, -1, or 0 where the result is within its rounding bound.
    int Side(const P3& p) const
    {
        const double adx = p.x - mO.x, ady = p.y - mO.y, adz = p.z - mO.z;
        const double det = adx * mT[0] + ady * mT[1] + adz * mT[2];
        const double permanent = std::fabs(adx) * mP[0] + std::fabs(ady) * mP[1] + std::fabs(adz) * mP[2];
        const double bound = 7.7715611723761027e-16 * permanent;
        return det > bound ? 1 : det < -bound ? -1 : 0;
    }

private:
    P3 mO;
    double mT[3], mP[3];
};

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

// The grid's cells are scanned by up to this many threads, one for each
// this many triangles.
const size_t kMostScanThreads = 4;
const size_t kTrianglesPerScanThread = 16384;

bool overlap(const float alo[3], const float ahi[3], const float blo[3], const float bhi[3])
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

// Whether two triangles of one surface cross as the class comment says;
// `sameIds`: their corner ids are of one numbering, so equal ids are shared
// corners.
bool selfCrossing(const TriangleCorners& ca, const TriangleCorners& cb, bool sameIds)
{
    // Corners the two share (by position), as pairs of corner numbers.
    int shared = 0, mineAt[3] = {0, 0, 0}, theirsAt[3] = {0, 0, 0};
    if (sameIds)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (ca.id[i] == cb.id[j] && shared < 3) {
                    mineAt[shared] = i;
                    theirsAt[shared] = j;
                    ++shared;
                }
    P3 t[3], u[3];
    for (int c = 0; c < 3; ++c) {
        t[c] = {ca.p[c][0], ca.p[c][1], ca.p[c][2]};
        u[c] = {cb.p[c][0], cb.p[c][1], cb.p[c][2]};
    }
    if (shared == 1) {
        // The shared corner lies exactly in both planes: where the other two
        // corners of one triangle lie strictly on one side of the other's
        // plane, the two meet only at that corner. Each plane is taken
        // through the shared corner, its two edges from there crossed once.
        const int i0 = mineAt[0], j0 = theirsAt[0];
        const SidesOfPlane ofU(u[j0], u[(j0 + 1) % 3], u[(j0 + 2) % 3]);
        const int a1 = ofU.Side(t[(i0 + 1) % 3]), a2 = ofU.Side(t[(i0 + 2) % 3]);
        if (a1 != 0 && a1 == a2)
            return false;
        const SidesOfPlane ofT(t[i0], t[(i0 + 1) % 3], t[(i0 + 2) % 3]);
        const int b1 = ofT.Side(u[(j0 + 1) % 3]), b2 = ofT.Side(u[(j0 + 2) % 3]);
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


// Triangle t's corner positions and position ids.
TriangleCorners cornersOf(const SingleMesh& mesh, const std::vector<int64_t>& ids, int32_t t)
{
    TriangleCorners c;
    const IndexTriple& tri = mesh.triangleArray[t];
    for (int j = 0; j < 3; ++j) {
        const Vector3& p = mesh.positionArray[tri[j]];
        c.p[j][0] = p.x;
        c.p[j][1] = p.y;
        c.p[j][2] = p.z;
        c.id[j] = int32_t(ids[size_t(tri[j])]);
    }
    return c;
}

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
                const float v = mesh.positionArray[t[c]][k];
                b.lo[k] = std::min(b.lo[k], v);
                b.hi[k] = std::max(b.hi[k], v);
            }
        }
    }
    mNodes.reserve(2 * entries.size() / kLeafSize + 2);
    if (!entries.empty())
        build(0, int32_t(entries.size()), entries, 0);
    mBoxes.resize(entries.size());
    mCorners.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        mTriangles[i] = entries[i].triangle;
        mBoxes[i] = entries[i].box;
        mCorners[i] = cornersOf(mesh, mIds, mTriangles[i]);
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
        if (double(node.box.hi[k]) - node.box.lo[k] > double(node.box.hi[axis]) - node.box.lo[axis])
            axis = k;
    // The range's entries around their median box centre, in place (the
    // centres' doubled coordinates, exact sums of two floats but for the
    // rounding of extreme exponents).
    const int32_t mid = begin + (end - begin) / 2;
    std::nth_element(entries.begin() + begin, entries.begin() + mid, entries.begin() + end,
                     [axis](const Entry& a, const Entry& b) {
                         return double(a.box.lo[axis]) + a.box.hi[axis] < double(b.box.lo[axis]) + b.box.hi[axis];
                     });

    const int32_t left = build(begin, mid, entries, depth + 1);
    const int32_t right = build(mid, end, entries, depth + 1);
    mNodes[size_t(index)].left = left;
    mNodes[size_t(index)].right = right;
    return index;
}

bool TriangleTree::touches(int32_t ea, const TriangleTree& other, int32_t eb, bool touchingCounts) const
{
    const TriangleCorners& ca = mCorners[size_t(ea)];
    const TriangleCorners& cb = other.mCorners[size_t(eb)];
    const bool sameIds = &mMesh == &other.mMesh && &mIds == &other.mIds;
    if (!touchingCounts)
        return selfCrossing(ca, cb, sameIds);
    if (sameIds)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (ca.id[i] == cb.id[j])
                    return false;
    return nodiv_tri_tri_intersect(ca.p[0], ca.p[1], ca.p[2], cb.p[0], cb.p[1], cb.p[2]) != 0;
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

bool FindSelfContact(const SingleMesh& mesh, const std::vector<int64_t>& positionIds,
                     const std::vector<int32_t>& triangles, int32_t* first, int32_t* second)
{
    const size_t n = triangles.size();
    auto byTree = [&] { return TriangleTree(mesh, positionIds, triangles).FindSelfContact(first, second); };
    if (n < 64)
        return byTree();

    // Each triangle's corners and box; the cell size is the mean of the
    // boxes' largest extents, so that a triangle spans a cell or two a side.
    std::vector<TriangleCorners> corners(n);
    std::vector<float> box(6 * n);
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    double extentSum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        TriangleCorners& c = corners[i];
        c = cornersOf(mesh, positionIds, triangles[i]);
        float* b = &box[6 * i];
        double largest = 0.0;
        for (int k = 0; k < 3; ++k) {
            b[k] = std::min(c.p[0][k], std::min(c.p[1][k], c.p[2][k]));
            b[3 + k] = std::max(c.p[0][k], std::max(c.p[1][k], c.p[2][k]));
            lo[k] = std::min(lo[k], double(b[k]));
            hi[k] = std::max(hi[k], double(b[3 + k]));
            largest = std::max(largest, double(b[3 + k]) - b[k]);
        }
        extentSum += largest;
    }
    double cell = extentSum / double(n);
    const double span = std::max(hi[0] - lo[0], std::max(hi[1] - lo[1], hi[2] - lo[2]));
    if (!(cell > 0.0) || !(span > 0.0) || !std::isfinite(span))
        return byTree();
    // At most about 2 n cells.
    int64_t dims[3];
    for (;;) {
        int64_t cells = 1;
        for (int k = 0; k < 3; ++k) {
            dims[k] = std::max<int64_t>(1, int64_t(std::min((hi[k] - lo[k]) / cell, 1e6)) + 1);
            cells *= dims[k];
        }
        if (cells <= int64_t(2 * n) + 64)
            break;
        cell *= 1.25;
    }
    const double inverse = 1.0 / cell;
    // The cell of a coordinate: monotone in it, so two boxes that overlap
    // on an axis share a cell on it (the larger of their lower cells).
    auto cellOf = [&](float x, int k) {
        const double c = std::floor((double(x) - lo[k]) * inverse);
        return int32_t(std::min(double(dims[k] - 1), std::max(0.0, c)));
    };
    std::vector<int32_t> range(6 * n);
    std::vector<int32_t> count(size_t(dims[0] * dims[1] * dims[2]) + 1, 0);
    const size_t budget = 16 * n;
    size_t entries = 0;
    for (size_t i = 0; i < n; ++i) {
        int32_t* r = &range[6 * i];
        size_t spanned = 1;
        for (int k = 0; k < 3; ++k) {
            r[k] = cellOf(box[6 * i + size_t(k)], k);
            r[3 + k] = cellOf(box[6 * i + 3 + size_t(k)], k);
            spanned *= size_t(r[3 + k] - r[k] + 1);
        }
        entries += spanned;
        if (entries > budget)
            return byTree();  // large triangles over many cells
        for (int32_t z = r[2]; z <= r[5]; ++z)
            for (int32_t y = r[1]; y <= r[4]; ++y)
                for (int32_t x = r[0]; x <= r[3]; ++x)
                    ++count[size_t((z * dims[1] + y) * dims[0] + x)];
    }
    // Pairs within cells: beyond a budget (many triangles in few cells) the
    // tree's finer boxes do better.
    size_t pairs = 0;
    for (int32_t c : count)
        pairs += size_t(c) * size_t(c);
    if (pairs > 64 * n)
        return byTree();
    std::vector<int32_t> start(count.size(), 0);
    for (size_t c = 1; c < count.size(); ++c)
        start[c] = start[c - 1] + count[c - 1];
    // Each cell's members with what the pair loop reads of them, together.
    struct Member {
        float lo[3], hi[3];
        int32_t firstCell[3];
        int32_t loStep, hiStep;  // of the lower and upper x
        int32_t triangle;
    };
    std::vector<Member> members(entries);
    // Filled in the order of the boxes' lower x (to a sixteenth of a cell:
    // a counting sort), so that each cell's members come in that order too
    // and a box's partners in a cell end at the first one whose lower x is a
    // step beyond its upper x.
    const int32_t steps = int32_t(16 * dims[0]);
    auto stepOf = [&](float x) {
        const double c = std::floor((double(x) - lo[0]) * inverse * 16.0);
        return int32_t(std::min(double(steps - 1), std::max(0.0, c)));
    };
    std::vector<int32_t> stepStart(size_t(steps) + 1, 0), order(n);
    for (size_t i = 0; i < n; ++i)
        ++stepStart[size_t(stepOf(box[6 * i])) + 1];
    for (size_t k = 1; k < stepStart.size(); ++k)
        stepStart[k] += stepStart[k - 1];
    for (size_t i = 0; i < n; ++i)
        order[size_t(stepStart[size_t(stepOf(box[6 * i]))]++)] = int32_t(i);
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    for (const int32_t o : order) {
        const size_t i = size_t(o);
        const int32_t* r = &range[6 * i];
        Member m;
        for (int k = 0; k < 3; ++k) {
            m.lo[k] = box[6 * i + size_t(k)];
            m.hi[k] = box[6 * i + 3 + size_t(k)];
            m.firstCell[k] = r[k];
        }
        m.loStep = stepOf(m.lo[0]);
        m.hiStep = stepOf(m.hi[0]);
        m.triangle = int32_t(i);
        for (int32_t z = r[2]; z <= r[5]; ++z)
            for (int32_t y = r[1]; y <= r[4]; ++y)
                for (int32_t x = r[0]; x <= r[3]; ++x)
                    members[size_t(fill[size_t((z * dims[1] + y) * dims[0] + x)]++)] = m;
    }

    // The planes of cells of one z at a time, taken by several threads at
    // once for a large part; a crossing pair found anywhere sends the
    // search to the tree, which names the pair it meets first.
    std::atomic<int32_t> nextZ{0};
    std::atomic<bool> found{false};
    auto scan = [&] {
        for (int32_t z = nextZ++; z < dims[2] && !found; z = nextZ++)
            for (int32_t y = 0; y < dims[1]; ++y)
                for (int32_t x = 0; x < dims[0]; ++x) {
                    const size_t c = size_t((z * dims[1] + y) * dims[0] + x);
                    const Member* end = members.data() + start[c + 1];
                    for (const Member* a = members.data() + start[c]; a < end; ++a)
                        for (const Member* b = a + 1; b < end && b->loStep <= a->hiStep; ++b) {
                            if (!overlap(a->lo, a->hi, b->lo, b->hi))
                                continue;
                            // Each overlapping pair once: in the first cell both span.
                            if (std::max(a->firstCell[0], b->firstCell[0]) != x ||
                                std::max(a->firstCell[1], b->firstCell[1]) != y ||
                                std::max(a->firstCell[2], b->firstCell[2]) != z)
                                continue;
                            if (selfCrossing(corners[size_t(a->triangle)], corners[size_t(b->triangle)], true)) {
                                found = true;
                                return;
                            }
                        }
                }
    };
    std::vector<std::thread> helpers;
    const size_t threads = n < kTrianglesPerScanThread ? 1
                           : std::min({kMostScanThreads, n / kTrianglesPerScanThread,
                                       size_t(std::max(1u, std::thread::hardware_concurrency()))});
    for (size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(scan);
        } catch (const std::system_error&) {
            break;  // fewer helpers: this thread scans what they leave
        }
    }
    scan();
    for (std::thread& t : helpers)
        t.join();
    if (found)
        return byTree();
    return false;
}
