// The second cut-and-classify pipeline: the same stages as obbtreecut2, but
// the touching triangles are found from the pairs of triangles whose boxes
// the two OBB trees report as colliding, instead of by the contact scan.
//
// The trees are built over a and b; "copyA1" and "copyB1" are still unchanged
// copies of them when the pairs are read, so the tree indices are valid
// triangle indices of the copies.

#include <meshcsg/CSGOperation.h>
#include <meshcsg/ObbTree.h>

#include "boolean/cut_pipeline_stages.h"

void CSGOperation::obbtreecut(SingleMesh* a, SingleMesh* b)
{
    if (a == nullptr || b == nullptr)
        return;
    // Out of memory unwinds to ExecuteCSGOperation, which reports the failure
    // and empties the result, as for obbtreecut2.
    const StagingMeshes staging{mAinB, mAoutB, mBinA, mBoutA, mCoMesh1, mCoMesh2};
    CutPipelineStages stages(a, b, mOffset);
    void* treeA = stages.ObbTreeA();
    void* treeB = stages.ObbTreeB();
    // The pairs belong to treeA and stay readable while it lives.
    TriCutPair* pairs = nullptr;
    int32_t pairCount = 0;
    ObbtCollide(treeA, treeB, 0.0, 0.0, 1.0, 1.0);
    GetCollideTriPair(treeA, treeB, &pairs, &pairCount);
    const WorkingMeshes& w = stages.Working();
    _getIntersect(w.copyA1, w.copyB1, &pairs, &pairCount, w.meshAIntersect, w.meshBIntersect, w.coplaneA,
                  w.coplaneB);
    stages.SplitCoplanar(staging);
    stages.CutAndMerge();
    stages.Classify(staging, true);
}
