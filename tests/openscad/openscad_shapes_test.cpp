// OpenSCAD's tessellation: the fragment rule, and every shape closed,
// outward and of the volume of the polyhedron it is meant to be, computed
// here from the layout in closed form.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "openscad_shapes.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double Volume(const SolidMesh& m)
{
    double v = 0.0;
    for (const auto& t : m.triangles) {
        const auto& a = m.points[size_t(t[0])];
        const auto& b = m.points[size_t(t[1])];
        const auto& c = m.points[size_t(t[2])];
        v += a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    return v / 6.0;
}

// Every edge used exactly twice, in opposite directions, and no triangle
// with two corners at one point.
void ExpectClosed(const SolidMesh& m)
{
    std::map<std::pair<int32_t, int32_t>, int> directed;
    for (const auto& t : m.triangles) {
        for (int k = 0; k < 3; ++k) {
            ASSERT_NE(t[size_t(k)], t[size_t((k + 1) % 3)]);
            ++directed[{t[size_t(k)], t[size_t((k + 1) % 3)]}];
        }
    }
    for (const auto& e : directed) {
        EXPECT_EQ(e.second, 1) << e.first.first << "-" << e.first.second;
        EXPECT_EQ(directed.count({e.first.second, e.first.first}), 1u) << e.first.first << "-" << e.first.second;
    }
    EXPECT_GT(Volume(m), 0.0);
}

// Area of the regular polygon of n corners on a circle of radius r.
double PolygonArea(double r, int n) { return 0.5 * n * r * r * std::sin(2.0 * kPi / n); }

TEST(OpenScadShapes, FragmentRule)
{
    const struct {
        double r, fn, fa, fs;
        int fragments;
    } cases[] = {
        {1e-7, 50, 12, 2, 3},    // below the finest grid
        {5, 2, 12, 2, 3},        // $fn below 3
        {5, 7.9, 12, 2, 7},      // $fn taken whole
        {1, 0, 12, 2, 5},        // at least five
        {10, 0, 12, 2, 30},      // 360 / $fa
        {5, 0, 12, 2, 16},       // 2 pi r / $fs = 15.7
        {3, 0, 5, 0.5, 38},      // 37.7
        {3, 0, 0.001, 0.001, 1885},   // $fa and $fs taken as at least 0.01: 2 pi 3 / 0.01
    };
    for (const auto& c : cases) {
        FragmentSettings f;
        f.fn = c.fn;
        f.fa = c.fa;
        f.fs = c.fs;
        EXPECT_EQ(FragmentsFor(c.r, f), c.fragments) << c.r << " " << c.fn << " " << c.fa << " " << c.fs;
    }
    FragmentSettings huge;
    huge.fn = 1e12;
    EXPECT_THROW(FragmentsFor(1.0, huge), ShapeError);
}

TEST(OpenScadShapes, ExactAnglesMeetTheAxes)
{
    EXPECT_EQ(CosDegrees(90), 0.0);
    EXPECT_EQ(SinDegrees(180), 0.0);
    EXPECT_EQ(SinDegrees(-90), -1.0);
    EXPECT_EQ(SinDegrees(390), 0.5);
    EXPECT_EQ(CosDegrees(60), 0.5);
    const Path2 square = CirclePath(2.0, 4);
    EXPECT_EQ(square[1][0], 0.0);
    EXPECT_EQ(square[2][1], 0.0);
}

TEST(OpenScadShapes, SphereRingsAndVolume)
{
    for (int f : {3, 4, 7, 16, 31}) {
        SCOPED_TRACE(f);
        const double r = 2.5;
        const SolidMesh m = SphereMesh(r, f);
        ExpectClosed(m);
        const int rings = (f + 1) / 2;
        ASSERT_EQ(m.points.size(), size_t(rings * f));
        // The highest ring half a ring below the pole; bands between rings are frustums.
        EXPECT_NEAR(m.points[0][2], r * std::cos(kPi * 0.5 / rings), 1e-12);
        double v = 0.0;
        for (int i = 0; i + 1 < rings; ++i) {
            const double p0 = kPi * (i + 0.5) / rings, p1 = kPi * (i + 1.5) / rings;
            const double a0 = PolygonArea(r * std::sin(p0), f), a1 = PolygonArea(r * std::sin(p1), f);
            v += (r * std::cos(p0) - r * std::cos(p1)) / 3.0 * (a0 + a1 + std::sqrt(a0 * a1));
        }
        EXPECT_NEAR(Volume(m), v, 1e-12 * v);
    }
}

TEST(OpenScadShapes, CylindersConesAndCubes)
{
    const struct {
        double r1, r2, h;
        bool center;
        int f;
    } cases[] = {{1, 1, 3, false, 5}, {2, 1, 3, true, 12}, {0, 3, 2, false, 7}, {3, 0, 2, true, 30}};
    for (const auto& c : cases) {
        const SolidMesh m = CylinderMesh(c.r1, c.r2, c.h, c.center, c.f);
        ExpectClosed(m);
        const double a1 = PolygonArea(c.r1, c.f), a2 = PolygonArea(c.r2, c.f);
        const double v = c.h / 3.0 * (a1 + a2 + std::sqrt(a1 * a2));
        EXPECT_NEAR(Volume(m), v, 1e-12 * v);
        double lo = 1e9, hi = -1e9;
        for (const auto& p : m.points) {
            lo = std::min(lo, p[2]);
            hi = std::max(hi, p[2]);
        }
        EXPECT_EQ(lo, c.center ? -c.h / 2 : 0.0);
        EXPECT_EQ(hi, c.center ? c.h / 2 : c.h);
        EXPECT_EQ(m.points.size(), size_t(2 * c.f - (c.r1 == 0 || c.r2 == 0 ? c.f - 1 : 0)));
    }
    const double size[3] = {1, 2, 3};
    const SolidMesh cube = CubeMesh(size, true);
    ExpectClosed(cube);
    EXPECT_DOUBLE_EQ(Volume(cube), 6.0);
}

TEST(OpenScadShapes, LinearExtrusions)
{
    // An L outline (not convex) of area 5.
    const Path2 ell = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 2}, {0, 2}};
    const double area = 0.5 * OutlineTwiceArea(ell);
    ASSERT_DOUBLE_EQ(area, 5.0);
    const struct {
        double twist;
        int slices;
        double sx, sy;
        bool center;
        double volume;  // NaN: only closed and positive
    } cases[] = {
        {0, 1, 1, 1, false, 5.0 * 3},
        {0, 4, 1, 1, true, 5.0 * 3},
        {0, 1, 0.5, 0.5, false, 5.0 * 3 * (1 + 0.5 + 0.25) / 3},  // a frustum
        {0, 1, 0, 0, false, 5.0 * 3 / 3},                         // to an apex
        {60, 5, 1, 1, false, std::nan("")},
        {-60, 5, 1.5, 0.5, false, std::nan("")},
    };
    for (const auto& c : cases) {
        LinearExtrusion e;
        e.height = 3;
        e.twist = c.twist;
        e.slices = c.slices;
        e.scale[0] = c.sx;
        e.scale[1] = c.sy;
        e.center = c.center;
        const SolidMesh m = ExtrudeLinearly(ell, e);
        SCOPED_TRACE(c.twist);
        ExpectClosed(m);
        if (!std::isnan(c.volume)) {
            EXPECT_NEAR(Volume(m), c.volume, 1e-12 * c.volume);
        }
        EXPECT_EQ(m.points.size(), ell.size() * size_t(c.slices) + (c.sx == 0 ? 1 : ell.size()));
    }
    LinearExtrusion flat;
    flat.scale[0] = 0;
    EXPECT_THROW(ExtrudeLinearly(ell, flat), ShapeError);
}

TEST(OpenScadShapes, DefaultSlices)
{
    FragmentSettings f;  // $fa 12, $fs 2
    LinearExtrusion e;
    e.height = 2;
    EXPECT_EQ(DefaultSlices(e, 2.236, 0, f), 1);
    e.twist = 100;  // helix over r = 2.236: length 4.39, / $fs = 2.19
    EXPECT_EQ(DefaultSlices(e, std::sqrt(5.0), 0, f), 3);
    e.twist = -720;
    EXPECT_EQ(DefaultSlices(e, std::sqrt(5.0), 0, f), 15);
    e.twist = 100;  // a far corner: 100 / $fa = 8.3
    EXPECT_EQ(DefaultSlices(e, 22.36, 0, f), 9);
    f.fn = 10;
    EXPECT_EQ(DefaultSlices(e, 22.36, 0, f), 3);
    f.fn = 0;
    e.twist = 0;
    e.scale[0] = 2;
    e.scale[1] = 0.5;  // the corner (2, 1) moves by (2, -0.5)
    EXPECT_EQ(DefaultSlices(e, 0, std::hypot(2.0, 0.5), f), 2);
    e.twist = 10;
    EXPECT_THROW(DefaultSlices(e, 1, 1, f), ShapeError);
}

TEST(OpenScadShapes, RotateExtrusions)
{
    // A rectangle [3, 4] x [0, 2] turned: an annular prism of regular polygons.
    const Path2 rect = {{3, 0}, {4, 0}, {4, 2}, {3, 2}};
    for (int f : {3, 5, 8, 40}) {
        RotateExtrusion e;
        e.fragments = f;
        const SolidMesh m = ExtrudeRotationally(rect, e);
        ExpectClosed(m);
        const double v = 2.0 * (PolygonArea(4, f) - PolygonArea(3, f));
        EXPECT_NEAR(Volume(m), v, 1e-12 * v);
        // The first ring at 180 degrees.
        EXPECT_DOUBLE_EQ(m.points[0][0], -3.0);
    }
    // A part turn: floor(F angle / 360) steps, each a wedge of the annulus.
    for (double angle : {90.0, 100.0, -135.0, 10.0}) {
        RotateExtrusion e;
        e.fragments = 8;
        e.angle = angle;
        const SolidMesh m = ExtrudeRotationally(rect, e);
        ExpectClosed(m);
        const int steps = std::max(int(std::floor(8 * std::fabs(angle) / 360)), 1);
        const double wedge = std::sin(std::fabs(angle) / steps * kPi / 180) / 2;
        const double v = 2.0 * steps * wedge * (16 - 9);
        EXPECT_NEAR(Volume(m), v, 1e-12 * v) << angle;
        EXPECT_EQ(m.points.size(), 4u * size_t(steps + 1));
    }
    // A profile touching the axis: its corners there are one point each.
    const Path2 cone = {{0, 0}, {2, 0}, {0, 3}};
    RotateExtrusion e;
    e.fragments = 6;
    const SolidMesh m = ExtrudeRotationally(cone, e);
    ExpectClosed(m);
    EXPECT_EQ(m.points.size(), 8u);
    EXPECT_NEAR(Volume(m), 3.0 / 3.0 * PolygonArea(2, 6), 1e-12);
}

TEST(OpenScadShapes, TriangulatesOutlinesThatAreNotConvex)
{
    const Path2 outlines[] = {
        {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 2}, {0, 2}},
        {{0, 0}, {2, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}},           // a corner on an edge, a notch
        {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}},  // a U
    };
    for (const Path2& p : outlines) {
        const auto tris = TriangulatePolygon(p);
        ASSERT_EQ(tris.size(), p.size() - 2);
        double sum = 0.0;
        for (const auto& t : tris) {
            const double a = 0.5 * OutlineTwiceArea({p[size_t(t[0])], p[size_t(t[1])], p[size_t(t[2])]});
            EXPECT_GT(a, 0.0);
            sum += a;
        }
        EXPECT_NEAR(sum, 0.5 * OutlineTwiceArea(p), 1e-12);
    }
}

}  // namespace
