// Ear clipping with bridged holes: the triangles cover the polygon exactly
// (their areas add up to its area, none turns the wrong way), use only its
// points, and leave no sliver along runs of points on one straight edge.

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/polygon_triangulation.h"
#include "geometry/position_snap.h"

namespace {

const double kPi = 3.14159265358979323846;

struct Shape {
    std::string name;
    std::vector<PolygonPoint> points;
    std::vector<int32_t> outer;
    std::vector<std::vector<int32_t>> holes;
    double area;
};

std::vector<int32_t> AddLoop(Shape& s, const std::vector<PolygonPoint>& pts)
{
    std::vector<int32_t> loop;
    for (const PolygonPoint& p : pts) {
        loop.push_back(int32_t(s.points.size()));
        s.points.push_back(p);
    }
    return loop;
}

std::vector<PolygonPoint> Circle(double cx, double cy, double r, int n, bool clockwise)
{
    std::vector<PolygonPoint> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * kPi * (clockwise ? -i : i) / n;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return pts;
}

double RegularArea(int n, double r) { return 0.5 * n * r * r * std::sin(2.0 * kPi / n); }

// A block 2 * teeth wide and 3 high, with `teeth` slots 1 wide and 2 deep cut
// into its top: its area is 6 teeth - 2 teeth.
std::vector<PolygonPoint> Comb(int teeth)
{
    std::vector<PolygonPoint> pts = {{0, 0}, {2.0 * teeth, 0}, {2.0 * teeth, 3}};
    for (int i = teeth - 1; i >= 0; --i) {
        pts.push_back({2.0 * i + 1.5, 3});
        pts.push_back({2.0 * i + 1.5, 1});
        pts.push_back({2.0 * i + 0.5, 1});
        pts.push_back({2.0 * i + 0.5, 3});
    }
    pts.push_back({0, 3});
    return pts;
}

// The points with their coordinates rounded to float, as a cut face's points
// are. (Rounded through a float array: GCC 12 at -O2 can drop a rounding to
// float that is widened back at once in a vectorised loop.)
std::vector<PolygonPoint> InFloat(const std::vector<PolygonPoint>& pts)
{
    std::vector<float> xy;
    for (const PolygonPoint& p : pts) {
        xy.push_back(float(p.x));
        xy.push_back(float(p.y));
    }
    std::vector<PolygonPoint> out;
    for (size_t i = 0; i < pts.size(); ++i)
        out.push_back({double(xy[2 * i]), double(xy[2 * i + 1])});
    return out;
}

std::vector<Shape> Shapes()
{
    std::vector<Shape> shapes;
    {
        // A triangle with many points on its edges, as a cut triangle whose
        // neighbours were cut more finely.
        Shape s{"TriangleWithPointsOnItsEdges", {}, {}, {}, 0.5 * 4.0 * 3.0};
        std::vector<PolygonPoint> pts;
        for (int i = 0; i < 7; ++i)
            pts.push_back({4.0 * i / 7.0, 0.0});
        for (int i = 0; i < 5; ++i)
            pts.push_back({4.0 - 4.0 * i / 5.0, 3.0 * i / 5.0});
        for (int i = 0; i < 3; ++i)
            pts.push_back({0.0, 3.0 - 3.0 * i / 3.0});
        s.outer = AddLoop(s, pts);
        shapes.push_back(s);
    }
    {
        Shape s{"SquareWithOneHole", {}, {}, {}, 4.0 - RegularArea(12, 0.5)};
        s.outer = AddLoop(s, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
        s.holes.push_back(AddLoop(s, Circle(0.1, 0.2, 0.5, 12, true)));
        shapes.push_back(s);
    }
    {
        Shape s{"PlateWithTenHoles", {}, {}, {}, 8.0 - 10.0 * RegularArea(20, 0.25)};
        s.outer = AddLoop(s, {{-2, -1}, {2, -1}, {2, 1}, {-2, 1}});
        for (int i = 0; i < 10; ++i)
            s.holes.push_back(AddLoop(s, Circle(-1.5 + 0.75 * (i % 5), i < 5 ? -0.45 : 0.45, 0.25, 20, true)));
        shapes.push_back(s);
    }
    {
        // A comb: teeth that hide one another from most ears.
        Shape s{"Comb", {}, {}, {}, 30.0 - 5.0 * 2.0};
        s.outer = AddLoop(s, Comb(5));
        shapes.push_back(s);
    }
    {
        // A hole whose rightmost point lies on the outer loop's horizontal.
        // The outer loop: a 4 x 4 square with a triangle of area 1 on its
        // right side above y = 2; the hole: a triangle of area 1.
        Shape s{"HoleLevelWithACorner", {}, {}, {}, 17.0 - 1.0};
        s.outer = AddLoop(s, {{0, 0}, {4, 0}, {4, 2}, {5, 4}, {0, 4}});
        s.holes.push_back(AddLoop(s, {{1, 1.5}, {1, 2.5}, {3, 2}}));
        shapes.push_back(s);
    }
    // Long rings without holes, which are cut a lap at a time.
    {
        // A fine cap in float: most points lie within rounding of straight,
        // some a hair inside.
        Shape s{"FineCapInFloat", {}, {}, {}, 0.0};
        s.outer = AddLoop(s, InFloat(Circle(0.1, 0.05, 1.0, 4000, false)));
        s.area = 0.5 * LoopTwiceArea(s.points, s.outer);
        shapes.push_back(s);
    }
    {
        // A star: every other point reflex.
        Shape s{"StarOf300Points", {}, {}, {}, 0.0};
        std::vector<PolygonPoint> pts;
        for (int i = 0; i < 300; ++i) {
            const double a = 2.0 * kPi * i / 300.0, r = i % 2 ? 0.6 : 1.0;
            pts.push_back({3.0 + r * std::cos(a), -2.0 + r * std::sin(a)});
        }
        s.outer = AddLoop(s, pts);
        s.area = 0.5 * LoopTwiceArea(s.points, s.outer);
        shapes.push_back(s);
    }
    {
        Shape s{"CombOf40Teeth", {}, {}, {}, 80.0 * 3.0 - 40.0 * 2.0};
        s.outer = AddLoop(s, Comb(40));
        shapes.push_back(s);
    }
    return shapes;
}

double TwiceArea(const std::vector<PolygonPoint>& p, const std::array<int32_t, 3>& t)
{
    const PolygonPoint &a = p[size_t(t[0])], &b = p[size_t(t[1])], &c = p[size_t(t[2])];
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

TEST(PolygonTriangulation, TrianglesCoverThePolygon)
{
    for (const Shape& s : Shapes()) {
        std::vector<std::array<int32_t, 3>> tris;
        ASSERT_TRUE(TriangulatePolygon(s.points, s.outer, s.holes, 1e-9, &tris)) << s.name;
        size_t points = s.outer.size();
        for (const auto& h : s.holes)
            points += h.size();
        // n points in h + 1 loops: n + 2 h - 2 triangles.
        EXPECT_EQ(tris.size(), points + 2 * s.holes.size() - 2) << s.name;
        double sum = 0.0;
        for (const auto& t : tris) {
            const double twice = TwiceArea(s.points, t);
            EXPECT_GT(twice, 0.0) << s.name;
            sum += 0.5 * twice;
            for (int32_t i : t)
                EXPECT_TRUE(i >= 0 && i < int32_t(s.points.size())) << s.name;
        }
        EXPECT_NEAR(sum, s.area, 1e-9 * std::fabs(s.area)) << s.name;
    }
}

// Along a straight run of points no ear is cut whose middle point lies
// within `flat` of the line through the other two.
TEST(PolygonTriangulation, NoSliverAlongAStraightRun)
{
    const Shape s = Shapes()[0];
    std::vector<std::array<int32_t, 3>> tris;
    const double flat = 1e-6;
    ASSERT_TRUE(TriangulatePolygon(s.points, s.outer, {}, flat, &tris));
    for (const auto& t : tris) {
        double longest = 0.0;
        for (int k = 0; k < 3; ++k) {
            const PolygonPoint &a = s.points[size_t(t[size_t(k)])], &b = s.points[size_t(t[size_t((k + 1) % 3)])];
            longest = std::max(longest, std::hypot(b.x - a.x, b.y - a.y));
        }
        EXPECT_GT(TwiceArea(s.points, t) / longest, flat);
    }
}

TEST(PolygonTriangulation, RejectsWhatIsNoPolygon)
{
    std::vector<PolygonPoint> pts = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<std::array<int32_t, 3>> tris = {{7, 7, 7}};
    EXPECT_FALSE(TriangulatePolygon(pts, {0, 1, 2, 9}, {}, 0.0, &tris));  // an index out of range
    EXPECT_FALSE(TriangulatePolygon(pts, {0, 1}, {}, 0.0, &tris));        // two points
    EXPECT_FALSE(TriangulatePolygon(pts, {0, 3, 2, 1}, {}, 0.0, &tris));  // clockwise outer loop
    EXPECT_FALSE(TriangulatePolygon(pts, {0, 1, 2, 3}, {}, 0.0, nullptr));
    ASSERT_EQ(tris.size(), 1u);  // left as it was
    EXPECT_EQ(tris[0][0], 7);
    EXPECT_DOUBLE_EQ(LoopTwiceArea(pts, {0, 1, 2, 3}), 2.0);
}

// Snapping: representatives lie more than the snap distance apart, every
// position within it of its own, exact duplicates share one, and the
// distance follows the call's bands and the rounding of the coordinates.
TEST(PositionSnap, RepresentativesAndDistance)
{
    std::vector<Vector3> pts;
    for (int i = 0; i < 200; ++i) {
        const float t = float(i) * 0.01f;
        pts.push_back(Vector3(t, 0.5f * t, 0.0f));
        pts.push_back(Vector3(t + 2e-6f, 0.5f * t - 1e-6f, 1e-6f));  // a near twin
        pts.push_back(Vector3(t, 0.5f * t, 0.0f));                    // an exact twin
    }
    // A call whose solids reach 2 units from the centre: bands of 2e-5.
    const tol::Scale scale(2.0, 2.0);
    const double d = SnapDistance(scale, 1.99);
    EXPECT_NEAR(d, tol::kSnapOfPlaneSide * 2e-5, 1e-12);
    std::vector<int32_t> reps;
    const std::vector<int32_t> id = SnapPositions(pts, d, &reps);
    ASSERT_EQ(id.size(), pts.size());
    EXPECT_EQ(reps.size(), 200u);
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vector3& r = pts[size_t(reps[size_t(id[i])])];
        EXPECT_LE((pts[i] - r).length(), d * (1.0 + 1e-6));
        if (i % 3 == 2) {
            EXPECT_EQ(id[i], id[i - 2]);
        }
    }
    for (size_t i = 0; i + 1 < reps.size(); ++i)
        EXPECT_GT((pts[size_t(reps[i + 1])] - pts[size_t(reps[i])]).length(), d);

    // Far from the origin the rounding of the coordinates sets the distance.
    EXPECT_GE(SnapDistance(scale, 10000.0), 4.0 * 1.19209e-7 * 10000.0);
    EXPECT_EQ(SnapDistance(tol::Scale(2.0, 2.0), 1.0), SnapDistance(scale, 1.99));
}

}  // namespace
