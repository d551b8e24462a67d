// Coplanar splitting: covered and uncovered pieces of a triangle lying on a
// face of the other solid, partners facing either way, and triangles whose
// only parallel neighbours lie in another plane or that have none.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classify/split_coplanar_tris.h"

namespace {

double Area(const TriangleList& l)
{
    double sum = 0.0;
    for (const CTriangle& t : l)
        sum += 0.5 * double((t.vertex[1] - t.vertex[0]).crossProduct(t.vertex[2] - t.vertex[0]).length());
    return sum;
}

// The cases are drawn in z = 0 and sheared into a slanted plane, so that
// parallel planes a little apart have overlapping boxes.
Vector3 Shear(const Vector3& p) { return Vector3(p.x, p.y, p.z + 0.5f * p.y); }
const double kAreaScale = std::sqrt(1.25);  // |(1, 0, 0) x (0, 1, 0.5)|

// Every piece faces like its source: the sheared +z.
bool AllFaceUp(const TriangleList& l)
{
    Vector3 up(0, -0.5f, 1);
    up.normalise();
    for (const CTriangle& t : l)
        if (!(t.normal.dotProduct(up) > 0.99f))
            return false;
    return true;
}

SingleMesh Mesh(const std::vector<std::vector<Vector3>>& tris)
{
    SingleMesh m("m");
    for (const auto& t : tris) {
        const int32_t base = m.positionArray.size();
        for (const Vector3& p : t)
            m.positionArray.add(Shear(p));
        m.triangleArray.add(IndexTriple(base, base + 1, base + 2));
    }
    return m;
}

TEST(SplitCoplanarTris, PiecesGoByThePartnersFacing)
{
    // T faces +z, area 8; U lies partly over it (overlap 0.5), facing +z or -z.
    const std::vector<Vector3> t = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
    const std::vector<Vector3> up = {{3, 0, 0}, {5, 0, 0}, {3, 2, 0}};
    const std::vector<Vector3> down = {{3, 0, 0}, {3, 2, 0}, {5, 0, 0}};
    const std::vector<Vector3> above = {{0, 0, 0.3f}, {4, 0, 0.3f}, {0, 4, 0.3f}};  // parallel, another plane
    const std::vector<Vector3> upright = {{1, 1, -1}, {1, 1, 1}, {2, 1, 0}};  // crossing, not parallel
    struct Case {
        const char* what;
        std::vector<std::vector<Vector3>> b;
        double covered, coveredOpposite, uncovered;
        size_t uncoveredPieces;  // 0: any number
    };
    const Case cases[] = {
        {"same-facing partner", {up}, 0.5, 0.0, 7.5, 0},
        {"opposite-facing partner", {down}, 0.0, 0.5, 7.5, 0},
        {"partner in a parallel plane only", {above}, 0.0, 0.0, 8.0, 1},
        {"no parallel triangle at all", {upright}, 0.0, 0.0, 8.0, 1},
        {"far face first, then the partner", {above, up}, 0.5, 0.0, 7.5, 0},
    };
    for (const Case& c : cases) {
        const SingleMesh a = Mesh({t}), b = Mesh(c.b);
        TriangleList unA, unB, coA, coB, opA;
        ASSERT_EQ(SplitCoplanarTris(&a, &b, &unA, &unB, &coA, &coB, &opA, nullptr), 1);
        EXPECT_NEAR(Area(coA), c.covered * kAreaScale, 1e-5) << c.what;
        EXPECT_NEAR(Area(opA), c.coveredOpposite * kAreaScale, 1e-5) << c.what;
        EXPECT_NEAR(Area(unA), c.uncovered * kAreaScale, 1e-5) << c.what;
        EXPECT_TRUE(AllFaceUp(coA) && AllFaceUp(opA) && AllFaceUp(unA)) << c.what;
        if (c.uncoveredPieces) {
            EXPECT_EQ(unA.size(), c.uncoveredPieces) << c.what;
        }
    }
}

TEST(SplitCoplanarTris, BothPassesAndTheirLists)
{
    // A's triangle lies wholly inside B's, facing the same way: all of it is
    // covered; of B's triangle the part outside A's stays uncovered.
    const SingleMesh a = Mesh({{{1, 1, 0}, {2, 1, 0}, {1, 2, 0}}});
    const SingleMesh b = Mesh({{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}});
    TriangleList unA, unB, coA, coB, opA, opB;
    ASSERT_EQ(SplitCoplanarTris(&a, &b, &unA, &unB, &coA, &coB, &opA, &opB), 1);
    EXPECT_TRUE(unA.empty());
    EXPECT_NEAR(Area(coA), 0.5 * kAreaScale, 1e-5);
    EXPECT_NEAR(Area(coB), 0.5 * kAreaScale, 1e-5);
    EXPECT_NEAR(Area(unB), 7.5 * kAreaScale, 1e-5);
    EXPECT_TRUE(opA.empty() && opB.empty());

    EXPECT_EQ(SplitCoplanarTris(nullptr, &b, &unA, &unB, &coA, &coB), 0);
    EXPECT_EQ(SplitCoplanarTris(&a, &b, &unA, nullptr, &coA, &coB), 0);
}

}  // namespace
