#pragma once

// The hierarchy behind the OBB-tree handles. Despite the library's name the
// boxes are axis-aligned: for the two queries asked of it (colliding triangle
// pairs of two meshes, candidates of a ray) an axis-aligned box tree is as
// tight in practice on CAD-like meshes, far cheaper to build and test, and
// trivially conservative under rounding, since every box is exact min/max of
// the corners widened by a pad.
//
// Built top-down by median split: each node's triangles are divided at the
// median of their box centres along the longest axis of the centres' bounds
// (std::nth_element, linear per level), so the tree is balanced, at most
// about log2(n) deep, and built in O(n log n). Nodes and triangle boxes live
// in flat arrays; every node covers one contiguous run of the triangle array.

#include <cstdint>
#include <vector>

#include <meshcsg/ObbTree.h>

namespace meshcsg_obbt {

struct Box {
    double lo[3];
    double hi[3];
};

// Internal to the library: not exported from the shared object.
class __attribute__((visibility("hidden"))) BoxTree {
public:
    // Keeps one triangle with the caller's index. False once built.
    bool add(const double* v0, const double* v1, const double* v2, int32_t index);

    // Builds (or rebuilds) the hierarchy over the triangles added so far.
    void build();

    bool built() const { return mBuilt; }
    int32_t triangleCount() const { return static_cast<int32_t>(mInputIndex.size()); }

    // Appends to `out` every pair (this tree's index, other's index) whose
    // padded triangle boxes overlap. False when the pair count would pass the
    // range of int32_t; `out` then holds the pairs found so far.
    bool collide(const BoxTree& other, std::vector<TriCutPair>& out) const;

    // Writes the indices of the triangles whose padded boxes the ray from
    // `origin` along `direction` meets, each at most once, and returns their
    // number. Allocates nothing. A non-finite origin or direction meets
    // nothing.
    int32_t rayCandidates(const double origin[3], const double direction[3], int32_t* out) const;

private:
    struct Node {
        Box box;
        int32_t first;  // first triangle of the run in mTreeBox / mTreeIndex
        int32_t count;  // length of the run
        int32_t left;   // first of the two children (right = left + 1); -1 for a leaf
    };

    // Splits node `self` (its run already set) and its descendants.
    void buildNode(int32_t self, std::vector<int32_t>& order, const std::vector<double>& centre);
    void emitRun(const Node& node, int32_t* out, int32_t& n) const;

    // As added: the unpadded box of each triangle and the caller's index.
    std::vector<Box> mInputBox;
    std::vector<int32_t> mInputIndex;
    std::vector<bool> mInputFinite;

    // In tree order: padded boxes and caller's indices of the finite triangles.
    std::vector<Box> mTreeBox;
    std::vector<int32_t> mTreeIndex;
    std::vector<Node> mNodes;  // mNodes[0] is the root when not empty
    bool mBuilt = false;
};

}  // namespace meshcsg_obbt
