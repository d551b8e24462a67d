// The ray-triangle hit on faces, edges, corners and misses.

#include <meshcsg/RayTriangle.h>

#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

namespace {

// In z = 0; (v1 - v0) x (v2 - v0) = +z, so a ray going down meets the front.
const Vector3 kV0(0, 0, 0), kV1(1, 0, 0), kV2(0, 1, 0);

struct RayCase {
    const char* name;
    Vector3 origin, direction;
    int flags;
    bool hits;
};

const Vector3 kDown(0, 0, -1), kUp(0, 0, 1);

const RayCase kRays[] = {
    {"FaceFromFront", {0.25f, 0.25f, 1}, kDown, 0, true},
    {"FaceFromBack", {0.25f, 0.25f, -1}, kUp, 0, true},
    {"FaceFromFrontCulling", {0.25f, 0.25f, 1}, kDown, RAYTRI_CULL_BACK, true},
    {"FaceFromBackCulled", {0.25f, 0.25f, -1}, kUp, RAYTRI_CULL_BACK, false},
    {"LongDirection", {0.25f, 0.25f, 1}, {0, 0, -7}, 0, true},
    {"SlantedRay", {-0.75f, 0.25f, 1}, {1, 0, -1}, 0, true},
    {"EdgeAlongX", {0.5f, 0, 1}, kDown, 0, true},
    {"EdgeAlongY", {0, 0.5f, 1}, kDown, 0, true},
    {"Hypotenuse", {0.5f, 0.5f, 1}, kDown, 0, true},
    {"CornerZero", {0, 0, 1}, kDown, 0, true},
    {"CornerOne", {1, 0, 1}, kDown, 0, true},
    {"CornerTwo", {0, 1, 1}, kDown, 0, true},
    {"MissBeyondHypotenuse", {0.6f, 0.6f, 1}, kDown, 0, false},
    {"MissBesideEdge", {0.5f, -0.01f, 1}, kDown, 0, false},
    {"BehindOrigin", {0.25f, 0.25f, -1}, kDown, 0, false},
    {"OriginOnTriangle", {0.25f, 0.25f, 0}, kDown, 0, true},
    {"ParallelAbove", {0, 0, 1}, {1, 0, 0}, 0, false},
    {"ParallelInPlane", {-1, 0.25f, 0}, {1, 0, 0}, 0, false},
    {"ZeroDirection", {0.25f, 0.25f, 1}, {0, 0, 0}, 0, false},
};

class RayTriangleCase : public ::testing::TestWithParam<RayCase> {};

TEST_P(RayTriangleCase, HitsAsExpectedAndHitPointLiesOnRayAndTriangle)
{
    const RayCase& c = GetParam();
    Vector3 hit(-99, -99, -99);
    int r = IntersectRayTriangle(c.origin, c.direction, kV0, kV1, kV2, &hit, c.flags);
    EXPECT_EQ(r != 0, c.hits);
    if (r != 0) {
        EXPECT_NEAR(hit.z, 0.0f, 1e-6f);
        EXPECT_GE(hit.x, -1e-6f);
        EXPECT_GE(hit.y, -1e-6f);
        EXPECT_LE(hit.x + hit.y, 1.0f + 1e-6f);
        // On the ray, in front of the origin.
        Vector3 along = hit - c.origin;
        EXPECT_NEAR(along.crossProduct(c.direction).length(), 0.0f, 1e-5f);
        EXPECT_GE(along.dotProduct(c.direction), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, RayTriangleCase, ::testing::ValuesIn(kRays),
                         [](const ::testing::TestParamInfo<RayCase>& info) { return std::string(info.param.name); });

TEST(RayTriangle, DegenerateOrNotFiniteTriangleIsNeverHit)
{
    Vector3 hit;
    EXPECT_EQ(IntersectRayTriangle({0.5f, 0, 1}, kDown, kV0, kV1, {2, 0, 0}, &hit, 0), 0);
    EXPECT_EQ(IntersectRayTriangle({0, 0, 1}, kDown, kV0, kV0, kV0, &hit, 0), 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(IntersectRayTriangle({0.25f, 0.25f, 1}, kDown, kV0, {nan, 0, 0}, kV2, &hit, 0), 0);
    EXPECT_EQ(IntersectRayTriangle({nan, 0.25f, 1}, kDown, kV0, kV1, kV2, &hit, 0), 0);
}

TEST(RayTriangle, HitPointIsWhereTheRayMeetsThePlane)
{
    Vector3 hit;
    ASSERT_EQ(IntersectRayTriangle({-5, 0.2f, 0.3f}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, &hit, 0), 1);
    EXPECT_FLOAT_EQ(hit.x, 0.0f);
    EXPECT_FLOAT_EQ(hit.y, 0.2f);
    EXPECT_FLOAT_EQ(hit.z, 0.3f);
}

// A ray through a point of the edge that two triangles share must hit at
// least one of them, whatever rounding the corners bring.
TEST(RayTriangle, RayThroughSharedEdgeHitsOneOfItsTriangles)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-10.0f, 10.0f), frac(0.0f, 1.0f);
    int tested = 0;
    for (int i = 0; i < 2000; ++i) {
        Vector3 a(coord(rng), coord(rng), coord(rng)), b(coord(rng), coord(rng), coord(rng));
        Vector3 c(coord(rng), coord(rng), coord(rng)), d(coord(rng), coord(rng), coord(rng));
        Vector3 n1 = (b - a).crossProduct(c - a), n2 = (a - b).crossProduct(d - b);
        // Keep configurations where the ray is well away from both planes and
        // c, d lie on opposite sides of the edge's... plane through the ray.
        if (std::fabs(n1.x) < 0.1f * n1.length() || std::fabs(n2.x) < 0.1f * n2.length())
            continue;
        Vector3 p = a + (b - a) * frac(rng);
        Vector3 origin = p - Vector3(50, 0, 0);
        Vector3 hit;
        int h1 = IntersectRayTriangle(origin, Vector3::UNIT_X, a, b, c, &hit, 0);
        int h2 = IntersectRayTriangle(origin, Vector3::UNIT_X, b, a, d, &hit, 0);
        // The ray is near the shared edge; it hits a triangle on whose side of
        // the edge it passes. When c and d project to opposite sides of the
        // edge (seen along the ray), one of the two must be hit.
        auto side = [&](const Vector3& q) {
            float ex = b.y - a.y, ey = b.z - a.z;
            return ex * (q.z - a.z) - ey * (q.y - a.y);
        };
        if (side(c) * side(d) >= 0.0f)
            continue;
        ++tested;
        EXPECT_TRUE(h1 || h2) << "case " << i;
    }
    EXPECT_GT(tested, 100);
}

}  // namespace
