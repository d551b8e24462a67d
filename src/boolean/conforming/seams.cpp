// Seams of a result: the snap makes the two cut points of one seam one
// position; a polygon edge that no polygon walks back (a T-junction, or the
// long side of a flat triangle left out) takes every position that lies on
// it, found among the ends of the other unmatched edges through a grid.

#include "boolean/conforming/seams.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

#include "geometry/box_grid.h"
#include "geometry/position_snap.h"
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

void ReadTriangles(const SingleMesh& m, const std::vector<int32_t>& refs, const Presence& has, double snap,
                   Surface* s)
{
    const int32_t nv = m.positionArray.size();
    const int32_t nt = m.triangleArray.size();
    s->snap = snap;
    s->onEdge = tol::kOnEdgeOfSnap * s->snap;

    // Cut pieces have vertices of their own; a triangle whose every vertex
    // another triangle uses as well is one that no cut touched. Such a
    // triangle whose three neighbours (by vertex index) are untouched too
    // lies away from every seam: it goes out as it is, and its positions
    // that no other triangle uses need no snapping.
    std::vector<char> untouched(size_t(nt), 0);
    for (int32_t t = 0; t < nt; ++t) {
        const IndexTriple& tri = m.triangleArray[t];
        untouched[size_t(t)] =
            refs[size_t(tri[0])] > 1 && refs[size_t(tri[1])] > 1 && refs[size_t(tri[2])] > 1 &&
            IsTriangle(ToD(m.positionArray[tri[0]]), ToD(m.positionArray[tri[1]]), ToD(m.positionArray[tri[2]]),
                       s->onEdge);
    }
    // The untouched triangles at each vertex index. Around vertex a, every
    // edge that ends at a is the edge into a of one of these triangles, so
    // with those edges' starts counted, the edge a -> b of each is walked
    // back by untouched triangles as often as b was counted.
    std::vector<int32_t> atStart(size_t(nv) + 1, 0);
    for (int32_t t = 0; t < nt; ++t)
        if (untouched[size_t(t)])
            for (int k = 0; k < 3; ++k)
                ++atStart[size_t(m.triangleArray[t][k]) + 1];
    for (size_t v = 0; v < size_t(nv); ++v)
        atStart[v + 1] += atStart[v];
    // Each untouched triangle at a vertex: the vertex its edge into the
    // vertex starts at, and the one its edge out of it ends at.
    struct At {
        int32_t t, before, after;
    };
    std::vector<At> at(static_cast<size_t>(atStart[size_t(nv)]));
    {
        // Each list's start serves as its cursor; once filled, each holds
        // the next list's start, and the starts move back up by one.
        int32_t* cursor = atStart.data();
        for (int32_t t = 0; t < nt; ++t)
            if (untouched[size_t(t)]) {
                const IndexTriple& tri = m.triangleArray[t];
                at[size_t(cursor[tri[0]]++)] = At{t, tri[2], tri[1]};
                at[size_t(cursor[tri[1]]++)] = At{t, tri[0], tri[2]};
                at[size_t(cursor[tri[2]]++)] = At{t, tri[1], tri[0]};
            }
        for (int32_t v = nv; v > 0; --v)
            cursor[v] = cursor[v - 1];
        cursor[0] = 0;
    }
    // A kept triangle: untouched, and each of its edges walked back by
    // exactly one untouched triangle.
    std::vector<char>& kept = untouched;  // from here on
    {
        std::vector<int32_t> into(size_t(nv), 0);  // edges into the vertex, by start
        for (int32_t a = 0; a < nv; ++a) {
            const At* b = at.data() + atStart[size_t(a)];
            const At* e = at.data() + atStart[size_t(a) + 1];
            for (const At* i = b; i != e; ++i)
                ++into[size_t(i->before)];
            for (const At* i = b; i != e; ++i)
                if (into[size_t(i->after)] != 1)
                    kept[size_t(i->t)] = 0;
            for (const At* i = b; i != e; ++i)
                into[size_t(i->before)] = 0;
        }
    }

    // Positions: those of the other triangles snapped, in the order of
    // first use; then those that kept triangles alone use, each its own.
    // Their vertices are numbered in that order too: the number names the
    // vertex's attributes.
    std::vector<int32_t>& used = s->vertexAttr;
    used.assign(size_t(nv), -1);
    std::vector<Vector3> usedPos;
    std::vector<int32_t> usedVertex;
    for (int32_t t = 0; t < nt; ++t)
        if (!kept[size_t(t)])
            for (int k = 0; k < 3; ++k) {
                const int32_t v = m.triangleArray[t][k];
                if (used[size_t(v)] < 0) {
                    used[size_t(v)] = int32_t(usedPos.size());
                    usedPos.push_back(m.positionArray[v]);
                    usedVertex.push_back(v);
                }
            }
    std::vector<int32_t> reps;
    const std::vector<int32_t> snappedId = SnapPositions(usedPos, s->snap, &reps);
    std::vector<int32_t>& id = s->vertexPos;
    id.assign(size_t(nv), -1);
    for (int32_t v = 0; v < nv; ++v)
        if (used[size_t(v)] >= 0)
            id[size_t(v)] = snappedId[size_t(used[size_t(v)])];
    s->moved.assign(reps.size(), 0);
    double maxAbs = 0.0;
    for (size_t i = 0; i < usedPos.size(); ++i) {
        const Vector3& p = usedPos[i];
        const Vector3& q = usedPos[size_t(reps[size_t(snappedId[i])])];
        if (!(p.x == q.x && p.y == q.y && p.z == q.z))
            s->moved[size_t(snappedId[i])] = 1;
        maxAbs = std::max(maxAbs, double(tol::MaxAbsCoord(p)));
    }
    s->rounding = tol::kPlaneRoundings * tol::kFloatRounding * maxAbs;
    s->pos.reserve(reps.size());
    s->posD.reserve(reps.size());
    for (int32_t r : reps) {
        s->pos.push_back(usedPos[size_t(r)]);
        s->posD.push_back(ToD(usedPos[size_t(r)]));
    }
    const int32_t cutCount = int32_t(s->pos.size());

    // Without attributes every corner shares one empty set: the result's
    // own corners name entry 0, points put on edges entry 1. Kept triangles'
    // corners that no polygon shares are read when written out.
    s->withAttrs = has.any();
    if (s->withAttrs) {
        s->attrs.reserve(usedVertex.size() * 2);
        for (int32_t v : usedVertex)
            s->attrs.push_back(ReadAttr(m, v, has));
    } else {
        s->attrs.assign(2, ReadAttr(m, 0, has));
    }

    size_t keptCount = 0;
    for (char k : kept)
        keptCount += size_t(k);
    s->kept.reserve(keptCount);
    s->polys.corners.reserve((size_t(nt) - keptCount) * 3);
    s->polys.start.reserve(size_t(nt) - keptCount + 1);
    s->pinned.assign(s->pos.size(), 0);
    // Kept triangles that reach a position the polygons use.
    std::vector<int32_t> atCut;
    // Each triangle's snapped corners, and whether it is still a triangle:
    // two corners in one position, or a corner on the line of the other
    // two, leave it out (its neighbours cover its edges once T-junctions are
    // split). A kept triangle is one already, and its corners are numbered
    // on first use.
    for (int32_t t = 0; t < nt; ++t) {
        const IndexTriple& tri = m.triangleArray[t];
        if (kept[size_t(t)]) {
            int32_t c[3];
            for (int k = 0; k < 3; ++k) {
                int32_t& p = id[size_t(tri[k])];
                if (p < 0)
                    p = cutCount + s->keptOnlyPositions++;
                c[k] = p;
            }
            // Two corners snapped into one position.
            if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0])
                continue;
            bool reaches = false;
            for (int k = 0; k < 3; ++k)
                if (c[k] < cutCount) {
                    s->pinned[size_t(c[k])] = 1;
                    reaches = true;
                }
            if (reaches)
                atCut.push_back(t);
            s->kept.push_back(t);
            continue;
        }
        const int32_t c[3] = {id[size_t(tri[0])], id[size_t(tri[1])], id[size_t(tri[2])]};
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0])
            continue;
        if (!IsTriangle(s->posD[size_t(c[0])], s->posD[size_t(c[1])], s->posD[size_t(c[2])], s->onEdge))
            continue;
        for (int k = 0; k < 3; ++k)
            s->polys.corners.push_back(Corner{c[k], s->withAttrs ? used[size_t(tri[k])] : 0});
        s->polys.close();
    }

    // The kept triangles' edges at positions the polygons use too: those
    // edges of the polygons are matched.
    if (s->kept.empty() || s->polys.corners.empty())
        return;
    std::vector<char> active(s->pos.size(), 0);
    for (const Corner& c : s->polys.corners)
        active[size_t(c.pos)] = 1;
    auto both = [&](int32_t u, int32_t v) {
        return u < cutCount && v < cutCount && active[size_t(u)] && active[size_t(v)];
    };
    KeptEdges& ke = s->keptEdges;
    ke.outStart.assign(s->pos.size() + 1, 0);
    size_t ring = 0;
    for (int32_t t : atCut)
        for (int k = 0; k < 3; ++k) {
            const int32_t u = id[size_t(m.triangleArray[t][k])], v = id[size_t(m.triangleArray[t][(k + 1) % 3])];
            if (both(u, v)) {
                ++ke.outStart[size_t(u) + 1];
                ++ring;
            }
        }
    if (ring == 0) {
        ke.outStart.clear();
        return;
    }
    ke.sumLengths();
    std::vector<int32_t> fill(ke.outStart.begin(), ke.outStart.end() - 1);
    for (int32_t t : atCut)
        for (int k = 0; k < 3; ++k) {
            const int32_t u = id[size_t(m.triangleArray[t][k])], v = id[size_t(m.triangleArray[t][(k + 1) % 3])];
            if (both(u, v))
                ke.outTo[size_t(fill[size_t(u)]++)] = v;
        }
    ke.sortLong();
}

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
            }
        }
        out.close();
    }
    polys.start.swap(out.start);
    polys.corners.swap(out.corners);
}

}  // namespace conforming
