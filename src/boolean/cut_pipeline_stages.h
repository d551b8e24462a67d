#pragma once

// The stages of the cut-and-classify pipeline, each one call on the working
// state of one Boolean. The road that runs them in order is in
// execute_operation.cpp (and, with its own search for touching triangles, in
// pair_search_pipeline.cpp).

#include <meshcsg/SingleMesh.h>
#include <meshcsg/SuperMesh.h>
#include <meshcsg/Vector3.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "boolean/staging_meshes.h"
#include "cutting/cut_layout.h"
#include "geometry/tolerances.h"
#include "mesh/obb_tree.h"
#include "mesh/tri_box_tree.h"

// The working meshes of one call, by the names they carry:
//   copyA1, copyB1      copies of the solids; the touching triangles move out
//                       of them, and the cut pieces come back into them
//   meshAIntersect,     triangles of A / B crossing the other solid, and
//   meshBIntersect      later the uncovered coplanar pieces; cut by each other
//   coplaneA, coplaneB  triangles of A / B lying in a face of the other solid
struct WorkingMeshes {
    SingleMesh* copyA1 = nullptr;
    SingleMesh* copyB1 = nullptr;
    SingleMesh* meshAIntersect = nullptr;
    SingleMesh* meshBIntersect = nullptr;
    SingleMesh* coplaneA = nullptr;
    SingleMesh* coplaneB = nullptr;
};

// Working state of one call: the call's scale (the one the operation set up,
// else the scale of a and b), the six working meshes in a super mesh of their
// own, box hierarchies over a and b and, on request, one host OBB tree over
// each input solid (tree index i = triangle i of a or b). a and b are read,
// never changed; they stay the reference solids of the ray casts. Everything
// is freed with the object.
class CutPipelineStages {
public:
    // Creates "copyA1", "copyB1", "meshAIntersect", "meshBIntersect",
    // "coplaneA", "coplaneB" in this order and copies a into "copyA1" and b
    // into "copyB1". a and b must not be null. frameOrigin is the shift that
    // moved a and b from the caller's frame into the working frame; its size
    // tells the classification how coarse the caller's coordinates were
    // rounded.
    CutPipelineStages(const SingleMesh* a, const SingleMesh* b, const Vector3& frameOrigin = Vector3::ZERO);
    ~CutPipelineStages();
    CutPipelineStages(const CutPipelineStages&) = delete;
    CutPipelineStages& operator=(const CutPipelineStages&) = delete;

    // SeparateIntersectTris on the working meshes through IndexA and IndexB:
    // the touching triangles move from copyA1 / copyB1 into meshAIntersect /
    // meshBIntersect (crossing) and coplaneA / coplaneB (coplanar).
    void SeparateByContacts();

    // Whether the separation found triangles of the two solids that touch.
    bool SurfacesTouch() const;

    // Appends the triangles of coplaneA / coplaneB whole to meshAIntersect /
    // meshBIntersect, as tails that the cut splits by their partners: A's
    // covered pieces go to the staging coplanar meshes by the partner's
    // facing (coMesh1 the same way, coMesh2 the other), B's are dropped
    // (A's stand for the shared surface).
    void SplitCoplanar(const StagingMeshes& staging);

    // Cuts meshAIntersect and meshBIntersect against each other, the
    // coplanar tails along their partners' outlines as well, and merges
    // the uncovered pieces back into copyB1, then copyA1.
    void CutAndMerge();

    // Classifies every triangle of copyA1 / copyB1 by rays against the other
    // input solid into the four classified staging meshes. With `lastUse`,
    // copyA1 / copyB1 give their vertex arrays to the outside meshes instead
    // of being copied into them, and keep only their triangles.
    void Classify(const StagingMeshes& staging, bool lastUse = false);

    // The working meshes, for a search of touching triangles of a caller's
    // own in place of SeparateByContacts, and for reading a stage's output.
    const WorkingMeshes& Working() const { return mWorking; }

    // Host OBB trees over every valid triangle of a and b, built on first
    // request.
    void* ObbTreeA();
    void* ObbTreeB();

private:
    // Box hierarchies over a and b, boxes widened by the call's contact pad:
    // built on first use, shared by the contact search and the ray casts.
    const TriBoxTree& IndexA();
    const TriBoxTree& IndexB();

    const SingleMesh* mA;
    const SingleMesh* mB;
    const Vector3 mFrameOrigin;
    const tol::StageScale mScale;
    SuperMesh mWork;
    WorkingMeshes mWorking;
    std::unique_ptr<ObbTree> mTreeA, mTreeB;
    TriBoxTree mIndexA, mIndexB;
    bool mHaveIndexA = false, mHaveIndexB = false;
    // How the cut leaves copyA1 / copyB1, for the classification.
    CutLayout mLayoutA, mLayoutB;
    // Where A's covered coplanar pieces go, by the partner's facing.
    SingleMesh* mCoMesh1 = nullptr;
    SingleMesh* mCoMesh2 = nullptr;
};
