/*
 * Builds closed triangle meshes for cubes, spheres, cylinders and extruded outlines. A builder
 * checks its point count where the size can vary, appends corners with add, then links the
 * returned indices into triangles, so neighbouring faces share points instead of copying them.
 * Flat ends of the extrusions come from TriangulatePolygon, whose indices refer to outline corners
 * and so fit any level of the shape. Builders need only wind their triangles consistently with one
 * another: outward, the last step, picks the final direction from the sign of the volume.
 */
#include "openscad_shapes.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Below this radius a circle is three points (OpenSCAD's finest grid).
constexpr double kFinestRadius = 0.00000095367431640625;
// The floors on $fa and $fs keep the divisions by them away from zero.
constexpr double kMinFragmentAngle = 0.01;  // degrees, smallest $fa taken
constexpr double kMinFragmentSize = 0.01;   // smallest $fs taken
// DefaultSlices applies the same limit to slice counts.
constexpr int kMaxFragments = 1000000;
// Outlines with more corners than this are triangulated only when convex.
constexpr size_t kMaxEarClippingCorners = 20000;
// Corner tests ear clipping may make on one outline before it gives up.
constexpr int64_t kMaxEarClippingWork = 400000000;
// Diagonals of a side quad whose squared lengths differ by less than this
// part are taken as equally long.
constexpr double kDiagonalTie = 1e-9;

using P3 = std::array<double, 3>;
using Tri = std::array<int32_t, 3>;

// Called before any point is made, so an oversized shape fails without allocating its mesh.
// Callers multiply in 64 bits, because a product of two counts could overflow an int.
void checkBudget(int64_t points, const char* what)
{
    if (points > kMaxShapePoints)
        throw ShapeError(std::string(what) + " would have " + std::to_string(points) + " corners; at most " +
                         std::to_string(kMaxShapePoints) + " are made");
}

int32_t add(SolidMesh& m, double x, double y, double z)
{
    m.points.push_back({x, y, z});
    return int32_t(m.points.size() - 1);
}

// Sums the signed volumes of the tetrahedra between the origin and the triangles. For a closed
// mesh the result does not depend on where the origin lies, and it is positive when the triangles
// face outward.
double signedVolume(const SolidMesh& m)
{
    double v = 0.0;
    for (const Tri& t : m.triangles) {
        const P3& a = m.points[size_t(t[0])];
        const P3& b = m.points[size_t(t[1])];
        const P3& c = m.points[size_t(t[2])];
        v += a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
             a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    return v / 6.0;
}

// The faces are built consistently wound; this turns them all outward.
SolidMesh outward(SolidMesh m)
{
    // One sign decides for the whole mesh, so a single triangle wound against its neighbours would
    // not be repaired here. Swapping two corners reverses a triangle without touching the points.
    if (signedVolume(m) < 0.0)
        for (Tri& t : m.triangles)
            std::swap(t[1], t[2]);
    return m;
}

// A ring of points (or one apex), joined to the next by its caller.
struct Ring {
    std::vector<int32_t> ids;  // one id repeated for an apex
};

// Side faces between an upper and a lower ring of equal size, corners in
// counter-clockwise order seen from above.
void joinRings(SolidMesh& m, const Ring& upper, const Ring& lower, bool closedLoop)
{
    const size_t n = upper.ids.size();
    for (size_t j = 0; j + (closedLoop ? 0 : 1) < n; ++j) {
        const size_t k = (j + 1) % n;
        const int32_t u0 = upper.ids[j], u1 = upper.ids[k], l0 = lower.ids[j], l1 = lower.ids[k];
        // The quad is split along the diagonal u0 to l1. Where a ring is an apex, two of the
        // quad's corners are the same point, and the triangle that would have no area is skipped.
        if (l0 != l1)
            m.triangles.push_back({u0, l0, l1});
        if (u0 != u1)
            m.triangles.push_back({u0, l1, u1});
    }
}

// A fan over a ring: outward up (+Z) when `up`, else down.
void fan(SolidMesh& m, const Ring& ring, bool up)
{
    // Gives n - 2 triangles from corner 0, which covers the ring correctly only if it is convex,
    // as a circle is. An apex ring would yield triangles without area, so callers must not pass
    // one.
    for (size_t j = 1; j + 1 < ring.ids.size(); ++j) {
        if (up)
            m.triangles.push_back({ring.ids[0], ring.ids[j], ring.ids[j + 1]});
        else
            m.triangles.push_back({ring.ids[0], ring.ids[j + 1], ring.ids[j]});
    }
}

Ring circleRing(SolidMesh& m, double radius, double z, int fragments)
{
    Ring r;
    if (radius == 0.0) {
        // add runs once here, and its index is repeated for all fragments. joinRings can then pair
        // rings corner by corner and recognise the apex by equal ids.
        r.ids.assign(size_t(fragments), add(m, 0.0, 0.0, z));
        return r;
    }
    for (int j = 0; j < fragments; ++j) {
        const double a = 360.0 * j / fragments;
        r.ids.push_back(add(m, radius * CosDegrees(a), radius * SinDegrees(a), z));
    }
    return r;
}

// Positive when the path o, a, b turns left, negative when it turns right, zero when the three lie
// on a line.
double cross2(const Point2& o, const Point2& a, const Point2& b)
{
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Looks at local turns alone, so the answer relies on the outline being simple. A straight corner,
// a repeated point or a NaN makes it false, because the test asks for a turn greater than zero.
bool strictlyConvex(const Path2& p)
{
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i)
        if (!(cross2(p[i], p[(i + 1) % n], p[(i + 2) % n]) > 0.0))
            return false;
    return true;
}

// In the closed triangle abc (counter-clockwise).
bool inTriangle(const Point2& p, const Point2& a, const Point2& b, const Point2& c)
{
    return cross2(a, b, p) >= 0.0 && cross2(b, c, p) >= 0.0 && cross2(c, a, p) >= 0.0;
}

}  // namespace

double SinDegrees(double degrees)
{
    // fmod keeps the sign of its input, so negative angles are shifted up: -90 becomes 270 and
    // gives exactly -1.
    double x = std::fmod(degrees, 360.0);
    if (x < 0.0)
        x += 360.0;
    // std::sin of a rounded pi is not quite zero, which would leave corners slightly off the axes.
    if (x == 0.0 || x == 180.0)
        return 0.0;
    if (x == 90.0)
        return 1.0;
    if (x == 270.0)
        return -1.0;
    if (x == 30.0 || x == 150.0)
        return 0.5;
    if (x == 210.0 || x == 330.0)
        return -0.5;
    return std::sin(x * kPi / 180.0);
}

// The shift by 90 reuses the exact cases above: the cosine of 60 is the sine of 150, exactly 0.5.
double CosDegrees(double degrees) { return SinDegrees(degrees + 90.0); }

int FragmentsFor(double radius, const FragmentSettings& f)
{
    // Written as a negation so that a NaN radius also takes this branch.
    if (!(radius >= kFinestRadius))
        return 3;
    double n;
    if (f.fn > 0.0) {
        // A fractional $fn is cut down, so 7.9 gives 7, and values below 3 give 3.
        n = f.fn >= 3.0 ? std::floor(f.fn) : 3.0;
    } else {
        const double fa = std::max(f.fa, kMinFragmentAngle), fs = std::max(f.fs, kMinFragmentSize);
        // The coarser of the two limits wins, but never below 5. With $fa 12 and $fs 2, radius 10
        // gives min(30, 31.4) = 30 fragments, while radius 1 gives min(30, 3.14), raised to 5.
        n = std::ceil(std::max(std::min(360.0 / fa, radius * 2.0 * kPi / fs), 5.0));
    }
    // Checked while still a double, since converting an out-of-range value or a NaN to int is
    // undefined. The negated comparison catches NaN too.
    if (!(n <= kMaxFragments))
        throw ShapeError("a circle of " + std::to_string(n) + " fragments; at most " + std::to_string(kMaxFragments) +
                         " are made");
    return int(n);
}

SolidMesh CubeMesh(const double size[3], bool center)
{
    SolidMesh m;
    // Bit a of i chooses the low or high side along axis a: corner 5 (binary 101) is high in x,
    // low in y and high in z. The triangle table below depends on this numbering.
    for (int i = 0; i < 8; ++i) {
        double p[3];
        for (int a = 0; a < 3; ++a)
            p[a] = ((i >> a) & 1 ? size[a] : 0.0) - (center ? size[a] / 2.0 : 0.0);
        add(m, p[0], p[1], p[2]);
    }
    m.triangles = {{0, 2, 3}, {0, 3, 1}, {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3},
                   {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}, {4, 5, 7}, {4, 7, 6}};
    return outward(m);
}

SolidMesh SphereMesh(double radius, int fragments)
{
    // Rounds up for odd counts: 5 fragments give 3 rings, at polar angles 30, 90 and 150.
    const int rings = (fragments + 1) / 2;
    checkBudget(int64_t(rings) * fragments, "the sphere");
    SolidMesh m;
    std::vector<Ring> ring;
    for (int i = 0; i < rings; ++i) {
        const double phi = 180.0 * (i + 0.5) / rings;
        ring.push_back(circleRing(m, radius * SinDegrees(phi), radius * CosDegrees(phi), fragments));
    }
    // Rings run from top to bottom, so the first takes the upward cap, and ring i is the upper one
    // in joinRings.
    fan(m, ring.front(), true);
    for (int i = 0; i + 1 < rings; ++i)
        joinRings(m, ring[size_t(i)], ring[size_t(i) + 1], true);
    fan(m, ring.back(), false);
    return outward(m);
}

SolidMesh CylinderMesh(double r1, double r2, double height, bool center, int fragments)
{
    checkBudget(2 * int64_t(fragments), "the cylinder");
    const double z1 = center ? -height / 2.0 : 0.0, z2 = center ? height / 2.0 : height;
    SolidMesh m;
    const Ring bottom = circleRing(m, r1, z1, fragments);
    const Ring top = circleRing(m, r2, z2, fragments);
    // A zero radius is an apex and needs no cap; joinRings already closes the cone there.
    if (r2 > 0.0)
        fan(m, top, true);
    joinRings(m, top, bottom, true);
    if (r1 > 0.0)
        fan(m, bottom, false);
    return outward(m);
}

Path2 CirclePath(double radius, int fragments)
{
    Path2 p;
    for (int j = 0; j < fragments; ++j) {
        const double a = 360.0 * j / fragments;
        p.push_back({radius * CosDegrees(a), radius * SinDegrees(a)});
    }
    return p;
}

// Shoelace sum, with the last corner joined back to the first. A counter-clockwise unit square
// gives 2.
double OutlineTwiceArea(const Path2& p)
{
    double a = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point2& u = p[i];
        const Point2& v = p[(i + 1) % p.size()];
        a += u[0] * v[1] - u[1] * v[0];
    }
    return a;
}

std::vector<Tri> TriangulatePolygon(const Path2& p)
{
    std::vector<Tri> out;
    const size_t n = p.size();
    if (n < 3)
        return out;
    // A convex outline takes a plain fan, which avoids the quadratic search and is not bound by
    // the corner limit below.
    if (strictlyConvex(p)) {
        for (size_t i = 1; i + 1 < n; ++i)
            out.push_back({0, int32_t(i), int32_t(i + 1)});
        return out;
    }
    if (n > kMaxEarClippingCorners)
        throw ShapeError("an outline of " + std::to_string(n) + " corners that is not convex; at most " +
                         std::to_string(kMaxEarClippingCorners) + " are triangulated");
    // The remaining corners form a doubly linked ring, so clipping an ear just relinks its two
    // neighbours and the indices into p stay valid.
    std::vector<size_t> prev(n), next(n);
    for (size_t i = 0; i < n; ++i) {
        prev[i] = (i + n - 1) % n;
        next[i] = (i + 1) % n;
    }
    size_t left = n, at = 0;
    bool relaxed = false;  // after a pass without a proper ear: take flat ones too
    size_t sinceEar = 0;
    int64_t work = 0;  // corner tests so far
    while (left > 3) {
        // Charges the full ring size per candidate, an upper bound on the tests made below. At
        // 20000 corners, finding an ear at every step costs about 200 million, half the limit.
        work += int64_t(left);
        if (work > kMaxEarClippingWork)
            throw ShapeError("an outline of " + std::to_string(n) + " corners too intricate to triangulate");
        const size_t a = prev[at], c = next[at];
        const double turn = cross2(p[a], p[at], p[c]);
        // Flat corners are refused at first because clipping one makes a triangle without area.
        bool ear = relaxed ? turn >= 0.0 : turn > 0.0;
        if (ear) {
            for (size_t k = next[c]; k != a; k = next[k]) {
                // An outline may visit one point twice. inTriangle counts the border as inside, so
                // such a twin of an ear's corner would otherwise block the ear.
                if (p[k] == p[a] || p[k] == p[at] || p[k] == p[c])
                    continue;
                if (inTriangle(p[k], p[a], p[at], p[c])) {
                    ear = false;
                    break;
                }
            }
        }
        if (ear) {
            out.push_back({int32_t(a), int32_t(at), int32_t(c)});
            next[a] = c;
            prev[c] = a;
            --left;
            // Moves on past the clipped corner and returns to strict ears, as removing a corner
            // may have opened a proper one.
            at = c;
            sinceEar = 0;
            relaxed = false;
            continue;
        }
        at = next[at];
        // More failures than corners left means a whole round found nothing. The first such round
        // allows flat ears, a second one ends the clipping.
        if (++sinceEar > left) {
            if (relaxed)  // not a simple outline: close it with a fan
                break;
            relaxed = true;
            sinceEar = 0;
        }
    }
    // The rest as a fan from `at`.
    for (size_t k = next[at]; next[k] != at; k = next[k])
        out.push_back({int32_t(at), int32_t(k), int32_t(next[k])});
    // Clipping and the fan together give n - 2 triangles however the loop ended: an ear uses up
    // one corner, and the fan makes left - 2.
    return out;
}

SolidMesh ExtrudeLinearly(const Path2& outline, const LinearExtrusion& e)
{
    const size_t n = outline.size();
    const int slices = std::max(e.slices, 1);
    checkBudget(int64_t(n) * (slices + 1), "the extrusion");
    if (!(e.scale[0] >= 0.0) || !(e.scale[1] >= 0.0))
        throw ShapeError("linear_extrude's scale must not be negative");
    // Scaling both directions to zero shrinks the top to one shared point; this flag also drops
    // the top cap.
    const bool apex = e.scale[0] == 0.0 && e.scale[1] == 0.0;
    if (!apex && (e.scale[0] == 0.0 || e.scale[1] == 0.0))
        throw ShapeError("linear_extrude's scale of zero in one direction flattens the top into a line");

    SolidMesh m;
    std::vector<std::vector<int32_t>> level(size_t(slices) + 1);
    const double z0 = e.center ? -e.height / 2.0 : 0.0;
    for (int k = 0; k <= slices; ++k) {
        const double t = double(k) / slices;
        const double z = z0 + e.height * t;
        if (apex && k == slices) {
            level[size_t(k)].assign(n, add(m, 0.0, 0.0, z));
            continue;
        }
        // A positive twist turns the outline clockwise seen from above: a twist of 90 over 3
        // slices puts level 1 at -30 degrees.
        const double turn = -e.twist * t;
        const double c = CosDegrees(turn), s = SinDegrees(turn);
        // Scale runs linearly with height, so a scale of 3 is 2 halfway up. It acts along the
        // fixed axes after the turn, and with unequal factors swapping the two steps would change
        // the shape.
        const double sx = 1.0 + (e.scale[0] - 1.0) * t, sy = 1.0 + (e.scale[1] - 1.0) * t;
        for (const Point2& p : outline)
            level[size_t(k)].push_back(add(m, (p[0] * c - p[1] * s) * sx, (p[0] * s + p[1] * c) * sy, z));
    }
    // Left squared, because the lengths are only compared with one another.
    auto distance = [&m](int32_t a, int32_t b) {
        double d = 0.0;
        for (int i = 0; i < 3; ++i)
            d += (m.points[size_t(a)][size_t(i)] - m.points[size_t(b)][size_t(i)]) *
                 (m.points[size_t(a)][size_t(i)] - m.points[size_t(b)][size_t(i)]);
        return d;
    };
    for (int k = 0; k < slices; ++k) {
        const std::vector<int32_t>& lo = level[size_t(k)];
        const std::vector<int32_t>& up = level[size_t(k) + 1];
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            // The shorter diagonal; where both are as long (a corner on the
            // axis, corners at one distance from it), the one the twist leans along.
            const double toUpper = distance(lo[j], up[i]), toLower = distance(lo[i], up[j]);
            // Rounding alone would pick the diagonal of equal cases differently from quad to quad,
            // so near-equal lengths are settled by the twist's sign.
            const bool tie = std::fabs(toUpper - toLower) <= kDiagonalTie * std::max(toUpper, toLower);
            // At an apex both upper corners are one point, and the quad shrinks to a single
            // triangle.
            if (up[i] == up[j]) {
                m.triangles.push_back({lo[i], lo[j], up[i]});
            } else if (tie ? e.twist < 0.0 : toUpper < toLower) {
                m.triangles.push_back({lo[i], lo[j], up[i]});
                m.triangles.push_back({lo[j], up[j], up[i]});
            } else {
                // Ties with a positive twist or none end up here, including the rectangular sides
                // of a straight extrusion.
                m.triangles.push_back({lo[i], lo[j], up[j]});
                m.triangles.push_back({lo[i], up[j], up[i]});
            }
        }
    }
    // Levels keep the outline's corner order, so one triangulation serves both ends. The bottom
    // swaps two corners to face down, matching the winding of the sides.
    const std::vector<Tri> cap = TriangulatePolygon(outline);
    for (const Tri& t : cap) {
        m.triangles.push_back({level[0][size_t(t[0])], level[0][size_t(t[2])], level[0][size_t(t[1])]});
        if (!apex)
            m.triangles.push_back({level[size_t(slices)][size_t(t[0])], level[size_t(slices)][size_t(t[1])],
                                   level[size_t(slices)][size_t(t[2])]});
    }
    return outward(m);
}

int DefaultSlices(const LinearExtrusion& e, double farthest, double farthestShift, const FragmentSettings& f)
{
    const bool scaled = e.scale[0] != 1.0 || e.scale[1] != 1.0;
    double slices = 1.0;
    if (e.twist != 0.0) {
        if (scaled)
            throw ShapeError("linear_extrude with both twist and scale needs its slices given");
        const double twist = std::fabs(e.twist);
        if (f.fn > 0.0) {
            // With $fn 36, a twist of 90 degrees gives 9 slices.
            slices = std::ceil(std::max(std::floor(f.fn) * twist / 360.0, 1.0));
        } else {
            const double fa = std::max(f.fa, kMinFragmentAngle), fs = std::max(f.fs, kMinFragmentSize);
            // The farthest corner travels the longest helix, found from its arc and the height.
            // Distance 10, twist 90 and height 20 give about 25.4; with $fa 12 and $fs 2 that is
            // min(7.5, 12.7), so 8 slices.
            const double arc = 2.0 * kPi * farthest * twist / 360.0;
            const double helix = std::sqrt(arc * arc + e.height * e.height);
            slices = std::ceil(std::max(std::min(twist / fa, helix / fs), 1.0));
        }
    } else if (e.scale[0] != e.scale[1]) {
        // An equal scale keeps the side quads flat and stays at one slice; an unequal one bends
        // them. A shift of 3 over height 4 is a path of 5, which at $fs 2 takes 3 slices.
        const double fs = std::max(f.fs, kMinFragmentSize);
        slices = std::ceil(std::max(std::sqrt(farthestShift * farthestShift + e.height * e.height) / fs, 1.0));
    }
    if (!(slices <= kMaxFragments))
        throw ShapeError("linear_extrude would need " + std::to_string(slices) + " slices");
    return int(slices);
}

SolidMesh ExtrudeRotationally(const Path2& profile, const RotateExtrusion& e)
{
    const bool full = !(std::fabs(e.angle) < 360.0);
    // A part turn rounds its share of the fragments down: 30 fragments over 90 degrees give 7
    // steps.
    const int steps = full ? e.fragments
                           : std::max(int(std::floor(double(e.fragments) * std::fabs(e.angle) / 360.0)), 1);
    // A full turn closes onto its first ring, while a part turn needs one more ring for its far
    // end.
    const int rings = full ? steps : steps + 1;
    checkBudget(int64_t(profile.size()) * rings, "the revolution");
    SolidMesh m;
    // corner[v][j]: profile corner v at angle step j; one point on the axis.
    std::vector<std::vector<int32_t>> corner(profile.size());
    for (size_t v = 0; v < profile.size(); ++v) {
        const Point2& p = profile[v];
        if (p[0] == 0.0) {
            // A corner on the axis does not move as it turns, so all steps share one point.
            corner[v].assign(size_t(rings), add(m, 0.0, 0.0, p[1]));
            continue;
        }
        for (int j = 0; j < rings; ++j) {
            const double a = full ? 180.0 - 360.0 * j / steps : e.angle * j / steps;
            corner[v].push_back(add(m, p[0] * CosDegrees(a), p[0] * SinDegrees(a), p[1]));
        }
    }
    const size_t n = profile.size();
    for (size_t v = 0; v < n; ++v) {
        const std::vector<int32_t>& a = corner[v];
        const std::vector<int32_t>& b = corner[(v + 1) % n];
        for (int j = 0; j < steps; ++j) {
            // The wrap to ring 0 happens only on a full turn; in a part turn j + 1 stays below
            // rings.
            const size_t j0 = size_t(j), j1 = size_t((j + 1) % rings);
            // Triangles that would collapse at an axis point are left out, so a profile edge lying
            // on the axis makes no faces.
            if (b[j0] != b[j1])
                m.triangles.push_back({a[j0], b[j0], b[j1]});
            if (a[j0] != a[j1])
                m.triangles.push_back({a[j0], b[j1], a[j1]});
        }
    }
    // An open turn needs both ends closed. The start cap is reversed against the end cap so that
    // both agree with the side faces.
    if (!full) {
        const std::vector<Tri> cap = TriangulatePolygon(profile);
        const size_t last = size_t(rings - 1);
        for (const Tri& t : cap) {
            m.triangles.push_back({corner[size_t(t[0])][0], corner[size_t(t[2])][0], corner[size_t(t[1])][0]});
            m.triangles.push_back(
                {corner[size_t(t[0])][last], corner[size_t(t[1])][last], corner[size_t(t[2])][last]});
        }
    }
    // The direction of turning differs between full turns and positive part turns, and with the
    // angle's sign, so the winding is settled here.
    return outward(m);
}
