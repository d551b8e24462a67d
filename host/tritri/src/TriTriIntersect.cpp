// Triangle-triangle overlap after Tomas Moller, "A Fast Triangle-Triangle
// Intersection Test", Journal of Graphics Tools 2(2), 1997, in the variant
// without divisions.
//
// Outline for triangles V and U with planes pV and pU:
//   1. Signed distances of U's corners to pV; all on one side: no contact.
//   2. The same for V's corners against pU.
//   3. Otherwise both triangles cross the line L where the planes meet. Each
//      triangle covers one interval of L; they touch exactly when the two
//      intervals overlap. The interval ends are A + B / X on the axis along
//      which L is longest; multiplying every end by the product of all the
//      X terms compares them without a single division.
//   4. When one triangle's corners are all at distance zero from the other's
//      plane, the triangles are coplanar and are compared in 2-D, projected
//      onto the axis plane where they have the largest area: edge against
//      edge, then a corner of each inside the other.
//
// All of it runs in double precision on the float corners. Where our choices
// go beyond the paper (scale-relative zero, the coplanar verdict, degenerate
// triangles) the header says what they are.

#include <meshcsg/TriTriIntersect.h>

#include <algorithm>
#include <cmath>

#include <meshcsg/Plane.h>
#include <meshcsg/Radian.h>
#include <meshcsg/Vector3.h>

namespace {

// A corner's distance to the other plane counts as zero up to this times the
// scale of the pair, max(1, largest absolute coordinate of the six corners).
constexpr double kZeroDistanceRelative = 1e-6;
// A triangle lies in another's plane when each of its corners is at most this
// far from that plane (unit normal, float distance widened to double).
constexpr double kInPlaneDistance = 1e-5;
// Coplanar triangles must also face the same or the opposite way within this
// angle, radian.
constexpr float kParallelAngle = 1e-5f;
// Two triangles whose boxes are apart on one axis by more than this times
// (kInPlaneDistance + kZeroDistanceRelative * scale) do not touch. The tree
// library pads its boxes by at least as much, so it never misses a pair that
// this test reports.
constexpr double kBoxGapFactor = 2.0;
// Relative slack of a sign decision against the rounding of its terms.
constexpr double kSignRelative = 1e-12;
// Relative slack when comparing interval ends on the line of intersection.
constexpr double kIntervalRelative = 1e-10;

struct D3 {
    double x, y, z;
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

D3 load(const float p[3]) { return D3{p[0], p[1], p[2]}; }
D3 sub(const D3& a, const D3& b) { return D3{a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 cross(const D3& a, const D3& b)
{
    return D3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double norm(const D3& a) { return std::sqrt(dot(a, a)); }
bool isZero(const D3& a) { return a.x == 0.0 && a.y == 0.0 && a.z == 0.0; }

float min3(float a, float b, float c) { return std::min(std::min(a, b), c); }
float max3(float a, float b, float c) { return std::max(std::max(a, b), c); }

int largestAxis(const D3& a)
{
    double ax = std::fabs(a.x), ay = std::fabs(a.y), az = std::fabs(a.z);
    if (ax >= ay && ax >= az)
        return 0;
    return ay >= az ? 1 : 2;
}

// --- 2-D predicates in the projection plane -------------------------------

struct P2 {
    double u, v;
};

// Sign of the turn a -> b -> c, 0 within the rounding of its two products.
int turn(const P2& a, const P2& b, const P2& c)
{
    double t1 = (b.u - a.u) * (c.v - a.v);
    double t2 = (b.v - a.v) * (c.u - a.u);
    double det = t1 - t2;
    double slack = kSignRelative * (std::fabs(t1) + std::fabs(t2));
    if (det > slack)
        return 1;
    if (det < -slack)
        return -1;
    return 0;
}

// Closed segments pq and rs share a point (touching ends included).
bool segmentsMeet(const P2& p, const P2& q, const P2& r, const P2& s)
{
    int o1 = turn(p, q, r), o2 = turn(p, q, s), o3 = turn(r, s, p), o4 = turn(r, s, q);
    if (o1 == 0 && o2 == 0 && o3 == 0 && o4 == 0) {
        // All four points on one line (or a segment shrunk to a point): the
        // segments meet when their extents overlap on both axes.
        return std::max(std::min(p.u, q.u), std::min(r.u, s.u)) <= std::min(std::max(p.u, q.u), std::max(r.u, s.u)) &&
               std::max(std::min(p.v, q.v), std::min(r.v, s.v)) <= std::min(std::max(p.v, q.v), std::max(r.v, s.v));
    }
    return o1 * o2 <= 0 && o3 * o4 <= 0;
}

// p inside the closed triangle abc of either orientation.
bool insideTriangle(const P2& p, const P2& a, const P2& b, const P2& c)
{
    int s1 = turn(a, b, p), s2 = turn(b, c, p), s3 = turn(c, a, p);
    bool pos = s1 > 0 || s2 > 0 || s3 > 0;
    bool neg = s1 < 0 || s2 < 0 || s3 < 0;
    return !(pos && neg);
}

// Coplanar triangles overlap (touching counts): projected along the largest
// component of the normal n, where their projected area is largest.
bool coplanarOverlap(const D3 V[3], const D3 U[3], const D3& n)
{
    int drop = largestAxis(n);
    int a0 = drop == 0 ? 1 : 0;
    int a1 = drop == 2 ? 1 : 2;
    P2 v[3], u[3];
    for (int k = 0; k < 3; ++k) {
        v[k] = P2{V[k][a0], V[k][a1]};
        u[k] = P2{U[k][a0], U[k][a1]};
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (segmentsMeet(v[i], v[(i + 1) % 3], u[j], u[(j + 1) % 3]))
                return true;
    // No edges meet: one triangle lies wholly inside the other, or apart.
    return insideTriangle(v[0], u[0], u[1], u[2]) || insideTriangle(u[0], v[0], v[1], v[2]);
}

// --- degenerate triangles --------------------------------------------------

// The longest edge of a triangle whose corners are collinear: the segment
// that the triangle has shrunk to (a point when all corners coincide).
void longestEdge(const D3 T[3], D3& a, D3& b)
{
    int best = 0;
    double bestLen = -1.0;
    for (int i = 0; i < 3; ++i) {
        double len = dot(sub(T[(i + 1) % 3], T[i]), sub(T[(i + 1) % 3], T[i]));
        if (len > bestLen) {
            bestLen = len;
            best = i;
        }
    }
    a = T[best];
    b = T[(best + 1) % 3];
}

// Segment ab against the proper triangle T with face normal n: 1 on contact,
// 0 otherwise. A degenerate triangle has no plane, so contact is never called
// coplanar.
int segmentTriangle(const D3& a, const D3& b, const D3 T[3], const D3& n, double scale)
{
    double zero = kZeroDistanceRelative * scale * norm(n);
    double da = dot(n, sub(a, T[0]));
    double db = dot(n, sub(b, T[0]));
    if (std::fabs(da) <= zero)
        da = 0.0;
    if (std::fabs(db) <= zero)
        db = 0.0;
    if (da * db > 0.0)
        return 0;
    if (da == 0.0 && db == 0.0) {
        // The segment lies in T's plane: a triangle with a repeated corner
        // stands for it in the 2-D test.
        D3 S[3] = {a, b, b};
        return coplanarOverlap(S, T, n) ? 1 : 0;
    }
    // The segment crosses T's plane; its line passes through T when the three
    // signed volumes spanned with T's edges do not disagree in sign.
    D3 r = sub(b, a);
    bool pos = false, neg = false;
    for (int i = 0; i < 3; ++i) {
        D3 p = sub(T[i], a), q = sub(T[(i + 1) % 3], a);
        double vol = dot(r, cross(p, q));
        double slack = kSignRelative * norm(r) * norm(p) * norm(q);
        pos = pos || vol > slack;
        neg = neg || vol < -slack;
    }
    return pos && neg ? 0 : 1;
}

// --- the interval test on the line of intersection --------------------------

// One triangle's interval on the intersection line, in the form whose ends
// are A + B / X0 and A + C / X1: the corner alone on its side of the other
// plane gives A, the two others B, C, X0, X1. False when all three distances
// are zero (coplanar).
bool intervalTerms(const double p[3], const double d[3], double& A, double& B, double& C, double& X0, double& X1)
{
    auto take = [&](int lone, int i, int j) {
        A = p[lone];
        B = (p[i] - p[lone]) * d[lone];
        C = (p[j] - p[lone]) * d[lone];
        X0 = d[lone] - d[i];
        X1 = d[lone] - d[j];
    };
    if (d[0] * d[1] > 0.0)
        take(2, 0, 1);  // corners 0 and 1 on one side, 2 on the other or on the plane
    else if (d[0] * d[2] > 0.0)
        take(1, 0, 2);
    else if (d[1] * d[2] > 0.0 || d[0] != 0.0)
        take(0, 1, 2);
    else if (d[1] != 0.0)
        take(1, 0, 2);
    else if (d[2] != 0.0)
        take(2, 0, 1);
    else
        return false;
    return true;
}

// Distances of T's corners to the plane through P0 with normal n, with values
// within the scale-relative zero band set to exactly zero. Returns true when
// all three lie strictly on one side.
bool distancesOneSide(const D3 T[3], const D3& P0, const D3& n, double zero, double d[3])
{
    for (int k = 0; k < 3; ++k) {
        d[k] = dot(n, sub(T[k], P0));
        if (std::fabs(d[k]) <= zero)
            d[k] = 0.0;
    }
    return d[0] * d[1] > 0.0 && d[0] * d[2] > 0.0;
}

// The library's own in-plane rule, in its own float arithmetic: both unit
// normals exist and are parallel or opposite within kParallelAngle, and every
// corner of each triangle is within kInPlaneDistance of the other's plane.
bool liesInOnePlane(const float* V[3], const float* U[3])
{
    Vector3 v[3], u[3];
    for (int k = 0; k < 3; ++k) {
        v[k] = Vector3(V[k][0], V[k][1], V[k][2]);
        u[k] = Vector3(U[k][0], U[k][1], U[k][2]);
    }
    Plane pv(v[0], v[1], v[2]);
    Plane pu(u[0], u[1], u[2]);
    const Radian angle(kParallelAngle);
    if (!pv.normal.directionEquals(pu.normal, angle) && !pv.normal.directionEquals(-pu.normal, angle))
        return false;  // also false for a zero normal
    for (int k = 0; k < 3; ++k) {
        if (!(std::fabs(static_cast<double>(pv.getDistance(u[k]))) <= kInPlaneDistance))
            return false;
        if (!(std::fabs(static_cast<double>(pu.getDistance(v[k]))) <= kInPlaneDistance))
            return false;
    }
    return true;
}

}  // namespace

namespace {

// Everything after the box reject, kept out of line so that the common
// rejected call stays short.
__attribute__((noinline)) int exactTest(const float* V0, const float* V1, const float* V2, const float* U0,
                                        const float* U1, const float* U2, double scale)
{
    const float* fv[3] = {V0, V1, V2};
    const float* fu[3] = {U0, U1, U2};
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(fv[k][c]) || !std::isfinite(fu[k][c]))
                return 0;
    const D3 V[3] = {load(V0), load(V1), load(V2)};
    const D3 U[3] = {load(U0), load(U1), load(U2)};

    const D3 nV = cross(sub(V[1], V[0]), sub(V[2], V[0]));
    const D3 nU = cross(sub(U[1], U[0]), sub(U[2], U[0]));
    const bool flatV = isZero(nV), flatU = isZero(nU);
    if (flatV && flatU)
        return 0;  // two segments or points: no area that could be lost
    if (flatV || flatU) {
        D3 a, b;
        longestEdge(flatV ? V : U, a, b);
        return flatV ? segmentTriangle(a, b, U, nU, scale) : segmentTriangle(a, b, V, nV, scale);
    }

    // Early rejects: one triangle wholly on one side of the other's plane,
    // first beyond the in-plane band (with room for the float rounding of the
    // library's own distances), where the pair can be neither coplanar nor
    // touching; this is the common case and costs no square root of a float.
    const double lenV = norm(nV), lenU = norm(nU);
    const double band = kInPlaneDistance + kZeroDistanceRelative * scale;
    double du[3], dv[3];
    if (distancesOneSide(U, V[0], nV, band * lenV, du) || distancesOneSide(V, U[0], nU, band * lenU, dv))
        return 0;

    if (liesInOnePlane(fv, fu) && coplanarOverlap(V, U, nV))
        return 2;

    // The same rejects with the scale-relative zero of the interval test.
    if (distancesOneSide(U, V[0], nV, kZeroDistanceRelative * scale * lenV, du))
        return 0;
    if (distancesOneSide(V, U[0], nU, kZeroDistanceRelative * scale * lenU, dv))
        return 0;

    // Project onto the coordinate axis along which the intersection line runs
    // most steeply; the order of points on the line is kept.
    const int axis = largestAxis(cross(nV, nU));
    const double vp[3] = {V[0][axis], V[1][axis], V[2][axis]};
    const double up[3] = {U[0][axis], U[1][axis], U[2][axis]};

    double a, b, c, x0, x1, d, e, f, y0, y1;
    if (!intervalTerms(vp, dv, a, b, c, x0, x1) || !intervalTerms(up, du, d, e, f, y0, y1)) {
        // In one plane within the scale-relative zero, but not by the
        // library's in-plane rule: touching, yet not coplanar for it.
        return coplanarOverlap(V, U, nV) ? 1 : 0;
    }

    const double xx = x0 * x1, yy = y0 * y1, xxyy = xx * yy;
    const double t[6] = {a * xxyy, b * x1 * yy, c * x0 * yy, d * xxyy, e * xx * y1, f * xx * y0};
    double i1[2] = {t[0] + t[1], t[0] + t[2]};
    double i2[2] = {t[3] + t[4], t[3] + t[5]};
    if (i1[0] > i1[1])
        std::swap(i1[0], i1[1]);
    if (i2[0] > i2[1])
        std::swap(i2[0], i2[1]);
    double magnitude = 0.0;
    for (double v : t)
        magnitude = std::max(magnitude, std::fabs(v));
    const double slack = kIntervalRelative * magnitude;
    if (i1[1] < i2[0] - slack || i2[1] < i1[0] - slack)
        return 0;
    return 1;
}

}  // namespace

extern "C" int nodiv_tri_tri_intersect(const float V0[3], const float V1[3], const float V2[3], const float U0[3],
                                       const float U1[3], const float U2[3])
{
    if (!V0 || !V1 || !V2 || !U0 || !U1 || !U2)
        return 0;
    // Bounding boxes first: most pairs of two meshes lie far apart. Any
    // contact that the tests below report lies within the in-plane band and
    // the relative zero of each other, so a wider gap on one axis means none.
    float lo[2][3], hi[2][3];
    float big = 1.0f;
    for (int c = 0; c < 3; ++c) {
        lo[0][c] = min3(V0[c], V1[c], V2[c]);
        hi[0][c] = max3(V0[c], V1[c], V2[c]);
        lo[1][c] = min3(U0[c], U1[c], U2[c]);
        hi[1][c] = max3(U0[c], U1[c], U2[c]);
        big = std::max(big, std::max(std::max(-lo[0][c], hi[0][c]), std::max(-lo[1][c], hi[1][c])));
    }
    const double scale = big;
    const double gapLimit = kBoxGapFactor * (kInPlaneDistance + kZeroDistanceRelative * scale);
    for (int c = 0; c < 3; ++c) {
        double gap = std::max(double(lo[1][c]) - double(hi[0][c]), double(lo[0][c]) - double(hi[1][c]));
        if (gap > gapLimit)
            return 0;
    }
    return exactTest(V0, V1, V2, U0, U1, U2, scale);
}
