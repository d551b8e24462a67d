// One-sided selections in the conforming form keep their surface: the part
// of A inside B and the part outside B add up to A's area, and each has the
// area of the plain form it was made from. A one-sided selection is an open
// surface whose boundary runs along B; the pass must not close it.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <meshcsg/CSGOperation.h>
#include <meshcsg/ConformingResult.h>

#include "conformity_checks.h"
#include "mesh_builders.h"
#include "mesh_checks.h"

namespace {

using namespace meshtest;

const double kPi = 3.14159265358979323846;

struct OneSided {
    SingleMesh plain{"plain"}, conforming{"conforming"};
    int32_t status = 0;
};

OneSided Select(CSG_OperationType kind, const SingleMesh& a, const SingleMesh& b)
{
    OneSided o;
    CSGOperation op;
    SingleMesh inA = a, inB = b;
    op.ExecuteCSGOperation(kind, &inA, &inB, &o.plain);
    o.status = MakeConformingResult(op, o.plain, &o.conforming);
    return o;
}

// A unit cube triangulated as a common STL export has it (its diagonals
// differ from MakeBox's).
SingleMesh ExportedUnitCube()
{
    SingleMesh m("cube");
    const float v[8][3] = {{0, 0, 0}, {1, 0, 1}, {0, 0, 1}, {1, 0, 0}, {1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0}};
    const int f[12][3] = {{0, 1, 2}, {0, 3, 1}, {3, 4, 1}, {3, 5, 4}, {5, 6, 4}, {5, 7, 6},
                          {7, 2, 6}, {7, 0, 2}, {2, 4, 6}, {2, 1, 4}, {7, 3, 0}, {7, 5, 3}};
    for (const auto& p : v)
        m.positionArray.add(Vector3(p[0], p[1], p[2]));
    for (const auto& t : f)
        m.triangleArray.add(IndexTriple(t[0], t[1], t[2]));
    return m;
}

// The known case: the exported unit cube inside a copy moved by 0.5 along
// every axis is three quarter faces, area 0.75, as in the plain form; the
// part outside has the rest of the cube's area.
TEST(ConformingOneSided, CubeInsideACopyMovedByHalfKeepsItsThreeQuarterFaces)
{
    const SingleMesh a = ExportedUnitCube();
    const SingleMesh b = Transformed(a, Affine::Translation({0.5f, 0.5f, 0.5f}));
    const OneSided in = Select(CSG_AinB, a, b), out = Select(CSG_AoutB, a, b);
    ASSERT_EQ(in.status, 1);
    ASSERT_EQ(out.status, 1);
    EXPECT_DOUBLE_EQ(Area(in.plain), 0.75);
    EXPECT_DOUBLE_EQ(Area(in.conforming), 0.75);
    EXPECT_EQ(in.conforming.triangleCount(), 6);
    EXPECT_DOUBLE_EQ(Area(out.conforming), 5.25);
    const Conformity c = CheckConformity(in.conforming);
    EXPECT_EQ(c.degenerateTriangles, 0);
    EXPECT_EQ(c.nonManifoldEdges, 0);
    EXPECT_EQ(c.misorientedEdges, 0);
}

// The same through the super-mesh call: its result mesh is assembled from
// the same staged pieces.
TEST(ConformingOneSided, SuperMeshCallKeepsTheSurfaceToo)
{
    SuperMesh a, b, out;
    *a.createSingleMesh("a") = ExportedUnitCube();
    *b.createSingleMesh("b") = Transformed(ExportedUnitCube(), Affine::Translation({0.5f, 0.5f, 0.5f}));
    CSGOperation op;
    ASSERT_EQ(op.ExecuteCSGOperation(CSG_AinB, &a, &b, &out), 1);
    const SingleMesh* plain = out.getSingleMesh(0);
    ASSERT_NE(plain, nullptr);
    SingleMesh conforming("conforming");
    ASSERT_EQ(MakeConformingResult(op, *plain, &conforming), 1);
    EXPECT_DOUBLE_EQ(Area(conforming), 0.75);
    EXPECT_EQ(conforming.triangleCount(), 6);
}

struct Solid {
    const char* name;
    std::function<SingleMesh()> make;  // about the unit size, near the origin
};

// A non-convex part: an L of two boxes, in the conforming form.
SingleMesh LPart()
{
    CSGOperation op;
    SingleMesh a = MakeBox({0, 0, 0}, {1, 0.4f, 1}), b = MakeBox({0, 0, 0}, {0.4f, 1, 1}), plain("l"), l("l");
    op.ExecuteCSGOperation(CSG_Union, &a, &b, &plain);
    MakeConformingResult(op, plain, &l);
    return l;
}

std::vector<Solid> Solids()
{
    return {
        {"box", [] { return MakeBox({0, 0, 0}, {1, 0.8f, 0.6f}); }},
        {"exported cube", [] { return ExportedUnitCube(); }},
        {"tessellated box", [] { return MakeTessellatedBox({0, 0, 0}, {1, 1, 1}, 4); }},
        {"cylinder", [] { return MakeCylinder({0.5f, 0.5f, 0}, {0.5f, 0.5f, 1}, 0.5f, 24); }},
        {"icosphere", [] { return MakeIcosphere({0.5f, 0.5f, 0.5f}, 0.5f, 3); }},
        {"L part", [] { return LPart(); }},
    };
}

struct Placement {
    const char* name;
    Affine map;  // B = A mapped
};

std::vector<Placement> Placements()
{
    const float s = 1.0f / std::sqrt(3.0f);
    return {
        {"moved by half along (1,1,1)", Affine::Translation({0.5f, 0.5f, 0.5f})},
        {"moved by 1e-3 along x", Affine::Translation({1e-3f, 0, 0})},
        {"moved by 1e-2 along (1,1,1)", Affine::Translation({1e-2f * s, 1e-2f * s, 1e-2f * s})},
        {"moved by 1e-4 along (1,1,1)", Affine::Translation({1e-4f * s, 1e-4f * s, 1e-4f * s})},
        {"turned by 7 degrees off its centre", Affine::Rotation({0.2f, 0.1f, 1}, 7.0 * kPi / 180.0, {0.63f, 0.57f, 0})},
        {"turned by 1 degree off its centre", Affine::Rotation({1, 0.3f, 0.2f}, kPi / 180.0, {0.1f, 0.7f, 0.6f})},
    };
}

// Every solid against a placed copy of itself, at three scales and moved
// far from the origin: inside + outside = area of A, and each conforming
// selection has its plain form's area.
TEST(ConformingOneSided, InsidePlusOutsideIsTheAreaOfA)
{
    const struct {
        double scale;
        Vector3 shift;
    } frames[] = {{1.0, {0, 0, 0}}, {0.001, {0.002f, -0.001f, 0.003f}}, {1000.0, {1e4f, -3e3f, 2e3f}}};
    for (const Solid& solid : Solids())
        for (const Placement& place : Placements())
            for (const auto& frame : frames) {
                Affine toFrame;
                for (int k = 0; k < 3; ++k) {
                    toFrame.m[k][k] = frame.scale;
                    toFrame.t[k] = frame.shift[k];
                }
                const SingleMesh base = solid.make();
                const SingleMesh a = Transformed(base, toFrame);
                const SingleMesh b = Transformed(Transformed(base, place.map), toFrame);
                const std::string tag = std::string(solid.name) + " " + place.name + " at scale " +
                                        std::to_string(frame.scale);
                const OneSided in = Select(CSG_AinB, a, b), out = Select(CSG_AoutB, a, b);
                ASSERT_EQ(in.status, 1) << tag;
                ASSERT_EQ(out.status, 1) << tag;
                // The snap joins cut points closer than its distance (a few
                // 1e-5 of the size), which can move the boundary between the
                // two selections by as much along it (a cut point 1e-4 off a
                // corner); what one selection loses there the other gains.
                const double areaA = Area(a);
                EXPECT_NEAR(Area(in.conforming) + Area(out.conforming), areaA, 1e-6 * areaA) << tag;
                EXPECT_NEAR(Area(in.conforming), Area(in.plain), 1e-5 * areaA) << tag << " inside";
                EXPECT_NEAR(Area(out.conforming), Area(out.plain), 1e-5 * areaA) << tag << " outside";
                for (const OneSided* o : {&in, &out}) {
                    const Conformity c = CheckConformity(o->conforming);
                    EXPECT_EQ(c.degenerateTriangles, 0) << tag;
                    EXPECT_EQ(c.unreferencedVertices, 0) << tag;
                    EXPECT_EQ(c.duplicateVertices, 0) << tag;
                }
            }
}

}  // namespace
