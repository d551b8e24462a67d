// The stages guard their own reads: a triangle naming a vertex that does not
// exist, or a position that is not a number, is skipped or left alone, never
// read out of bounds.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "classify/classify_by_ray.h"
#include "classify/split_coplanar_tris.h"
#include "cutting/cut_intersect_meshes.h"
#include "cutting/separate_intersect_tris.h"
#include "mesh_builders.h"

namespace {

using namespace meshtest;

SingleMesh Broken(const SingleMesh& m)
{
    SingleMesh b = m;
    const int32_t nan = b.positionArray.add(Vector3(std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f));
    b.triangleArray.add(IndexTriple(0, 1, b.positionArray.size()));  // past the end
    b.triangleArray.add(IndexTriple(-1, 0, 1));                       // negative
    b.triangleArray.add(IndexTriple(0, 1, nan));
    return b;
}

TEST(MalformedStageInput, EveryStageSkipsBrokenTriangles)
{
    const SingleMesh a = Broken(MakeBox({0, 0, 0}, {1, 1, 1})), b = Broken(MakeBox({0.5f, 0, 0}, {1.5f, 1, 1}));

    SingleMesh copyA = a, copyB = b, ai("ai"), bi("bi"), ac("ac"), bc("bc");
    EXPECT_EQ(SeparateIntersectTris(&copyA, &copyB, &ai, &bi, &ac, &bc), 1);
    // The three broken triangles of each copy touch nothing and stay.
    EXPECT_GE(copyA.triangleCount(), 3);

    TriangleList unA, unB, coA, coB, opA;
    EXPECT_EQ(SplitCoplanarTris(&a, &b, &unA, &unB, &coA, &coB, &opA, nullptr), 1);

    SingleMesh x = a, y = b;
    EXPECT_EQ(CutIntersectMeshes(&x, &y), 1);
    for (int32_t t = 0; t < x.triangleCount(); ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_LT(x.triangleArray[t][k], x.positionArray.size());

    SingleMesh ainb("mAinB"), aoutb("mAoutB"), bina("mBinA"), bouta("mBoutA");
    EXPECT_EQ(ClassifyByRay(&a, &b, &a, &b, &ainb, &aoutb, &bina, &bouta), 1);
    // Only the valid triangles are sorted, each exactly once; the triangle
    // with a position that is not a number lands on one side.
    EXPECT_EQ(ainb.triangleCount() + aoutb.triangleCount(), a.triangleCount() - 2);
}

}  // namespace
