// Whole Booleans through ExecuteCSGOperation against analytic volumes and
// areas, for the awkward configurations of CAD parts: shared face planes,
// touching faces, shared edges and corners, nesting, identical and nearly
// identical solids. Each case also runs far from the origin and, for the
// symmetric kinds, with A and B exchanged.

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <meshcsg/CSGOperation.h>

#include "boolean_call.h"
#include "mesh_builders.h"
#include "mesh_checks.h"

namespace {

using namespace meshtest;

const double kPi = 3.14159265358979323846;

// Overlap of the unit square with the same square turned by theta about its
// centre (0 < theta < pi/2): each corner of the first square loses a right
// triangle with legs a (along one edge) and b (along the other), cut off by
// one edge of the turned square, x cos + y sin = 1/2 in the centred frame.
struct TurnedSquare {
    double a, b;
    explicit TurnedSquare(double theta)
        : a(0.5 - 0.5 * (1.0 - std::sin(theta)) / std::cos(theta)), b(0.5 - 0.5 * std::tan(theta / 2.0))
    {
    }
    double overlap() const { return 1.0 - 2.0 * a * b; }
    // Length of one edge of the first square that lies inside the turned one.
    double edgeInside() const { return 1.0 - a - b; }
};

double PolygonArea(int sides, double r) { return 0.5 * sides * r * r * std::sin(2.0 * kPi / sides); }

struct Case {
    std::string name;
    std::function<SingleMesh()> a, b;
    double vInter, vUnion, vDiff;  // volumes of A and B, A or B, A minus B
    double aAinB, aAoutB;          // areas of A's surface inside / outside B
    // Relative tolerance near the origin. Faces that cross at a tiny angle are
    // cut where single-precision plane distances put the crossing, which
    // moves along the face by the rounding of a distance over the sine of the
    // angle: about 5e-8 / 0.001 for the cube turned by a thousandth radian.
    double rel = 1e-5;
};

std::vector<Case> Cases()
{
    const TurnedSquare t45(kPi / 4.0), tTiny(0.001);
    const double cyl = PolygonArea(12, 0.5);
    return {
        {"OffsetUnitCubes", [] { return MakeBox({0, 0, 0}, {1, 1, 1}); },
         [] { return MakeBox({0.5f, 0.5f, 0.5f}, {1.5f, 1.5f, 1.5f}); }, 0.125, 1.875, 0.875, 0.75, 5.25},
        {"SharedFacePlanesSameWay", [] { return MakeBox({0, 0, 0}, {2, 2, 2}); },
         [] { return MakeBox({1, 0, 0}, {3, 2, 2}); }, 4.0, 12.0, 4.0, 12.0, 12.0},
        {"EqualHeightBoxes", [] { return MakeBox({0, 0, 0}, {2, 2, 1}); },
         [] { return MakeBox({1, 1, 0}, {3, 3, 1}); }, 1.0, 7.0, 3.0, 4.0, 12.0},
        {"TouchingFaceToFace", [] { return MakeBox({0, 0, 0}, {1, 1, 1}); },
         [] { return MakeBox({1, 0, 0}, {2, 1, 1}); }, 0.0, 2.0, 1.0, 0.0, 6.0},
        {"SmallCubeInsideLarge", [] { return MakeBox({0, 0, 0}, {4, 4, 4}); },
         [] { return MakeBox({1, 1, 1}, {2, 2, 2}); }, 1.0, 64.0, 63.0, 0.0, 96.0},
        {"LargeCubeAroundSmall", [] { return MakeBox({1, 1, 1}, {2, 2, 2}); },
         [] { return MakeBox({0, 0, 0}, {4, 4, 4}); }, 1.0, 64.0, 0.0, 6.0, 0.0},
        {"CubeTurnedAboutZ", [] { return MakeBox({0, 0, 0}, {1, 1, 1}); },
         [] { return MakeTurnedBox({0, 0, 0}, {1, 1, 1}, {0, 0, 1}, kPi / 4.0); }, t45.overlap(),
         2.0 - t45.overlap(), 1.0 - t45.overlap(), 2.0 * t45.overlap() + 4.0 * t45.edgeInside(),
         6.0 - 2.0 * t45.overlap() - 4.0 * t45.edgeInside()},
        {"CylinderDrilledThroughCube", [] { return MakeBox({-1, -1, -1}, {1, 1, 1}); },
         [] { return MakeCylinder({0.1f, 0.2f, -2}, {0.1f, 0.2f, 2}, 0.5f, 12); }, 2.0 * cyl, 8.0 + 2.0 * cyl,
         8.0 - 2.0 * cyl, 2.0 * cyl, 24.0 - 2.0 * cyl},
        {"CubesSharingAnEdge", [] { return MakeBox({0, 0, 0}, {1, 1, 1}); },
         [] { return MakeBox({1, 1, 0}, {2, 2, 1}); }, 0.0, 2.0, 1.0, 0.0, 6.0},
        {"CubesSharingACorner", [] { return MakeBox({0, 0, 0}, {1, 1, 1}); },
         [] { return MakeBox({1, 1, 1}, {2, 2, 2}); }, 0.0, 2.0, 1.0, 0.0, 6.0},
        {"CubeAgainstItself", [] { return MakeBox({0, 0, 0}, {1, 2, 3}); },
         [] { return MakeBox({0, 0, 0}, {1, 2, 3}); }, 6.0, 6.0, 0.0, 22.0, 0.0},
        {"CubeTurnedByAThousandthRadian", [] { return MakeBox({0, 0, 0}, {1, 1, 1}); },
         [] { return MakeTurnedBox({0, 0, 0}, {1, 1, 1}, {0, 0, 1}, 0.001); }, tTiny.overlap(),
         2.0 - tTiny.overlap(), 1.0 - tTiny.overlap(), 2.0 * tTiny.overlap() + 4.0 * tTiny.edgeInside(),
         6.0 - 2.0 * tTiny.overlap() - 4.0 * tTiny.edgeInside(), 1e-4},
    };
}

// |got - want| within rel of the scale of the case (its union volume or A's
// area), so that empty results are held to the same absolute bound.
void ExpectNear(double got, double want, double scale, double rel, const std::string& what)
{
    EXPECT_NEAR(got, want, rel * scale) << what;
}

void CheckCase(const Case& c, const Vector3& shift, double rel, bool swapped, bool unshared = false)
{
    SingleMesh a = Translated(c.a(), shift), b = Translated(c.b(), shift);
    if (unshared) {
        a = Unshared(a);
        b = Unshared(b);
    }
    if (swapped)
        std::swap(a, b);
    const std::string tag = c.name + (swapped ? " swapped" : "") + (unshared ? " unshared" : "") + " shifted by " +
                            std::to_string(shift.x);
    // Volumes about a point of the solids' frame, so that the shift does not
    // magnify rounding; a second reference point detects missing surface.
    const Vector3 ref1 = shift, ref2 = shift + Vector3(3.0f, -2.0f, 5.0f);
    const double vScale = c.vUnion, aScale = c.aAinB + c.aAoutB;
    struct Vol {
        CSG_OperationType kind;
        double want;
        const char* label;
    };
    std::vector<Vol> vols = {{CSG_Intersection, c.vInter, "intersection"}, {CSG_Union, c.vUnion, "union"}};
    if (!swapped)
        vols.push_back({CSG_Difference, c.vDiff, "difference"});
    for (const Vol& v : vols) {
        const SingleMesh r = Boolean(v.kind, a, b);
        ExpectNear(SignedVolume(r, ref1), v.want, vScale, rel, tag + " " + v.label + " volume");
        ExpectNear(SignedVolume(r, ref2), SignedVolume(r, ref1), vScale, rel, tag + " " + v.label + " has a hole");
    }
    if (swapped)
        return;
    ExpectNear(Area(Boolean(CSG_AinB, a, b)), c.aAinB, aScale, rel, tag + " AinB area");
    ExpectNear(Area(Boolean(CSG_AoutB, a, b)), c.aAoutB, aScale, rel, tag + " AoutB area");
}

// The catalogue runs one case per test, so that CTest names each
// configuration and any one of them runs alone.
class BooleanCatalogue : public ::testing::TestWithParam<Case> {};

TEST_P(BooleanCatalogue, NearTheOrigin)
{
    const Case& c = GetParam();
    CheckCase(c, Vector3(), c.rel, false);
    CheckCase(c, Vector3(), c.rel, true);
}

// Float positions near 1000 keep about four decimals.
TEST_P(BooleanCatalogue, FarFromTheOrigin)
{
    const Case& c = GetParam();
    CheckCase(c, Vector3(1000, 1000, 1000), 1e-3, false);
    CheckCase(c, Vector3(1000, 1000, 1000), 1e-3, true);
}

// Solids whose triangles share no vertex indices (triangle soup, as STL files
// give) are the same solids: the uncut surface is grouped by position.
TEST_P(BooleanCatalogue, WithoutSharedVertices)
{
    const Case& c = GetParam();
    CheckCase(c, Vector3(), c.rel, false, true);
    CheckCase(c, Vector3(), c.rel, true, true);
}

INSTANTIATE_TEST_SUITE_P(Awkward, BooleanCatalogue, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Random pairs of boxes with corners on a unit grid share face planes, edges
// and corners in every combination; their Booleans are unions of grid cells,
// counted exactly. Boxes come whole or with tessellated faces, with or
// without shared vertices, and axis-aligned or both turned by one rotation
// (so that the shared planes run along no axis).
TEST(BooleanVolumes, RandomGridBoxesMatchCountedCells)
{
    struct GridBox {
        int lo[3], hi[3];
        bool Holds(int x, int y, int z) const
        {
            return x >= lo[0] && x < hi[0] && y >= lo[1] && y < hi[1] && z >= lo[2] && z < hi[2];
        }
        Vector3 Min() const { return Vector3(float(lo[0]), float(lo[1]), float(lo[2])); }
        Vector3 Max() const { return Vector3(float(hi[0]), float(hi[1]), float(hi[2])); }
    };
    std::mt19937 rng(20261222);
    auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    const Affine turn = Affine::Rotation({1, 2, 3}, 0.7, {2, 2, 2});
    for (int trial = 0; trial < 60; ++trial) {
        GridBox ga, gb;
        for (int k = 0; k < 3; ++k) {
            ga.lo[k] = pick(0, 3);
            ga.hi[k] = ga.lo[k] + pick(1, 3);
            gb.lo[k] = pick(0, 3);
            gb.hi[k] = gb.lo[k] + pick(1, 3);
        }
        double inter = 0, uni = 0, diff = 0;
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 6; ++y)
                for (int z = 0; z < 6; ++z) {
                    const bool a = ga.Holds(x, y, z), b = gb.Holds(x, y, z);
                    inter += a && b;
                    uni += a || b;
                    diff += a && !b;
                }
        SingleMesh a = pick(0, 1) ? MakeTessellatedBox(ga.Min(), ga.Max(), pick(1, 3)) : MakeBox(ga.Min(), ga.Max());
        SingleMesh b = pick(0, 1) ? MakeTessellatedBox(gb.Min(), gb.Max(), pick(1, 3)) : MakeBox(gb.Min(), gb.Max());
        const bool turned = trial % 3 == 1, unshared = trial % 3 == 2;
        if (turned) {
            a = Transformed(a, turn);
            b = Transformed(b, turn);
        }
        if (unshared) {
            a = Unshared(a);
            b = Unshared(b);
        }
        const std::string tag = "trial " + std::to_string(trial) + (turned ? " turned" : "") +
                                (unshared ? " unshared" : "");
        const struct {
            CSG_OperationType kind;
            double want;
        } kinds[] = {{CSG_Intersection, inter}, {CSG_Union, uni}, {CSG_Difference, diff}};
        for (const auto& k : kinds) {
            const SingleMesh r = Boolean(k.kind, a, b);
            const double v = SignedVolume(r, Vector3(2, 2, 2));
            EXPECT_NEAR(v, k.want, 1e-5 * uni) << tag << " kind " << k.kind;
            EXPECT_NEAR(SignedVolume(r, Vector3(-3, 7, 1)), v, 1e-5 * uni) << tag << " kind " << k.kind << " has a hole";
        }
    }
}

// Parts tens of units large, turned off the axes, touching face to face:
// their shared faces differ by the rounding of single precision, so the
// coplanar split leaves pieces along a partner's edge uncovered and the
// cutting meets slivers whose normals are noise. Neither may cost a face.
TEST(BooleanVolumes, TurnedPartsTouchingAtMillimetreScale)
{
    struct Part {
        Vector3 mn, mx;
        int tessellation;  // 0: two triangles a face
    };
    const struct {
        Part a, b;
        double vInter, vUnion, vDiff;
    } cases[] = {
        // B's face under A's whole face, the two side by side on three planes.
        {{{1, 2, 3}, {3, 5, 5}, 0}, {{0, 1, 3}, {3, 2, 5}, 3}, 0.0, 18000.0, 12000.0},
        // Faces that touch over part of their area.
        {{{1, 0, 1}, {3, 2, 3}, 1}, {{3, 0, 2}, {4, 3, 3}, 3}, 0.0, 11000.0, 8000.0},
    };
    const Affine turn = Affine::Rotation({1, 2, 3}, 0.7, {2, 2, 2});
    auto build = [&](const Part& p) {
        SingleMesh m = p.tessellation ? MakeTessellatedBox(p.mn, p.mx, p.tessellation) : MakeBox(p.mn, p.mx);
        for (Vector3& v : m.positionArray)
            v = v * 10.0f;
        return Transformed(m, turn);
    };
    for (const auto& c : cases) {
        const SingleMesh a = build(c.a), b = build(c.b);
        const std::pair<CSG_OperationType, double> kinds[] = {
            {CSG_Intersection, c.vInter}, {CSG_Union, c.vUnion}, {CSG_Difference, c.vDiff}};
        for (const auto& [kind, want] : kinds) {
            const SingleMesh r = Boolean(kind, a, b);
            const double v = SignedVolume(r, a.positionArray[0]);
            EXPECT_NEAR(v, want, 1e-5 * c.vUnion) << "kind " << kind << " want " << want;
            EXPECT_NEAR(SignedVolume(r, a.positionArray[0] + Vector3(40, -20, 30)), v, 1e-5 * c.vUnion)
                << "kind " << kind << " has a hole";
        }
    }
}

TEST(BooleanVolumes, IdenticalSphereGivesItself)
{
    const SingleMesh s = MakeIcosphere({0.2f, 0.1f, -0.3f}, 1.0f, 2);
    const double v = SignedVolume(s);
    EXPECT_NEAR(SignedVolume(Boolean(CSG_Union, s, s)), v, 1e-5 * v);
    EXPECT_NEAR(SignedVolume(Boolean(CSG_Intersection, s, s)), v, 1e-5 * v);
    EXPECT_NEAR(Area(Boolean(CSG_Difference, s, s)), 0.0, 1e-5 * Area(s));
}

}  // namespace
