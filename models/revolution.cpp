// Solids of revolution about the Z axis: the UV sphere, cylinders and cones,
// the torus and the revolution of a user's profile all turn a polygon of the
// (r, z) half-plane, counter-clockwise, in n steps.
//
// Seen from outside, a quad between profile points a -> b (in the profile's
// order) and steps k -> k + 1 runs a_k, a_k+1, b_k+1, b_k: for a
// counter-clockwise profile the solid lies left of a -> b, and the turn
// carries that side into the screen. Every such quad is flat (its two rings'
// chords are parallel), so the split into triangles changes no volume.

#include <algorithm>
#include <cmath>
#include <vector>

#include "mesh_builder.h"
#include "primitive_checks.h"
#include "primitives.h"
#include "simple_polygon.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Profile edges and how many triangles each step of the turn adds.
int64_t trianglesPerStep(const std::vector<Point2>& profile)
{
    int64_t count = 0;
    for (size_t i = 0; i < profile.size(); ++i) {
        const Point2 &a = profile[i], &b = profile[(i + 1) % profile.size()];
        count += (a[0] > 0.0) + (b[0] > 0.0);
    }
    return count;
}

// `profile` counter-clockwise, r >= 0, simple, touching the axis along one
// edge or not at all; `steps` >= 3; `radians` in (0, 2 pi].
bool turnProfile(const std::vector<Point2>& profile, int32_t steps, double radians, SingleMesh* out)
{
    const bool fullTurn = radians >= 2.0 * kPi;
    const int32_t columns = fullTurn ? steps : steps + 1;
    const size_t n = profile.size();
    MeshBuilder mesh;
    // Vertices: each profile point on the axis once, the others once per column.
    std::vector<int32_t> first(n);
    std::vector<double> c(static_cast<size_t>(columns)), s(static_cast<size_t>(columns));
    for (int32_t k = 0; k < columns; ++k) {
        const double phi = radians * double(k) / double(steps);
        c[size_t(k)] = k == 0 ? 1.0 : std::cos(phi);
        s[size_t(k)] = k == 0 ? 0.0 : std::sin(phi);
    }
    for (size_t i = 0; i < n; ++i) {
        const double r = profile[i][0], z = profile[i][1];
        if (r == 0.0) {
            first[i] = mesh.vertex(0.0, 0.0, z);
            continue;
        }
        first[i] = mesh.vertex(r, 0.0, z);
        for (int32_t k = 1; k < columns; ++k)
            mesh.vertex(r * c[size_t(k)], r * s[size_t(k)], z);
    }
    auto at = [&](size_t i, int32_t k) {
        if (profile[i][0] == 0.0)
            return first[i];
        return first[i] + (k % columns);
    };
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const bool aOn = profile[i][0] == 0.0, bOn = profile[j][0] == 0.0;
        if (aOn && bOn)
            continue;
        for (int32_t k = 0; k < steps; ++k) {
            if (aOn)
                mesh.triangle(at(i, k), at(j, k + 1), at(j, k));
            else if (bOn)
                mesh.triangle(at(i, k), at(i, k + 1), at(j, k));
            else
                mesh.quad(at(i, k), at(i, k + 1), at(j, k + 1), at(j, k));
        }
    }
    if (!fullTurn) {
        // The cap at angle 0 faces -Y, where a counter-clockwise (r, z)
        // triangle already faces; the end cap the other way.
        std::vector<std::array<int32_t, 3>> tris;
        if (!TriangulateRegion({profile}, &tris))
            return false;
        for (const auto& t : tris) {
            mesh.triangle(at(size_t(t[0]), 0), at(size_t(t[1]), 0), at(size_t(t[2]), 0));
            mesh.triangle(at(size_t(t[2]), steps), at(size_t(t[1]), steps), at(size_t(t[0]), steps));
        }
    }
    *out = mesh.take("revolution");
    return true;
}

}  // namespace

ParamFault BuildRevolution(const RevolveParams& p, SingleMesh* out)
{
    if (ParamFault f = CheckCount(p.segments, 3, kMaxSegments, "segments"); !f.empty())
        return f;
    if (!std::isfinite(p.angle) || !(p.angle > 0.0) || p.angle > 360.0)
        return {"angle", "must be a number of degrees above 0 and at most 360"};
    for (const Point2& q : p.points)
        if (q[0] < 0.0)
            return {"points", "must lie at r >= 0 (the first coordinate is the distance from the Z axis)"};
    std::vector<Point2> profile;
    if (ParamFault f = CleanLoop(p.points, "points", &profile); !f.empty())
        return f;
    if (ParamFault f = CheckSimpleRegion({profile}, "points"); !f.empty())
        return f;
    if (TwiceArea(profile) < 0.0)
        std::reverse(profile.begin(), profile.end());
    // On the axis: nothing, or one edge. A lone point (or two apart) would
    // pinch the solid to a point there.
    size_t onAxis = 0, runs = 0;
    for (size_t i = 0; i < profile.size(); ++i) {
        onAxis += profile[i][0] == 0.0;
        runs += profile[i][0] == 0.0 && profile[(i + 1) % profile.size()][0] != 0.0;
    }
    if (!(onAxis == 0 || (onAxis == 2 && runs == 1)))
        return {"points", "must meet the Z axis along one edge or not at all"};
    if (ParamFault f = CheckTriangles(trianglesPerStep(profile) * p.segments + 2 * int64_t(profile.size()),
                                      "segments");
        !f.empty())
        return f;
    if (!turnProfile(profile, p.segments, p.angle >= 360.0 ? 2.0 * kPi : p.angle * kPi / 180.0, out))
        return {"points", "could not be triangulated for the caps"};
    return {};
}

ParamFault BuildUvSphere(const SphereParams& p, SingleMesh* out)
{
    if (ParamFault f = CheckLength(p.r, "r"); !f.empty())
        return f;
    if (ParamFault f = CheckCount(p.segments, 3, kMaxSegments, "segments"); !f.empty())
        return f;
    if (ParamFault f = CheckCount(p.rings, 2, kMaxSegments, "rings"); !f.empty())
        return f;
    if (ParamFault f = CheckTriangles(int64_t(p.segments) * 2 * (p.rings - 1), "segments"); !f.empty())
        return f;
    std::vector<Point2> profile{{0.0, -p.r}};
    for (int32_t i = 1; i < p.rings; ++i) {
        const double theta = kPi * double(i) / double(p.rings);
        profile.push_back({p.r * std::sin(theta), -p.r * std::cos(theta)});
    }
    profile.push_back({0.0, p.r});
    turnProfile(profile, p.segments, 2.0 * kPi, out);
    out->name = "sphere";
    return {};
}

ParamFault BuildCone(const ConeParams& p, SingleMesh* out)
{
    for (const auto& [v, key] : {std::pair<double, const char*>{p.r1, "r1"}, {p.r2, "r2"}})
        if (!std::isfinite(v) || v < 0.0 || v > kMaxLength)
            return {key, "must be a number from 0 to 1e30"};
    if (!(p.r1 > 0.0) && !(p.r2 > 0.0))
        return {"r2", "must be above 0 when r1 is 0"};
    if (ParamFault f = CheckLength(p.h, "h"); !f.empty())
        return f;
    if (ParamFault f = CheckCount(p.segments, 3, kMaxSegments, "segments"); !f.empty())
        return f;
    const double z0 = p.center ? -p.h / 2.0 : 0.0, z1 = p.center ? p.h / 2.0 : p.h;
    std::vector<Point2> profile{{0.0, z0}};
    if (p.r1 > 0.0)
        profile.push_back({p.r1, z0});
    if (p.r2 > 0.0)
        profile.push_back({p.r2, z1});
    profile.push_back({0.0, z1});
    turnProfile(profile, p.segments, 2.0 * kPi, out);
    out->name = p.r1 == p.r2 ? "cylinder" : "cone";
    return {};
}

ParamFault BuildTorus(const TorusParams& p, SingleMesh* out)
{
    if (ParamFault f = CheckLength(p.R, "R"); !f.empty())
        return f;
    if (ParamFault f = CheckLength(p.r, "r"); !f.empty())
        return f;
    if (!(p.r < p.R))
        return {"r", "must be smaller than R (the tube would cross the axis)"};
    if (ParamFault f = CheckCount(p.segments, 3, kMaxSegments, "segments"); !f.empty())
        return f;
    if (ParamFault f = CheckCount(p.minorSegments, 3, kMaxSegments, "minor_segments"); !f.empty())
        return f;
    if (ParamFault f = CheckTriangles(2 * int64_t(p.segments) * p.minorSegments, "segments"); !f.empty())
        return f;
    std::vector<Point2> profile;
    for (int32_t j = 0; j < p.minorSegments; ++j) {
        const double psi = 2.0 * kPi * double(j) / double(p.minorSegments);
        profile.push_back({p.R + p.r * (j == 0 ? 1.0 : std::cos(psi)), j == 0 ? 0.0 : p.r * std::sin(psi)});
    }
    turnProfile(profile, p.segments, 2.0 * kPi, out);
    out->name = "torus";
    return {};
}
