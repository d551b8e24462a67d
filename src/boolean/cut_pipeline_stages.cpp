#include "boolean/cut_pipeline_stages.h"

#include <meshcsg/ObbTree.h>

#include "classify/classify_by_ray.h"
#include "classify/split_coplanar_tris.h"
#include "cutting/cut_intersect_meshes.h"
#include "cutting/separate_intersect_tris.h"
#include "cutting/tri_box_tree.h"
#include "geometry/tolerances.h"
#include "splitter/tri_splitter.h"
#include "splitter/triangle_list.h"

namespace {

void* BuildTree(const SingleMesh& m)
{
    void* tree = CreateObbtObj();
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
        Add1TriToObbt(tree, v[0], v[1], v[2], i);
    }
    BuildObbt(tree);
    return tree;
}

}  // namespace

CutPipelineStages::CutPipelineStages(const SingleMesh* inA, const SingleMesh* inB) : a(inA), b(inB), mScale(inA, inB)
{
    copyA1 = work.createSingleMesh("copyA1");
    copyB1 = work.createSingleMesh("copyB1");
    meshAIntersect = work.createSingleMesh("meshAIntersect");
    meshBIntersect = work.createSingleMesh("meshBIntersect");
    coplaneA = work.createSingleMesh("coplaneA");
    coplaneB = work.createSingleMesh("coplaneB");
    *copyA1 = *a;
    *copyB1 = *b;
}

CutPipelineStages::~CutPipelineStages()
{
    if (treeA)
        DeleteObbtObj(&treeA);
    if (treeB)
        DeleteObbtObj(&treeB);
}

void CutPipelineStages::BuildObbTrees()
{
    if (!treeA)
        treeA = BuildTree(*a);
    if (!treeB)
        treeB = BuildTree(*b);
}

const TriBoxTree& CutPipelineStages::IndexA()
{
    if (!mHaveIndexA) {
        mIndexA.Build(*a, tol::CallScale().ContactBoxPad());
        mHaveIndexA = true;
    }
    return mIndexA;
}

const TriBoxTree& CutPipelineStages::IndexB()
{
    if (!mHaveIndexB) {
        mIndexB.Build(*b, tol::CallScale().ContactBoxPad());
        mHaveIndexB = true;
    }
    return mIndexB;
}

void CutPipelineStages::SeparateByContacts()
{
    // copyA1 and copyB1 are still a and b here, so the indexes over them serve.
    SeparateIntersectTris(copyA1, copyB1, meshAIntersect, meshBIntersect, coplaneA, coplaneB, &IndexA(), &IndexB());
}

void CutPipelineStages::SplitCoplanar(const CutStagingMeshes& staging)
{
    TriangleList uncoveredA, uncoveredB, coveredA, coveredB, coveredOppositeA;
    SplitCoplanarTris(coplaneA, coplaneB, &uncoveredA, &uncoveredB, &coveredA, &coveredB, &coveredOppositeA,
                      nullptr);
    if (staging.coMesh1)
        CTriSplitter::AddTriangleList(coveredA, staging.coMesh1);
    if (staging.coMesh2)
        CTriSplitter::AddTriangleList(coveredOppositeA, staging.coMesh2);
    CTriSplitter::AddTriangleList(uncoveredA, meshAIntersect);
    CTriSplitter::AddTriangleList(uncoveredB, meshBIntersect);
}

void CutPipelineStages::CutAndMerge()
{
    CutIntersectMeshes(meshAIntersect, meshBIntersect);
    mUntouchedA = copyA1->triangleArray.size();
    mUntouchedB = copyB1->triangleArray.size();
    meshBIntersect->name = copyB1->name;
    copyB1->merge(meshBIntersect);
    meshAIntersect->name = copyA1->name;
    copyA1->merge(meshAIntersect);
}

void CutPipelineStages::Classify(const CutStagingMeshes& staging)
{
    ClassifyByRay(a, b, copyA1, copyB1, staging.AinB, staging.AoutB, staging.BinA, staging.BoutA, &IndexA(),
                  &IndexB(), mUntouchedA, mUntouchedB, tol::MaxAbsCoord(frameOrigin));
}

bool CutPipelineStages::SurfacesTouch() const
{
    return meshAIntersect->triangleArray.size() > 0 || meshBIntersect->triangleArray.size() > 0 ||
           coplaneA->triangleArray.size() > 0 || coplaneB->triangleArray.size() > 0;
}

void CutPipelineStages::FinishAfterSeparation(const CutStagingMeshes& staging)
{
    SplitCoplanar(staging);
    CutAndMerge();
    Classify(staging);
}
