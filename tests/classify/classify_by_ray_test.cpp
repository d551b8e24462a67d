// Ray-cast classification: each named verdict of one ray, the fallback to
// further directions when the +X ray is not clear, and the sorting of whole
// working copies into the staging meshes.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <random>

#include <gtest/gtest.h>
#include <meshcsg/RayTriangle.h>

#include "boolean/cut_pipeline_stages.h"
#include "classify/classify_by_ray.h"
#include "cutting/separate_intersect_tris.h"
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
        if (r.verdict == RAY_UNCLEAR_GRAZING || r.verdict == RAY_UNCLEAR_NEAR_EDGE) {
            EXPECT_EQ(lean, r.lean) << r.what;
        }
    }
}

// A point on the other surface is found with the facing of the face it lies
// on; a point off the face's plane, or in the plane beyond the face, is not.
TEST(ClassifyByRay, SurfaceFacingOfAPoint)
{
    const SingleMesh cube = MakeBox({0, 0, 0}, {1, 1, 1});
    const RayTarget target(cube);
    const struct {
        const char* what;
        Vector3 p, normal;
        SurfaceFacing want;
    } points[] = {
        {"on the top face, facing up", {0.3f, 0.6f, 1.0f}, {0, 0, 1}, ON_SAME_FACING},
        {"on the top face, facing down", {0.3f, 0.6f, 1.0f}, {0, 0, -1}, ON_OPPOSITE_FACING},
        {"a rounding above the top face", {0.3f, 0.6f, 1.000005f}, {0, 0, 1}, ON_SAME_FACING},
        {"on the diagonal of the side face", {0.0f, 0.5f, 0.5f}, {-1, 0, 0}, ON_SAME_FACING},
        {"clearly above the top face", {0.3f, 0.6f, 1.0001f}, {0, 0, 1}, NOT_ON_SURFACE},
        {"in the top plane beyond the face", {1.5f, 0.6f, 1.0f}, {0, 0, 1}, NOT_ON_SURFACE},
        {"inside the cube", {0.3f, 0.6f, 0.5f}, {0, 0, 1}, NOT_ON_SURFACE},
    };
    for (const auto& q : points)
        EXPECT_EQ(SurfaceFacingAt(target, q.p, q.normal), q.want) << q.what;
}

// A thin piece that lies whole within the band of a face, meeting it at a
// small angle (a sliver between two walls a hair apart in angle), is on that
// face when its corners are given; a piece as steep but wider leaves the band
// and is not, nor is a thin one meeting the face at a steep angle.
TEST(ClassifyByRay, SurfaceFacingOfAThinPieceAtASmallAngle)
{
    const SingleMesh cube = MakeBox({0, 0, 0}, {1, 1, 1});
    const RayTarget target(cube);
    // Width `w` across x, 0.4 along y, rising by `rise` across its width.
    auto piece = [](float w, float rise, bool flipped) {
        std::vector<Vector3> c = {{0.3f, 0.5f, 1.0f - rise / 2}, {0.3f + w, 0.5f, 1.0f + rise / 2},
                                  {0.3f, 0.9f, 1.0f - rise / 2}};
        if (flipped)
            std::swap(c[1], c[2]);
        return c;
    };
    const struct {
        const char* what;
        std::vector<Vector3> corners;
        bool giveCorners;
        SurfaceFacing want;
    } pieces[] = {
        {"a sliver at 0.02 rad", piece(3e-4f, 6e-6f, false), true, ON_SAME_FACING},
        {"a sliver at 0.02 rad, wound the other way", piece(3e-4f, 6e-6f, true), true, ON_OPPOSITE_FACING},
        {"a sliver at 0.02 rad, corners not given", piece(3e-4f, 6e-6f, false), false, NOT_ON_SURFACE},
        {"a wider piece at 0.02 rad", piece(3e-3f, 6e-5f, false), true, NOT_ON_SURFACE},
        {"a sliver at 0.3 rad", piece(2e-5f, 6e-6f, false), true, NOT_ON_SURFACE},
    };
    for (const auto& q : pieces) {
        const Vector3* c = q.corners.data();
        const Vector3 sample = (((c[0] + c[1]) / 2.0f) + ((c[0] + c[2]) / 2.0f)) / 2.0f;
        const Vector3 normal = (c[1] - c[0]).crossProduct(c[2] - c[0]);
        EXPECT_EQ(SurfaceFacingAt(target, sample, normal, q.giveCorners ? c : nullptr), q.want) << q.what;
    }
}

// The band of the on-surface rule grows with the solid's coordinates, and the
// rule holds only while the band exceeds the rounding of the coordinates the
// caller gave, which a large shift into the working frame makes coarse.
TEST(ClassifyByRay, SurfaceBandFollowsScaleAndRounding)
{
    const struct {
        float size, frameOffset;
        double band;
        bool reliable;
    } cases[] = {
        {1.0f, 0.0f, 1e-5, true},
        {100.0f, 0.0f, 1e-3, true},
        {100.0f, 1000.0f, 1e-3, true},
        {1.0f, 30.0f, 1e-5, true},
        {1.0f, 1000.0f, 1e-5, false},
        {10.0f, 100000.0f, 1e-4, false},
    };
    for (const auto& c : cases) {
        const SingleMesh cube = MakeBox({0, 0, 0}, {c.size, c.size, c.size});
        const RayTarget target(cube, nullptr, c.frameOffset);
        EXPECT_NEAR(target.surfaceBand(), c.band, 1e-6 * c.band) << c.size << " " << c.frameOffset;
        EXPECT_EQ(target.surfaceBandReliable(), c.reliable) << c.size << " " << c.frameOffset;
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

// Copies given up fill the staging meshes exactly as copies kept: every
// array of all four, with normals and texture coordinates along; a copy
// passed for both sides is copied, not taken from under the other side.
TEST(ClassifyByRay, CopiesGivenUpGiveTheSameStagingMeshes)
{
    // A sphere inside a box: its triangles all in the box, the box's all
    // outside the sphere.
    SingleMesh a = MakeBox({-2, -2, -2}, {2, 2, 2}), b = MakeIcosphere({0.2f, 0.1f, 0}, 1.0f, 2);
    for (SingleMesh* m : {&a, &b})
        for (int32_t v = 0; v < m->vertexCount(); ++v) {
            m->normalArray.add(Vector3(0, 0, 1));
            m->texture0Array.add(Vector2(float(v), 0.5f));
        }
    auto same = [](const SingleMesh& x, const SingleMesh& y) {
        EXPECT_EQ(x.positionArray.size(), y.positionArray.size());
        for (int32_t v = 0; v < x.positionArray.size() && v < y.positionArray.size(); ++v) {
            EXPECT_EQ(x.positionArray[v], y.positionArray[v]);
            EXPECT_EQ(x.normalArray[v], y.normalArray[v]);
            EXPECT_EQ(x.texture0Array[v].x, y.texture0Array[v].x);
        }
        ASSERT_EQ(x.triangleCount(), y.triangleCount());
        for (int32_t t = 0; t < x.triangleCount(); ++t)
            EXPECT_EQ(x.triangleArray[t], y.triangleArray[t]);
    };
    for (bool oneCopy : {false, true}) {
        SCOPED_TRACE(oneCopy ? "one copy for both sides" : "a copy each");
        SingleMesh keptA = a, keptB = oneCopy ? a : b, givenA = a, givenB = oneCopy ? a : b;
        SingleMesh kept[4], given[4];
        ASSERT_EQ(ClassifyByRay(&a, &b, &keptA, &keptB, &kept[0], &kept[1], &kept[2], &kept[3]), 1);
        ASSERT_EQ(ClassifyByRayTakingCopies(&a, &b, &givenA, oneCopy ? &givenA : &givenB, &given[0], &given[1],
                                            &given[2], &given[3], nullptr, nullptr, nullptr, nullptr, 0.0f),
                  1);
        for (int k = 0; k < 4; ++k)
            same(kept[k], given[k]);
        if (!oneCopy) {
            EXPECT_EQ(kept[1].triangleCount(), a.triangleCount());
            EXPECT_EQ(kept[2].triangleCount(), b.triangleCount());
        }
    }
}

}  // namespace

namespace {

// The box hierarchy prunes boxes beyond the nearest hit; the nearest hit must
// still be the one that testing every triangle finds.
TEST(ClassifyByRay, NearestHitMatchesTestingEveryTriangle)
{
    const SingleMesh solid = MakeIcosphere({0.1f, -0.2f, 0.3f}, 1.0f, 3);
    const RayTarget target(solid);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.5f, 1.5f);
    int inside = 0, outside = 0;
    for (int k = 0; k < 500; ++k) {
        const Vector3 origin(u(rng), u(rng), u(rng));
        const Vector3 dir = Unit(Vector3(u(rng), u(rng), u(rng)));
        float best = 1e30f;
        float side = 0.0f;
        for (int32_t t = 0; t < solid.triangleCount(); ++t) {
            Vector3 q[3], hit;
            for (int c = 0; c < 3; ++c)
                q[c] = solid.positionArray[solid.triangleArray[t][c]];
            if (!IntersectRayTriangle(origin, dir, q[0], q[1], q[2], &hit, 0))
                continue;
            const float d = (hit - origin).length();
            if (d < best) {
                best = d;
                const Vector3 n = (q[1] - q[0]).crossProduct(q[2] - q[0]);
                side = n.dotProduct(origin - q[0]);
            }
        }
        RayVerdict lean = RAY_MISSES;
        const RayVerdict v = CastClassifyingRay(target, origin, dir, &lean);
        if (best == 1e30f) {
            EXPECT_EQ(v, RAY_MISSES) << k;
        } else if (v == RAY_INSIDE || v == RAY_OUTSIDE) {
            EXPECT_EQ(v, side > 0.0f ? RAY_OUTSIDE : RAY_INSIDE) << k;
            (v == RAY_INSIDE ? inside : outside) += 1;
        }
    }
    EXPECT_GT(inside, 50);
    EXPECT_GT(outside, 50);
}

// Triangles joined by shared vertices (or, uncut, by shared positions) get
// one verdict per patch; after the touching triangles have been cut, it must
// be the verdict each triangle's own rays give.
void CheckPatchVerdicts(const SingleMesh& a)
{
    const SingleMesh b = MakeTurnedBox({0.3f, -0.6f, -0.5f}, {1.4f, 0.7f, 0.8f}, {1, 2, 3}, 0.4);
    SuperMesh staging;
    const StagingMeshes s{staging.createSingleMesh("mAinB"),    staging.createSingleMesh("mAoutB"),
                          staging.createSingleMesh("mBinA"),    staging.createSingleMesh("mBoutA"),
                          staging.createSingleMesh("mCoMesh1"), staging.createSingleMesh("mCoMesh2")};
    CutPipelineStages stages(&a, &b);
    const WorkingMeshes& w = stages.Working();
    SeparateIntersectTris(w.copyA1, w.copyB1, w.meshAIntersect, w.meshBIntersect, w.coplaneA, w.coplaneB);
    stages.SplitCoplanar(s);
    stages.CutAndMerge();
    stages.Classify(s);
    const SingleMesh& copy = *w.copyA1;
    ASSERT_EQ(s.AinB->triangleCount() + s.AoutB->triangleCount(), copy.triangleCount());
    std::vector<bool> in(static_cast<size_t>(copy.triangleCount()), false);
    int32_t next = 0;
    for (int32_t t = 0; t < copy.triangleCount() && next < s.AinB->triangleCount(); ++t)
        if (copy.triangleArray[t] == s.AinB->triangleArray[next]) {
            in[static_cast<size_t>(t)] = true;
            ++next;
        }
    ASSERT_EQ(next, s.AinB->triangleCount());
    const RayTarget target(b);
    int clearOnes = 0;
    for (int32_t t = 0; t < copy.triangleCount(); ++t) {
        Vector3 p[3];
        for (int c = 0; c < 3; ++c)
            p[c] = copy.positionArray[copy.triangleArray[t][c]];
        const Vector3 sample = ((p[0] + p[1]) / 2.0f + (p[0] + p[2]) / 2.0f) / 2.0f;
        bool clear = false;
        const bool inside = PointInsideByRays(target, sample, &clear);
        if (!clear)
            continue;
        ++clearOnes;
        EXPECT_EQ(inside, in[static_cast<size_t>(t)]) << t;
    }
    EXPECT_GT(clearOnes, copy.triangleCount() / 2);
    EXPECT_GT(s.AinB->triangleCount(), 50);
}

TEST(ClassifyByRay, PatchVerdictIsEachTrianglesVerdict)
{
    const SingleMesh sphere = MakeIcosphere({0, 0, 0}, 1.0f, 3);
    CheckPatchVerdicts(sphere);
    CheckPatchVerdicts(Unshared(sphere));
}

}  // namespace
