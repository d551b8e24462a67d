// The cut-and-classify pipeline that ExecuteCSGOperation runs on two solids
// whose boxes overlap (both already moved into the common offset frame).
//
// Triangles of A and B fall into three kinds: those touching nothing of the
// other solid (kept whole), those crossing it (cut along the curves of
// intersection) and those lying on a face of it (clipped into the covered and
// the uncovered part). Every uncovered or cut piece is then classified, with
// the untouched triangles, by rays against the other solid.

#include <meshcsg/CSGOperation.h>

#include "boolean/cut_pipeline_stages.h"

void CSGOperation::obbtreecut2(SingleMesh* a, SingleMesh* b)
{
    if (a == nullptr || b == nullptr)
        return;
    // Out of memory unwinds to ExecuteCSGOperation, which reports the failure
    // and empties the result.
    const CutStagingMeshes staging{mAinB, mAoutB, mBinA, mBoutA, mCoMesh1, mCoMesh2};
    CutPipelineStages stages(a, b);
    stages.frameOrigin = mOffset;
    stages.SeparateByContacts();
    stages.FinishAfterSeparation(staging);
}
