/*
 * Labels each triangle of a result mesh with the operand whose surface lies nearest to the
 * triangle's centroid. The operands' usable triangles are first gathered into one list of Source
 * records, which NearestTree takes over and reorders while its constructor builds a tree of
 * bounding boxes. After that the tree is only read: one query per result triangle walks it,
 * skipping boxes farther away than the best distance so far. Bad triangles are dropped before the
 * tree is built, and a query needs a tree that holds at least one source.
 */
#include "operand_tags.h"

#include <algorithm>
#include <cmath>

namespace {

struct P {
    double x, y, z;
};
P operator-(const P& a, const P& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P operator+(const P& a, const P& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P operator*(const P& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(const P& a, const P& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Closest point of triangle abc to p, by the Voronoi regions of its corners,
// edges and face (Ericson, Real-Time Collision Detection, 5.1.5).
P closestOnTriangle(const P& p, const P& a, const P& b, const P& c)
{
    const P ab = b - a, ac = c - a, ap = p - a;
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    // Both projections are non-positive, so p lies behind corner a along each of its edges and no
    // point of the triangle is nearer than a.
    if (d1 <= 0.0 && d2 <= 0.0)
        return a;
    const P bp = p - b;
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3)
        return b;
    const double vc = d1 * d4 - d3 * d2;
    // vc, vb and va are unnormalised weights of corners c, b and a. A weight at or below zero puts
    // p on the outer side of the opposite edge, here ab. The divisor d1 - d3 equals the squared
    // length of ab, so the fraction is p's position along that edge.
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0)
        return a + ab * (d1 / (d1 - d3));
    const P cp = p - c;
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6)
        return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0)
        return a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const double sum = va + vb + vc;
    if (!(sum > 0.0))  // no area: the nearest corner will do
        return a;
    // With a = (0,0,0), b = (1,0,0), c = (0,1,0) and p = (0.25,0.25,1), the weights are va = 0.5,
    // vb = 0.25, vc = 0.25. Their sum is 1 and the result is (0.25,0.25,0).
    return a + ab * (vb / sum) + ac * (vc / sum);
}

struct Source {
    P corner[3];
    P centre;
    uint8_t operand;
};

struct Node {
    // The box encloses whole triangles, not just their centres; otherwise the pruning in nearest()
    // could drop the true answer.
    P lo, hi;
    int32_t begin, end;  // range of the sources, for a leaf
    // Indices into mNodes. A negative left marks a leaf, and both are set together.
    int32_t left = -1, right = -1;
};

constexpr int32_t kLeafSize = 4;

class NearestTree {
public:
    explicit NearestTree(std::vector<Source> sources) : mSources(std::move(sources))
    {
        // build() reads the first source of its range, so it must not be called on an empty one.
        if (!mSources.empty())
            build(0, int32_t(mSources.size()));
    }

    // Must be false before nearest() is called, which starts at node 0 without checking that it
    // exists.
    bool empty() const { return mSources.empty(); }

    // The operand of the nearest source triangle; ties go to the lower operand.
    uint8_t nearest(const P& p) const
    {
        double best = HUGE_VAL;
        uint8_t operand = 0;
        std::vector<int32_t> stack{0};
        while (!stack.empty()) {
            const Node& n = mNodes[size_t(stack.back())];
            stack.pop_back();
            // Strictly greater, so a box exactly as far as the best hit is still opened: it may
            // hold a lower operand that wins the tie.
            if (boxDistance(n, p) > best)
                continue;
            if (n.left < 0) {
                for (int32_t i = n.begin; i < n.end; ++i) {
                    const Source& s = mSources[size_t(i)];
                    const P q = closestOnTriangle(p, s.corner[0], s.corner[1], s.corner[2]) - p;
                    // Squared distances throughout, matching boxDistance(), so no square root is
                    // needed to compare them.
                    const double d = dot(q, q);
                    if (d < best || (d == best && s.operand < operand)) {
                        best = d;
                        operand = s.operand;
                    }
                }
                continue;
            }
            stack.push_back(n.right);
            // Pushed last, so the left child is visited first.
            stack.push_back(n.left);
        }
        return operand;
    }

private:
    static double boxDistance(const Node& n, const P& p)
    {
        // The gap along one axis, zero inside the slab. For lo.x = 2 and hi.x = 5, p.x = 1 gives 1
        // and p.x = 3 gives 0.
        const double dx = std::max({n.lo.x - p.x, 0.0, p.x - n.hi.x});
        const double dy = std::max({n.lo.y - p.y, 0.0, p.y - n.hi.y});
        const double dz = std::max({n.lo.z - p.z, 0.0, p.z - n.hi.z});
        return dx * dx + dy * dy + dz * dz;
    }

    // Median split along the longest axis of the centres; the depth is at
    // most about twice log2 of the count, so the recursion is shallow.
    int32_t build(int32_t begin, int32_t end)
    {
        const int32_t index = int32_t(mNodes.size());
        // The slot is taken before the children are built, which puts the root at index 0. The
        // node is filled in as a local and stored at the end, because the recursive calls grow
        // mNodes and could leave a reference into it dangling.
        mNodes.push_back({});
        Node n;
        n.begin = begin;
        n.end = end;
        n.lo = n.hi = mSources[size_t(begin)].corner[0];
        P clo = mSources[size_t(begin)].centre, chi = clo;
        for (int32_t i = begin; i < end; ++i) {
            const Source& s = mSources[size_t(i)];
            for (const P& c : s.corner) {
                n.lo = {std::min(n.lo.x, c.x), std::min(n.lo.y, c.y), std::min(n.lo.z, c.z)};
                n.hi = {std::max(n.hi.x, c.x), std::max(n.hi.y, c.y), std::max(n.hi.z, c.z)};
            }
            clo = {std::min(clo.x, s.centre.x), std::min(clo.y, s.centre.y), std::min(clo.z, s.centre.z)};
            chi = {std::max(chi.x, s.centre.x), std::max(chi.y, s.centre.y), std::max(chi.z, s.centre.z)};
        }
        if (end - begin > kLeafSize) {
            const P span = chi - clo;
            const int axis = span.x >= span.y && span.x >= span.z ? 0 : (span.y >= span.z ? 1 : 2);
            // Splitting by position rather than by coordinate leaves neither half empty, so the
            // recursion ends even when all centres coincide. Five sources split into two and
            // three.
            const int32_t mid = begin + (end - begin) / 2;
            auto key = [axis](const Source& s) { return axis == 0 ? s.centre.x : axis == 1 ? s.centre.y : s.centre.z; };
            // Reorders only inside [begin, end), so the ranges of nodes already finished stay
            // valid.
            std::nth_element(mSources.begin() + begin, mSources.begin() + mid, mSources.begin() + end,
                             [&key](const Source& a, const Source& b) { return key(a) < key(b); });
            n.left = build(begin, mid);
            n.right = build(mid, end);
        }
        mNodes[size_t(index)] = n;
        return index;
    }

    std::vector<Source> mSources;
    std::vector<Node> mNodes;
};

// The corners of triangle t, or false when it cannot be used.
bool cornersOf(const PictureMesh& m, size_t t, P* out)
{
    const size_t vertexCount = m.positions.size() / 3;
    for (int k = 0; k < 3; ++k) {
        const int32_t v = m.triangles[t * 3 + size_t(k)];
        // The sign is tested first, since a negative index would turn into a huge size_t.
        if (v < 0 || size_t(v) >= vertexCount)
            return false;
        const float* q = &m.positions[size_t(v) * 3];
        if (!std::isfinite(q[0]) || !std::isfinite(q[1]) || !std::isfinite(q[2]))
            return false;
        out[k] = {q[0], q[1], q[2]};
    }
    return true;
}

}  // namespace

std::vector<uint8_t> TagByNearestOperand(const PictureMesh& result, const std::vector<const PictureMesh*>& operands)
{
    std::vector<Source> sources;
    for (size_t o = 0; o < operands.size(); ++o) {
        const PictureMesh& m = *operands[o];
        for (size_t t = 0; t < m.triangles.size() / 3; ++t) {
            Source s;
            // Leaving these out also keeps NaN away from the boxes and from the ordering that
            // nth_element relies on.
            if (!cornersOf(m, t, s.corner))
                continue;
            s.centre = (s.corner[0] + s.corner[1] + s.corner[2]) * (1.0 / 3.0);
            s.operand = o == 0 ? 0 : 1;
            sources.push_back(s);
        }
    }
    const NearestTree tree(std::move(sources));
    // Starts at 0, so a triangle skipped below keeps its place in the list and the tag 0.
    std::vector<uint8_t> tags(result.triangles.size() / 3, 0);
    if (tree.empty())
        return tags;
    for (size_t t = 0; t < tags.size(); ++t) {
        P c[3];
        if (cornersOf(result, t, c))
            tags[t] = tree.nearest((c[0] + c[1] + c[2]) * (1.0 / 3.0));
    }
    return tags;
}
