// Booleans of solids that share face planes with many triangles on one side:
// a finely gridded plate under a box of twelve triangles (standing on it, or
// sunk into it), a tessellated box against itself shifted by a quarter of its
// width, a fan-capped prism against itself turned 7 degrees, and such a prism
// standing on a box of twelve triangles. Volumes
// against analytic values or exact double clipping of the two prisms' caps;
// the result is measured about two points, so missing surface shows. Each
// case also runs scaled, moved away from the origin and turned, and the
// number of result triangles must grow with the input, not with the overlay
// of the two triangulations.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <meshcsg/CSGOperation.h>

#include "boolean_call.h"
#include "grid_plate.h"
#include "mesh_builders.h"
#include "mesh_checks.h"

namespace {

using namespace meshtest;

const double kPi = 3.14159265358979323846;

struct P2 {
    double x, y;
};

double PolygonArea(const std::vector<P2>& p)
{
    double s = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const P2& a = p[i];
        const P2& b = p[(i + 1) % p.size()];
        s += a.x * b.y - a.y * b.x;
    }
    return 0.5 * s;
}

// Sutherland-Hodgman: the part of `subject` inside the convex
// counter-clockwise polygon `clip`.
std::vector<P2> ClipConvex(std::vector<P2> subject, const std::vector<P2>& clip)
{
    for (size_t e = 0; e < clip.size() && !subject.empty(); ++e) {
        const P2 a = clip[e], b = clip[(e + 1) % clip.size()];
        auto side = [&](const P2& p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
        std::vector<P2> out;
        for (size_t i = 0; i < subject.size(); ++i) {
            const P2 p = subject[i], q = subject[(i + 1) % subject.size()];
            const double sp = side(p), sq = side(q);
            if (sp >= 0)
                out.push_back(p);
            if ((sp >= 0) != (sq >= 0)) {
                const double t = sp / (sp - sq);
                out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
            }
        }
        subject.swap(out);
    }
    return subject;
}

// The rim of the top cap of MakeCylinder standing along z on (cx, cy),
// counter-clockwise, as the float corners of the mesh give it.
std::vector<P2> TopRim(const SingleMesh& m, float top, float cx = 0.0f, float cy = 0.0f)
{
    std::vector<P2> rim;
    for (int32_t v = 0; v < m.positionArray.size(); ++v) {
        const Vector3& p = m.positionArray[v];
        if (p.z == top && (p.x != cx || p.y != cy))
            rim.push_back({p.x, p.y});
    }
    return rim;
}

struct Case {
    std::string name;
    std::function<SingleMesh()> a, b;
    double vA, vB, vInter;
    int32_t maxTriangles;  // bound on the union's triangles
};

std::vector<Case> Cases()
{
    const int fanSides = 96;
    const double turn = 7.0 * kPi / 180.0;
    auto fan = [=] { return MakeCylinder({0, 0, 0}, {0, 0, 1}, 1.0f, fanSides); };
    auto turned = [=] { return Transformed(fan(), Affine::Rotation({0, 0, 1}, turn)); };
    const std::vector<P2> rimA = TopRim(fan(), 1.0f), rimB = TopRim(turned(), 1.0f);
    const double fanArea = PolygonArea(rimA);
    const double fanInter = PolygonArea(ClipConvex(rimA, rimB));
    const double overlap = 0.7 * 0.73 * 0.1;  // the sunk box inside the plate
    const int bossSides = 200;
    auto boss = [=] { return MakeCylinder({0.1f, 0.05f, 0}, {0.1f, 0.05f, 1}, 1.0f, bossSides); };
    const double bossVolume = PolygonArea(TopRim(boss(), 1.0f, 0.1f, 0.05f));
    return {
        {"BoxStandingOnGridPlate", [] { return MakeGridPlate(32); },
         [] { return MakeBox({0.3f, 0.27f, 0.0f}, {1.3f, 1.27f, 1.0f}); }, 0.1, 1.0, 0.0, 2 * 2048 + 600},
        {"BoxSunkIntoGridPlate", [] { return MakeGridPlate(32); },
         [] { return MakeBox({0.3f, 0.27f, -1.0f}, {1.3f, 1.27f, 0.0f}); }, 0.1, 1.0, overlap, 2 * 2048 + 600},
        // The faces in one plane hold, on their sides, the points where the
        // other grid's lines cross them, which the faces across those sides
        // hold too: more pieces than cut faces alone need, none open.
        {"TessellatedBoxShiftedByAQuarter", [] { return MakeTessellatedBox({0, 0, 0}, {1, 1, 1}, 6); },
         [] { return MakeTessellatedBox({0.25f, 0, 0}, {1.25f, 1, 1}, 6); }, 1.0, 1.0, 0.75, 2 * 432 + 700},
        {"FanTurnedSevenDegrees", fan, turned, fanArea, fanArea, fanInter, 10 * 4 * fanSides},
        {"FanCappedPrismStandingOnABox", [] { return MakeBox({-2, -2, -1}, {2, 2, 0}); }, boss, 16.0, bossVolume,
         0.0, 4 * 4 * bossSides},
    };
}

struct Placement {
    const char* name;
    Affine map;
    double scale;  // lengths are multiplied by it
    double rel;
};

std::vector<Placement> Placements()
{
    Affine big = Affine::Rotation({0, 0, 1}, 0.0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            big.m[r][c] *= 1000.0;
    big.t[0] = 5000.0;
    big.t[1] = -3000.0;
    big.t[2] = 2000.0;
    Affine small = Affine::Rotation({0, 0, 1}, 0.0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            small.m[r][c] *= 0.001;
    small.t[0] = 0.002;
    small.t[1] = 0.001;
    return {
        {"as built", Affine(), 1.0, 1e-5},
        {"scaled by 1000 and moved", big, 1000.0, 1e-4},
        {"scaled by 0.001 and moved", small, 0.001, 1e-4},
        {"turned about a slanted axis", Affine::Rotation({1, 2, 3}, 0.7, {0.5f, 0.5f, 0.5f}), 1.0, 1e-4},
    };
}

TEST(SharedFaceVolumes, VolumesHoldAndTheResultStaysSmall)
{
    for (const Case& c : Cases()) {
        const SingleMesh a0 = c.a(), b0 = c.b();
        for (const Placement& p : Placements()) {
            const SingleMesh a = Transformed(a0, p.map), b = Transformed(b0, p.map);
            const double cube = p.scale * p.scale * p.scale;
            const Vector3 ref1 = p.map.apply(Vector3(0.5f, 0.5f, 0.5f));
            const Vector3 ref2 = p.map.apply(Vector3(3.0f, -2.0f, 5.0f));
            const double scale = (c.vA + c.vB) * cube;
            struct Kind {
                CSG_OperationType kind;
                double want;
                const char* label;
            };
            const Kind kinds[] = {{CSG_Intersection, c.vInter, "intersection"},
                                  {CSG_Union, c.vA + c.vB - c.vInter, "union"},
                                  {CSG_Difference, c.vA - c.vInter, "difference"}};
            for (const Kind& k : kinds) {
                const SingleMesh r = Boolean(k.kind, a, b);
                const std::string tag = c.name + ", " + p.name + ": " + k.label;
                EXPECT_NEAR(SignedVolume(r, ref1), k.want * cube, p.rel * scale) << tag;
                EXPECT_NEAR(SignedVolume(r, ref2), SignedVolume(r, ref1), p.rel * scale) << tag << " has a hole";
                if (k.kind == CSG_Union) {
                    EXPECT_LE(r.triangleCount(), c.maxTriangles) << tag;
                }
            }
        }
    }
}

// A fan-capped prism united with itself turned 7 degrees about its axis, on
// a ladder of sides: with many sides, walls of the two prisms stand only a few
// hundredths of a degree apart, nearly in one plane but crossing along a
// vertical line. The union is the union of the two N-gons times the height,
// exact by clipping the float rims in double.
TEST(SharedFaceVolumes, FanTurnedUnionOverSidesAndScales)
{
    const double turn = 7.0 * kPi / 180.0;
    const int sides[] = {64, 128, 256, 512};
    const double scales[] = {1.0, 1000.0, 0.001};
    for (int n : sides) {
        const SingleMesh fan = MakeCylinder({0, 0, 0}, {0, 0, 1}, 1.0f, n);
        const SingleMesh turned = Transformed(fan, Affine::Rotation({0, 0, 1}, turn));
        const std::vector<P2> rimA = TopRim(fan, 1.0f), rimB = TopRim(turned, 1.0f);
        const double area = PolygonArea(rimA) + PolygonArea(rimB) - PolygonArea(ClipConvex(rimA, rimB));
        for (double s : scales) {
            Affine map = Affine::Rotation({0, 0, 1}, 0.0);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    map.m[r][c] *= s;
            SingleMesh a = Transformed(fan, map), b = Transformed(turned, map), result("result");
            CSGOperation op;
            const int32_t status = op.ExecuteCSGOperation(CSG_Union, &a, &b, &result);
            const std::string tag = std::to_string(n) + " sides, scale " + std::to_string(s);
            const double want = area * s * s * s;
            EXPECT_EQ(status, 1) << tag;
            EXPECT_NEAR(SignedVolume(result), want, 1e-5 * want) << tag;
        }
    }
}

// The same union at other turns and side counts, at three scales. Where the
// rims cross, a wall of one prism and a wall of the other stand a few
// thousandths of a radian apart, the vertices of one rim only the sagitta
// 1 - cos(pi / sides) outside the other's wall: as close to the other wall's
// plane as the plane-side band. Such walls must part along their real line
// of intersection, each piece going to its side, or whole wall pieces are
// lost (errors of up to 29 % and holes were measured) or kept twice.
TEST(SharedFaceVolumes, FanTurnedUnionAtOtherTurns)
{
    const double turns[] = {0.5, 3.0, 7.0, 11.0};
    const int sides[] = {256, 300, 500, 512};
    for (double degrees : turns)
        for (int n : sides) {
            const SingleMesh fan = MakeCylinder({0, 0, 0}, {0, 0, 1}, 1.0f, n);
            const SingleMesh turned = Transformed(fan, Affine::Rotation({0, 0, 1}, degrees * kPi / 180.0));
            const std::vector<P2> rimA = TopRim(fan, 1.0f), rimB = TopRim(turned, 1.0f);
            const double area = PolygonArea(rimA) + PolygonArea(rimB) - PolygonArea(ClipConvex(rimA, rimB));
            // Every pair at unit scale; one pair of each turn also scaled up
            // and down (the same decisions, each band scaled with the part).
            const bool scaled = n == (degrees == 3.0 ? 256 : degrees == 7.0 ? 300 : degrees == 11.0 ? 512 : 500);
            const std::vector<double> scales =
                scaled ? std::vector<double>{1.0, 1000.0, 0.001} : std::vector<double>{1.0};
            for (double s : scales) {
                Affine map = Affine::Rotation({0, 0, 1}, 0.0);
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c)
                        map.m[r][c] *= s;
                const double want = area * s * s * s;
                int32_t status = 0;
                const SingleMesh r = Boolean(CSG_Union, Transformed(fan, map), Transformed(turned, map), &status);
                const std::string tag = std::to_string(n) + " sides, turned " + std::to_string(degrees) +
                                        " degrees, scale " + std::to_string(s);
                EXPECT_EQ(status, 1) << tag;
                EXPECT_NEAR(SignedVolume(r), want, 1e-5 * want) << tag;
                EXPECT_NEAR(SignedVolume(r, map.apply(Vector3(3.0f, -2.0f, 5.0f))), SignedVolume(r), 1e-5 * want)
                    << tag << " has a hole";
            }
        }
}

}  // namespace
