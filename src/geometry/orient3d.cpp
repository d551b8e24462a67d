#include "geometry/orient3d.h"

#include <cmath>

namespace {

// Half a unit in the last place of 1.0 in double, and the error bound of the
// double evaluation of a 3 x 3 determinant of differences (Shewchuk's
// o3derrboundA).
constexpr double kEpsilon = 1.0 / 9007199254740992.0;  // 2^-53
constexpr double kErrorBoundA = (7.0 + 56.0 * kEpsilon) * kEpsilon;

// a + b = x + y exactly, |y| at most half a unit in the last place of x.
inline void TwoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

// a * b = x + y exactly.
inline void TwoProduct(double a, double b, double& x, double& y)
{
    x = a * b;
    y = std::fma(a, b, -x);
}

// Adds b to the expansion e[0..n) (components of increasing magnitude, none
// overlapping); zero components are dropped. Returns the new length.
int GrowExpansion(double* e, int n, double b)
{
    double q = b;
    int out = 0;
    for (int i = 0; i < n; ++i) {
        double sum, err;
        TwoSum(q, e[i], sum, err);
        q = sum;
        if (err != 0.0)
            e[out++] = err;
    }
    if (q != 0.0)
        e[out++] = q;
    return out;
}

}  // namespace

double Orient3dApprox(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p, double* errorBound)
{
    // Shewchuk's orient3d(a, b, c, p) is det[a - p; b - p; c - p], positive
    // when p lies below the counter-clockwise triangle; ours is its negative.
    const double adx = double(a.x) - p.x, bdx = double(b.x) - p.x, cdx = double(c.x) - p.x;
    const double ady = double(a.y) - p.y, bdy = double(b.y) - p.y, cdy = double(c.y) - p.y;
    const double adz = double(a.z) - p.z, bdz = double(b.z) - p.z, cdz = double(c.z) - p.z;

    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;

    const double det = adz * (bdxcdy - cdxbdy) + bdz * (cdxady - adxcdy) + cdz * (adxbdy - bdxady);
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * std::fabs(adz) +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * std::fabs(bdz) +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * std::fabs(cdz);
    if (errorBound)
        *errorBound = kErrorBoundA * permanent;
    return -det;
}

int Orient3dExactSign(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p)
{
    // det[a - p; b - p; c - p] = det4[a 1; b 1; c 1; p 1]
    //   = det3(a, b, c) - det3(a, b, p) + det3(a, c, p) - det3(b, c, p),
    // each det3 six signed triple products of float coordinates.
    double e[64];
    int n = 0;
    auto add3 = [&](const Vector3& u, const Vector3& v, const Vector3& w, double sign) {
        const double terms[6][3] = {
            {u.x, v.y, w.z}, {u.y, v.z, w.x}, {u.z, v.x, w.y},
            {u.x, v.z, w.y}, {u.y, v.x, w.z}, {u.z, v.y, w.x},
        };
        for (int t = 0; t < 6; ++t) {
            const double s = t < 3 ? sign : -sign;
            const double xy = terms[t][0] * terms[t][1];  // exact: two floats
            double hi, lo;
            TwoProduct(xy, terms[t][2], hi, lo);
            n = GrowExpansion(e, n, s * lo);
            n = GrowExpansion(e, n, s * hi);
        }
    };
    add3(a, b, c, 1.0);
    add3(a, b, p, -1.0);
    add3(a, c, p, 1.0);
    add3(b, c, p, -1.0);
    if (n == 0)
        return 0;
    // The largest component carries the sign; ours is the negative.
    return e[n - 1] > 0.0 ? -1 : 1;
}

int Orient3dSign(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p)
{
    double bound = 0.0;
    const double det = Orient3dApprox(a, b, c, p, &bound);
    if (det > bound)
        return 1;
    if (det < -bound)
        return -1;
    return Orient3dExactSign(a, b, c, p);
}
