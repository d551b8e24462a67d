#pragma once

// The stages of a cut-and-classify call shared by both pipelines of
// CSGOperation. They differ only in how the touching triangles are found;
// a pipeline reads:
//
//   CutPipelineStages stages(a, b);          // working meshes
//   stages.BuildObbTrees();                  // only if the search needs them
//   <move touching triangles out of stages.copyA1 / copyB1 into
//    stages.meshAIntersect / meshBIntersect (crossing) and
//    stages.coplaneA / coplaneB (coplanar)>
//   stages.FinishAfterSeparation(staging);   // split, cut, merge, classify
//                                            // trees and meshes freed with `stages`

#include <meshcsg/SingleMesh.h>
#include <meshcsg/SuperMesh.h>

#include "cutting/tri_box_tree.h"
#include "geometry/tolerances.h"

// The staging meshes of a CSGOperation that the pipeline fills: the four
// classified ones are replaced, the two coplanar ones appended to.
struct CutStagingMeshes {
    SingleMesh* AinB = nullptr;
    SingleMesh* AoutB = nullptr;
    SingleMesh* BinA = nullptr;
    SingleMesh* BoutA = nullptr;
    SingleMesh* coMesh1 = nullptr;  // pieces of A on a face of B facing the same way
    SingleMesh* coMesh2 = nullptr;  // pieces of A on a face of B facing the opposite way
};

// Working state of one call: the call's scale (the one the operation set up,
// else the scale of a and b, for every stage of the pipeline), the six
// working meshes in a super mesh of their
// own and, on request, one OBB tree over each input solid (tree index i =
// triangle i of a or b). a and b are read, never changed; they stay the
// reference solids of the ray casts. Trees and meshes are freed by the
// destructor.
class CutPipelineStages {
public:
    // Creates "copyA1", "copyB1", "meshAIntersect", "meshBIntersect",
    // "coplaneA", "coplaneB" in this order and copies a into "copyA1" and b
    // into "copyB1". a and b must not be null.
    CutPipelineStages(const SingleMesh* a, const SingleMesh* b);
    ~CutPipelineStages();
    CutPipelineStages(const CutPipelineStages&) = delete;
    CutPipelineStages& operator=(const CutPipelineStages&) = delete;

    // Splits coplaneA / coplaneB by their partners; A's covered pieces go to
    // the staging coplanar meshes by the partner's facing, the uncovered pieces
    // of both solids join meshAIntersect / meshBIntersect; B's covered pieces
    // are dropped (A's stand for the shared surface).
    void SplitCoplanar(const CutStagingMeshes& staging);

    // Cuts meshAIntersect and meshBIntersect against each other and merges
    // the pieces back into copyB1, then copyA1.
    void CutAndMerge();

    // Classifies every triangle of copyA1 / copyB1 by rays against the other
    // input solid into the four classified staging meshes.
    void Classify(const CutStagingMeshes& staging);

    // Builds treeA and treeB over every valid triangle of a and b (once).
    void BuildObbTrees();

    // Box hierarchies over a and b, boxes widened by the call's contact pad:
    // built on first use, shared by the contact search and the ray casts.
    const TriBoxTree& IndexA();
    const TriBoxTree& IndexB();

    // SeparateIntersectTris on the working meshes through IndexA and IndexB.
    void SeparateByContacts();

    // Whether SeparateByContacts found triangles of the two solids that touch.
    bool SurfacesTouch() const;

    // SplitCoplanar, CutAndMerge, Classify.
    void FinishAfterSeparation(const CutStagingMeshes& staging);

    const SingleMesh* a;
    const SingleMesh* b;

private:
    const tol::StageScale mScale;

public:
    SuperMesh work;
    SingleMesh* copyA1;
    SingleMesh* copyB1;
    SingleMesh* meshAIntersect;
    SingleMesh* meshBIntersect;
    SingleMesh* coplaneA;
    SingleMesh* coplaneB;
    void* treeA = nullptr;
    void* treeB = nullptr;
    // The shift that moved a and b from the caller's frame into the working
    // frame; its size tells the classification how coarse the caller's
    // coordinates were rounded.
    Vector3 frameOrigin = Vector3::ZERO;

private:
    TriBoxTree mIndexA, mIndexB;
    bool mHaveIndexA = false, mHaveIndexB = false;
    // Triangles of copyA1 / copyB1 before the cut pieces were merged in: the
    // ones that touch nothing of the other solid.
    int32_t mUntouchedA = 0, mUntouchedB = 0;
};
