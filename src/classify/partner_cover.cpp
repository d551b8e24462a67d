#include "classify/partner_cover.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "geometry/dominant_axis.h"
#include "geometry/point_order.h"
#include "splitter/piece_builder.h"

using splitter_internal::LinePieces;
using splitter_internal::SplitByLineInto;

namespace {

using Point2 = PartnerCover::Point2;

double Cross(const Point2& o, const Point2& a, const Point2& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool KeyEqual(const float* a, const float* b) { return std::equal(a, a + 6, b); }

// A hash of the six floats that is equal for equal keys (-0 and +0 alike).
size_t KeyHash(const float* key)
{
    uint64_t h = 0x9e3779b97f4a7c15ull;
    for (int k = 0; k < 6; ++k) {
        const float f = key[k] == 0.0f ? 0.0f : key[k];
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        h = (h ^ bits) * 0xff51afd7ed558ccdull;
        h ^= h >> 29;
    }
    return size_t(h);
}

// Partners beyond this count are looked up through the grid.
constexpr size_t kGridFrom = 16;
// Pieces crossed by more outline edges than this are cut so that the edges
// divide evenly.
constexpr size_t kBalanceFrom = 8;
constexpr int kMaxGrid = 512;
// Look-ups of the covering partner made without the grid, per triangle.
constexpr size_t kLinearLookups = 8;

}  // namespace

void PartnerCover::Split(const CTriangle& t, const TriangleList& partners, const std::vector<bool>& opposite,
                         double touch, TriangleList* coveredSame, TriangleList* coveredOpposite,
                         TriangleList& uncovered)
{
    // Work in the projection that drops the largest component of t's normal.
    const Vector3& n = t.normal;
    const int drop = DominantAxis(n);
    mAx = drop == 0 ? 1 : 0;
    mAy = drop == 2 ? 1 : 2;
    mDrop = drop;
    mPlaneNormal = n;
    mPlaneD = -(double(n.x) * t.vertex[0].x + double(n.y) * t.vertex[0].y + double(n.z) * t.vertex[0].z);
    mTouch = touch;
    mPartnerCount = partners.size();
    mCorners.clear();
    for (const CTriangle& p : partners)
        for (int c = 0; c < 3; ++c)
            mCorners.push_back(Project(p.vertex[c]));

    CollectCuts(partners, opposite);
    mPool.clear();
    mStack.clear();
    for (int32_t c = 0; c < int32_t(mCutLines.size()); ++c)
        if (Crosses(t, c))
            mPool.push_back(c);
    // The grid pays for itself only over many look-ups: a few go through
    // the partners in order (the same first partner either way).
    mGrid = 0;
    size_t lookups = 0;
    mStack.push_back(Pending{t, 0, mPool.size()});

    LinePieces cut;
    while (!mStack.empty()) {
        const Pending w = mStack.back();
        mStack.pop_back();
        if (w.first == w.last) {
            // No outline crosses the piece: it lies inside one partner or
            // outside all of them.
            Point2 centre{0.0, 0.0};
            for (int c = 0; c < 3; ++c) {
                const Point2 q = Project(w.piece.vertex[c]);
                centre.x += q.x / 3.0;
                centre.y += q.y / 3.0;
            }
            if (mGrid == 0 && partners.size() > kGridFrom && ++lookups > kLinearLookups)
                BuildGrid(t, partners);
            const int32_t k = CoveringPartner(centre);
            TriangleList* to = k < 0 ? &uncovered : (opposite[size_t(k)] ? coveredOpposite : coveredSame);
            if (to)
                to->push_back(w.piece);
            continue;
        }
        const size_t count = w.last - w.first;
        const size_t mark = mPool.size();
        // The outline edge first in the list cuts the piece. Where many
        // edges cross the piece and that cut settles few of them (an outline
        // that curves around inside the piece, each edge's line missing the
        // others), a cut across the piece at the median of the edges takes
        // its place, so that each side keeps about half of them. A cut along
        // a straight run of the outline settles the whole run and stands.
        if (count > kBalanceFrom) {
            const size_t most = CutAndFilter(w, mCutLines[size_t(mPool[w.first])], w.first + 1, cut);
            if (count - most >= std::max<size_t>(2, count / 8)) {
                PushPieces(cut);
                continue;
            }
            mPool.resize(mark);
            CLine across;
            if (MedianLine(w, across)) {
                const size_t half = CutAndFilter(w, across, w.first, cut);
                if (cut.left.count + cut.right.count >= 2 && half < count) {
                    PushPieces(cut);
                    continue;
                }
            }
            mPool.resize(mark);
        }
        CutAndFilter(w, mCutLines[size_t(mPool[w.first])], w.first + 1, cut);
        if (cut.left.count + cut.right.count == 0) {
            // The cut could not place the piece (a sliver along the line): it
            // goes on whole to the remaining cuts.
            mStack.push_back(Pending{w.piece, w.first + 1, w.last});
            continue;
        }
        PushPieces(cut);
    }
}

size_t PartnerCover::CutAndFilter(const Pending& w, const CLine& line, size_t from, LinePieces& cut)
{
    // Partner edges and lines lifted into t's plane lie in the piece's plane
    // within the band; a thin piece's noisy plane must not move them.
    SplitByLineInto(w.piece, &line, cut, true);
    mSubRanges.clear();
    size_t most = 0;
    const int32_t made = cut.left.count + cut.right.count;
    for (int32_t i = 0; i < made; ++i) {
        const CTriangle& sub = i < cut.left.count ? cut.left[i] : cut.right[i - cut.left.count];
        const size_t begin = mPool.size();
        for (size_t j = from; j < w.last; ++j) {
            const int32_t c = mPool[j];
            if (Crosses(sub, c))
                mPool.push_back(c);
        }
        mSubRanges.emplace_back(begin, mPool.size());
        most = std::max(most, mPool.size() - begin);
    }
    return most;
}

void PartnerCover::PushPieces(const LinePieces& cut)
{
    const int32_t made = cut.left.count + cut.right.count;
    for (int32_t i = 0; i < made; ++i) {
        const CTriangle& sub = i < cut.left.count ? cut.left[i] : cut.right[i - cut.left.count];
        mStack.push_back(Pending{sub, mSubRanges[size_t(i)].first, mSubRanges[size_t(i)].second});
    }
}

bool PartnerCover::MedianLine(const Pending& w, CLine& out)
{
    // The piece's box and the spread of the edges' midpoints, in projection.
    double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (int c = 0; c < 3; ++c) {
        const Point2 q = Project(w.piece.vertex[c]);
        lo[0] = std::min(lo[0], q.x);
        hi[0] = std::max(hi[0], q.x);
        lo[1] = std::min(lo[1], q.y);
        hi[1] = std::max(hi[1], q.y);
    }
    double mlo[2] = {INFINITY, INFINITY}, mhi[2] = {-INFINITY, -INFINITY};
    for (size_t j = w.first; j < w.last; ++j) {
        const Point2& a = mCutEnds[size_t(mPool[j]) * 2];
        const Point2& b = mCutEnds[size_t(mPool[j]) * 2 + 1];
        const double m[2] = {0.5 * (a.x + b.x), 0.5 * (a.y + b.y)};
        for (int k = 0; k < 2; ++k) {
            mlo[k] = std::min(mlo[k], m[k]);
            mhi[k] = std::max(mhi[k], m[k]);
        }
    }
    const int axis = (mhi[0] - mlo[0]) >= (mhi[1] - mlo[1]) ? 0 : 1;
    mMedian.clear();
    for (size_t j = w.first; j < w.last; ++j) {
        const Point2& a = mCutEnds[size_t(mPool[j]) * 2];
        const Point2& b = mCutEnds[size_t(mPool[j]) * 2 + 1];
        mMedian.push_back(axis == 0 ? 0.5 * (a.x + b.x) : 0.5 * (a.y + b.y));
    }
    std::nth_element(mMedian.begin(), mMedian.begin() + std::ptrdiff_t(mMedian.size() / 2), mMedian.end());
    const double at = mMedian[mMedian.size() / 2];
    if (!(at > lo[axis] && at < hi[axis]))
        return false;
    // A line across the piece at `at`, its ends beyond the piece's box,
    // lifted into the piece's plane along the dropped axis.
    const int other = 1 - axis;
    const double reach = hi[other] - lo[other];
    const Vector3& n = mPlaneNormal;
    auto lift = [&](double u, double v) {
        Vector3 p;
        const double x = axis == 0 ? u : v, y = axis == 0 ? v : u;
        p[mAx] = float(x);
        p[mAy] = float(y);
        p[mDrop] = float(-(double(n[mAx]) * x + double(n[mAy]) * y + mPlaneD) / double(n[mDrop]));
        return p;
    };
    out = CLine(lift(at, lo[other] - reach), lift(at, hi[other] + reach));
    return out.IsValid();
}

void PartnerCover::CollectCuts(const TriangleList& partners, const std::vector<bool>& opposite)
{
    mEdges.clear();
    for (int32_t k = 0; k < int32_t(partners.size()); ++k)
        for (int32_t e = 0; e < 3; ++e) {
            const Vector3& p = partners[size_t(k)].vertex[e];
            const Vector3& q = partners[size_t(k)].vertex[(e + 1) % 3];
            if (p == q)
                continue;
            const Vector3& lo = PointBefore(p, q) ? p : q;
            const Vector3& hi = PointBefore(p, q) ? q : p;
            mEdges.push_back(EdgeRecord{{lo.x, lo.y, lo.z, hi.x, hi.y, hi.z}, k, e});
        }
    // Records of one segment are grouped by their end points. They were made
    // in rising (partner, edge) order, so the first of a group is its least.
    size_t slots = 16;
    while (slots < 2 * mEdges.size())
        slots *= 2;
    mGroupOf.assign(slots, -1);
    mGroups.clear();
    for (int32_t r = 0; r < int32_t(mEdges.size()); ++r) {
        const float* key = mEdges[size_t(r)].key;
        size_t slot = KeyHash(key) & (slots - 1);
        while (mGroupOf[slot] >= 0 && !KeyEqual(mEdges[size_t(mGroups[size_t(mGroupOf[slot])].first)].key, key))
            slot = (slot + 1) & (slots - 1);
        if (mGroupOf[slot] < 0) {
            mGroupOf[slot] = int32_t(mGroups.size());
            mGroups.push_back(EdgeGroup{r, -1, 0});
        }
        EdgeGroup& g = mGroups[size_t(mGroupOf[slot])];
        if (g.count == 1)
            g.second = r;
        ++g.count;
    }
    mCutOrder.clear();
    for (const EdgeGroup& g : mGroups) {
        bool inner = false;
        if (g.count == 2) {
            const EdgeRecord& r0 = mEdges[size_t(g.first)];
            const EdgeRecord& r1 = mEdges[size_t(g.second)];
            if (r0.partner != r1.partner && opposite[size_t(r0.partner)] == opposite[size_t(r1.partner)]) {
                // Shared by two partners of one facing: inner when they lie on
                // its two sides.
                const Point2& a = mCorners[size_t(r0.partner) * 3 + size_t(r0.edge)];
                const Point2& b = mCorners[size_t(r0.partner) * 3 + size_t((r0.edge + 1) % 3)];
                const double s0 = Cross(a, b, mCorners[size_t(r0.partner) * 3 + size_t((r0.edge + 2) % 3)]);
                const double s1 = Cross(a, b, mCorners[size_t(r1.partner) * 3 + size_t((r1.edge + 2) % 3)]);
                inner = (s0 > 0.0 && s1 < 0.0) || (s0 < 0.0 && s1 > 0.0);
            }
        }
        if (!inner)
            mCutOrder.push_back(mEdges[size_t(g.first)].partner * 3 + mEdges[size_t(g.first)].edge);
    }
    std::sort(mCutOrder.begin(), mCutOrder.end());
    mCutLines.clear();
    mCutEnds.clear();
    for (int32_t id : mCutOrder) {
        const int32_t k = id / 3, e = id % 3;
        const CTriangle& p = partners[size_t(k)];
        mCutLines.emplace_back(p.vertex[e], p.vertex[(e + 1) % 3]);
        mCutEnds.push_back(mCorners[size_t(k) * 3 + size_t(e)]);
        mCutEnds.push_back(mCorners[size_t(k) * 3 + size_t((e + 1) % 3)]);
    }
}

bool PartnerCover::Crosses(const CTriangle& piece, int32_t cut) const
{
    const Point2& a = mCutEnds[size_t(cut) * 2];
    const Point2& b = mCutEnds[size_t(cut) * 2 + 1];
    const Point2 q[3] = {Project(piece.vertex[0]), Project(piece.vertex[1]), Project(piece.vertex[2])};
    // The piece has corners clearly on both sides of the cut's line ...
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (!(len > 0.0))
        return false;
    double lo = 0.0, hi = 0.0;
    for (const Point2& p : q) {
        const double d = Cross(a, b, p) / len;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    if (!(hi > mTouch && lo < -mTouch))
        return false;
    // ... and the cut does not lie outside any edge of the piece.
    const double area = Cross(q[0], q[1], q[2]);
    const double sign = area < 0.0 ? -1.0 : 1.0;
    for (int e = 0; e < 3; ++e) {
        const Point2& u = q[e];
        const Point2& v = q[(e + 1) % 3];
        const double el = std::hypot(v.x - u.x, v.y - u.y);
        if (!(el > 0.0))
            continue;
        const double da = sign * Cross(u, v, a) / el;
        const double db = sign * Cross(u, v, b) / el;
        if (da <= mTouch && db <= mTouch)
            return false;
    }
    return true;
}

int32_t PartnerCover::CoveringPartner(const Point2& p) const
{
    auto inside = [&](int32_t k) {
        const Point2* c = &mCorners[size_t(k) * 3];
        const double d0 = Cross(c[0], c[1], p), d1 = Cross(c[1], c[2], p), d2 = Cross(c[2], c[0], p);
        if (Cross(c[0], c[1], c[2]) == 0.0)
            return false;
        return (d0 >= 0.0 && d1 >= 0.0 && d2 >= 0.0) || (d0 <= 0.0 && d1 <= 0.0 && d2 <= 0.0);
    };
    if (mGrid == 0) {
        for (int32_t k = 0; k < int32_t(mPartnerCount); ++k)
            if (inside(k))
                return k;
        return -1;
    }
    const int cx = std::min(mGrid - 1, std::max(0, int(std::floor((p.x - mGridX0) / mCellW))));
    const int cy = std::min(mGrid - 1, std::max(0, int(std::floor((p.y - mGridY0) / mCellH))));
    const size_t cell = size_t(cy) * size_t(mGrid) + size_t(cx);
    for (int32_t i = mCellStart[cell]; i < mCellStart[cell + 1]; ++i)
        if (inside(mCellItems[size_t(i)]))
            return mCellItems[size_t(i)];
    return -1;
}

void PartnerCover::BuildGrid(const CTriangle& t, const TriangleList& partners)
{
    mGrid = 0;
    if (partners.size() <= kGridFrom)
        return;
    // Over the box of t, which holds every piece.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int c = 0; c < 3; ++c) {
        const Point2 q = Project(t.vertex[c]);
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
    }
    mGrid = std::max(1, std::min(kMaxGrid, int(std::sqrt(double(partners.size())))));
    mGridX0 = x0;
    mGridY0 = y0;
    mCellW = x1 > x0 ? (x1 - x0) / mGrid : 1.0;
    mCellH = y1 > y0 ? (y1 - y0) / mGrid : 1.0;
    auto range = [&](double lo, double hi, double origin, double size, int& first, int& last) {
        first = std::min(mGrid - 1, std::max(0, int(std::floor((lo - origin) / size))));
        last = std::min(mGrid - 1, std::max(0, int(std::floor((hi - origin) / size))));
    };
    const size_t cells = size_t(mGrid) * size_t(mGrid);
    mCellStart.assign(cells + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            for (size_t c = 0; c < cells; ++c)
                mCellStart[c + 1] += mCellStart[c];
            mCellItems.assign(size_t(mCellStart[cells]), 0);
        }
        std::vector<int32_t>& fill = mCellStart;
        for (int32_t k = 0; k < int32_t(partners.size()); ++k) {
            const Point2* c = &mCorners[size_t(k) * 3];
            int fx, lx, fy, ly;
            range(std::min({c[0].x, c[1].x, c[2].x}), std::max({c[0].x, c[1].x, c[2].x}), mGridX0, mCellW, fx, lx);
            range(std::min({c[0].y, c[1].y, c[2].y}), std::max({c[0].y, c[1].y, c[2].y}), mGridY0, mCellH, fy, ly);
            for (int y = fy; y <= ly; ++y)
                for (int x = fx; x <= lx; ++x) {
                    const size_t cell = size_t(y) * size_t(mGrid) + size_t(x);
                    if (pass == 0)
                        ++fill[cell + 1];
                    else
                        mCellItems[size_t(mCellStart[cell]++)] = k;
                }
        }
    }
    // The fill pass moved every start to the next cell's; shift back.
    for (size_t c = cells; c > 0; --c)
        mCellStart[c] = mCellStart[c - 1];
    mCellStart[0] = 0;
}
