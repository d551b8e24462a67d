// T-junctions: a polygon edge that no polygon walks back (a T-junction, or
// the long side of a flat triangle left out) takes every position that lies
// on it, found among the ends of the other unmatched edges through a grid.

#include "boolean/conforming/t_junctions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "geometry/box_grid.h"
#include "geometry/tolerances.h"

namespace conforming {

namespace {

// The T-junction search's grids: at most this many, each four times as
// coarse as the one before; an edge is walked in the finest one in which the
// walk takes at most kTJunctionWalkSteps steps.
constexpr size_t kTJunctionGridLevels = 8;
constexpr double kTJunctionWalkSteps = 16.0;
// A grid's cells are made coarser where the ends' box would hold more than
// this many cells per end (or than the floor below).
constexpr double kTJunctionCellsPerEnd = 8.0;
constexpr double kTJunctionCellsAtLeast = 512.0;

}  // namespace
namespace {

struct Hit {
    double t;
    int32_t w;
    double off2;
};

// A position goes on the open edge it lies nearest to, and on others only
// where it lies as near to them (within float rounding): near the sharp
// corner of a needle, or where the seam turns back on itself, a point lies
// within the on-edge distance of several edges, and on more than one of them
// it would fold the surface; where it lies on an edge of its own side (a
// neighbour that no cut touched) it belongs there, not on the other side's
// seam passing by.
void KeepNearestEdges(const std::vector<Vector3>& pos, double snap, std::vector<Hit>* hits)
{
    std::vector<double> nearest(pos.size(), HUGE_VAL);
    for (const Hit& h : *hits)
        nearest[size_t(h.w)] = std::min(nearest[size_t(h.w)], std::sqrt(h.off2));
    for (Hit& h : *hits) {
        // Never below the rounding of the point's own coordinates.
        const double slack = std::max(tol::kOnEdgeRoundingOfSnap * snap,
                                      tol::kOnEdgeRoundings * tol::kFloatRounding *
                                          double(tol::MaxAbsCoord(pos[size_t(h.w)])));
        if (std::sqrt(h.off2) > nearest[size_t(h.w)] + slack)
            h.w = -1;  // not put on this edge
    }
}

}  // namespace

void SplitTJunctions(Surface* s)
{
    Polygons& polys = s->polys;
    Edges edges;
    edges.build(polys, int32_t(s->pos.size()));
    std::vector<int32_t> open;  // corners whose edge is unmatched
    for (int32_t c = 0; c < int32_t(polys.corners.size()); ++c)
        if (edges.mate[size_t(c)] < 0 &&
            !s->keptEdges.walks(polys.corners[size_t(edges.nextOf[size_t(c)])].pos, polys.corners[size_t(c)].pos))
            open.push_back(c);
    if (open.empty())
        return;

    // The ends of open edges, in increasing order, filed in a grid of cells
    // about two typical open edges wide.
    std::vector<int32_t> ends;
    std::vector<double> lengths;
    lengths.reserve(open.size());
    {
        std::vector<char> isEnd(s->pos.size(), 0);
        for (int32_t c : open) {
            const int32_t u = polys.corners[size_t(c)].pos;
            const int32_t v = polys.corners[size_t(edges.nextOf[size_t(c)])].pos;
            isEnd[size_t(u)] = 1;
            isEnd[size_t(v)] = 1;
            const D3 d = Sub(s->posD[size_t(v)], s->posD[size_t(u)]);
            lengths.push_back(std::sqrt(Dot(d, d)));
        }
        for (size_t w = 0; w < isEnd.size(); ++w)
            if (isEnd[w])
                ends.push_back(int32_t(w));
    }
    std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
    const double cellSize = std::max(4.0 * s->snap, 2.0 * lengths[lengths.size() / 2]);
    if (!(cellSize > 0.0) || !std::isfinite(cellSize))
        return;
    // Grids of cells 2, 8, 32, ... typical edges wide, the coarser ones made
    // when first needed: a long edge is looked along in the finest grid in
    // which that takes few cells, so that an edge from a corner of a big
    // face to a dense rim looks at the ends near it, not at every end.
    // Cells are made coarser where the ends' box would hold many more
    // cells than there are ends.
    const double maxCells = std::max(kTJunctionCellsPerEnd * double(ends.size()), kTJunctionCellsAtLeast);
    std::vector<BoxGrid> grids;
    auto gridOf = [&](size_t level) -> const BoxGrid& {
        while (grids.size() <= level) {
            grids.emplace_back();
            grids.back().build(
                ends.size(), [&](size_t i) -> const D3& { return s->posD[size_t(ends[i])]; },
                cellSize * std::pow(4.0, double(grids.size() - 1)), maxCells);
        }
        return grids[level];
    };
    // Coarser grids than one whose cell spans the ends' box gain nothing.
    const double span = gridOf(0).span();
    size_t levels = 1;
    while (levels < kTJunctionGridLevels && cellSize * std::pow(4.0, double(levels - 1)) < span)
        ++levels;

    // Points found on each open edge, by corner: hits[hitStart[splitOf[c]]
    // .. hitStart[splitOf[c] + 1] - 1], in order along the edge.
    std::vector<int32_t> splitOf(polys.corners.size(), -1);
    std::vector<Hit> hits;
    std::vector<int32_t> hitStart{0};
    std::vector<Hit> found;
    for (int32_t c : open) {
        const int32_t u = polys.corners[size_t(c)].pos;
        const int32_t v = polys.corners[size_t(edges.nextOf[size_t(c)])].pos;
        const D3 &a = s->posD[size_t(u)], &b = s->posD[size_t(v)];
        found.clear();
        const double r = s->onEdge;
        // The edge's box, widened by the on-edge distance: a cheap test
        // before the distance to the segment.
        const double bx0 = std::min(a.x, b.x) - r, bx1 = std::max(a.x, b.x) + r;
        const double by0 = std::min(a.y, b.y) - r, by1 = std::max(a.y, b.y) + r;
        const double bz0 = std::min(a.z, b.z) - r, bz1 = std::max(a.z, b.z) + r;
        // Most ends fail the box test: that part is kept small enough to be
        // inlined where the ends are walked.
        auto onEdge = [&](int32_t w) {
            double t = 0.0, off2 = 0.0;
            if (OnSegment(a, b, s->posD[size_t(w)], s->onEdge, &t, &off2))
                found.push_back({t, w, off2});
        };
        auto test = [&](const BoxGrid::Item& p) {
            if (p.x >= bx0 && p.x <= bx1 && p.y >= by0 && p.y <= by1 && p.z >= bz0 && p.z <= bz1) {
                const int32_t w = ends[size_t(p.id)];
                if (w != u && w != v)
                    onEdge(w);
            }
        };
        auto testEnd = [&](int32_t i) {
            const D3& p = s->posD[size_t(ends[size_t(i)])];
            test(BoxGrid::Item{p.x, p.y, p.z, i});
        };
        const D3 d = Sub(b, a);
        const double len = std::sqrt(Dot(d, d));
        // The finest grid in which the edge's box takes at most 64 cells, or
        // a walk along the edge at most kTJunctionWalkSteps steps.
        size_t level = 0;
        bool byBox = false;
        double walk = 0.0;
        BoxGrid::Cell lo, hi;  // the edge's box, in the grid taken
        for (;; ++level) {
            const BoxGrid& g = gridOf(level);
            lo = g.clamped(g.cellOf(bx0, by0, bz0));
            hi = g.clamped(g.cellOf(bx1, by1, bz1));
            const double cells = (double(hi.x) - double(lo.x) + 1.0) * (double(hi.y) - double(lo.y) + 1.0) *
                                 (double(hi.z) - double(lo.z) + 1.0);
            walk = std::ceil(2.0 * len / g.size()) + 1.0;
            byBox = cells <= 64.0;
            if (byBox || walk <= kTJunctionWalkSteps || level + 1 >= levels)
                break;
        }
        const BoxGrid& grid = gridOf(level);
        auto visit = [&](const BoxGrid::Cell& cell) {
            for (const BoxGrid::Item *i = grid.begin(cell), *e = grid.end(cell); i != e; ++i)
                test(*i);
        };
        if (byBox) {
            for (int32_t x = lo.x; x <= hi.x; ++x)
                for (int32_t y = lo.y; y <= hi.y; ++y)
                    for (int32_t z = lo.z; z <= hi.z; ++z)
                        visit(BoxGrid::Cell{x, y, z});
        } else if (walk * 27.0 > double(ends.size())) {
            // Every end is less work than the cells.
            for (size_t i = 0; i < ends.size(); ++i)
                testEnd(int32_t(i));
        } else {
            // The cells around points half a cell apart along the edge: a
            // point within the on-edge distance of the edge lies in one of
            // them.
            const int steps = int(walk);
            BoxGrid::Cell last{INT32_MIN, 0, 0};
            for (int i = 0; i <= steps; ++i) {
                const double f = double(i) / steps;
                const BoxGrid::Cell k = grid.cellOf(a.x + f * d.x, a.y + f * d.y, a.z + f * d.z);
                if (k == last)
                    continue;
                last = k;
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dz = -1; dz <= 1; ++dz) {
                            const BoxGrid::Cell n{k.x + dx, k.y + dy, k.z + dz};
                            if (grid.inside(n))
                                visit(n);
                        }
            }
        }
        if (found.empty())
            continue;
        std::sort(found.begin(), found.end(), [](const Hit& x, const Hit& y) {
            return x.t < y.t || (x.t == y.t && x.w < y.w);
        });
        found.erase(std::unique(found.begin(), found.end(), [](const Hit& x, const Hit& y) { return x.w == y.w; }),
                    found.end());
        splitOf[size_t(c)] = int32_t(hitStart.size()) - 1;
        hits.insert(hits.end(), found.begin(), found.end());
        hitStart.push_back(int32_t(hits.size()));
    }
    if (hits.empty())
        return;
    KeepNearestEdges(s->pos, s->snap, &hits);

    Polygons out;
    out.corners.reserve(polys.corners.size() + open.size());
    out.start.reserve(polys.start.size());
    // A position that is a corner of the polygon already is not put on one
    // of its edges as well (near a sharp corner it can lie within the snap
    // distance of an edge).
    auto keep = [&](int32_t p, const Hit& h) {
        for (int32_t c = polys.start[size_t(p)]; c < polys.start[size_t(p) + 1]; ++c) {
            if (polys.corners[size_t(c)].pos == h.w)
                return false;
        }
        return true;
    };
    for (int32_t p = 0; p < polys.count(); ++p) {
        for (int32_t c = polys.start[size_t(p)]; c < polys.start[size_t(p) + 1]; ++c) {
            const Corner c0 = polys.corners[size_t(c)];
            out.corners.push_back(c0);
            if (splitOf[size_t(c)] < 0)
                continue;
            const Corner c1 = polys.corners[size_t(edges.nextOf[size_t(c)])];
            const int32_t split = splitOf[size_t(c)];
            for (int32_t i = hitStart[size_t(split)]; i < hitStart[size_t(split) + 1]; ++i) {
                const Hit& h = hits[size_t(i)];
                if (h.w < 0 || !keep(p, h))
                    continue;
                if (s->withAttrs) {
                    s->attrs.push_back(Lerp(s->attrs[size_t(c0.attr)], s->attrs[size_t(c1.attr)], float(h.t)));
                    out.corners.push_back(Corner{h.w, int32_t(s->attrs.size()) - 1});
                } else {
                    out.corners.push_back(Corner{h.w, 1});
                }
                ++s->trace->tJunctionPoints;
            }
        }
        out.close();
    }
    polys.start.swap(out.start);
    polys.corners.swap(out.corners);
}

}  // namespace conforming
