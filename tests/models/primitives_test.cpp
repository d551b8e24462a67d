// Primitive solids: closed over shared vertices, wound outward, and with the
// volume their tessellation gives (a closed form per primitive), which lies
// below the analytic volume by no more than the documented bound.

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "mesh_checks.h"
#include "primitives.h"

namespace {

// Builds primitive solids from a table of parameters and holds the meshes to one set of checks: a
// closed surface, an exact triangle count and a volume inside a bound. Cases() fills the table
// with callbacks that run later, in the first test, next to volumes worked out here from s() and
// UvSphereVolume(). The other tests check that the volume error shrinks as segments double, that
// equal parameters repeat the same positions, and that bad parameters come back as a ParamFault
// naming the key. Builders report through that return value, so it is looked at before the mesh is
// used.
constexpr double kPi = 3.14159265358979323846;

// Share of a circle's area that an inscribed regular n-gon covers: n triangles of r² sin(2π/n) / 2
// over πr², so s(4) = 4 / 2π = 0.637. As sin x / x is at least 1 - x²/6, the share falls short of
// 1 by at most 2π² / (3n²), the term the bounds below are made of.
double s(int n) { return n * std::sin(2.0 * kPi / n) / (2.0 * kPi); }

// Every undirected edge used by exactly two triangles in opposite
// directions, counted on vertex indices (the primitives share vertices), no
// two vertices at one position and no triangle with a repeated corner.
void ExpectClosedOverSharedVertices(const SingleMesh& m)
{
    // Keyed by (from, to): triangle 0, 1, 2 counts 0-1, 1-2 and 2-0, and a neighbour wound the
    // same way counts the shared edge as 1-0.
    std::map<std::pair<int32_t, int32_t>, int> directed;
    for (const IndexTriple& t : m.triangleArray) {
        ASSERT_TRUE(t[0] != t[1] && t[1] != t[2] && t[2] != t[0]);
        for (int k = 0; k < 3; ++k) {
            ASSERT_GE(t[k], 0);
            ASSERT_LT(t[k], m.vertexCount());
            ++directed[{t[k], t[(k + 1) % 3]}];
        }
    }
    // Two uses in one direction mean a triangle wound the wrong way or a third one on the edge; a
    // missing reverse means a hole.
    for (const auto& [edge, uses] : directed) {
        EXPECT_EQ(uses, 1) << "edge " << edge.first << "-" << edge.second << " used " << uses << " times";
        const auto back = directed.find({edge.second, edge.first});
        EXPECT_TRUE(back != directed.end() && back->second == 1) << "open edge " << edge.first << "-" << edge.second;
    }
    // Positions are compared exactly, with no welding distance: corners one rounding step apart
    // count as two, while 0.0 and -0.0 count as one.
    std::set<std::tuple<float, float, float>> positions;
    for (int32_t i = 0; i < m.vertexCount(); ++i)
        positions.insert({m.positionArray[i].x, m.positionArray[i].y, m.positionArray[i].z});
    EXPECT_EQ(int32_t(positions.size()), m.vertexCount()) << "vertices at one position";
    EXPECT_EQ(meshtest::DegenerateTriangleCount(m), 0);
}

// The UV sphere's closed form: s(n) times the stack of frusta between rings.
double UvSphereVolume(double r, int n, int rings)
{
    // A ring at a pole has radius 0, which turns the frustum formula into a cone's. With r = 1, n
    // = 3, rings = 2 each half gives π/3, and 2π/3 times s(3) = 0.4135 is 0.866, the volume of a
    // double pyramid over a triangle.
    double v = 0.0;
    for (int i = 0; i < rings; ++i) {
        const double t0 = kPi * i / rings, t1 = kPi * (i + 1) / rings;
        const double r0 = r * std::sin(t0), r1 = r * std::sin(t1);
        const double h = r * (std::cos(t0) - std::cos(t1));
        v += kPi * h * (r0 * r0 + r0 * r1 + r1 * r1) / 3.0;
    }
    return s(n) * v;
}

struct Case {
    std::string name;
    std::function<ParamFault(SingleMesh*)> build;
    double tessellated;  // closed form of the tessellation's volume; NaN when there is none
    double analytic;
    double bound;        // documented relative deficit
    // An exact count, so a cap or pole split in another way shows here even when the volume stays
    // the same.
    int64_t triangles;
    bool eitherSide = false;  // the volume may lie above the analytic one too
};

// Nothing is built while the list is made. The callbacks capture by value because the loop
// variables and parameter structs are gone when they run; a struct therefore has to be filled in
// before its push_back copies it.
std::vector<Case> Cases()
{
    const double r = 1.5, h = 2.5;
    std::vector<Case> cases;
    // Sizes a factor of 1000 apart show up an absolute tolerance in a builder, which could merge
    // corners at 0.001 and go unnoticed at 1.
    for (double scale : {0.001, 1.0, 1000.0}) {
        const std::string at = "@" + std::to_string(scale);
        cases.push_back({"box" + at, [=](SingleMesh* m) { return BuildBox({{2 * scale, 3 * scale, 4 * scale}, false}, m); },
                         24 * scale * scale * scale, 24 * scale * scale * scale, 0.0, 12});
        cases.push_back({"box centred" + at,
                         [=](SingleMesh* m) { return BuildBox({{scale, scale, scale}, true}, m); },
                         scale * scale * scale, scale * scale * scale, 0.0, 12});
        const double rs = r * scale, hs = h * scale;
        // The 192 triangles are 96 on the side and 48 in each cap, a fan about a centre vertex; a
        // cap without that vertex would take 46.
        const double cyl = kPi * rs * rs * hs;
        cases.push_back({"cylinder 48" + at, [=](SingleMesh* m) { return BuildCone({rs, rs, hs, 48, false}, m); },
                         s(48) * cyl, cyl, 2 * kPi * kPi / (3 * 48 * 48), 4 * 48});
        const double cone = kPi * hs * (rs * rs + rs * rs / 2 + rs * rs / 4) / 3.0;
        cases.push_back({"frustum 64 centred" + at,
                         [=](SingleMesh* m) { return BuildCone({rs, rs / 2, hs, 64, true}, m); }, s(64) * cone, cone,
                         2 * kPi * kPi / (3 * 64 * 64), 4 * 64});
        // 960 triangles: 32 at each pole and 64 in each of the 14 bands between. The bound adds
        // 0.0064 for the segments and 0.0145 for the rings.
        const double sphere = 4.0 / 3.0 * kPi * rs * rs * rs;
        cases.push_back({"uv sphere 32x16" + at, [=](SingleMesh* m) { return BuildUvSphere({rs, 32, 16}, m); },
                         UvSphereVolume(rs, 32, 16), sphere,
                         2 * kPi * kPi / (3 * 32 * 32) + 3 * kPi * kPi / (8 * 16 * 16), 2 * 32 * 15});
        // Ring and tube are both polygons, so their shares multiply. The 1.0 in the bound matters:
        // 1 / (48 * 48) in integers is 0.
        const double torus = 2 * kPi * kPi * 3 * scale * rs * rs / 4;
        cases.push_back({"torus 48x24" + at,
                         [=](SingleMesh* m) { return BuildTorus({3 * scale, rs / 2, 48, 24}, m); },
                         s(48) * s(24) * torus, torus, 2 * kPi * kPi / 3 * (1.0 / (48 * 48) + 1.0 / (24 * 24)),
                         2 * 48 * 24});
    }
    const double cone = kPi * r * r * h / 3.0;
    cases.push_back({"cone to an apex", [=](SingleMesh* m) { return BuildCone({r, 0, h, 40, false}, m); },
                     s(40) * cone, cone, 2 * kPi * kPi / (3 * 40 * 40), 2 * 40});
    cases.push_back({"cone from an apex", [=](SingleMesh* m) { return BuildCone({0, r, h, 40, false}, m); },
                     s(40) * cone, cone, 2 * kPi * kPi / (3 * 40 * 40), 2 * 40});
    const double sphere = 4.0 / 3.0 * kPi;
    cases.push_back({"uv sphere 64x32", [=](SingleMesh* m) { return BuildUvSphere({1, 64, 32}, m); },
                     UvSphereVolume(1, 64, 32), sphere, 0.0053, 2 * 64 * 31});
    cases.push_back({"uv sphere 3x2", [=](SingleMesh* m) { return BuildUvSphere({1, 3, 2}, m); },
                     UvSphereVolume(1, 3, 2), sphere, 2 * kPi * kPi / 27 + 3 * kPi * kPi / 32, 6});
    // A subdivision splits each triangle in four (20, 80, 320 and so on) and leaves about a
    // quarter of the deficit. With no closed form given, NaN switches the exact volume check off.
    const double bounds[] = {0.40, 0.13, 0.036, 0.0092, 0.0023, 0.00058};
    for (int k = 0; k <= 5; ++k)
        cases.push_back({"icosphere " + std::to_string(k),
                         [=](SingleMesh* m) { return BuildIcosphere({1, k}, m); }, std::nan(""), sphere, bounds[k],
                         20 << (2 * k)});
    // A square with a square hole, its outline given clockwise and closed by
    // repeating the first point, with a collinear point on one side.
    ExtrudeParams frame;
    // The expected 32 triangles hold only if (4, 2) and the repeated (0, 0) are dropped: 8 corners
    // give 16 side triangles, and each cap takes 8 + 2 - 2 = 8. Keeping (4, 2) would give 36.
    frame.points = {{0, 0}, {0, 4}, {4, 4}, {4, 2}, {4, 0}, {0, 0}};
    frame.holes = {{{1, 1}, {3, 1}, {3, 3}, {1, 3}}};
    frame.h = 2;
    cases.push_back({"extruded frame", [=](SingleMesh* m) { return BuildExtrusion(frame, m); }, 24, 24, 0.0,
                     2 * 8 + 2 * 8});
    // A comb (not convex), tapered to half size at the top: a frustum.
    ExtrudeParams comb;
    comb.points = {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    comb.h = 3;
    comb.center = true;
    comb.scale[0] = comb.scale[1] = 0.5;
    comb.slices = 3;
    // The base area is a 5 x 1 spine plus three 1 x 2 teeth, 11 in all, so the volume is 19.25.
    // The taper is linear, so slices add triangles but no volume.
    const double combVolume = 11.0 * 3 * (1 + 0.5 + 0.25) / 3;
    cases.push_back({"tapered comb", [=](SingleMesh* m) { return BuildExtrusion(comb, m); }, combVolume, combVolume,
                     0.0, 2 * 12 * 3 + 2 * 10});
    // A twisted square: the cross-section keeps its area; the ruled sides
    // are cut along one diagonal, which puts the volume off by about
    // 1 / slices of itself.
    ExtrudeParams twisted;
    twisted.points = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
    twisted.h = 4;
    twisted.twist = 90;
    twisted.slices = 64;
    cases.push_back({"twisted square", [=](SingleMesh* m) { return BuildExtrusion(twisted, m); }, std::nan(""),
                     64, 0.01, 2 * 4 * 64 + 4, true});
    // Revolutions: a washer (no axis point), a full and a part turn of a
    // profile along the axis.
    RevolveParams washer;
    washer.points = {{1, 0}, {2, 0}, {2, 1}, {1, 1}};
    washer.segments = 36;
    const double washerVolume = kPi * (4 - 1) * 1;
    cases.push_back({"revolved washer", [=](SingleMesh* m) { return BuildRevolution(washer, m); },
                     s(36) * washerVolume, washerVolume, 2 * kPi * kPi / (3 * 36 * 36), 4 * 2 * 36});
    RevolveParams cup;
    // The edge lying on the axis sweeps out nothing, the two edges with one end on it give one
    // triangle per segment and the other three give two: 8 per segment, 400 in all.
    cup.points = {{0, 0}, {2, 0}, {2, 3}, {1.5, 3}, {1.5, 0.5}, {0, 0.5}};
    cup.segments = 50;
    const double cupVolume = kPi * (4 * 3 - 2.25 * 2.5);
    cases.push_back({"revolved cup", [=](SingleMesh* m) { return BuildRevolution(cup, m); }, s(50) * cupVolume,
                     cupVolume, 2 * kPi * kPi / (3 * 50 * 50), 50 * (1 + 2 + 2 + 2 + 1)});
    RevolveParams quarter = cup;
    quarter.angle = 90;
    quarter.segments = 12;
    // Twelve steps over a quarter turn are 7.5 degrees each, the same step as 48 over a full one.
    // The part turn also leaves two open ends, each closed by 4 triangles over the six profile
    // points.
    const double a = kPi / 2;
    cases.push_back({"quarter-turned cup", [=](SingleMesh* m) { return BuildRevolution(quarter, m); },
                     12 * std::sin(a / 12) / a * cupVolume / 4, cupVolume / 4, (a / 12) * (a / 12) / 6,
                     12 * 8 + 2 * 4});
    return cases;
}

}  // namespace

TEST(Primitives, ClosedOutwardAndWithinTheirVolumeError)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        SingleMesh m;
        const ParamFault fault = c.build(&m);
        ASSERT_TRUE(fault.empty()) << fault.key << ": " << fault.message;
        EXPECT_EQ(m.triangleCount(), c.triangles);
        ExpectClosedOverSharedVertices(m);
        const double v = meshtest::SignedVolume(m);
        if (!std::isnan(c.tessellated)) {
            // Relative to the volume, because corners are stored as floats while the closed form
            // is worked out in doubles.
            EXPECT_NEAR(v, c.tessellated, 2e-6 * c.tessellated);
        }
        const double deficit = (c.analytic - v) / c.analytic;
        // A solid inscribed in the true one cannot be larger, so below zero only rounding is
        // allowed, except where the case permits either side.
        EXPECT_GE(deficit, c.eitherSide ? -c.bound : -2e-6);
        EXPECT_LE(deficit, c.bound + 2e-6);
    }
}

TEST(Primitives, VolumeApproachesTheAnalyticOneAsSegmentsGrow)
{
    // Starting at 1 asks for less than 1 / 3.5 = 0.286 at n = 8, where the deficit is 0.232.
    // Doubling segments and rings quarters the error in the limit; 3.5 leaves room for the higher
    // terms.
    double last = 1.0;
    for (int n : {8, 16, 32, 64, 128, 256}) {
        SingleMesh m;
        ASSERT_TRUE(BuildUvSphere({1, n, n / 2}, &m).empty());
        const double deficit = 1.0 - meshtest::SignedVolume(m) / (4.0 / 3.0 * kPi);
        EXPECT_LT(deficit, last / 3.5) << n;
        last = deficit;
    }
}

TEST(Primitives, SameParametersSameMesh)
{
    SingleMesh a, b;
    ASSERT_TRUE(BuildTorus({2, 0.7, 30, 17}, &a).empty());
    ASSERT_TRUE(BuildTorus({2, 0.7, 30, 17}, &b).empty());
    ASSERT_EQ(a.vertexCount(), b.vertexCount());
    for (int32_t i = 0; i < a.vertexCount(); ++i)
        EXPECT_TRUE(a.positionArray[i] == b.positionArray[i]);
}

TEST(Primitives, FaultsNameTheParameter)
{
    const auto inf = std::numeric_limits<double>::infinity();
    struct Bad {
        const char* what;
        std::function<ParamFault(SingleMesh*)> build;
        const char* key;
    };
    ExtrudeParams bowTie;
    bowTie.points = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
    ExtrudeParams line;
    line.points = {{0, 0}, {1, 1}, {2, 2}};
    ExtrudeParams spike;
    spike.points = {{0, 0}, {2, 0}, {3, 0}, {2.5, 0}, {2, 2}};
    ExtrudeParams strayHole;
    strayHole.points = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    strayHole.holes = {{{3, 3}, {4, 3}, {4, 4}}};
    ExtrudeParams touching;
    touching.points = {{0, 0}, {4, 0}, {4, 4}, {2, 0.0}, {0, 4}};
    ExtrudeParams flat;
    flat.points = {{0, 0}, {1, 0}, {0, 1}};
    flat.h = 0;
    RevolveParams offAxis;
    offAxis.points = {{-1, 0}, {1, 0}, {1, 1}};
    RevolveParams pinched;
    // One lone profile point on the axis would become a vertex where two cones meet. The cup above
    // is accepted because a whole edge lies on the axis.
    pinched.points = {{0, 0}, {1, -1}, {1, 1}};
    RevolveParams halfTurnTooFar;
    halfTurnTooFar.points = {{1, 0}, {2, 0}, {2, 1}};
    halfTurnTooFar.angle = 400;
    // The oversized entries are far out of reach: the sphere would need about 2 * 10^10 triangles,
    // more than int32_t indices can serve, and the icosphere 20 * 4^12 = 335544320. A torus with r
    // equal to R already counts as crossing its axis.
    const std::vector<Bad> bad = {
        {"box of no size", [](SingleMesh* m) { return BuildBox({{1, 0, 1}, false}, m); }, "size"},
        {"box of infinite size", [=](SingleMesh* m) { return BuildBox({{1, inf, 1}, false}, m); }, "size"},
        {"sphere radius NaN", [](SingleMesh* m) { return BuildUvSphere({std::nan(""), 8, 4}, m); }, "r"},
        {"sphere of two segments", [](SingleMesh* m) { return BuildUvSphere({1, 2, 4}, m); }, "segments"},
        {"sphere of one ring", [](SingleMesh* m) { return BuildUvSphere({1, 8, 1}, m); }, "rings"},
        {"sphere of too many triangles", [](SingleMesh* m) { return BuildUvSphere({1, 100000, 100000}, m); },
         "segments"},
        {"icosphere too fine", [](SingleMesh* m) { return BuildIcosphere({1, 12}, m); }, "subdivisions"},
        {"icosphere below zero", [](SingleMesh* m) { return BuildIcosphere({1, -1}, m); }, "subdivisions"},
        {"cone without radii", [](SingleMesh* m) { return BuildCone({0, 0, 1, 8, false}, m); }, "r2"},
        {"cone of negative radius", [](SingleMesh* m) { return BuildCone({-1, 1, 1, 8, false}, m); }, "r1"},
        {"cylinder of no height", [](SingleMesh* m) { return BuildCone({1, 1, 0, 8, false}, m); }, "h"},
        {"torus crossing its axis", [](SingleMesh* m) { return BuildTorus({1, 1, 8, 8}, m); }, "r"},
        {"torus of two tube segments", [](SingleMesh* m) { return BuildTorus({2, 1, 8, 2}, m); }, "minor_segments"},
        {"bow tie", [=](SingleMesh* m) { return BuildExtrusion(bowTie, m); }, "points"},
        {"outline on a line", [=](SingleMesh* m) { return BuildExtrusion(line, m); }, "points"},
        {"outline running back", [=](SingleMesh* m) { return BuildExtrusion(spike, m); }, "points"},
        {"hole outside", [=](SingleMesh* m) { return BuildExtrusion(strayHole, m); }, "points"},
        {"outline touching itself", [=](SingleMesh* m) { return BuildExtrusion(touching, m); }, "points"},
        {"extrusion of no height", [=](SingleMesh* m) { return BuildExtrusion(flat, m); }, "h"},
        {"profile across the axis", [=](SingleMesh* m) { return BuildRevolution(offAxis, m); }, "points"},
        {"profile pinched on the axis", [=](SingleMesh* m) { return BuildRevolution(pinched, m); }, "points"},
        {"turn over 360 degrees", [=](SingleMesh* m) { return BuildRevolution(halfTurnTooFar, m); }, "angle"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        SingleMesh m("untouched");
        const ParamFault f = b.build(&m);
        EXPECT_EQ(f.key, b.key) << f.message;
        EXPECT_FALSE(f.message.empty());
        EXPECT_EQ(m.triangleCount(), 0);
    }
}
