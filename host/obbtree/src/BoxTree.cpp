#include "BoxTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace meshcsg_obbt {

namespace {

// Each triangle box is widened on every side by
//   kPadAbsolute + kPadRelative * max(1, largest absolute coordinate).
// The absolute part exceeds the distance within which the triangle test calls
// two triangles coplanar (1e-5), so coplanar neighbours a hair apart are
// paired; the relative part covers the scale-relative zero of that test and
// the rounding of the ray slab test far from the origin.
constexpr double kPadAbsolute = 1e-5;
constexpr double kPadRelative = 2e-6;
// Triangles per leaf.
constexpr int32_t kLeafSize = 4;
// Traversal stack of the ray query. A median split halves every run, so the
// tree is at most 32 levels deep for any int32_t count; the depth-first stack
// never holds more than depth + 1 nodes.
constexpr int kRayStack = 96;

bool overlaps(const Box& a, const Box& b)
{
    return a.lo[0] <= b.hi[0] && b.lo[0] <= a.hi[0] && a.lo[1] <= b.hi[1] && b.lo[1] <= a.hi[1] &&
           a.lo[2] <= b.hi[2] && b.lo[2] <= a.hi[2];
}

Box emptyBox()
{
    const double inf = std::numeric_limits<double>::infinity();
    return Box{{inf, inf, inf}, {-inf, -inf, -inf}};
}

void grow(Box& b, const Box& o)
{
    for (int a = 0; a < 3; ++a) {
        b.lo[a] = std::min(b.lo[a], o.lo[a]);
        b.hi[a] = std::max(b.hi[a], o.hi[a]);
    }
}

double halfArea(const Box& b)
{
    double x = b.hi[0] - b.lo[0], y = b.hi[1] - b.lo[1], z = b.hi[2] - b.lo[2];
    return x * y + y * z + z * x;
}

// Where the ray enters and leaves the box on [0, inf): slab by slab, a zero
// direction component keeps the ray in the slab only when the origin is in it.
// NaN from 0 * inf (origin on a slab face, tiny component) is ignored by the
// argument order of std::max / std::min, which keeps the test conservative.
bool rayMeetsBox(const Box& b, const double o[3], const double d[3], const double inv[3])
{
    double tmin = 0.0, tmax = std::numeric_limits<double>::infinity();
    for (int a = 0; a < 3; ++a) {
        if (d[a] == 0.0) {
            if (o[a] < b.lo[a] || o[a] > b.hi[a])
                return false;
            continue;
        }
        double t1 = (b.lo[a] - o[a]) * inv[a];
        double t2 = (b.hi[a] - o[a]) * inv[a];
        if (t1 > t2)
            std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax)
            return false;
    }
    return true;
}

}  // namespace

bool BoxTree::add(const double* v0, const double* v1, const double* v2, int32_t index)
{
    if (mBuilt)
        return false;
    Box b;
    bool finite = true;
    for (int a = 0; a < 3; ++a) {
        b.lo[a] = std::min({v0[a], v1[a], v2[a]});
        b.hi[a] = std::max({v0[a], v1[a], v2[a]});
        finite = finite && std::isfinite(v0[a]) && std::isfinite(v1[a]) && std::isfinite(v2[a]);
    }
    mInputBox.push_back(b);
    mInputIndex.push_back(index);
    mInputFinite.push_back(finite);
    return true;
}

void BoxTree::build()
{
    mTreeBox.clear();
    mTreeIndex.clear();
    mNodes.clear();

    // A triangle with a coordinate that is not finite can meet nothing (the
    // exact tests reject it); it stays counted but out of the hierarchy.
    std::vector<int32_t> order;
    order.reserve(mInputBox.size());
    double scale = 1.0;
    for (size_t i = 0; i < mInputBox.size(); ++i) {
        if (!mInputFinite[i])
            continue;
        order.push_back(static_cast<int32_t>(i));
        for (int a = 0; a < 3; ++a)
            scale = std::max({scale, std::fabs(mInputBox[i].lo[a]), std::fabs(mInputBox[i].hi[a])});
    }
    const double pad = kPadAbsolute + kPadRelative * scale;

    // Box centres, doubled (lo + hi) to save a multiplication; only their
    // order matters. Finite corners give no NaN here.
    std::vector<double> centre(mInputBox.size() * 3);
    for (int32_t i : order)
        for (int a = 0; a < 3; ++a)
            centre[size_t(i) * 3 + a] = mInputBox[i].lo[a] + mInputBox[i].hi[a];

    const int32_t n = static_cast<int32_t>(order.size());
    mBuilt = true;
    if (n == 0)
        return;
    mNodes.reserve(size_t(2) * (size_t(n) / kLeafSize + 1));
    mNodes.push_back(Node{emptyBox(), 0, n, -1});
    buildNode(0, order, centre);

    mTreeBox.resize(order.size());
    mTreeIndex.resize(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        Box b = mInputBox[order[k]];
        for (int a = 0; a < 3; ++a) {
            b.lo[a] -= pad;
            b.hi[a] += pad;
        }
        mTreeBox[k] = b;
        mTreeIndex[k] = mInputIndex[order[k]];
    }
    // Node boxes: the union of their padded triangle boxes, leaves first
    // (children always follow their parent, so a backward sweep suffices).
    for (size_t k = mNodes.size(); k-- > 0;) {
        Node& node = mNodes[k];
        node.box = emptyBox();
        if (node.left < 0) {
            for (int32_t t = node.first; t < node.first + node.count; ++t)
                grow(node.box, mTreeBox[t]);
        } else {
            grow(node.box, mNodes[node.left].box);
            grow(node.box, mNodes[node.left + 1].box);
        }
    }
}

void BoxTree::buildNode(int32_t self, std::vector<int32_t>& order, const std::vector<double>& centre)
{
    const int32_t first = mNodes[self].first, count = mNodes[self].count;
    if (count <= kLeafSize)
        return;

    Box bounds = emptyBox();
    for (int32_t k = first; k < first + count; ++k) {
        const double* c = &centre[size_t(order[k]) * 3];
        grow(bounds, Box{{c[0], c[1], c[2]}, {c[0], c[1], c[2]}});
    }
    int axis = 0;
    double extent[3];
    for (int a = 0; a < 3; ++a)
        extent[a] = bounds.hi[a] - bounds.lo[a];
    if (extent[1] > extent[axis])
        axis = 1;
    if (extent[2] > extent[axis])
        axis = 2;

    // Split at the median even when all centres coincide: the runs still halve,
    // so the depth stays logarithmic.
    const int32_t half = count / 2;
    auto begin = order.begin() + first;
    std::nth_element(begin, begin + half, begin + count, [&](int32_t a, int32_t b) {
        return centre[size_t(a) * 3 + axis] < centre[size_t(b) * 3 + axis];
    });

    // The two children sit side by side, after every node built so far.
    const int32_t left = static_cast<int32_t>(mNodes.size());
    mNodes[self].left = left;
    mNodes.push_back(Node{emptyBox(), first, half, -1});
    mNodes.push_back(Node{emptyBox(), first + half, count - half, -1});
    buildNode(left, order, centre);
    buildNode(left + 1, order, centre);
}

bool BoxTree::collide(const BoxTree& other, std::vector<TriCutPair>& out) const
{
    if (mNodes.empty() || other.mNodes.empty())
        return true;
    const size_t limit = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    // Simultaneous descent: a pair of overlapping nodes is replaced by the
    // pairs of the larger node's children with the other node, down to pairs
    // of leaves, whose triangle boxes are compared one by one.
    std::vector<std::pair<int32_t, int32_t>> stack;
    stack.reserve(128);
    stack.emplace_back(0, 0);
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        const Node& na = mNodes[a];
        const Node& nb = other.mNodes[b];
        if (!overlaps(na.box, nb.box))
            continue;
        const bool leafA = na.left < 0, leafB = nb.left < 0;
        if (leafA && leafB) {
            for (int32_t i = na.first; i < na.first + na.count; ++i) {
                const Box& ba = mTreeBox[i];
                if (!overlaps(ba, nb.box))
                    continue;
                for (int32_t j = nb.first; j < nb.first + nb.count; ++j) {
                    if (!overlaps(ba, other.mTreeBox[j]))
                        continue;
                    if (out.size() >= limit)
                        return false;
                    out.push_back(TriCutPair{mTreeIndex[i], other.mTreeIndex[j]});
                }
            }
        } else if (leafA || (!leafB && halfArea(nb.box) > halfArea(na.box))) {
            stack.emplace_back(a, nb.left + 1);
            stack.emplace_back(a, nb.left);
        } else {
            stack.emplace_back(na.left + 1, b);
            stack.emplace_back(na.left, b);
        }
    }
    return true;
}

void BoxTree::emitRun(const Node& node, int32_t* out, int32_t& n) const
{
    for (int32_t t = node.first; t < node.first + node.count; ++t)
        out[n++] = mTreeIndex[t];
}

int32_t BoxTree::rayCandidates(const double origin[3], const double direction[3], int32_t* out) const
{
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(origin[a]) || !std::isfinite(direction[a]))
            return 0;
    if (mNodes.empty())
        return 0;
    double inv[3];
    for (int a = 0; a < 3; ++a)
        inv[a] = direction[a] != 0.0 ? 1.0 / direction[a] : 0.0;

    int32_t stack[kRayStack];
    int sp = 0;
    stack[sp++] = 0;
    int32_t n = 0;
    while (sp > 0) {
        const Node& node = mNodes[stack[--sp]];
        if (!rayMeetsBox(node.box, origin, direction, inv))
            continue;
        if (node.left < 0) {
            for (int32_t t = node.first; t < node.first + node.count; ++t)
                if (rayMeetsBox(mTreeBox[t], origin, direction, inv))
                    out[n++] = mTreeIndex[t];
        } else if (sp + 2 > kRayStack) {
            emitRun(node, out, n);  // cannot happen in a median-split tree; stays conservative
        } else {
            stack[sp++] = node.left + 1;
            stack[sp++] = node.left;
        }
    }
    return n;
}

}  // namespace meshcsg_obbt
