#pragma once

#include <cstdint>
#include <vector>

#include <meshcsg/SingleMesh.h>

// A bounding-box hierarchy over a chosen set of a mesh's triangles, for the
// contact questions the input checks ask: does a surface cross itself, do
// two surfaces cross. Boxes are axis-aligned, split at
// the median along their longest axis; a leaf holds a few triangles.
//
// Within one surface, contact is a clear crossing: an edge of one triangle passes through the
// inside of the other, decided by orientation signs in double precision
// that count as zero within their rounding bound. Touching (at a point, along
// a boundary line) and coplanar overlap are not crossings. Triangles that
// share a corner position are neighbours on the surface, yet they may still
// fold through each other: sharing one corner, they cross where an edge
// opposite it passes through the other; sharing an edge, where they lie in
// one plane on the same side of it, folded onto each other; on the same
// three corners, always.

// What the pair tests read of one triangle, kept together.
struct TriangleCorners {
    float p[3][3];
    int32_t id[3];  // position ids of the corners
};

class TriangleTree {
public:
    // `triangles` are indices into mesh.triangleArray, each naming three
    // existing vertices; `positionIds` gives every vertex an id that is equal
    // exactly for equal positions. Both must outlive the tree.
    TriangleTree(const SingleMesh& mesh, const std::vector<int64_t>& positionIds, std::vector<int32_t> triangles);

    // A pair of this tree's triangles that cross as above; false when there
    // is none.
    bool FindSelfContact(int32_t* first, int32_t* second) const;

    // A pair of triangles, one of each tree, that touch or cross, by the
    // host's triangle-triangle test (shared corner positions are skipped as
    // above when both trees are over the same mesh and ids); false when
    // there is none.
    bool FindContact(const TriangleTree& other, int32_t* mine, int32_t* theirs) const;

    bool empty() const { return mTriangles.empty(); }

private:
    // Boxes in single precision: the corners are floats, so their bounds are
    // exact, and every comparison of them is the one double bounds would make.
    struct Box {
        float lo[3], hi[3];
    };
    struct Node {
        Box box;
        int32_t begin, end;        // range of mTriangles
        int32_t left = -1, right = -1;
    };

    struct Entry {
        Box box;
        int32_t triangle;
    };

    int32_t build(int32_t begin, int32_t end, std::vector<Entry>& entries, int depth);
    // Entries ea of this tree and eb of `other`.
    bool touches(int32_t ea, const TriangleTree& other, int32_t eb, bool touchingCounts) const;
    bool descend(int32_t na, const TriangleTree& other, int32_t nb, bool self, bool touching, int32_t* first,
                 int32_t* second) const;

    const SingleMesh& mMesh;
    const std::vector<int64_t>& mIds;
    std::vector<int32_t> mTriangles;
    std::vector<Box> mBoxes;  // per entry of mTriangles
    std::vector<TriangleCorners> mCorners;  // per entry of mTriangles
    std::vector<Node> mNodes;
};

// A pair of `triangles` (as for TriangleTree) that cross as FindSelfContact
// judges them, and the same pair it names first. Where a uniform grid of
// cells suits the triangles' boxes, the grid shows that no pair crosses
// without building the tree; the tree is built only to name a crossing pair
// (or where the grid would hold too many triangles per cell).
bool FindSelfContact(const SingleMesh& mesh, const std::vector<int64_t>& positionIds,
                     const std::vector<int32_t>& triangles, int32_t* first, int32_t* second);

// An id per vertex of `mesh`, equal for vertices at exactly the same
// position (-0 and +0 alike).
std::vector<int64_t> PositionIds(const SingleMesh& mesh);
