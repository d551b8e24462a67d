// Ray-triangle hit after Tomas Moller and Ben Trumbore, "Fast, Minimum
// Storage Ray/Triangle Intersection", Journal of Graphics Tools 2(1), 1997.
//
// The hit point is written as origin + t * dir = (1 - u - v) v0 + u v1 + v v2.
// Solving by Cramer's rule with the edges e1 = v1 - v0, e2 = v2 - v0 and
// s = origin - v0 gives, with p = dir x e2 and q = s x e1,
//   det = e1 . p,  u = (s . p) / det,  v = (dir . q) / det,  t = (e2 . q) / det.
// det is minus dir . ((v1 - v0) x (v2 - v0)): positive when the ray meets the
// front face. Everything is computed in double precision on the float input.

#include <meshcsg/RayTriangle.h>

#include <cmath>

namespace {

// Barycentric slack: a ray through a shared edge or corner must hit at least
// one of the triangles meeting there even after rounding.
constexpr double kBarycentricSlack = 1e-7;
// A ray counts as parallel to the plane when |det| is at most this fraction
// of |dir| |e1| |e2| (the sine of the angle between ray and plane, roughly).
constexpr double kParallelRelative = 1e-12;

struct D3 {
    double x, y, z;
};

D3 load(const Vector3& v) { return D3{v.x, v.y, v.z}; }
D3 sub(const D3& a, const D3& b) { return D3{a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 cross(const D3& a, const D3& b)
{
    return D3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double norm(const D3& a) { return std::sqrt(dot(a, a)); }

}  // namespace

int IntersectRayTriangle(Vector3 origin, Vector3 direction, Vector3 v0, Vector3 v1, Vector3 v2, Vector3* hit,
                         int flags)
{
    const D3 o = load(origin), dir = load(direction), p0 = load(v0);
    const D3 e1 = sub(load(v1), p0), e2 = sub(load(v2), p0);
    const D3 p = cross(dir, e2);
    const double det = dot(e1, p);
    const double limit = kParallelRelative * norm(dir) * norm(e1) * norm(e2);
    // Written so that a NaN anywhere rejects: a zero direction, a degenerate
    // triangle and a ray in the triangle's plane all leave |det| <= limit.
    if (!(std::fabs(det) > limit))
        return 0;
    if ((flags & RAYTRI_CULL_BACK) && !(det > 0.0))
        return 0;

    const D3 s = sub(o, p0);
    const D3 q = cross(s, e1);
    const double inv = 1.0 / det;
    const double u = dot(s, p) * inv;
    const double v = dot(dir, q) * inv;
    const double t = dot(e2, q) * inv;
    if (!(u >= -kBarycentricSlack && v >= -kBarycentricSlack && u + v <= 1.0 + kBarycentricSlack))
        return 0;
    if (!(t >= 0.0))
        return 0;  // behind the origin
    if (hit)
        *hit = origin + direction * static_cast<float>(t);
    return 1;
}
