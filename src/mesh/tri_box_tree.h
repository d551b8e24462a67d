#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <meshcsg/SingleMesh.h>

#include "mesh/triangle_access.h"

// Axis-aligned box of floats; closed, so boxes that only touch overlap.
struct TriBox {
    float mn[3];
    float mx[3];

    bool Overlaps(const TriBox& o) const
    {
        return mn[0] <= o.mx[0] && o.mn[0] <= mx[0] && mn[1] <= o.mx[1] && o.mn[1] <= mx[1] && mn[2] <= o.mx[2] &&
               o.mn[2] <= mx[2];
    }
};

// Box of triangle i of `mesh` widened by `pad` on every side. The triangle
// must be valid (TriangleIndicesValid).
TriBox TriangleBox(const SingleMesh& mesh, int32_t i, float pad);

// A bounding-box hierarchy over the triangles of one mesh, used to narrow the
// pair scans of the cutting and coplanar stages to the pairs whose boxes
// overlap. Triangles with invalid indices are left out of it.
class TriBoxTree {
public:
    // Builds over every valid triangle of `mesh`, each box widened by `pad`.
    void Build(const SingleMesh& mesh, float pad);

    // Appends to `out` the index of every triangle whose box overlaps `box`,
    // in no particular order (callers sort when order matters).
    void Query(const TriBox& box, std::vector<int32_t>& out) const;

    // Query, then sort the appended indices ascending.
    void QuerySorted(const TriBox& box, std::vector<int32_t>& out) const;

    // Visits the triangles whose boxes the ray from `origin` along `dir`
    // meets, nearer boxes first, skipping every box that the ray enters
    // farther than the current bound. `visit(tri)` tests one triangle and
    // returns the new bound (the bound starts at `maxDistance`).
    template <class Visit>
    void QueryRay(const float origin[3], const float dir[3], float maxDistance, Visit visit) const;

    // Calls visit(i, j) for every triangle i of this tree and j of `other`
    // whose boxes overlap, as the search meets them: the pairs of one
    // triangle i come together, in no particular order of i or of j. No
    // list of the pairs is held, so many overlapping boxes (fans lying on
    // each other) cost time, not memory. Uses the scratch of both trees.
    template <class Visit>
    void ForEachOverlappingPair(const TriBoxTree& other, Visit visit) const;

    bool Empty() const { return mNodes.empty(); }

private:
    // Calls visit(tri) for every triangle under node `from` whose box
    // overlaps `box`: depth first, left before right.
    template <class Visit>
    void ForEachOverlapping(const TriBox& box, Visit visit, int32_t from = 0) const;

public:

private:
    // Entry distance of the ray into the box, or a negative value when it
    // misses the box within [0, bound].
    static float RayEntry(const TriBox& b, const float o[3], const float inv[3], const bool flat[3], float bound);

    struct Node {
        TriBox box;
        int32_t first;  // leaf: first entry in mOrder; inner: index of the left child (right = left + 1)
        int32_t count;  // leaf: number of entries; inner: 0
    };
    std::vector<Node> mNodes;
    std::vector<int32_t> mOrder;
    std::vector<TriBox> mBoxes;
    // Traversal stacks of the const queries, reused to spare an allocation per
    // query. They make one tree unsafe to query from two threads at once; a
    // tree belongs to one call of the Boolean.
    mutable std::vector<int32_t> mStack;
    mutable std::vector<std::pair<float, int32_t>> mRayStack;
    mutable std::vector<int32_t> mPairScratch;
};

template <class Visit>
void TriBoxTree::ForEachOverlapping(const TriBox& box, Visit visit, int32_t from) const
{
    if (mNodes.empty() || !mNodes[static_cast<size_t>(from)].box.Overlaps(box))
        return;
    // A child is tested before it is taken, and the left one is taken at once.
    mStack.clear();
    int32_t at = from;
    for (;;) {
        const Node& node = mNodes[static_cast<size_t>(at)];
        if (node.count > 0) {
            for (int32_t e = node.first; e < node.first + node.count; ++e) {
                const int32_t tri = mOrder[static_cast<size_t>(e)];
                if (mBoxes[static_cast<size_t>(tri)].Overlaps(box))
                    visit(tri);
            }
        } else {
            const bool left = mNodes[static_cast<size_t>(node.first)].box.Overlaps(box);
            const bool right = mNodes[static_cast<size_t>(node.first + 1)].box.Overlaps(box);
            if (left) {
                if (right)
                    mStack.push_back(node.first + 1);
                at = node.first;
                continue;
            }
            if (right) {
                at = node.first + 1;
                continue;
            }
        }
        if (mStack.empty())
            break;
        at = mStack.back();
        mStack.pop_back();
    }
}

template <class Visit>
void TriBoxTree::ForEachOverlappingPair(const TriBoxTree& other, Visit visit) const
{
    if (mNodes.empty() || other.mNodes.empty())
        return;
    auto extent = [](const TriBox& x) { return (x.mx[0] - x.mn[0]) + (x.mx[1] - x.mn[1]) + (x.mx[2] - x.mn[2]); };
    // Depth first over this tree; each node carries its frontier: the nodes
    // of the other tree, none inside another, under which all its partners
    // lie, each no larger than the node or a leaf. A child refines its
    // parent's frontier, so the two trees are descended together; at a leaf
    // the other tree's triangles whose boxes meet the leaf's box are
    // gathered once, and each triangle of the leaf meets those whose boxes
    // meet its own. Each triangle's pairs thus come together, so that a
    // visitor preparing per triangle of this tree does so once.
    //
    // The frontiers live in one pool, a node's after its parent's: when a
    // node is taken from the stack, every frontier after its parent's
    // belongs to a subtree already done.
    struct Frame {
        int32_t node;
        size_t from, to;  // the parent's frontier in the pool
    };
    std::vector<int32_t> pool{0};
    std::vector<Frame> stack{Frame{0, 0, 1}};
    std::vector<int32_t> work;
    std::vector<int32_t>& near = mPairScratch;
    while (!stack.empty()) {
        const Frame f = stack.back();
        stack.pop_back();
        pool.resize(f.to);
        const Node& a = mNodes[static_cast<size_t>(f.node)];
        const float size = extent(a.box);
        const size_t start = pool.size();
        for (size_t k = f.from; k < f.to; ++k) {
            work.assign(1, pool[k]);
            while (!work.empty()) {
                const int32_t ib = work.back();
                work.pop_back();
                const Node& b = other.mNodes[static_cast<size_t>(ib)];
                if (!a.box.Overlaps(b.box))
                    continue;
                if (b.count == 0 && extent(b.box) > size) {
                    work.push_back(b.first + 1);
                    work.push_back(b.first);
                    continue;
                }
                pool.push_back(ib);
            }
        }
        const size_t end = pool.size();
        if (start == end)
            continue;
        if (a.count == 0) {
            stack.push_back(Frame{a.first + 1, start, end});
            stack.push_back(Frame{a.first, start, end});
            continue;
        }
        near.clear();
        for (size_t k = start; k < end; ++k)
            other.ForEachOverlapping(a.box, [&near](int32_t tb) { near.push_back(tb); }, pool[k]);
        for (int32_t ea = a.first; ea < a.first + a.count; ++ea) {
            const int32_t ta = mOrder[static_cast<size_t>(ea)];
            const TriBox& boxA = mBoxes[static_cast<size_t>(ta)];
            for (int32_t tb : near)
                if (boxA.Overlaps(other.mBoxes[static_cast<size_t>(tb)]))
                    visit(ta, tb);
        }
    }
}

inline float TriBoxTree::RayEntry(const TriBox& b, const float o[3], const float inv[3], const bool flat[3],
                                  float bound)
{
    float tmin = 0.0f;
    float tmax = bound;
    for (int k = 0; k < 3; ++k) {
        if (flat[k]) {
            // Parallel to this slab: inside it or never.
            if (o[k] < b.mn[k] || o[k] > b.mx[k])
                return -1.0f;
            continue;
        }
        // The slab's near and far face by the direction's sign.
        const bool back = inv[k] < 0.0f;
        const float t0 = ((back ? b.mx[k] : b.mn[k]) - o[k]) * inv[k];
        const float t1 = ((back ? b.mn[k] : b.mx[k]) - o[k]) * inv[k];
        tmin = t0 > tmin ? t0 : tmin;
        tmax = t1 < tmax ? t1 : tmax;
        if (!(tmin <= tmax))
            return -1.0f;
    }
    return tmin;
}

template <class Visit>
void TriBoxTree::QueryRay(const float origin[3], const float dir[3], float maxDistance, Visit visit) const
{
    if (mNodes.empty())
        return;
    float inv[3];
    bool flat[3];
    for (int k = 0; k < 3; ++k) {
        flat[k] = dir[k] == 0.0f;
        inv[k] = flat[k] ? 0.0f : 1.0f / dir[k];
    }
    float bound = maxDistance;
    // Nearest first: from each inner node the nearer child is taken at once
    // and the farther one waits in a heap by entry distance; a dead end
    // resumes with the nearest waiting box, not with the last one pushed.
    // Depth first alone would dive into whichever subtree the ray enters
    // first and test every triangle of it before its first hit could shrink
    // the bound: a ray running in a plane crowded with triangles (a fan cap
    // it lies in) enters nearly all of their boxes at once.
    mRayStack.clear();
    auto farther = [](const std::pair<float, int32_t>& a, const std::pair<float, int32_t>& b) {
        return a.first > b.first;
    };
    int32_t node = 0;
    if (RayEntry(mNodes[0].box, origin, inv, flat, bound) < 0.0f)
        return;
    for (;;) {
        if (node < 0) {
            if (mRayStack.empty())
                break;
            std::pop_heap(mRayStack.begin(), mRayStack.end(), farther);
            const std::pair<float, int32_t> top = mRayStack.back();
            mRayStack.pop_back();
            if (top.first > bound)
                break;  // every waiting box lies farther still
            node = top.second;
        }
        const Node& n = mNodes[static_cast<size_t>(node)];
        if (n.count > 0) {
            for (int32_t e = n.first; e < n.first + n.count; ++e) {
                const int32_t tri = mOrder[static_cast<size_t>(e)];
                if (RayEntry(mBoxes[static_cast<size_t>(tri)], origin, inv, flat, bound) >= 0.0f)
                    bound = visit(tri);
            }
            node = -1;
            continue;
        }
        const float e0 = RayEntry(mNodes[static_cast<size_t>(n.first)].box, origin, inv, flat, bound);
        const float e1 = RayEntry(mNodes[static_cast<size_t>(n.first + 1)].box, origin, inv, flat, bound);
        if (e0 >= 0.0f && e1 >= 0.0f) {
            const bool nearFirst = e0 <= e1;
            mRayStack.emplace_back(nearFirst ? e1 : e0, n.first + (nearFirst ? 1 : 0));
            std::push_heap(mRayStack.begin(), mRayStack.end(), farther);
            node = n.first + (nearFirst ? 0 : 1);
        } else if (e0 >= 0.0f) {
            node = n.first;
        } else if (e1 >= 0.0f) {
            node = n.first + 1;
        } else {
            node = -1;
        }
    }
}
