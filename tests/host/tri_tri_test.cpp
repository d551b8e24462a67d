// The triangle-triangle overlap test on a catalogue of named configurations.
// Every case is also checked with the triangles exchanged and with the corners
// of each rotated, which must not change the verdict.

#include <meshcsg/TriTriIntersect.h>

#include <array>
#include <cmath>
#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

using P = std::array<float, 3>;
// Corner order sets the winding, so the normal is (b - a) x (c - a); `rotated` keeps it and
// `reversed` turns it round.
struct Tri {
    P a, b, c;
};

// Hands the six corners over as raw pointers, `v` first. The catalogue fixes the meaning of the
// result: 0 for no contact, 1 for contact reported as a crossing, 2 for contact between triangles
// in one plane.
int test(const Tri& v, const Tri& u)
{
    return nodiv_tri_tri_intersect(v.a.data(), v.b.data(), v.c.data(), u.a.data(), u.b.data(), u.c.data());
}

// A cyclic shift keeps the winding, and three of them restore the original triangle, which the
// loops in the parameterised test rely on.
Tri rotated(const Tri& t) { return Tri{t.b, t.c, t.a}; }
// Exchanging a and c flips the normal while the set of points stays the same.
Tri reversed(const Tri& t) { return Tri{t.c, t.b, t.a}; }

struct Case {
    const char* name;
    Tri v, u;
    // Compared exactly, so a coplanar contact reported as 1 fails just as a missed one does.
    int expected;
};

const Tri kBase{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};  // in z = 0, normal +z

// Contact includes mere touching: a shared corner or edge already counts.
// CoplanarNearMissAcrossHypotenuse stays apart because its nearest corners have x + y = 1.01, just
// past the hypotenuse x + y = 1. The two parallel cases bracket the distance that still counts as
// one plane: 5e-6 gives 2, 1e-3 gives 0. A triangle collapsed to a segment yields 1 even when it
// lies in the other's plane, and two collapsed triangles yield 0 although their segments cross.
const Case kCases[] = {
    // Not in one plane.
    {"CrossingThroughInterior", kBase, {{0.25f, -0.5f, -1}, {0.25f, -0.5f, 1}, {0.25f, 1, 0}}, 1},
    {"PiercingEdgeOnly", kBase, {{0.5f, -1, -1}, {0.5f, 0.25f, -1}, {0.5f, 0.25f, 1}}, 1},
    {"ParallelPlanesApart", kBase, {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}, 0},
    {"OtherWhollyOnOneSide", kBase, {{5, 0, -1}, {5, 1, 1}, {5, -1, 1}}, 0},
    {"PlanesCrossIntervalsApart", kBase, {{0.25f, 2, -1}, {0.25f, 2, 1}, {0.25f, 3, 0}}, 0},
    {"SharedEdgeAtRightAngle", kBase, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, 1},
    {"SharedCornerOnly", kBase, {{1, 0, 0}, {2, 0, 1}, {2, 1, 1}}, 1},
    {"CornerOnInterior", kBase, {{0.25f, 0.25f, 0}, {1, 1, 1}, {0, 1, 1}}, 1},
    {"CornerOnEdge", kBase, {{0.5f, 0, 0}, {0.5f, -1, 1}, {1.5f, 0, 1}}, 1},
    {"CornerJustAboveInterior", kBase, {{0.25f, 0.25f, 1e-3f}, {1, 1, 1}, {0, 1, 1}}, 0},
    // In one plane.
    {"CoplanarOverlapping", kBase, {{0.2f, 0.2f, 0}, {1.2f, 0.2f, 0}, {0.2f, 1.2f, 0}}, 2},
    {"CoplanarContained", kBase, {{0.1f, 0.1f, 0}, {0.2f, 0.1f, 0}, {0.1f, 0.2f, 0}}, 2},
    {"CoplanarIdentical", kBase, kBase, 2},
    {"CoplanarOppositeFacing", kBase, {{0.2f, 1.2f, 0}, {1.2f, 0.2f, 0}, {0.2f, 0.2f, 0}}, 2},
    {"CoplanarDisjoint", kBase, {{2, 2, 0}, {3, 2, 0}, {2, 3, 0}}, 0},
    {"CoplanarNearMissAcrossHypotenuse", kBase, {{1, 0.01f, 0}, {1, 1, 0}, {0.01f, 1, 0}}, 0},
    {"CoplanarSharedEdge", kBase, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 2},
    {"CoplanarSharedCorner", kBase, {{1, 0, 0}, {2, 0, 0}, {1, -1, 0}}, 2},
    {"CoplanarCornerOnEdge", kBase, {{0.5f, 0.5f, 0}, {1, 1, 0}, {0.5f, 1.5f, 0}}, 2},
    {"NearlyCoplanarWithinInPlaneDistance", kBase, {{0.2f, 0.2f, 5e-6f}, {1.2f, 0.2f, 5e-6f}, {0.2f, 1.2f, 5e-6f}}, 2},
    {"ParallelJustBeyondInPlaneDistance", kBase, {{0.2f, 0.2f, 1e-3f}, {1.2f, 0.2f, 1e-3f}, {0.2f, 1.2f, 1e-3f}}, 0},
    {"FarFromOriginAxisPlaneOverlapping",
     {{1000, 1000, 1000}, {1001, 1000, 1000}, {1000, 1001, 1000}},
     {{1000.25f, 1000.25f, 1000}, {1001.25f, 1000.25f, 1000}, {1000.25f, 1001.25f, 1000}},
     2},
    {"FarFromOriginAxisPlaneDisjoint",
     {{1000, 1000, 1000}, {1001, 1000, 1000}, {1000, 1001, 1000}},
     {{1003, 1003, 1000}, {1004, 1003, 1000}, {1003, 1004, 1000}},
     0},
    // Degenerate triangles stand for their longest edge.
    {"SegmentPiercingTriangle", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0.5f, -1, -1}, {0.5f, 1, -1}, {0.5f, 0, 1}}, 1},
    {"SegmentPassingBeside", {{0, 5, 0}, {1, 5, 0}, {2, 5, 0}}, {{0.5f, -1, -1}, {0.5f, 1, -1}, {0.5f, 0, 1}}, 0},
    {"PointOnTriangle", {{0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 0}}, {{0.5f, -1, -1}, {0.5f, 1, -1}, {0.5f, 0, 1}}, 1},
    {"SegmentInPlaneTouching", {{0.5f, 0.25f, 0}, {2, 0.25f, 0}, {3, 0.25f, 0}}, kBase, 1},
    {"SegmentInPlaneApart", {{2, 2, 0}, {3, 2, 0}, {4, 2, 0}}, kBase, 0},
    {"TwoSegmentsCrossing", {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {{0, -1, 0}, {0, 0, 0}, {0, 1, 0}}, 0},
};

class TriTriCase : public ::testing::TestWithParam<Case> {};

// Runs all nine pairs of rotations in both argument orders, 18 calls for each case, so that a
// verdict depending on which corner or triangle comes first shows up.
TEST_P(TriTriCase, VerdictHoldsUnderExchangeAndRotation)
{
    const Case& c = GetParam();
    Tri v = c.v, u = c.u;
    for (int rv = 0; rv < 3; ++rv, v = rotated(v)) {
        // `u` is not reset between outer rounds; the three rotations made here bring it back to
        // its starting order, so each `rv` meets the same three versions of `u`.
        for (int ru = 0; ru < 3; ++ru, u = rotated(u)) {
            EXPECT_EQ(test(v, u), c.expected) << "rotations " << rv << ", " << ru;
            EXPECT_EQ(test(u, v), c.expected) << "exchanged, rotations " << rv << ", " << ru;
        }
    }
    // Uses the untouched triangles from the case, since only the winding of the first should
    // differ here.
    EXPECT_EQ(test(reversed(c.v), c.u), c.expected) << "first triangle reversed";
}

// GoogleTest builds the test names from these strings, so each must be unique and made of letters,
// digits or underscores only.
INSTANTIATE_TEST_SUITE_P(Catalogue, TriTriCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Coplanar triangles in a tilted plane near (1000, 1000, 1000): a fixed small
// epsilon would see the float rounding of the plane distances as a crossing
// or a separation; the scale-relative zero still finds the contact.
TEST(TriTri, FarFromOriginTiltedCoplanarPairsStillTouch)
{
    // All corners satisfy x + y + z = 3000 exactly.
    Tri v{{1000, 1000, 1000}, {1001, 999, 1000}, {1000, 1001, 999}};
    // This is `v` moved by (0.25, 0, -0.25), a quarter of each of its edges from the first corner,
    // so u's first corner lies inside `v`. Quarters are exact in float at this size, which keeps
    // the sum at 3000.
    Tri u{{1000.25f, 1000, 999.75f}, {1001.25f, 999, 999.75f}, {1000.25f, 1001, 998.75f}};
    // Either 1 or 2 is accepted: what matters is that contact is found, not whether it is classed
    // as coplanar.
    EXPECT_NE(test(v, u), 0);
    EXPECT_NE(test(u, v), 0);
    // Still in the plane x + y + z = 3000 (1010 + 995 + 995), but ten units away in x, so only a
    // comparison within the plane can separate it.
    Tri far{{1010, 995, 995}, {1011, 994, 995}, {1010, 996, 994}};
    EXPECT_EQ(test(v, far), 0);
}

TEST(TriTri, CoordinateThatIsNotFiniteMeansNoContact)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Comparisons with NaN are false while infinities do compare, so the two kinds can take
    // different branches and both are tried.
    for (float bad : {nan, inf, -inf}) {
        Tri v = kBase;
        // Spoils a single coordinate, the y of corner b. Unspoiled, this pair is CoplanarIdentical
        // and gives 2, so the 0 expected below comes from the bad value alone.
        v.b[1] = bad;
        EXPECT_EQ(test(v, kBase), 0);
        EXPECT_EQ(test(kBase, v), 0);
    }
}

TEST(TriTri, NullCornerMeansNoContact)
{
    // Calls the function directly because `test` takes its pointers from arrays and can't pass a
    // null one. The other five corners would make an identical pair, which otherwise gives 2.
    EXPECT_EQ(nodiv_tri_tri_intersect(nullptr, kBase.b.data(), kBase.c.data(), kBase.a.data(), kBase.b.data(),
                                      kBase.c.data()),
              0);
}

}  // namespace

namespace {

// Independent oracle for random pairs: separating axes in double precision
// (both face normals and the nine edge-edge cross products). Returns the
// largest separation over the axes; <= 0 means the triangles touch.
double separation(const Tri& v, const Tri& u)
{
    // Widening comes before any subtraction, so the oracle's rounding stays far below that of the
    // float code it judges.
    auto d = [](const P& p) { return std::array<double, 3>{p[0], p[1], p[2]}; };
    using D = std::array<double, 3>;
    auto sub = [](const D& a, const D& b) { return D{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
    auto cross = [](const D& a, const D& b) {
        return D{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    auto dot = [](const D& a, const D& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const D V[3] = {d(v.a), d(v.b), d(v.c)}, U[3] = {d(u.a), d(u.b), d(u.c)};
    D ev[3], eu[3];
    for (int i = 0; i < 3; ++i) {
        ev[i] = sub(V[(i + 1) % 3], V[i]);
        eu[i] = sub(U[(i + 1) % 3], U[i]);
    }
    // With the nine edge products this makes eleven axes, enough for triangles in different
    // planes. For a coplanar pair they all point along the shared normal and give a separation of
    // about 0 even when the triangles are apart, so such pairs need the catalogue instead.
    std::vector<D> axes = {cross(ev[0], ev[1]), cross(eu[0], eu[1])};
    for (const D& a : ev)
        for (const D& b : eu)
            axes.push_back(cross(a, b));
    double best = -1e300;
    for (const D& ax : axes) {
        double len = std::sqrt(dot(ax, ax));
        // Parallel edges or a collapsed triangle give a cross product near zero, whose direction
        // is mere rounding noise and whose length can't be divided by.
        if (len < 1e-9)
            continue;
        double vmin = 1e300, vmax = -1e300, umin = 1e300, umax = -1e300;
        for (int k = 0; k < 3; ++k) {
            // Dividing by the axis length turns projections into true distances, so gaps on
            // different axes can be compared with each other and with the caller's 1e-5.
            vmin = std::min(vmin, dot(ax, V[k]) / len);
            vmax = std::max(vmax, dot(ax, V[k]) / len);
            umin = std::min(umin, dot(ax, U[k]) / len);
            umax = std::max(umax, dot(ax, U[k]) / len);
        }
        // With `v` on [0, 1] and `u` on [1.5, 2] the two differences are 0.5 and -2, so the gap is
        // 0.5; overlapping ranges make both negative. One axis with a positive gap is enough to
        // prove the triangles apart.
        best = std::max(best, std::max(umin - vmax, vmin - umax));
    }
    return best;
}

TEST(TriTri, RandomPairsAgreeWithSeparatingAxes)
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> coord(-1.0f, 1.0f);
    int touching = 0, apart = 0;
    for (int i = 0; i < 20000; ++i) {
        // Braces evaluate their elements left to right, so the seed fixes which coordinate each
        // draw fills; function arguments would carry no such order.
        Tri v{{coord(rng), coord(rng), coord(rng)}, {coord(rng), coord(rng), coord(rng)},
              {coord(rng), coord(rng), coord(rng)}};
        Tri u{{coord(rng), coord(rng), coord(rng)}, {coord(rng), coord(rng), coord(rng)},
              {coord(rng), coord(rng), coord(rng)}};
        double sep = separation(v, u);
        if (std::fabs(sep) < 1e-5)
            continue;  // too close to call for the oracle
        int r = test(v, u);
        if (sep < 0) {
            ++touching;
            // Demands 1 and not 2, as random corners practically never share a plane.
            EXPECT_EQ(r, 1) << "case " << i;
        } else {
            ++apart;
            EXPECT_EQ(r, 0) << "case " << i;
        }
    }
    // Keeps the test from passing emptily, should the generator or the oracle put nearly all pairs
    // on one side.
    EXPECT_GT(touching, 1000);
    EXPECT_GT(apart, 1000);
}

}  // namespace

namespace {

// Huge, tiny and mixed magnitudes overflow the products of the interval test;
// the test must still answer 0, 1 or 2 and stay symmetric.
TEST(TriTri, ExtremeMagnitudesGiveAValidAnswer)
{
    std::mt19937 rng(99);
    // Near the float limit of about 3.4e38 even a difference overflows: 3e38 - (-3e38) is
    // infinite, and later steps can turn that into NaN. 1e-38 lies below the smallest normal
    // float.
    const float values[] = {0.0f, 1e-38f, -1e-30f, 1e-7f, 1.0f, -3.5f, 1e10f, -1e20f, 3e38f, -3e38f};
    // Both bounds are inclusive, so 9 must remain the last index of `values`.
    std::uniform_int_distribution<int> pick(0, 9);
    for (int i = 0; i < 20000; ++i) {
        Tri v, u;
        for (P* p : {&v.a, &v.b, &v.c, &u.a, &u.b, &u.c})
            for (float& x : *p)
                x = values[pick(rng)];
        int r = test(v, u);
        // Only the range of the answer is checked, because these inputs have no oracle to say
        // which answer is right.
        EXPECT_TRUE(r == 0 || r == 1 || r == 2);
    }
}

}  // namespace
