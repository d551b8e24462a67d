// Ear clipping over a ring of points kept as a doubly linked list. Holes are
// joined to the outer ring one at a time, rightmost hole first, by a bridge
// from the hole's rightmost point to a point of the ring that it sees
// (the ray to the right finds the nearest ring edge; among the ring's
// reflex points inside the triangle spanned with that edge, the one at the
// smallest angle to the ray is taken). A bridge walks the two points twice,
// so a point may occur twice in the ring; such copies never block an ear.

#include "geometry/polygon_triangulation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "mesh/buckets.h"

namespace {

struct Ring {
    const std::vector<PolygonPoint>& pts;
    std::vector<int32_t> point;  // node -> point index
    std::vector<int32_t> prev, next;

    explicit Ring(const std::vector<PolygonPoint>& p) : pts(p) {}

    const PolygonPoint& at(int32_t node) const { return pts[size_t(point[size_t(node)])]; }

    int32_t add(int32_t p, int32_t after)
    {
        const int32_t n = int32_t(point.size());
        point.push_back(p);
        if (after < 0) {
            prev.push_back(n);
            next.push_back(n);
        } else {
            const int32_t nx = next[size_t(after)];
            prev.push_back(after);
            next.push_back(nx);
            next[size_t(after)] = n;
            prev[size_t(nx)] = n;
        }
        return n;
    }

    void remove(int32_t node)
    {
        next[size_t(prev[size_t(node)])] = next[size_t(node)];
        prev[size_t(next[size_t(node)])] = prev[size_t(node)];
    }
};

double Cross(const PolygonPoint& a, const PolygonPoint& b, const PolygonPoint& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool Same(const PolygonPoint& a, const PolygonPoint& b) { return a.x == b.x && a.y == b.y; }

// b is a strictly convex corner of a -> b -> c: the turn is to the left and
// b lies more than `flat` off the line through a and c (measured against the
// longest side, so a needle counts as flat too).
bool StrictlyConvex(const PolygonPoint& a, const PolygonPoint& b, const PolygonPoint& c, double flat)
{
    const double twice = Cross(a, b, c);
    if (!(twice > 0.0))
        return false;
    const double ac = (c.x - a.x) * (c.x - a.x) + (c.y - a.y) * (c.y - a.y);
    const double ab = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    const double bc = (c.x - b.x) * (c.x - b.x) + (c.y - b.y) * (c.y - b.y);
    const double longest2 = std::max({ac, ab, bc});
    return longest2 > 0.0 && twice * twice > flat * flat * longest2;
}

bool InsideOrOn(const PolygonPoint& a, const PolygonPoint& b, const PolygonPoint& c, const PolygonPoint& p)
{
    return Cross(a, b, p) >= 0.0 && Cross(b, c, p) >= 0.0 && Cross(c, a, p) >= 0.0;
}

// p inside the counter-clockwise triangle a, b, c, or within `flat` outside
// one of its sides (a point that close to a side would sit on the new edge);
// lab, lbc, lca are the lengths of the sides.
bool InsideOrNear(const PolygonPoint& a, const PolygonPoint& b, const PolygonPoint& c, const PolygonPoint& p,
                  double flat, double lab, double lbc, double lca)
{
    return Cross(a, b, p) >= -flat * lab && Cross(b, c, p) >= -flat * lbc && Cross(c, a, p) >= -flat * lca;
}

// Joins the hole ring that starts at node `holeStart` into the ring that
// contains node `outerStart`. False when no bridge is found.
bool Bridge(Ring& ring, int32_t outerStart, int32_t holeStart)
{
    // Rightmost point of the hole (lowest y among equals).
    int32_t m = holeStart;
    for (int32_t n = ring.next[size_t(holeStart)]; n != holeStart; n = ring.next[size_t(n)]) {
        const PolygonPoint &p = ring.at(n), &q = ring.at(m);
        if (p.x > q.x || (p.x == q.x && p.y < q.y))
            m = n;
    }
    const PolygonPoint M = ring.at(m);

    // A ring point at M's very position: bridge there directly.
    int32_t best = -1;
    {
        int32_t n = outerStart;
        do {
            if (Same(ring.at(n), M)) {
                best = n;
                break;
            }
            n = ring.next[size_t(n)];
        } while (n != outerStart);
    }

    if (best < 0) {
        // Nearest crossing of the ray from M towards +x with a ring edge.
        double hitX = std::numeric_limits<double>::infinity();
        int32_t edge = -1;
        int32_t n = outerStart;
        do {
            const int32_t nx = ring.next[size_t(n)];
            const PolygonPoint &a = ring.at(n), &b = ring.at(nx);
            // Edges going up (the ring is counter-clockwise, so its inside
            // lies to the left; from the inside, a ray to the right leaves
            // through an edge whose end is higher than its start).
            if ((a.y <= M.y && b.y >= M.y) && a.y != b.y) {
                const double x = a.x + (M.y - a.y) * (b.x - a.x) / (b.y - a.y);
                if (x >= M.x && x < hitX) {
                    hitX = x;
                    edge = n;
                }
            }
            n = nx;
        } while (n != outerStart);
        if (edge < 0)
            return false;
        const int32_t e0 = edge, e1 = ring.next[size_t(edge)];
        // The edge end with the larger x is the first candidate.
        int32_t cand = ring.at(e0).x > ring.at(e1).x ? e0 : e1;
        if (ring.at(e0).y == M.y && ring.at(e0).x == hitX)
            cand = e0;
        else if (ring.at(e1).y == M.y && ring.at(e1).x == hitX)
            cand = e1;
        best = cand;
        const PolygonPoint I{hitX, M.y};
        const PolygonPoint P = ring.at(cand);
        if (!Same(P, I)) {
            // Ring points inside the triangle M, I, P could hide P; the one
            // at the smallest angle to the ray is visible.
            const PolygonPoint t0 = M;
            PolygonPoint t1 = I, t2 = P;
            if (Cross(t0, t1, t2) < 0.0)
                std::swap(t1, t2);
            double bestTan = std::numeric_limits<double>::infinity();
            double bestDist = std::numeric_limits<double>::infinity();
            int32_t k = outerStart;
            do {
                const PolygonPoint& q = ring.at(k);
                if (k != cand && q.x >= M.x && InsideOrOn(t0, t1, t2, q) && !Same(q, M)) {
                    const bool reflex =
                        Cross(ring.at(ring.prev[size_t(k)]), q, ring.at(ring.next[size_t(k)])) <= 0.0;
                    if (reflex) {
                        const double dx = q.x - M.x;
                        const double tanv = dx > 0.0 ? std::fabs(q.y - M.y) / dx
                                                     : std::numeric_limits<double>::infinity();
                        const double dist = dx * dx + (q.y - M.y) * (q.y - M.y);
                        if (tanv < bestTan || (tanv == bestTan && dist < bestDist)) {
                            bestTan = tanv;
                            bestDist = dist;
                            best = k;
                        }
                    }
                }
                k = ring.next[size_t(k)];
            } while (k != outerStart);
        }
    }

    // Splice: best -> m -> ...hole... -> m' -> best' -> next(best).
    const int32_t bestNext = ring.next[size_t(best)];
    const int32_t mPrev = ring.prev[size_t(m)];
    const int32_t m2 = ring.add(ring.point[size_t(m)], -1);
    const int32_t b2 = ring.add(ring.point[size_t(best)], -1);
    // best -> m
    ring.next[size_t(best)] = m;
    ring.prev[size_t(m)] = best;
    // hole's last (mPrev) -> m2 -> b2 -> bestNext
    ring.next[size_t(mPrev)] = m2;
    ring.prev[size_t(m2)] = mPrev;
    ring.next[size_t(m2)] = b2;
    ring.prev[size_t(b2)] = m2;
    ring.next[size_t(b2)] = bestNext;
    ring.prev[size_t(bestNext)] = b2;
    return true;
}

}  // namespace

bool InsideLoop(const std::vector<PolygonPoint>& points, const std::vector<int32_t>& loop, const PolygonPoint& p)
{
    bool in = false;
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const PolygonPoint &a = points[size_t(loop[i])], &b = points[size_t(loop[j])];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

double LoopTwiceArea(const std::vector<PolygonPoint>& points, const std::vector<int32_t>& loop)
{
    double sum = 0.0;
    const size_t n = loop.size();
    for (size_t i = 0; i < n; ++i) {
        const PolygonPoint& a = points[size_t(loop[i])];
        const PolygonPoint& b = points[size_t(loop[(i + 1) % n])];
        sum += a.x * b.y - a.y * b.x;
    }
    return sum;
}

bool TriangulatePolygon(const std::vector<PolygonPoint>& points, const std::vector<int32_t>& outer,
                        const std::vector<std::vector<int32_t>>& holes, double flat,
                        std::vector<std::array<int32_t, 3>>* triangles)
{
    if (!triangles || outer.size() < 3)
        return false;
    const int32_t np = int32_t(points.size());
    auto valid = [np](const std::vector<int32_t>& loop) {
        for (int32_t p : loop)
            if (p < 0 || p >= np)
                return false;
        return true;
    };
    if (!valid(outer))
        return false;
    Ring ring(points);
    {
        // Each bridge repeats two points.
        size_t nodes = outer.size();
        for (const auto& h : holes)
            nodes += h.size() + 2;
        ring.point.reserve(nodes);
        ring.prev.reserve(nodes);
        ring.next.reserve(nodes);
    }
    int32_t last = -1;
    for (int32_t p : outer)
        last = ring.add(p, last);
    const int32_t outerStart = 0;

    // Holes by decreasing rightmost x, so that each bridge stays outside the
    // holes still to come.
    std::vector<std::pair<double, size_t>> order;
    for (size_t h = 0; h < holes.size(); ++h) {
        if (holes[h].size() < 3)
            continue;
        if (!valid(holes[h]))
            return false;
        double mx = -std::numeric_limits<double>::infinity();
        for (int32_t p : holes[h])
            mx = std::max(mx, points[size_t(p)].x);
        order.push_back({mx, h});
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.first > b.first || (a.first == b.first && a.second < b.second);
    });
    for (const auto& o : order) {
        int32_t hl = -1, start = -1;
        for (int32_t p : holes[o.second]) {
            hl = ring.add(p, hl);
            if (start < 0)
                start = hl;
        }
        if (!Bridge(ring, outerStart, start))
            return false;
    }

    std::vector<std::array<int32_t, 3>> out;
    int32_t count = 1;
    for (int32_t n = ring.next[size_t(outerStart)]; n != outerStart; n = ring.next[size_t(n)])
        ++count;
    out.reserve(size_t(std::max(0, count - 2)));

    // Whether each node is a strictly convex corner, kept up to date for the
    // two neighbours of every node taken out.
    // Every node not strictly convex is listed in `blockers` (those that turn
    // so later, at a flat corner, are added as they do).
    std::vector<char> convex(ring.point.size(), 0), listed(ring.point.size(), 0);
    std::vector<int32_t> blockers;
    bool listing = false;
    auto update = [&](int32_t n) {
        convex[size_t(n)] = StrictlyConvex(ring.at(ring.prev[size_t(n)]), ring.at(n), ring.at(ring.next[size_t(n)]), flat)
                                ? 1
                                : 0;
        if (listing && !convex[size_t(n)] && !listed[size_t(n)]) {
            listed[size_t(n)] = 1;
            blockers.push_back(n);
        }
    };
    {
        int32_t n = outerStart;
        do {
            update(n);
            n = ring.next[size_t(n)];
        } while (n != outerStart);
    }
    std::vector<char> gone(ring.point.size(), 0);
    auto takeOut = [&](int32_t n) {
        const int32_t a = ring.prev[size_t(n)], c = ring.next[size_t(n)];
        ring.remove(n);
        gone[size_t(n)] = 1;
        --count;
        update(a);
        update(c);
    };

    // The points that can block an ear (those not strictly convex; a convex
    // point never turns reflex as ears are cut) filed in a grid of about two
    // per cell, for rings large enough to need it.
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    {
        int32_t n = outerStart;
        do {
            const PolygonPoint& p = ring.at(n);
            lo[0] = std::min(lo[0], p.x);
            lo[1] = std::min(lo[1], p.y);
            hi[0] = std::max(hi[0], p.x);
            hi[1] = std::max(hi[1], p.y);
            if (!convex[size_t(n)])
                blockers.push_back(n);
            n = ring.next[size_t(n)];
        } while (n != outerStart);
    }
    for (int32_t n : blockers)
        listed[size_t(n)] = 1;
    listing = true;
    const double spanX = hi[0] - lo[0], spanY = hi[1] - lo[1];
    const double nb = double(blockers.size());
    // Square cells for about two points each, but never more than one cell
    // per point along a side: a long thin ring gets few cells across.
    const double cell = std::max({std::sqrt(2.0 * spanX * spanY / std::max(nb, 1.0)), spanX / std::max(nb, 1.0),
                                  spanY / std::max(nb, 1.0)});
    const bool useGrid = blockers.size() > 32 && spanX > 0.0 && spanY > 0.0 && cell > 0.0 && std::isfinite(cell);
    int32_t cellsX = 1, cellsY = 1;
    BucketStarts<int32_t> cellStart;  // the blockers of each cell, cell by cell
    std::vector<int32_t> cellItems;
    auto cellAt = [&](double v, double from, int32_t cells) {
        const double q = (v - from) / cell;
        return !(q > 0.0) ? 0 : q >= double(cells - 1) ? cells - 1 : int32_t(q);
    };
    if (useGrid) {
        cellsX = int32_t(std::min(spanX / cell, nb)) + 1;
        cellsY = int32_t(std::min(spanY / cell, nb)) + 1;
        cellStart.Reset(size_t(cellsX) * size_t(cellsY));
        auto cellOf = [&](const PolygonPoint& p) {
            return size_t(cellAt(p.x, lo[0], cellsX)) * size_t(cellsY) + size_t(cellAt(p.y, lo[1], cellsY));
        };
        for (int32_t n : blockers)
            cellStart.Count(cellOf(ring.at(n)));
        cellItems.resize(cellStart.Close());
        for (int32_t n : blockers)
            cellItems[size_t(cellStart.Place(cellOf(ring.at(n))))] = n;
    }

    int32_t node = outerStart;
    int32_t misses = 0;
    while (count > 3) {
        const int32_t a = ring.prev[size_t(node)], c = ring.next[size_t(node)];
        const PolygonPoint &pa = ring.at(a), &pb = ring.at(node), &pc = ring.at(c);
        bool ear = convex[size_t(node)] != 0;
        if (ear) {
            const double minX = std::min({pa.x, pb.x, pc.x}) - flat, maxX = std::max({pa.x, pb.x, pc.x}) + flat;
            const double minY = std::min({pa.y, pb.y, pc.y}) - flat, maxY = std::max({pa.y, pb.y, pc.y}) + flat;
            // The sides' lengths, measured once a point lies in the ear's box.
            double lab = -1.0, lbc = 0.0, lca = 0.0;
            auto blocks = [&](int32_t k) {
                if (convex[size_t(k)] || gone[size_t(k)] || k == a || k == node || k == c)
                    return false;  // a convex point inside an ear implies a reflex one too
                const PolygonPoint& q = ring.at(k);
                if (q.x < minX || q.x > maxX || q.y < minY || q.y > maxY)
                    return false;
                if (Same(q, pa) || Same(q, pb) || Same(q, pc))
                    return false;
                if (lab < 0.0) {
                    lab = std::hypot(pb.x - pa.x, pb.y - pa.y);
                    lbc = std::hypot(pc.x - pb.x, pc.y - pb.y);
                    lca = std::hypot(pa.x - pc.x, pa.y - pc.y);
                }
                return InsideOrNear(pa, pb, pc, q, flat, lab, lbc, lca);
            };
            const int32_t x0 = cellAt(minX, lo[0], cellsX), x1 = cellAt(maxX, lo[0], cellsX);
            const int32_t y0 = cellAt(minY, lo[1], cellsY), y1 = cellAt(maxY, lo[1], cellsY);
            const double cells = (double(x1) - double(x0) + 1.0) * (double(y1) - double(y0) + 1.0);
            if (useGrid && cells <= double(count)) {
                for (int32_t x = x0; x <= x1 && ear; ++x)
                    for (int32_t y = y0; y <= y1 && ear; ++y) {
                        const size_t at = size_t(x) * size_t(cellsY) + size_t(y);
                        for (int32_t i = cellStart.Begin(at); i < cellStart.End(at) && ear; ++i)
                            if (blocks(cellItems[size_t(i)]))
                                ear = false;
                    }
            } else if (blockers.size() < size_t(count)) {
                // Only a listed point can block: the others are convex.
                for (size_t i = 0; i < blockers.size() && ear; ++i)
                    if (blocks(blockers[i]))
                        ear = false;
            } else {
                // The ring is the shorter list (points once listed may be gone).
                for (int32_t k = ring.next[size_t(c)]; k != a && ear; k = ring.next[size_t(k)])
                    if (blocks(k))
                        ear = false;
            }
        }
        if (ear) {
            out.push_back({ring.point[size_t(a)], ring.point[size_t(node)], ring.point[size_t(c)]});
            takeOut(node);
            node = c;
            misses = 0;
            continue;
        }
        // A point walked straight through (a -> b -> c on one line, the same
        // direction) only lengthens an edge once its neighbours are gone;
        // a spike (the line turns back) or a doubled point encloses nothing.
        const double twice = Cross(pa, pb, pc);
        const bool back = (pc.x - pb.x) * (pb.x - pa.x) + (pc.y - pb.y) * (pb.y - pa.y) < 0.0;
        if ((twice == 0.0 && back) || Same(pa, pb) || Same(pb, pc)) {
            takeOut(node);
            node = c;
            misses = 0;
            continue;
        }
        node = c;
        if (++misses > count)
            break;
    }
    if (count > 3)
        return false;
    if (count == 3) {
        const int32_t a = ring.prev[size_t(node)], c = ring.next[size_t(node)];
        // The last three points: a sliver thinner than `flat` is still part
        // of the polygon (its sides are edges of the outline or of cut
        // ears), so only an exactly flat one is left out.
        const double twice = Cross(ring.at(a), ring.at(node), ring.at(c));
        if (twice > 0.0)
            out.push_back({ring.point[size_t(a)], ring.point[size_t(node)], ring.point[size_t(c)]});
        else if (twice < 0.0)
            return false;
    }
    triangles->insert(triangles->end(), out.begin(), out.end());
    return true;
}
