#pragma once

#include <cstdint>
#include <vector>

#include <meshcsg/SingleMesh.h>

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

// True when triangle i exists and its three indices name existing vertices.
bool TriangleIndicesValid(const SingleMesh& mesh, int32_t i);

// Box of triangle i of `mesh` widened by `pad` on every side. The triangle
// must be valid (TriangleIndicesValid).
TriBox TriangleBox(const SingleMesh& mesh, int32_t i, float pad);

// The widening of triangle boxes for two solids: kContactBoxPadRelative times
// max(1, the largest absolute coordinate of either mesh). Either may be null.
float ContactBoxPad(const SingleMesh* a, const SingleMesh* b);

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

private:
    struct Node {
        TriBox box;
        int32_t first;  // leaf: first entry in mOrder; inner: index of the left child (right = left + 1)
        int32_t count;  // leaf: number of entries; inner: 0
    };
    std::vector<Node> mNodes;
    std::vector<int32_t> mOrder;
    std::vector<TriBox> mBoxes;
    mutable std::vector<int32_t> mStack;
};
