// Booleans at every size and place: a table of convex solid pairs (boxes,
// tessellated boxes, icospheres, prisms and the contact cases of CAD parts)
// at the scales 0.001, 1 and 1000, shifted by 0, 100 and 10,000 where float
// still holds the input to 1e-5 of its size, unrotated, turned together and
// turned apart. Every intersection, union and difference is held against an
// independent computation: the intersection volume from clipping one convex
// solid by the face planes of the other in double, and the winding number of
// the result at sample points well away from every face. Valid inputs must
// not make the library log.
//
// Then a unit cube inside boxes of growing size: the right intersection and
// union, or, where float cannot hold the pair, status -1 with one log line.

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <meshcsg/CSGOperation.h>
#include <meshcsg/LogManager.h>

#include "convex_clipping.h"
#include "mesh_builders.h"
#include "mesh_checks.h"

namespace {

using namespace meshtest;

// Distance from p to the nearest triangle of m.
double DistanceToSurface(const Exact& m, const P3& p)
{
    double best = INFINITY;
    for (const IndexTriple& t : m.mesh->triangleArray) {
        const P3 a = m.Corner(t, 0), b = m.Corner(t, 1), c = m.Corner(t, 2);
        // Closest point on triangle (Ericson, Real-Time Collision Detection 5.1.5).
        const P3 ab = Sub3(b, a), ac = Sub3(c, a), ap = Sub3(p, a);
        const double d1 = Dot3(ab, ap), d2 = Dot3(ac, ap);
        P3 q;
        const P3 bp = Sub3(p, b), cp = Sub3(p, c);
        const double d3 = Dot3(ab, bp), d4 = Dot3(ac, bp), d5 = Dot3(ab, cp), d6 = Dot3(ac, cp);
        const double vc = d1 * d4 - d3 * d2, vb = d5 * d2 - d1 * d6, va = d3 * d6 - d5 * d4;
        auto lerp = [](const P3& x, const P3& y, double s) {
            return P3{x[0] + (y[0] - x[0]) * s, x[1] + (y[1] - x[1]) * s, x[2] + (y[2] - x[2]) * s};
        };
        if (d1 <= 0 && d2 <= 0)
            q = a;
        else if (d3 >= 0 && d4 <= d3)
            q = b;
        else if (vc <= 0 && d1 >= 0 && d3 <= 0)
            q = lerp(a, b, d1 / (d1 - d3));
        else if (d6 >= 0 && d5 <= d6)
            q = c;
        else if (vb <= 0 && d2 >= 0 && d6 <= 0)
            q = lerp(a, c, d2 / (d2 - d6));
        else if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
            q = lerp(b, c, (d4 - d3) / ((d4 - d3) + (d5 - d6)));
        else {
            const double den = 1.0 / (va + vb + vc);
            const double s = vb * den, w = vc * den;
            q = {a[0] + ab[0] * s + ac[0] * w, a[1] + ab[1] * s + ac[1] * w, a[2] + ab[2] * s + ac[2] * w};
        }
        const P3 d = Sub3(p, q);
        best = std::min(best, std::sqrt(Dot3(d, d)));
    }
    return best;
}

bool InsideConvex(const std::vector<HalfSpace>& planes, const P3& p)
{
    for (const HalfSpace& h : planes)
        if (Dot3(h.n, p) > h.d)
            return false;
    return true;
}

// ---- The cases ---------------------------------------------------------------

// A solid of unit size near the origin, before scaling and placing.
using Maker = std::function<SingleMesh()>;

struct Case {
    std::string name;
    Maker a, b;
};

Maker Box(Vector3 mn, Vector3 mx, int k = 1, bool unshared = false, bool attributes = false)
{
    return [=] {
        SingleMesh m = k > 1 ? MakeTessellatedBox(mn, mx, k) : MakeBox(mn, mx, attributes ? AllAttributes() : Attributes{});
        return unshared ? Unshared(m) : m;
    };
}

Maker Prism(Vector3 base, Vector3 top, float r, int sides)
{
    return [=] { return MakeCylinder(base, top, r, sides); };
}

Maker Sphere(Vector3 c, float r, int subdivisions)
{
    return [=] { return MakeIcosphere(c, r, subdivisions); };
}

std::vector<Case> Cases()
{
    const Maker unit = Box({0, 0, 0}, {1, 1, 1});
    return {
        {"general position", unit, Box({0.3f, 0.2f, 0.1f}, {1.3f, 1.2f, 1.1f})},
        {"sharing a face", unit, Box({1, 0, 0}, {2, 1, 1})},
        {"sharing part of a face", unit, Box({1, 0.5f, 0.25f}, {2, 1.5f, 0.75f})},
        {"sharing an edge", unit, Box({1, 1, 0}, {2, 2, 1})},
        {"sharing a corner", unit, Box({1, 1, 1}, {2, 2, 2})},
        {"one on top of the other", unit, Box({0.2f, 0.2f, 1}, {0.8f, 0.8f, 1.5f})},
        {"identical", unit, unit},
        {"inside touching a face", unit, Box({0, 0.25f, 0.25f}, {0.5f, 0.75f, 0.75f})},
        {"inside touching a corner", unit, Box({0, 0, 0}, {0.5f, 0.5f, 0.5f})},
        {"half overlapping", unit, Box({0.5f, 0, 0}, {1.5f, 1, 1})},
        {"drilled through, flush", unit, Prism({0.5f, 0.5f, 0}, {0.5f, 0.5f, 1}, 0.3f, 12)},
        {"drilled blind", unit, Prism({0.5f, 0.5f, 0.4f}, {0.5f, 0.5f, 1}, 0.3f, 12)},
        {"tessellated 3x3 against 5x5", Box({0, 0, 0}, {1, 1, 1}, 3), Box({0.5f, 0, 0.25f}, {1.5f, 1, 1.25f}, 5)},
        {"axis box against 4x4 box", unit, Box({0.5f, 0.5f, 0.5f}, {1.5f, 1.5f, 1.5f}, 4)},
        {"without shared vertices", Box({0, 0, 0}, {1, 1, 1}, 1, true), Box({0.5f, 0.5f, 0}, {1.5f, 1.5f, 1}, 1, true)},
        {"with attributes", Box({0, 0, 0}, {1, 1, 1}, 1, false, true),
         Box({0.5f, 0, 0.5f}, {1.5f, 1, 1.5f}, 1, false, true)},
        {"icospheres", Sphere({0.5f, 0.5f, 0.5f}, 0.5f, 1), Sphere({0.8f, 0.6f, 0.5f}, 0.5f, 1)},
        {"icosphere and box", Sphere({0.5f, 0.5f, 0.5f}, 0.5f, 2), Box({0.5f, 0, 0}, {1.5f, 1, 1})},
        {"prisms crossing", Prism({0.5f, 0.5f, -0.2f}, {0.5f, 0.5f, 1.2f}, 0.4f, 8),
         Prism({-0.2f, 0.5f, 0.5f}, {1.2f, 0.5f, 0.5f}, 0.35f, 7)},
    };
}

// Scale, rotate (about the unit solids' centre) and shift in double, then
// round once to float, as a caller's data would come.
SingleMesh Placed(const SingleMesh& unit, double scale, const Affine& rotation, double shift, std::vector<P3>& exact)
{
    SingleMesh m = unit;
    exact.clear();
    for (Vector3& p : m.positionArray) {
        double q[3] = {p.x - 0.5, p.y - 0.5, p.z - 0.5};
        double r[3];
        for (int i = 0; i < 3; ++i)
            r[i] = rotation.m[i][0] * q[0] + rotation.m[i][1] * q[1] + rotation.m[i][2] * q[2];
        exact.push_back({r[0] * scale + shift, r[1] * scale + shift * 0.5, r[2] * scale - shift * 0.25});
        p = Vector3(float(exact.back()[0]), float(exact.back()[1]), float(exact.back()[2]));
    }
    for (Vector3& n : m.normalArray)
        n = rotation.applyToNormal(n);
    return m;
}

Affine RandomRotation(std::mt19937& rng)
{
    std::normal_distribution<double> g;
    std::uniform_real_distribution<double> angle(0.2, 3.0);
    const Vector3 axis(float(g(rng)), float(g(rng)), float(g(rng)));
    return Affine::Rotation(axis, angle(rng));
}

class CountingListener : public LogListener {
public:
    int count = 0;
    std::map<std::string, int> texts;
    void messageLogged(const std::string& text, int, bool) override
    {
        ++count;
        ++texts[text];
    }
};

// What went wrong with one Boolean.
struct Outcome {
    bool volumeOff = false;   // beyond 1e-5 of max(expected, smaller input volume)
    bool volumeOff1 = false;  // beyond 1 %
    int probesWrong = 0;
    int probes = 0;
    bool outsideBox = false;
    bool statusWrong = false;
    int logLines = 0;
    double got = 0.0, expected = 0.0;
};

struct Tally {
    int ops = 0, volumeOff = 0, volumeOff1 = 0, windingOps = 0, probesWrong = 0, probes = 0, outsideBox = 0,
        statusWrong = 0, logLines = 0, maxLogLinesInOneCall = 0;
    void Add(const Outcome& o)
    {
        ++ops;
        volumeOff += o.volumeOff;
        volumeOff1 += o.volumeOff1;
        windingOps += o.probesWrong > 0;
        probesWrong += o.probesWrong;
        probes += o.probes;
        outsideBox += o.outsideBox;
        statusWrong += o.statusWrong;
        logLines += o.logLines;
        maxLogLinesInOneCall = std::max(maxLogLinesInOneCall, o.logLines);
    }
};

std::string Num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

void Print(const char* label, const Tally& t)
{
    std::printf("%-34s %5d ops | vol>1e-5 %4d | vol>1%% %4d | winding wrong %4d ops (%d/%d probes) | "
                "outside box %3d | status %3d | log lines %5d (max %d in one call)\n",
                label, t.ops, t.volumeOff, t.volumeOff1, t.windingOps, t.probesWrong, t.probes, t.outsideBox,
                t.statusWrong, t.logLines, t.maxLogLinesInOneCall);
}

Outcome RunOne(CSG_OperationType kind, const SingleMesh& a, const SingleMesh& b, double size, const P3& ref,
               double vA, double vB, double vI, double roundingAllowance, const std::vector<P3>& probes, const std::vector<bool>& inA,
               const std::vector<bool>& inB, CountingListener& log)
{
    Outcome o;
    SingleMesh inputA = a, inputB = b, result("result");
    CSGOperation op;
    const int before = log.count;
    const int32_t status = op.ExecuteCSGOperation(kind, &inputA, &inputB, &result);
    o.logLines = log.count - before;
    // 0 is the status of solids whose boxes are apart.
    o.statusWrong = status != 1 && status != 0;

    const double expected = kind == CSG_Intersection ? vI : kind == CSG_Union ? vA + vB - vI : vA - vI;
    const double got = SignedVolume(result, Vector3(float(ref[0]), float(ref[1]), float(ref[2])));
    const double err = (std::fabs(got - expected) - roundingAllowance) / std::max(expected, std::min(vA, vB));
    o.volumeOff = !(err <= 1e-5);
    o.volumeOff1 = !(err <= 1e-2);
    o.got = got;
    o.expected = expected;

    for (size_t i = 0; i < probes.size(); ++i) {
        const bool want = kind == CSG_Intersection ? (inA[i] && inB[i])
                          : kind == CSG_Union      ? (inA[i] || inB[i])
                                                   : (inA[i] && !inB[i]);
        const Vector3 p(float(probes[i][0]), float(probes[i][1]), float(probes[i][2]));
        const long w = std::lround(WindingNumber(result, p));
        o.probes += 1;
        o.probesWrong += w != (want ? 1 : 0);
    }

    AxisAlignedBox box = BoundingBox(a);
    box.merge(BoundingBox(b));
    double largest = 0.0;
    for (int k = 0; k < 3; ++k)
        largest = std::max({largest, std::fabs(double(box.getMinimum()[k])), std::fabs(double(box.getMaximum()[k]))});
    const double slack = 1e-5 * std::max(largest, size);
    for (const Vector3& p : result.positionArray)
        for (int k = 0; k < 3; ++k)
            if (p[k] < box.getMinimum()[k] - slack || p[k] > box.getMaximum()[k] + slack)
                o.outsideBox = true;
    return o;
}

TEST(ScaleStress, BooleansHoldAtEveryScalePlaceAndTurn)
{
    LogManager logger;
    CountingListener log;
    logger.addListener(&log);

    std::mt19937 rng(20261222);
    const double scales[] = {0.001, 1.0, 1000.0};
    const double shifts[] = {0.0, 100.0, 10000.0};
    const char* turns[] = {"unrotated", "rotated together", "rotated apart"};
    const CSG_OperationType kinds[] = {CSG_Intersection, CSG_Union, CSG_Difference};

    Tally all;
    Tally byScale[3][3];  // scale x turn
    std::vector<std::string> failures;
    for (const Case& c : Cases()) {
        const SingleMesh unitA = c.a(), unitB = c.b();
        for (int si = 0; si < 3; ++si)
            for (double shift : shifts) {
                const double size = scales[si];
                // Float holds a coordinate to about 6e-8 of its size: the
                // shifted input must still be precise to 1e-5 of the solid.
                if (6e-8 * (shift + size) > 1e-5 * size)
                    continue;
                for (int turn = 0; turn < 3; ++turn) {
                    const Affine identity;
                    const Affine ra = turn == 0 ? identity : RandomRotation(rng);
                    const Affine rb = turn == 2 ? RandomRotation(rng) : ra;
                    Exact ea, eb;
                    const SingleMesh a = Placed(unitA, size, ra, shift, ea.at), b = Placed(unitB, size, rb, shift, eb.at);
                    ea.mesh = &a;
                    eb.mesh = &b;

                    const P3 ref = {shift, shift * 0.5, -shift * 0.25};
                    const double vA = VolumeOf(FacesOf(ea), ref), vB = VolumeOf(FacesOf(eb), ref);
                    const double vI = IntersectionVolume(ea, eb, ref, size + shift);
                    // Rounding the input to float moves each face by at most
                    // half a unit in the last place of the largest
                    // coordinate, and any volume built from the two surfaces
                    // by at most that times their areas.
                    const double rounding = 0.5 * FLT_EPSILON * (size + shift);
                    const double allowance = rounding * (AreaOf(ea) + AreaOf(eb));

                    // Probes 2 % of the size away from both surfaces.
                    std::vector<P3> probes;
                    std::vector<bool> inA, inB;
                    AxisAlignedBox box = BoundingBox(a);
                    box.merge(BoundingBox(b));
                    const std::vector<HalfSpace> planesA = PlanesOf(ea), planesB = PlanesOf(eb);
                    for (int tries = 0; tries < 80 && probes.size() < 12; ++tries) {
                        P3 p;
                        for (int k = 0; k < 3; ++k) {
                            std::uniform_real_distribution<double> u(box.getMinimum()[k], box.getMaximum()[k]);
                            p[k] = u(rng);
                        }
                        if (DistanceToSurface(ea, p) < 0.02 * size || DistanceToSurface(eb, p) < 0.02 * size)
                            continue;
                        probes.push_back(p);
                        inA.push_back(InsideConvex(planesA, p));
                        inB.push_back(InsideConvex(planesB, p));
                    }

                    for (CSG_OperationType kind : kinds) {
                        const Outcome o = RunOne(kind, a, b, size, ref, vA, vB, vI, allowance, probes, inA, inB, log);
                        all.Add(o);
                        byScale[si][turn].Add(o);
                        if (o.volumeOff || o.probesWrong || o.outsideBox || o.statusWrong)
                            failures.push_back(c.name + " at scale " + std::to_string(size) + " shift " +
                                               std::to_string(shift) + ", " + turns[turn] + ", kind " +
                                               std::to_string(int(kind)) + ": volume " + Num(o.got) +
                                               " for " + Num(o.expected) + ", " +
                                               std::to_string(o.probesWrong) + " probes wrong, status " +
                                               (o.statusWrong ? "wrong" : "1") + (o.outsideBox ? ", outside box" : ""));
                    }
                }
            }
    }
    logger.removeListener(&log);

    for (int si = 0; si < 3; ++si)
        for (int turn = 0; turn < 3; ++turn) {
            const std::string label = "scale " + std::to_string(scales[si]).substr(0, 7) + ", " + turns[turn];
            Print(label.c_str(), byScale[si][turn]);
        }
    Print("all", all);
    for (const auto& [text, count] : log.texts)
        std::printf("logged %5d times: %s\n", count, text.c_str());
    for (size_t i = 0; i < failures.size() && i < 20; ++i)
        ADD_FAILURE() << failures[i];
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << all.ops << " Booleans wrong";
    // At most one log line per thousand Booleans of valid input, and never
    // more than a few in one call.
    EXPECT_LE(all.logLines, (all.ops + 999) / 1000);
    EXPECT_LE(all.maxLogLinesInOneCall, 3);
}

// A sphere through an edge of a box at one of its vertices (the pole of the
// icosphere lies on the edge), turned so that rounding puts the vertex a
// hair beyond the edge of both faces: the triangles around it touch the box
// only there, and on the two sides of the box they must still be told apart.
TEST(ScaleStress, SurfaceThroughAnEdgeAtAVertex)
{
    const Affine turn = Affine::Rotation(Vector3(-0.67610091f, 0.827503085f, 1.17748392f), 2.0805035880784248);
    for (double size : {1.0, 1000.0}) {
        SCOPED_TRACE(size);
        Exact ea, eb;
        const SingleMesh a = Placed(MakeIcosphere({0.5f, 0.5f, 0.5f}, 0.5f, 2), size, turn, 0.0, ea.at);
        const SingleMesh b = Placed(MakeBox({0.5f, 0, 0}, {1.5f, 1, 1}), size, turn, 0.0, eb.at);
        ea.mesh = &a;
        eb.mesh = &b;
        const P3 ref = {0, 0, 0};
        const double want = IntersectionVolume(ea, eb, ref, size);
        SingleMesh inA = a, inB = b, result("result");
        CSGOperation op;
        ASSERT_EQ(op.ExecuteCSGOperation(CSG_Intersection, &inA, &inB, &result), 1);
        EXPECT_NEAR(SignedVolume(result), want, 1e-5 * want);
    }
}

// A unit cube amid boxes of growing size: the intersection is the cube and
// the union the box, or, where float cannot hold the pair, the status is -1
// with one log line. Never a wrong answer with status 1.
TEST(ScaleStress, ContainmentLadder)
{
    LogManager logger;
    CountingListener log;
    logger.addListener(&log);
    for (double half : {10.0, 1e4, 1e8, 1e9, 1e12}) {
        SCOPED_TRACE(half);
        const float h = float(half);
        const SingleMesh box = MakeBox({-h, -h, -h}, {h, h, h});
        const SingleMesh cube = MakeBox({0, 0, 0}, {1, 1, 1});
        const double boxVolume = 8.0 * double(h) * double(h) * double(h);
        for (CSG_OperationType kind : {CSG_Intersection, CSG_Union}) {
            SingleMesh a = cube, b = box, result("result");
            CSGOperation op;
            const int before = log.count;
            const int32_t status = op.ExecuteCSGOperation(kind, &a, &b, &result);
            const int lines = log.count - before;
            if (status == -1) {
                EXPECT_EQ(lines, 1);
                continue;
            }
            EXPECT_EQ(status, 1);
            EXPECT_EQ(lines, 0);
            const double volume = SignedVolume(result);
            if (kind == CSG_Intersection)
                EXPECT_NEAR(volume, 1.0, 1e-6);
            else
                EXPECT_NEAR(volume, boxVolume, 1e-6 * boxVolume);
        }
    }
    // A unit cube through a face of a box 2e8 across: the shift to the
    // common centre leaves the cube a few float steps wide, so the surfaces
    // meet where float cannot hold them.
    {
        const SingleMesh box = MakeBox({0, -1e8f, -1e8f}, {2e8f, 1e8f, 1e8f});
        SingleMesh a = MakeBox({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}), b = box, result("result");
        CSGOperation op;
        const int before = log.count;
        const int32_t status = op.ExecuteCSGOperation(CSG_Intersection, &a, &b, &result);
        if (status == -1) {
            EXPECT_EQ(log.count - before, 1);
            EXPECT_EQ(result.triangleArray.size(), 0);
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_NEAR(SignedVolume(result), 0.5, 1e-6);
        }
    }
    logger.removeListener(&log);
}

}  // namespace
