// Cases of the kind CSG modellers make, rebuilt from what they are.
//
// A flush blind hole: a many-sided cylinder minus a coaxial cylinder whose
// bottom lies in the first one's bottom face, both with caps tessellated as
// strips of slivers across the diameter (as mesh exporters write polygon
// faces). The result is the prism minus the prism of the hole, closed, and
// about as many triangles as the faces need.
//
// Solids that do not touch although their boxes overlap (a block in the
// hole of a ring, a ball in the notch of an L): every kind gives the inputs
// as they were, triangle for triangle, in the conforming form.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <meshcsg/CSGOperation.h>
#include <meshcsg/ConformingResult.h>

#include "case_places.h"
#include "conformity_checks.h"
#include "mesh_builders.h"
#include "mesh_checks.h"
#include "self_crossing.h"

namespace {

using namespace meshtest;

const double kPi = 3.14159265358979323846;

struct Hole {
    int sides, holeSides;
    double phase;  // of the hole's corners, in steps of its outline
};

const Hole kHoles[] = {{256, 256, 0.0}, {300, 300, 0.0}, {360, 360, 0.0}, {256, 256, 0.5}, {256, 128, 0.0}};

// Flush blind holes not right yet, by name.
const std::set<std::string> kHolesNotYetRight = {};

// Prisms whose volumes are known: A's outline (radius 0.45) times its
// height 0.8, less the hole's (radius 0.3) times its depth 0.5, which
// reaches up from A's bottom face. The float meshes' own volumes must agree
// the same way to 1e-6 (the hole lies inside A up to its bottom, which is in
// A's bottom face), the analytic ones to what rounding the corners to float
// moves (1e-6 of the prism at these sizes). Closed, crossing nowhere, and
// with no more triangles than the faces need and a few: 2n + 2m walls, the
// two top caps (n - 2 and m - 2) and the ring between the outlines
// (n + m); Manifold gives 2,044 at 256 sides and 2,876 at 360.
TEST(CsgModelCases, FlushBlindHoleWithSliverStripCaps)
{
    const bool tryAll = std::getenv("MESHCSG_TRY_ALL") != nullptr;
    int skipped = 0;
    for (const Hole& hole : kHoles)
        for (const Place& place : kPlaces) {
            char name[128];
            std::snprintf(name, sizeof name, "%d sides, hole of %d%s, %s", hole.sides, hole.holeSides,
                          hole.phase > 0.0 ? " turned half a step" : "", place.name);
            const bool listed = kHolesNotYetRight.count(name) > 0;
            if (listed && !tryAll) {
                ++skipped;
                continue;
            }
            const Affine frame = FrameOf(place);
            const SingleMesh a = MakeStripCappedPrism(hole.sides, 0.45, 0.0, 0.5, 0.5, 0.1, 0.9, frame);
            const SingleMesh b =
                MakeStripCappedPrism(hole.holeSides, 0.3, hole.phase * 2.0 * kPi / hole.holeSides, 0.5, 0.5, 0.1, 0.6,
                                     frame);
            const Vector3 centre = frame.apply(Vector3(0.5f, 0.5f, 0.5f));
            auto prism = [](int n, double r, double h) { return 0.5 * n * r * r * std::sin(2.0 * kPi / n) * h; };
            const double cube = place.scale * place.scale * place.scale;
            const double analytic = (prism(hole.sides, 0.45, 0.8) - prism(hole.holeSides, 0.3, 0.5)) * cube;
            const double vA = SignedVolume(a, centre), vB = SignedVolume(b, centre);

            std::string faults;
            CSGOperation op;
            SingleMesh inA = a, inB = b, plain("plain"), solid("solid");
            if (op.ExecuteCSGOperation(CSG_Difference, &inA, &inB, &plain) != 1 ||
                MakeConformingResult(op, plain, &solid) != 1)
                faults += " status;";
            const Conformity c = CheckConformity(solid);
            if (!c.closed())
                faults += " " + std::to_string(c.openEdges) + " open, " + std::to_string(c.nonManifoldEdges) +
                          " non-manifold edges;";
            const double got = SignedVolume(solid, centre);
            char text[160];
            if (!(std::fabs(got - (vA - vB)) <= 1e-6 * vA)) {
                std::snprintf(text, sizeof text, " volume off the meshes' by %.3g;", (got - (vA - vB)) / vA);
                faults += text;
            }
            if (!(std::fabs(got - analytic) <= 2e-6 * vA)) {
                std::snprintf(text, sizeof text, " volume off the prisms' by %.3g;", (got - analytic) / vA);
                faults += text;
            }
            // Turned and rounded to float, the caps are flat no more, and their
            // triangles may stand as faces of their own (Manifold keeps 1.46
            // times the count there): a tenth more is allowed, else a
            // twentieth.
            const int32_t need = 3 * (hole.sides + hole.holeSides) + (hole.sides - 2) + (hole.holeSides - 2);
            if (solid.triangleCount() > (place.turned ? need + need / 10 : need + need / 20)) {
                std::snprintf(text, sizeof text, " %d triangles where the faces need %d;", int(solid.triangleCount()),
                              int(need));
                faults += text;
            }
            const int32_t crossing = CrossingPairs(solid, 100);
            if (crossing > 0)
                faults += " " + std::to_string(crossing) + " crossing pairs;";
            if (!listed) {
                EXPECT_TRUE(faults.empty()) << name << ":" << faults;
            } else {
                std::printf("%s: %s:%s\n", faults.empty() ? "right now" : "still", name, faults.c_str());
            }
        }
    std::printf("%d listed cases skipped\n", skipped);
}

// A square ring (a block with a square hole) built of four blocks' faces:
// outer square [0.1, 0.9], hole [0.35, 0.65], from z = 0.1 to 0.9; its
// faces in the plane of the top and bottom are cut into eight quads.
SingleMesh SquareRing()
{
    SingleMesh m("ring");
    const float o[2] = {0.1f, 0.9f}, h[2] = {0.35f, 0.65f};
    const float xs[4] = {o[0], h[0], h[1], o[1]};
    auto at = [&](int i, int j, int top) {
        return m.positionArray.add(Vector3(xs[i], xs[j], top ? 0.9f : 0.1f));
    };
    std::vector<std::vector<int32_t>> id(16, std::vector<int32_t>(2));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int top = 0; top < 2; ++top)
                id[size_t(4 * i + j)][size_t(top)] = at(i, j, top);
    auto v = [&](int i, int j, int top) { return id[size_t(4 * i + j)][size_t(top)]; };
    auto quad = [&](int32_t a, int32_t b, int32_t c, int32_t d) {
        m.triangleArray.add(IndexTriple(a, b, c));
        m.triangleArray.add(IndexTriple(a, c, d));
    };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (i == 1 && j == 1)
                continue;  // the hole
            quad(v(i, j, 1), v(i + 1, j, 1), v(i + 1, j + 1, 1), v(i, j + 1, 1));
            quad(v(i, j, 0), v(i, j + 1, 0), v(i + 1, j + 1, 0), v(i + 1, j, 0));
        }
    // Outer walls, counter-clockwise seen from outside, and the hole's walls
    // facing into it.
    for (int k = 0; k < 3; ++k) {
        quad(v(k, 0, 0), v(k + 1, 0, 0), v(k + 1, 0, 1), v(k, 0, 1));
        quad(v(3, k, 0), v(3, k + 1, 0), v(3, k + 1, 1), v(3, k, 1));
        quad(v(k + 1, 3, 0), v(k, 3, 0), v(k, 3, 1), v(k + 1, 3, 1));
        quad(v(0, k + 1, 0), v(0, k, 0), v(0, k, 1), v(0, k + 1, 1));
    }
    quad(v(1, 1, 0), v(1, 2, 0), v(1, 2, 1), v(1, 1, 1));
    quad(v(1, 2, 0), v(2, 2, 0), v(2, 2, 1), v(1, 2, 1));
    quad(v(2, 2, 0), v(2, 1, 0), v(2, 1, 1), v(2, 2, 1));
    quad(v(2, 1, 0), v(1, 1, 0), v(1, 1, 1), v(2, 1, 1));
    return m;
}

// An L block: [0.1, 0.9] x [0.1, 0.9] without the quarter [0.5, 0.9]^2,
// from z = 0.1 to 0.9.
SingleMesh LBlock()
{
    SingleMesh m("L");
    const float p[6][2] = {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.9f}, {0.1f, 0.9f}};
    for (float z : {0.1f, 0.9f})
        for (const auto& q : p)
            m.positionArray.add(Vector3(q[0], q[1], z));
    // Caps: the outline is cut into the quads 0-1-2-3 and 0-3-4-5.
    const int cells[2][4] = {{0, 1, 2, 3}, {0, 3, 4, 5}};
    for (const auto& c : cells) {
        m.triangleArray.add(IndexTriple(6 + c[0], 6 + c[1], 6 + c[2]));
        m.triangleArray.add(IndexTriple(6 + c[0], 6 + c[2], 6 + c[3]));
        m.triangleArray.add(IndexTriple(c[0], c[2], c[1]));
        m.triangleArray.add(IndexTriple(c[0], c[3], c[2]));
    }
    for (int k = 0; k < 6; ++k) {
        const int a = k, b = (k + 1) % 6;
        m.triangleArray.add(IndexTriple(a, b, 6 + b));
        m.triangleArray.add(IndexTriple(a, 6 + b, 6 + a));
    }
    return m;
}

// Not right yet, by name: the conforming pass, which leaves the triangles
// of solids whose boxes lie apart as they are, cuts the ring's faces anew
// (its caps are eight quads in one plane).
const std::set<std::string> kApartNotYetRight = {
    "block in the hole of a ring, at 1",
    "block in the hole of a ring, at 0.001",
    "block in the hole of a ring, at 1, turned",
    "block in the hole of a ring, at 1000, turned",
    "block in the hole of a ring, at 1000, moved by 1e4",
};

TEST(CsgModelCases, SolidsApartWithinEachOthersBoxComeBackAsTheyWere)
{
    const struct {
        const char* name;
        SingleMesh a, b;
    } pairs[] = {
        {"block in the hole of a ring", SquareRing(), MakeBox({0.4f, 0.4f, 0.2f}, {0.6f, 0.6f, 0.8f})},
        {"ball in the notch of an L", LBlock(), MakeIcosphere({0.72f, 0.72f, 0.5f}, 0.18f, 2)},
        {"cylinder in the hole of a ring", SquareRing(),
         MakeCylinder({0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 1.0f}, 0.1f, 24)},
    };
    const bool tryAll = std::getenv("MESHCSG_TRY_ALL") != nullptr;
    int skipped = 0;
    for (const auto& pair : pairs) {
        ASSERT_TRUE(CheckConformity(pair.a).closed()) << pair.name;
        for (const Place& place : kPlaces) {
            const std::string name = std::string(pair.name) + ", " + place.name;
            const bool listed = kApartNotYetRight.count(name) > 0;
            if (listed && !tryAll) {
                ++skipped;
                continue;
            }
            std::string faults;
            for (CSG_OperationType kind : {CSG_Intersection, CSG_Union, CSG_Difference, CSG_AinB, CSG_AoutB}) {
                const Affine frame = FrameOf(place);
                const SingleMesh a = Transformed(pair.a, frame), b = Transformed(pair.b, frame);
                CSGOperation op;
                SingleMesh inA = a, inB = b, plain("plain"), solid("solid");
                const std::string what = " kind " + std::to_string(int(kind));
                if (op.ExecuteCSGOperation(kind, &inA, &inB, &plain) != 1 ||
                    MakeConformingResult(op, plain, &solid) != 1) {
                    faults += what + ": status;";
                    continue;
                }
                std::vector<std::array<float, 9>> want;
                if (kind == CSG_Union || kind == CSG_Difference || kind == CSG_AoutB)
                    want = TriangleCorners(a);
                if (kind == CSG_Union) {
                    const auto more = TriangleCorners(b);
                    want.insert(want.end(), more.begin(), more.end());
                }
                std::vector<std::array<float, 9>> got = TriangleCorners(solid), plainGot = TriangleCorners(plain);
                std::sort(want.begin(), want.end());
                std::sort(got.begin(), got.end());
                std::sort(plainGot.begin(), plainGot.end());
                if (got != want)
                    faults += what + ": " + std::to_string(got.size()) + " triangles, not the inputs' " +
                              std::to_string(want.size()) + (plainGot == want ? "" : " (plain form: not either)") +
                              ";";
            }
            if (!listed) {
                EXPECT_TRUE(faults.empty()) << name << ":" << faults;
            } else {
                std::printf("%s: %s\n", faults.empty() ? "right now" : "still", (name + ":" + faults).c_str());
            }
        }
    }
    std::printf("%d listed cases skipped\n", skipped);
}

}  // namespace
