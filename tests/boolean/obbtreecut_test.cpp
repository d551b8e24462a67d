// The tree-pair pipeline fills the staging meshes with the same surface as
// the contact-scan pipeline: the pieces may differ in order and shape, their
// areas and the volumes they enclose about a fixed point may not.

#include <gtest/gtest.h>

#include <meshcsg/CSGOperation.h>

#include <cmath>
#include <string>
#include <vector>

#include "csg_test_access.h"
#include "mesh_builders.h"
#include "mesh_checks.h"

namespace {

using namespace meshtest;
using Access = CSGOperationTestAccess;


struct PipelineCase {
    const char* what;
    SingleMesh a, b;
};

std::vector<PipelineCase> Cases()
{
    const Vector3 z(0, 0, 1);
    std::vector<PipelineCase> cases;
    cases.push_back({"cubes offset by half an edge", MakeCube(Vector3(0, 0, 0), 1.0f), MakeCube(Vector3(0.5f, 0.5f, 0.5f), 1.0f)});
    cases.push_back({"turned box against a box", MakeTurnedBox(Vector3(-0.6f, -0.6f, -0.4f), Vector3(0.6f, 0.6f, 0.4f), z, 0.5),
                     MakeBox(Vector3(-0.3f, -0.5f, -0.7f), Vector3(0.9f, 0.5f, 0.7f))});
    cases.push_back({"offset spheres", MakeUvSphere(Vector3(0, 0, 0), 1.0f, 16, 24),
                     MakeUvSphere(Vector3(0.6f, 0.3f, 0.2f), 0.9f, 14, 20)});
    // Shared face planes facing the same way, and boxes touching face to
    // face: the coplanar lists of the two searches must agree.
    cases.push_back({"boxes sharing face planes", MakeBox(Vector3(0, 0, 0), Vector3(2, 2, 2)),
                     MakeBox(Vector3(1, 0, 0), Vector3(3, 2, 2))});
    cases.push_back({"boxes touching face to face", MakeBox(Vector3(0, 0, 0), Vector3(1, 1, 1)),
                     MakeBox(Vector3(1, 0.25f, 0.25f), Vector3(2, 0.75f, 0.75f))});
    return cases;
}

TEST(Obbtreecut, FillsTheStagingMeshesWithTheSameSurfaceAsObbtreecut2)
{
    for (PipelineCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        CSGOperation scan, trees;
        SingleMesh a1 = c.a, b1 = c.b, a2 = c.a, b2 = c.b;
        Access::obbtreecut2(scan, &a1, &b1);
        Access::obbtreecut(trees, &a2, &b2);

        double total = 0.0;
        for (size_t i = 0; i < kStagingRoles; ++i) {
            const StagingMeshAccess& s = kStagingMeshes[i];
            SCOPED_TRACE(s.name);
            const SingleMesh& m1 = *s.get(scan);
            const SingleMesh& m2 = *s.get(trees);
            const double area = Area(m1);
            total += area;
            EXPECT_NEAR(Area(m2), area, 1e-5 * (1.0 + area));
            // About a point off every plane of the inputs, so that no piece
            // contributes nothing by lying in a plane through it.
            const Vector3 ref(-3.1f, 2.3f, -1.7f);
            const double volume = SignedVolume(m1, ref);
            EXPECT_NEAR(SignedVolume(m2, ref), volume, 1e-5 * (1.0 + std::fabs(volume) + area));
        }
        EXPECT_GT(total, 0.0) << "the pipeline produced surface";
        EXPECT_GT(Area(*Access::AinB(trees)) + Area(*Access::coMesh1(trees)) + Area(*Access::coMesh2(trees)), 0.0)
            << "the solids overlap or touch";
        // The inputs are only read.
        EXPECT_EQ(a2.triangleCount(), c.a.triangleCount());
        EXPECT_EQ(b2.triangleCount(), c.b.triangleCount());
    }
}

TEST(Obbtreecut, NullSolidLeavesTheStagingMeshesEmpty)
{
    CSGOperation op;
    SingleMesh a = MakeCube(Vector3(0, 0, 0), 1.0f);
    Access::obbtreecut(op, &a, nullptr);
    Access::obbtreecut(op, nullptr, &a);
    for (size_t i = 0; i < kStagingRoles; ++i)
        EXPECT_EQ(kStagingMeshes[i].get(op)->triangleCount(), 0) << kStagingMeshes[i].name;
}

}  // namespace
