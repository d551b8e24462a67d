/*
 * Builds and searches a binary tree of axis-aligned boxes over a mesh's triangles, so that a box
 * look-up skips whole groups of triangles it cannot touch. Build files usable triangles in mOrder
 * and splits that array in place, so each node covers one contiguous run of it. Query walks down
 * from node 0 and tests each reached leaf triangle's own box, held in mBoxes by triangle number.
 * Build must run before a query finds anything, and again after the mesh changes, because the
 * boxes are copies.
 */
#include "cutting/tri_box_tree.h"

#include <algorithm>
#include <cmath>

#include "geometry/tolerances.h"

namespace {

// Must be at least 1: a leaf is recognised by a count above zero, and a run of one triangle could
// not be split further.
constexpr int32_t kLeafSize = 4;

// Inverted infinite bounds are the neutral start for Grow, and such a box overlaps no finite box.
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

float LargestAbsCoordinate(const SingleMesh* m)
{
    // Kept as the first argument of std::max, so a coordinate that is not a number never becomes
    // the result.
    float big = 0.0f;
    if (m == nullptr)
        return big;
    for (const Vector3& p : m->positionArray)
        big = std::max(big, std::max(std::fabs(p.x), std::max(std::fabs(p.y), std::fabs(p.z))));
    return big;
}

}  // namespace

bool TriangleIndicesValid(const SingleMesh& mesh, int32_t i)
{
    if (i < 0 || i >= mesh.triangleArray.size())
        return false;
    const IndexTriple& t = mesh.triangleArray[i];
    const int32_t n = mesh.positionArray.size();
    return t[0] >= 0 && t[0] < n && t[1] >= 0 && t[1] < n && t[2] >= 0 && t[2] < n;
}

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

float ContactBoxPad(const SingleMesh* a, const SingleMesh* b)
{
    // A largest coordinate of 0.25 gives scale 1, one of 200 gives 200, so the pad never shrinks
    // to nothing near the origin.
    const double scale = std::max(1.0f, std::max(LargestAbsCoordinate(a), LargestAbsCoordinate(b)));
    return static_cast<float>(tol::kContactBoxPadRelative * scale);
}

void TriBoxTree::Build(const SingleMesh& mesh, float pad)
{
    mNodes.clear();
    mOrder.clear();
    const int32_t n = mesh.triangleArray.size();
    // Skipped triangles keep an empty box here, so that mBoxes can still be indexed by triangle
    // number.
    mBoxes.assign(static_cast<size_t>(n), EmptyBox());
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
    }
    if (mOrder.empty())
        return;

    // Top-down median split along the widest axis of the box centres; each
    // node's children are stored side by side.
    struct Task {
        int32_t node, first, count;
    };
    std::vector<Task> tasks;
    mNodes.push_back(Node{EmptyBox(), 0, 0});
    tasks.push_back(Task{0, 0, static_cast<int32_t>(mOrder.size())});
    while (!tasks.empty()) {
        Task t = tasks.back();
        tasks.pop_back();
        TriBox box = EmptyBox();
        TriBox centres = EmptyBox();
        for (int32_t e = t.first; e < t.first + t.count; ++e) {
            const TriBox& b = mBoxes[static_cast<size_t>(mOrder[static_cast<size_t>(e)])];
            Grow(box, b);
            TriBox c;
            for (int k = 0; k < 3; ++k)
                c.mn[k] = c.mx[k] = 0.5f * (b.mn[k] + b.mx[k]);
            Grow(centres, c);
        }
        // Nodes are reached by index each time, since the push_back calls below may move the
        // array.
        mNodes[static_cast<size_t>(t.node)].box = box;
        if (t.count <= kLeafSize) {
            mNodes[static_cast<size_t>(t.node)].first = t.first;
            mNodes[static_cast<size_t>(t.node)].count = t.count;
            continue;
        }
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (centres.mx[k] - centres.mn[k] > centres.mx[axis] - centres.mn[axis])
                axis = k;
        // Nine triangles split into 4 and 5; the 4 become a leaf and the 5 split again into 2 and
        // 3.
        const int32_t half = t.count / 2;
        auto begin = mOrder.begin() + t.first;
        const std::vector<TriBox>& boxes = mBoxes;
        // Compares the sum of both bounds, twice the centre, which orders alike. Ties go to the
        // lower index, making the split well defined; as it goes by count, even triangles with
        // equal centres are divided.
        std::nth_element(begin, begin + half, begin + t.count, [&boxes, axis](int32_t a, int32_t b) {
            const float ca = boxes[static_cast<size_t>(a)].mn[axis] + boxes[static_cast<size_t>(a)].mx[axis];
            const float cb = boxes[static_cast<size_t>(b)].mn[axis] + boxes[static_cast<size_t>(b)].mx[axis];
            return ca < cb || (ca == cb && a < b);
        });
        const int32_t left = static_cast<int32_t>(mNodes.size());
        mNodes[static_cast<size_t>(t.node)].first = left;
        mNodes[static_cast<size_t>(t.node)].count = 0;
        mNodes.push_back(Node{EmptyBox(), 0, 0});
        mNodes.push_back(Node{EmptyBox(), 0, 0});
        tasks.push_back(Task{left, t.first, half});
        tasks.push_back(Task{left + 1, t.first + half, t.count - half});
    }
}

// The traversal stack is a member reused between calls to save allocations, so one tree must not
// be queried from two threads at once.
void TriBoxTree::Query(const TriBox& box, std::vector<int32_t>& out) const
{
    if (mNodes.empty())
        return;
    mStack.clear();
    mStack.push_back(0);
    while (!mStack.empty()) {
        const Node& node = mNodes[static_cast<size_t>(mStack.back())];
        mStack.pop_back();
        if (!node.box.Overlaps(box))
            continue;
        if (node.count > 0) {
            for (int32_t e = node.first; e < node.first + node.count; ++e) {
                const int32_t tri = mOrder[static_cast<size_t>(e)];
                if (mBoxes[static_cast<size_t>(tri)].Overlaps(box))
                    out.push_back(tri);
            }
        } else {
            mStack.push_back(node.first + 1);
            mStack.push_back(node.first);
        }
    }
}

void TriBoxTree::QuerySorted(const TriBox& box, std::vector<int32_t>& out) const
{
    // Entries already in the caller's list stay in front, unsorted.
    const size_t from = out.size();
    Query(box, out);
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
}
