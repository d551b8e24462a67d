// Ray-cast classification: each named verdict of one ray, the fallback to
// further directions when the +X ray is not clear, and the sorting of whole
// working copies into the staging meshes.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classify/classify_by_ray.h"
#include "mesh_builders.h"

namespace {

using namespace meshtest;

Vector3 Unit(Vector3 v)
{
    v.normalise();
    return v;
}

TEST(ClassifyByRay, EachVerdictOfOneRay)
{
    const SingleMesh cube = MakeBox({0, 0, 0}, {1, 1, 1});
    // The same square twice in the plane x = 2, wound both ways.
    SingleMesh doubled("doubled");
    for (Vector3 p : {Vector3(2, -1, -1), Vector3(2, 1, -1), Vector3(2, 0, 1)})
        doubled.positionArray.add(p);
    doubled.triangleArray.add({0, 1, 2});
    doubled.triangleArray.add({0, 2, 1});
    struct Ray {
        const char* what;
        const SingleMesh* solid;
        Vector3 origin, direction;
        RayVerdict verdict, lean;
    };
    const Ray rays[] = {
        {"misses", &cube, {2, 0.37f, 0.21f}, {1, 0, 0}, RAY_MISSES, RAY_MISSES},
        {"leaves through a face", &cube, {0.3f, 0.37f, 0.21f}, {1, 0, 0}, RAY_INSIDE, RAY_INSIDE},
        {"enters through a face", &cube, {-1, 0.37f, 0.21f}, {1, 0, 0}, RAY_OUTSIDE, RAY_OUTSIDE},
        {"starts on a face", &cube, {0, 0.37f, 0.21f}, {1, 0, 0}, RAY_UNCLEAR_ON_PLANE, RAY_UNCLEAR_ON_PLANE},
        {"skims the bottom face", &cube, {0.2f, 0.37f, -0.0003f}, Unit({1, 0, 0.0005f}), RAY_UNCLEAR_GRAZING,
         RAY_OUTSIDE},
        {"meets an edge", &cube, {-1, 0.37f, 1e-6f}, {1, 0, 0}, RAY_UNCLEAR_NEAR_EDGE, RAY_OUTSIDE},
        {"meets two faces that disagree", &doubled, {0, 0.1f, -0.2f}, {1, 0, 0}, RAY_UNCLEAR_TIED_HITS,
         RAY_OUTSIDE},
    };
    for (const Ray& r : rays) {
        const RayTarget target(*r.solid);
        RayVerdict lean = RAY_MISSES;
        EXPECT_EQ(CastClassifyingRay(target, r.origin, r.direction, &lean), r.verdict)
            << r.what;
        if (r.verdict == RAY_UNCLEAR_GRAZING || r.verdict == RAY_UNCLEAR_NEAR_EDGE)
            EXPECT_EQ(lean, r.lean) << r.what;
    }
}

// Along +X these points see the cube's edges, its face diagonals or run in
// its face planes; the further directions must still give the right side.
TEST(ClassifyByRay, UnclearRaysFallBackToOtherDirections)
{
    const SingleMesh cube = MakeBox({0, 0, 0}, {1, 1, 1});
    const RayTarget target(cube);
    struct Point {
        Vector3 p;
        bool inside;
    };
    const Point points[] = {
        {{0.25f, 0.5f, 0.5f}, true},      // +X ray through the diagonal of the face x = 1
        {{0.5f, 1.0f - 1e-6f, 0.5f}, true},  // just inside, +X ray grazing the face y = 1
        {{0.5f, 0.5f, 1e-4f}, true},      // just inside, +X ray runs past the bottom edge of x = 1
        {{-0.5f, 0.0f, 1.0f}, false},     // +X ray along an edge line
        {{-0.5f, 0.5f, 0.5f}, false},     // +X ray through a face diagonal from outside
        {{0.5f, 0.5f, -1e-4f}, false},    // just below the bottom face
        {{0.999f, 0.001f, 0.999f}, true}, // near a corner
    };
    for (const Point& q : points)
        EXPECT_EQ(PointInsideByRays(target, q.p), q.inside)
            << q.p.x << " " << q.p.y << " " << q.p.z;
}

TEST(ClassifyByRay, SortsEveryTriangleOfBothCopies)
{
    const SingleMesh big = MakeBox({0, 0, 0}, {4, 4, 4});
    const SingleMesh small = MakeBox({1, 1, 1}, {2, 2, 2});
    // Sharing the plane z = 0 with the big box, partly outside it.
    const SingleMesh sitting = MakeBox({3, 3, 0}, {5, 5, 1});
    for (const SingleMesh* b : {&small, &sitting}) {
        SingleMesh ainb("mAinB"), aoutb("mAoutB"), bina("mBinA"), bouta("mBoutA");
        ASSERT_EQ(ClassifyByRay(&big, b, &big, b, &ainb, &aoutb, &bina, &bouta), 1);
        EXPECT_EQ(ainb.triangleCount() + aoutb.triangleCount(), big.triangleCount());
        EXPECT_EQ(bina.triangleCount() + bouta.triangleCount(), b->triangleCount());
        EXPECT_EQ(ainb.positionArray.size(), big.positionArray.size());
        EXPECT_EQ(bouta.positionArray.size(), b->positionArray.size());
        if (b == &small) {
            EXPECT_EQ(aoutb.triangleCount(), 12);
            EXPECT_EQ(bina.triangleCount(), 12);
        }
    }
    SingleMesh m("m");
    EXPECT_EQ(ClassifyByRay(&big, &small, &big, &small, &m, &m, &m, nullptr), 0);
}

}  // namespace
