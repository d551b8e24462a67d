// The orientation of a point against three points must have the exact sign
// for float inputs, whether the double evaluation decides it or the exact
// expansion does. The reference is integer arithmetic on coordinates that
// are whole multiples of 2^-24 (every float of that form is exact).

#include <cmath>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "geometry/orient3d.h"
#include "geometry/plane_side.h"

namespace {

using I128 = __int128;

// Sign of ((b - a) x (c - a)) . (p - a) on integer coordinates.
int ExactSign(const int64_t a[3], const int64_t b[3], const int64_t c[3], const int64_t p[3])
{
    I128 u[3], v[3], w[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = b[k] - a[k];
        v[k] = c[k] - a[k];
        w[k] = p[k] - a[k];
    }
    const I128 det = (u[1] * v[2] - u[2] * v[1]) * w[0] + (u[2] * v[0] - u[0] * v[2]) * w[1] +
                     (u[0] * v[1] - u[1] * v[0]) * w[2];
    return det > 0 ? 1 : (det < 0 ? -1 : 0);
}

Vector3 ToVector(const int64_t q[3], double unit)
{
    return Vector3(float(double(q[0]) * unit), float(double(q[1]) * unit), float(double(q[2]) * unit));
}

// Points of a plane, then moved off it by one unit in the last place or not
// at all: the double evaluation cannot tell most of these apart, the exact
// one must. The same points scaled by powers of two keep their sign.
TEST(Orient3d, SignIsExactForNearlyCoplanarPoints)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int64_t> coordinate(-(int64_t(1) << 23), int64_t(1) << 23);
    std::uniform_int_distribution<int64_t> step(-3, 3), nudge(-1, 1);
    const double units[] = {std::ldexp(1.0, -24), std::ldexp(1.0, -60), std::ldexp(1.0, 10), std::ldexp(1.0, 40)};
    int exactZero = 0, nonzero = 0, decidedExactly = 0;
    for (int iter = 0; iter < 4000; ++iter) {
        int64_t a[3], b[3], c[3], p[3];
        for (int k = 0; k < 3; ++k) {
            a[k] = coordinate(rng) / 8;
            b[k] = a[k] + coordinate(rng) / 64;
            c[k] = a[k] + coordinate(rng) / 64;
        }
        const int64_t s = step(rng), t = step(rng);
        for (int k = 0; k < 3; ++k)
            p[k] = a[k] + s * (b[k] - a[k]) + t * (c[k] - a[k]) + (iter % 2 ? nudge(rng) : 0);
        if (iter % 3 == 2) {
            // A short, nearly collinear triangle and a point far along its
            // line: a determinant of a few units against a rounding bound of
            // thousands, so the exact sum decides.
            for (int k = 0; k < 3; ++k) {
                b[k] = a[k] + step(rng);
                c[k] = a[k] + 2 * (b[k] - a[k]) + nudge(rng);
                p[k] = a[k] + (int64_t(1) << 19) * (b[k] - a[k]) + (iter % 2 ? nudge(rng) : 0);
            }
        }
        const int want = ExactSign(a, b, c, p);
        (want == 0 ? exactZero : nonzero) += 1;
        for (double unit : units) {
            const Vector3 fa = ToVector(a, unit), fb = ToVector(b, unit), fc = ToVector(c, unit),
                          fp = ToVector(p, unit);
            double bound = 0.0;
            const double det = Orient3dApprox(fa, fb, fc, fp, &bound);
            decidedExactly += want != 0 && !(std::fabs(det) > bound);
            ASSERT_EQ(Orient3dSign(fa, fb, fc, fp), want) << iter << " " << unit;
            ASSERT_EQ(Orient3dExactSign(fa, fb, fc, fp), want) << iter << " " << unit;
            // Against the plane with no band, only a point exactly in it is on it.
            ASSERT_EQ(TrianglePlane(fa, fb, fc).Side(fp, 0.0), want) << iter << " " << unit;
        }
    }
    EXPECT_GT(exactZero, 1000);
    EXPECT_GT(nonzero, 1000);
    EXPECT_GT(decidedExactly, 100);  // points off the plane that only the exact sum could place
}

// Random points in general position: the double evaluation decides, and it
// agrees with the exact sign.
TEST(Orient3d, FastPathAgreesWithExactSign)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int64_t> coordinate(-(int64_t(1) << 24), int64_t(1) << 24);
    for (int iter = 0; iter < 2000; ++iter) {
        int64_t q[4][3];
        for (auto& point : q)
            for (int64_t& x : point)
                x = coordinate(rng);
        const double unit = std::ldexp(1.0, -24);
        const Vector3 a = ToVector(q[0], unit), b = ToVector(q[1], unit), c = ToVector(q[2], unit),
                      p = ToVector(q[3], unit);
        double bound = 0.0;
        const double det = Orient3dApprox(a, b, c, p, &bound);
        const int want = ExactSign(q[0], q[1], q[2], q[3]);
        if (std::fabs(det) > bound) {
            ASSERT_EQ(det > 0 ? 1 : -1, want) << iter;
        }
        ASSERT_EQ(Orient3dSign(a, b, c, p), want) << iter;
    }
}

// The tie rule of the side test: within the band, the bound included, a
// point is on the plane; beyond it the sign decides. A triangle without a
// plane has every point on it.
TEST(Orient3d, SideKeepsTheBandInclusive)
{
    const TrianglePlane ground(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    const double band = 0.25;  // exact in float and double
    double d = 0.0;
    EXPECT_EQ(ground.Side(Vector3(0.3f, 0.3f, 0.25f), band, &d), 0);
    EXPECT_EQ(d, 0.25);
    EXPECT_EQ(ground.Side(Vector3(0.3f, 0.3f, -0.25f), band), 0);
    EXPECT_EQ(ground.Side(Vector3(0.3f, 0.3f, 0.5f), band), 1);
    EXPECT_EQ(ground.Side(Vector3(5, -7, -0.5f), band), -1);
    const TrianglePlane flat(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2));
    EXPECT_FALSE(flat.HasPlane());
    EXPECT_EQ(flat.Side(Vector3(0, 0, 9), 0.0), 0);
}

}  // namespace
