// The cut-and-classify pipeline that ExecuteCSGOperation runs on two solids
// whose boxes overlap (both already moved into the common offset frame).
//
// Triangles of A and B fall into three kinds: those touching nothing of the
// other solid (kept whole), those crossing it (cut along the curves of
// intersection) and those lying on a face of it (clipped into the covered and
// the uncovered part). Every uncovered or cut piece is then classified, with
// the untouched triangles, by rays against the other solid.

#include <new>

#include <meshcsg/CSGOperation.h>

#include "boolean/cut_pipeline_stages.h"
#include "cutting/separate_intersect_tris.h"
#include "mesh/log.h"
#include "mesh/messages.h"

void CSGOperation::obbtreecut2(SingleMesh* a, SingleMesh* b)
{
    if (a == nullptr || b == nullptr)
        return;
    const CutStagingMeshes staging{mAinB, mAoutB, mBinA, mBoutA, mCoMesh1, mCoMesh2};
    try {
        CutPipelineStages stages(a, b);
        SeparateIntersectTris(stages.copyA1, stages.copyB1, stages.meshAIntersect, stages.meshBIntersect,
                              stages.coplaneA, stages.coplaneB);
        stages.FinishAfterSeparation(staging);
    } catch (const std::bad_alloc&) {
        // Half-filled staging meshes would make a result with holes; leave
        // none rather than a wrong one.
        for (SingleMesh* m : {mAinB, mAoutB, mBinA, mBoutA, mCoMesh1, mCoMesh2})
            if (m)
                m->triangleArray.removeAll();
        LogText(msg::kPipelineOutOfMemory);
    }
}
