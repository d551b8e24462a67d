/*
 * Carries two solids through separation, cutting and classification, each stage leaving its output
 * in shared working meshes and layouts for the next. The stages need the order SeparateByContacts,
 * SplitCoplanar, CutAndMerge, Classify, because each reads triangle counts or tails that the one
 * before it left. The input solids stay whole throughout, so box hierarchies built over them serve
 * both the contact search and the later ray casts.
 */
#include "boolean/cut_pipeline_stages.h"

#include <utility>

#include "classify/classify_by_ray.h"
#include "cutting/cut_intersect_meshes.h"
#include "cutting/separate_intersect_tris.h"
#include "geometry/tolerances.h"
#include "geometry/triangle.h"
#include "mesh/tri_box_tree.h"
#include "mesh/triangle_access.h"
#include "splitter/tri_splitter.h"
#include "splitter/triangle_list.h"

CutPipelineStages::CutPipelineStages(const SingleMesh* inA, const SingleMesh* inB, const Vector3& frameOrigin)
    : mA(inA), mB(inB), mFrameOrigin(frameOrigin), mScale(inA, inB)
{
    mWorking.copyA1 = mWork.createSingleMesh("copyA1");
    mWorking.copyB1 = mWork.createSingleMesh("copyB1");
    mWorking.meshAIntersect = mWork.createSingleMesh("meshAIntersect");
    mWorking.meshBIntersect = mWork.createSingleMesh("meshBIntersect");
    mWorking.coplaneA = mWork.createSingleMesh("coplaneA");
    mWorking.coplaneB = mWork.createSingleMesh("coplaneB");
    *mWorking.copyA1 = *mA;
    *mWorking.copyB1 = *mB;
}

CutPipelineStages::~CutPipelineStages() = default;

// The tree stays owned by this object, so the returned handle must not be used after the object is
// gone.
void* CutPipelineStages::ObbTreeA()
{
    if (!mTreeA)
        mTreeA.reset(new ObbTree(*mA));
    return mTreeA->handle();
}

void* CutPipelineStages::ObbTreeB()
{
    if (!mTreeB)
        mTreeB.reset(new ObbTree(*mB));
    return mTreeB->handle();
}

const TriBoxTree& CutPipelineStages::IndexA()
{
    if (!mHaveIndexA) {
        // The pad is read once, at the first request; a later change of the call's scale would not
        // reach an index already built.
        mIndexA.Build(*mA, tol::CallScale().ContactBoxPad());
        mHaveIndexA = true;
    }
    return mIndexA;
}

const TriBoxTree& CutPipelineStages::IndexB()
{
    if (!mHaveIndexB) {
        mIndexB.Build(*mB, tol::CallScale().ContactBoxPad());
        mHaveIndexB = true;
    }
    return mIndexB;
}

void CutPipelineStages::SeparateByContacts()
{
    // copyA1 and copyB1 are still a and b here, so the indexes over them serve.
    const WorkingMeshes& w = mWorking;
    SeparateIntersectTris(w.copyA1, w.copyB1, w.meshAIntersect, w.meshBIntersect, w.coplaneA, w.coplaneB, &IndexA(),
                          &IndexB());
}

// Meaningful only between SeparateByContacts and the cut: before the separation all four meshes
// are empty and the answer is false.
bool CutPipelineStages::SurfacesTouch() const
{
    const WorkingMeshes& w = mWorking;
    return w.meshAIntersect->triangleArray.size() > 0 || w.meshBIntersect->triangleArray.size() > 0 ||
           w.coplaneA->triangleArray.size() > 0 || w.coplaneB->triangleArray.size() > 0;
}

void CutPipelineStages::SplitCoplanar(const StagingMeshes& staging)
{
    // The coplanar triangles join the crossing ones whole, as their tails;
    // the cut takes them apart along the outlines of their partners.
    const WorkingMeshes& w = mWorking;
    // Kept for CutAndMerge, which gets no staging argument; while these are null it drops A's
    // covered pieces.
    mCoMesh1 = staging.coMesh1;
    mCoMesh2 = staging.coMesh2;
    // Taken before anything is appended: with 10 crossing triangles the coplanar tail starts at
    // index 10. Read after the loop below, it would point past the tail.
    mLayoutA.coplanarFrom = w.meshAIntersect->triangleArray.size();
    mLayoutB.coplanarFrom = w.meshBIntersect->triangleArray.size();
    TriangleList whole;
    for (SingleMesh* from : {w.coplaneA, w.coplaneB}) {
        whole.clear();
        CTriangle t;
        for (int32_t i = 0; i < from->triangleArray.size(); ++i)
            if (TriangleIndicesValid(*from, i)) {
                t.SetFromMesh(from, i);
                whole.push_back(t);
            }
        CTriSplitter::AddTriangleList(whole, from == w.coplaneA ? w.meshAIntersect : w.meshBIntersect);
    }
}

void CutPipelineStages::CutAndMerge()
{
    const WorkingMeshes& w = mWorking;
    // Of a surface both solids share, A's pieces stand for it; B's go.
    CoplanarCover coverA, coverB;
    // The cut names, for each solid, where its coplanar pieces start and the
    // face of each piece, counted among the pieces; merged in after the
    // untouched triangles, they keep their order.
    CutIntersectMeshesAlongSeams(w.meshAIntersect, w.meshBIntersect, &mLayoutA.coplanarFrom, &mLayoutB.coplanarFrom,
                                 &mLayoutA.faces, &mLayoutB.faces, &coverA, &coverB);
    if (mCoMesh1)
        CTriSplitter::AddTriangleList(coverA.same, mCoMesh1);
    if (mCoMesh2)
        CTriSplitter::AddTriangleList(coverA.opposite, mCoMesh2);
    // The cut counts coplanarFrom among the pieces alone, while the merge puts those pieces behind
    // the untouched triangles. With 100 untouched and a coplanar start of 12, the start becomes
    // 112. The count must be read before the merges below, which enlarge the copies.
    for (auto [layout, copy] : {std::make_pair(&mLayoutA, w.copyA1), std::make_pair(&mLayoutB, w.copyB1)}) {
        layout->untouched = copy->triangleArray.size();
        layout->coplanarFrom += layout->untouched;
    }
    w.meshBIntersect->name = w.copyB1->name;
    w.copyB1->merge(w.meshBIntersect);
    w.meshAIntersect->name = w.copyA1->name;
    w.copyA1->merge(w.meshAIntersect);
}

// The triangles sorted come from the cut copies, but the rays meet mA and mB through their
// indexes, so cutting never alters the reference solids. After a call with lastUse the copies lack
// their vertices and cannot be classified again.
void CutPipelineStages::Classify(const StagingMeshes& staging, bool lastUse)
{
    if (lastUse)
        ClassifyByRayTakingCopies(mA, mB, mWorking.copyA1, mWorking.copyB1, staging.AinB, staging.AoutB, staging.BinA,
                                  staging.BoutA, &IndexA(), &IndexB(), &mLayoutA, &mLayoutB,
                                  tol::MaxAbsCoord(mFrameOrigin));
    else
        ClassifyByRay(mA, mB, mWorking.copyA1, mWorking.copyB1, staging.AinB, staging.AoutB, staging.BinA,
                      staging.BoutA, &IndexA(), &IndexB(), &mLayoutA, &mLayoutB, tol::MaxAbsCoord(mFrameOrigin));
}
