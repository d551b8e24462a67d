/*
 * Feeds a mesh's valid triangles to the host's OBB tree functions, then builds the tree once they
 * are added.
 */
#include "mesh/obb_tree.h"

#include <meshcsg/ObbTree.h>

#include "mesh/triangle_access.h"

ObbTree::ObbTree(const SingleMesh& m) : mTree(CreateObbtObj())
{
    if (!mTree)
        return;
    for (int32_t i = 0; i < m.triangleArray.size(); ++i) {
        if (!TriangleIndicesValid(m, i))
            continue;
        const IndexTriple& t = m.triangleArray[i];
        double v[3][3];
        for (int c = 0; c < 3; ++c) {
            const Vector3& p = m.positionArray[t[c]];
            v[c][0] = p.x;
            v[c][1] = p.y;
            v[c][2] = p.z;
        }
        // The mesh index is handed over, so skipped triangles leave gaps: if 1 is invalid, the
        // tree holds 0 and 2.
        Add1TriToObbt(mTree, v[0], v[1], v[2], i);
    }
    BuildObbt(mTree);
}

ObbTree::~ObbTree()
{
    if (mTree)
        DeleteObbtObj(&mTree);
}
