// Mutual cutting: the box-narrowed cutting must give exactly the pieces of
// testing every pair (the reference below); no piece crosses the other mesh;
// a piece lying in the cutting plane passes on unchanged.

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <meshcsg/TriTriIntersect.h>

#include "cutting/cut_intersect_meshes.h"
#include "geometry/plane_side.h"
#include "geometry/tolerances.h"
#include "geometry/tri_plane.h"
#include "geometry/triangle.h"
#include "mesh_builders.h"
#include "random_meshes.h"
#include "splitter/tri_splitter.h"

namespace {

using namespace meshtest;

void Corners(const CTriangle& t, float out[3][3])
{
    for (int c = 0; c < 3; ++c) {
        out[c][0] = t.vertex[c].x;
        out[c][1] = t.vertex[c].y;
        out[c][2] = t.vertex[c].z;
    }
}

// Every triangle of the source against every triangle of the cutter.
TriangleList ExhaustiveCut(const SingleMesh& source, const SingleMesh& cutter)
{
    // The cutting judges sides by the scale of the two meshes, as here.
    const tol::ScaleScope scale(tol::Scale::OfMeshes(&source, &cutter));
    TriangleList out, working, fresh;
    for (int32_t i = 0; i < source.triangleCount(); ++i) {
        CTriangle whole;
        whole.SetFromMesh(&source, i);
        // Crossings are taken on the plane of the whole triangle.
        const TrianglePlane home(whole.vertex[0], whole.vertex[1], whole.vertex[2]);
        working.clear();
        for (int32_t j = 0; j < cutter.triangleCount(); ++j) {
            CTriangle u;
            u.SetFromMesh(&cutter, j);
            float p[3][3], q[3][3];
            Corners(whole, p);
            Corners(u, q);
            if (nodiv_tri_tri_intersect(p[0], p[1], p[2], q[0], q[1], q[2]) == 0)
                continue;
            fresh.clear();
            if (working.empty())
                working.push_back(whole);
            CTriPlane plane;
            plane.SetFromTriangle(&u);
            // A cutter crossing the triangle at a small angle cuts with the
            // narrower crossing band, any other with the call's band.
            const bool nearlyParallel =
                std::fabs(double(whole.normal.dotProduct(u.normal))) >= std::cos(tol::kCoplanarCandidateAngle);
            const double band = nearlyParallel && !CoplanarPair(whole.vertex, u.vertex, tol::CallScale().PlaneSide())
                                    ? tol::CallScale().CrossingSide()
                                    : tol::CallScale().PlaneSide();
            CornerSides sides;
            while (!working.empty()) {
                CTriangle piece = working.back();
                working.pop_back();
                Corners(piece, p);
                SidesOfCorners(plane, piece.vertex, band, sides);
                const bool inPlane = sides.side[0] == 0 && sides.side[1] == 0 && sides.side[2] == 0;
                if (nodiv_tri_tri_intersect(p[0], p[1], p[2], q[0], q[1], q[2]) == 0 || inPlane)
                    fresh.push_back(piece);
                else {
                    TriangleList split;
                    CTriSplitter::SplitOneTriByPlane(piece, plane, band, &home, split, split);
                    CTriSplitter::OrientTriList(split, whole.normal);
                    fresh.insert(fresh.end(), split.begin(), split.end());
                }
            }
            working = fresh;
        }
        if (working.empty())
            out.push_back(whole);
        else
            out.insert(out.end(), working.begin(), working.end());
    }
    return out;
}

std::vector<float> Positions(const SingleMesh& m)
{
    std::vector<float> out;
    for (int32_t t = 0; t < m.triangleCount(); ++t)
        for (int k = 0; k < 3; ++k) {
            const Vector3& p = m.positionArray[m.triangleArray[t][k]];
            out.insert(out.end(), {p.x, p.y, p.z});
        }
    return out;
}

std::vector<float> Positions(const TriangleList& l)
{
    SingleMesh m("m");
    CTriSplitter::AddTriangleList(l, &m);
    return Positions(m);
}

TEST(CutIntersectMeshes, NarrowedCuttingEqualsExhaustiveCutting)
{
    struct Case {
        std::string name;
        SingleMesh x, y;
    };
    std::vector<Case> cases;
    cases.push_back({"random soups", RandomSoup(3, 150, 0.2f), RandomSoup(4, 150, 0.2f)});
    cases.push_back({"spheres", MakeIcosphere({0, 0, 0}, 1.0f, 2), MakeIcosphere({0.5f, 0.3f, 0.2f}, 1.0f, 2)});
    cases.push_back({"offset cubes", MakeBox({0, 0, 0}, {1, 1, 1}), MakeBox({0.5f, 0.5f, 0.5f}, {1.5f, 1.5f, 1.5f})});
    cases.push_back({"touching boxes", MakeBox({0, 0, 0}, {1, 1, 1}), MakeBox({1, 0.2f, 0.3f}, {2, 0.8f, 0.9f})});
    for (const Case& c : cases) {
        const std::vector<float> wantX = Positions(ExhaustiveCut(c.x, c.y));
        const std::vector<float> wantY = Positions(ExhaustiveCut(c.y, c.x));
        SingleMesh x = c.x, y = c.y;
        ASSERT_EQ(CutIntersectMeshes(&x, &y), 1);
        EXPECT_EQ(Positions(x), wantX) << c.name;
        EXPECT_EQ(Positions(y), wantY) << c.name;
        EXPECT_GT(x.triangleCount(), c.x.triangleCount()) << c.name << ": nothing was cut";
    }
}

// After cutting, no piece of one mesh has corners on both sides of the plane
// of a triangle of the other that it touches.
TEST(CutIntersectMeshes, NoPieceCrossesTheOtherMesh)
{
    SingleMesh x = MakeIcosphere({0, 0, 0}, 1.0f, 2), y = MakeTurnedBox({0.2f, 0.1f, 0}, {1.5f, 1.2f, 1.1f}, {1, 2, 0}, 0.3);
    const SingleMesh y0 = y;
    CutIntersectMeshes(&x, &y);
    const tol::ScaleScope scale(tol::Scale::OfMeshes(&x, &y0));
    float p[3][3], q[3][3];
    int crossings = 0;
    for (int32_t i = 0; i < x.triangleCount(); ++i) {
        CTriangle piece;
        piece.SetFromMesh(&x, i);
        Corners(piece, p);
        for (int32_t j = 0; j < y0.triangleCount(); ++j) {
            CTriangle u;
            u.SetFromMesh(&y0, j);
            Corners(u, q);
            if (nodiv_tri_tri_intersect(p[0], p[1], p[2], q[0], q[1], q[2]) != 1)
                continue;
            CTriPlane plane;
            plane.SetFromTriangle(&u);
            const int side = piece.JudeSideOfPlane(plane);
            crossings += (side == TRI_PLANE_ONEPOSTWONEG || side == TRI_PLANE_ONENEGTWOPOS ||
                          side == TRI_PLANE_ONEPOSONENEG)
                             ? 1
                             : 0;
        }
    }
    EXPECT_EQ(crossings, 0);
}

TEST(CutIntersectMeshes, PieceInTheCuttingPlanePassesUnchanged)
{
    // x's triangle lies in the plane of y's first triangle and overlaps it; y's
    // second triangle stands across x's triangle.
    SingleMesh x("x"), y("y");
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0)})
        x.positionArray.add(p);
    x.triangleArray.add({0, 1, 2});
    for (Vector3 p : {Vector3(0.5f, 0.5f, 0), Vector3(3, 0.5f, 0), Vector3(0.5f, 3, 0), Vector3(1, -1, -1),
                      Vector3(1, 3, -1), Vector3(1, 1, 1)})
        y.positionArray.add(p);
    y.triangleArray.add({0, 1, 2});
    y.triangleArray.add({3, 4, 5});
    CutIntersectMeshes(&x, &y);
    // Cut by the plane x = 1 only: the first contact leaves it whole.
    double area = 0.0;
    for (int32_t t = 0; t < x.triangleCount(); ++t)
        area += 0.5 * double((x.positionArray[x.triangleArray[t][1]] - x.positionArray[x.triangleArray[t][0]])
                                 .crossProduct(x.positionArray[x.triangleArray[t][2]] - x.positionArray[x.triangleArray[t][0]])
                                 .length());
    EXPECT_NEAR(area, 2.0, 1e-6);
    EXPECT_GE(x.triangleCount(), 2);
    for (int32_t v = 0; v < x.positionArray.size(); ++v)
        EXPECT_FLOAT_EQ(x.positionArray[v].z, 0.0f);
}

TEST(CutIntersectMeshes, EmptyCutterAndNullMeshes)
{
    SingleMesh x = MakeBox({0, 0, 0}, {1, 1, 1}), empty("empty");
    const std::vector<float> before = Positions(x);
    ASSERT_EQ(CutIntersectMeshes(&x, &empty), 1);
    EXPECT_EQ(Positions(x), before);
    EXPECT_EQ(x.positionArray.size(), 36);  // three vertices of its own per triangle
    EXPECT_EQ(CutIntersectMeshes(&x, nullptr), 0);
    EXPECT_EQ(x.triangleCount(), 12);
}

}  // namespace
