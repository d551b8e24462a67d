// The conforming form of Boolean results: closed and consistently wound
// after exact position matching, no degenerate triangle, the volume kept,
// vertices merged and none unreferenced, attributes carried, and usable as
// the input of a further Boolean.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <meshcsg/CSGOperation.h>
#include <meshcsg/ConformingResult.h>

#include "conformity_checks.h"
#include "grid_plate.h"
#include "log_capture.h"
#include "mesh_builders.h"
#include "mesh_checks.h"
#include "random_meshes.h"

namespace {

using namespace meshtest;

const double kPi = 3.14159265358979323846;

double PrismArea(int sides, double r) { return 0.5 * sides * r * r * std::sin(2.0 * kPi / sides); }

// The raw result of one Boolean and its conforming form.
struct Outcome {
    int32_t status = 0;
    int32_t conformingStatus = 0;
    SingleMesh raw{"raw"};
    SingleMesh conforming{"conforming"};
};

Outcome RunBoolean(CSG_OperationType kind, const SingleMesh& a, const SingleMesh& b)
{
    Outcome o;
    CSGOperation op;
    SingleMesh inA = a, inB = b;
    o.status = op.ExecuteCSGOperation(kind, &inA, &inB, &o.raw);
    o.conformingStatus = MakeConformingResult(op, o.raw, &o.conforming);
    return o;
}

// Where the true result is non-manifold, the non-manifold edges lie on the
// line through p and q.
struct TouchLine {
    bool any = false;
    Vector3 p, q;
};

bool OnLine(const Vector3& x, const TouchLine& line, double tol)
{
    const DVec d = Sub(ToD(line.q), ToD(line.p));
    const DVec e = Sub(ToD(x), ToD(line.p));
    return Len(Cross(d, e)) <= tol * Len(d);
}

// Whether the raw result encloses a volume at all: the volume of a surface
// with a hole depends on the point it is measured about.
bool RawComplete(const Outcome& o, double volumeScale)
{
    const AxisAlignedBox box = BoundingBox(o.raw);
    const Vector3 ref1 = box.isNull() ? Vector3() : box.getCenter();
    const Vector3 ref2 = ref1 + Vector3(3.0f, -2.0f, 5.0f) * float(std::cbrt(volumeScale));
    // Rounding alone moves it by about 1e-7 of the solids' volume.
    return std::fabs(SignedVolume(o.raw, ref1) - SignedVolume(o.raw, ref2)) <= 1e-6 * volumeScale;
}

// The conforming result is closed wherever the raw result is complete; a raw
// result that misses surface (a fault of the cutting or the classification,
// not of the conforming pass) is reported and its closedness not asserted.
void ExpectConforming(const Outcome& o, double wantVolume, double volumeScale, double rel, const TouchLine& touch,
                      const std::string& tag, bool requireComplete = true)
{
    ASSERT_EQ(o.conformingStatus, 1) << tag;
    const Conformity c = CheckConformity(o.conforming);
    if (!RawComplete(o, volumeScale)) {
        EXPECT_FALSE(requireComplete) << tag << ": the raw result misses surface";
        std::cout << "[ note ] " << tag << ": the raw result misses surface; " << c.openEdges
                  << " open edges in the conforming form\n";
        EXPECT_EQ(c.degenerateTriangles, 0) << tag;
        EXPECT_EQ(c.unreferencedVertices, 0) << tag;
        return;
    }
    EXPECT_EQ(c.openEdges, 0) << tag;
    EXPECT_EQ(c.misorientedEdges, 0) << tag;
    EXPECT_EQ(c.degenerateTriangles, 0) << tag;
    EXPECT_EQ(c.unreferencedVertices, 0) << tag;
    EXPECT_EQ(c.duplicateVertices, 0) << tag;
    if (!touch.any) {
        EXPECT_EQ(c.nonManifoldEdges, 0) << tag;
    } else {
        for (const auto& e : c.nonManifold)
            EXPECT_TRUE(OnLine(e[0], touch, 1e-6 * volumeScale) && OnLine(e[1], touch, 1e-6 * volumeScale))
                << tag << ": a non-manifold edge off the line where the solids touch";
    }
    // The volume, about two reference points (a hole would make them differ).
    const AxisAlignedBox box = BoundingBox(o.raw);
    const Vector3 ref1 = box.isNull() ? Vector3() : box.getCenter();
    const Vector3 ref2 = ref1 + Vector3(3.0f, -2.0f, 5.0f) * float(std::cbrt(volumeScale));
    const double v1 = SignedVolume(o.conforming, ref1), v2 = SignedVolume(o.conforming, ref2);
    EXPECT_NEAR(v1, wantVolume, rel * volumeScale) << tag << " volume";
    EXPECT_NEAR(v2, v1, rel * volumeScale) << tag << " volume about another point";
    EXPECT_NEAR(v1, SignedVolume(o.raw, ref1), rel * volumeScale) << tag << " volume against the raw result";
    EXPECT_LE(o.conforming.vertexCount(), o.raw.vertexCount()) << tag;
}

struct Case {
    std::string name;
    std::function<SingleMesh()> a, b;
    double vInter, vUnion, vDiff;
    TouchLine touch;  // where the union is non-manifold in truth
};

std::vector<Case> Cases()
{
    const double cyl12 = PrismArea(12, 0.5), cyl16 = PrismArea(16, 0.4), boss96 = PrismArea(96, 1.0);
    const double oct = 2.0 * (std::sqrt(2.0) - 1.0);  // unit square and the same turned by 45 degrees
    return {
        {"CornerOverlap", [] { return MakeBox({0, 0, 0}, {1, 1, 1}); },
         [] { return MakeBox({0.5f, 0.5f, 0.5f}, {1.5f, 1.5f, 1.5f}); }, 0.125, 1.875, 0.875, {}},
        {"SharedFacePlanes", [] { return MakeBox({0, 0, 0}, {2, 2, 2}); },
         [] { return MakeBox({1, 0, 0}, {3, 2, 2}); }, 4.0, 12.0, 4.0, {}},
        {"PartOfAFace", [] { return MakeBox({0, 0, 0}, {2, 2, 1}); },
         [] { return MakeBox({1, 1, 0}, {3, 3, 1}); }, 1.0, 7.0, 3.0, {}},
        {"SharedFace", [] { return MakeBox({0, 0, 0}, {1, 1, 1}); },
         [] { return MakeBox({1, 0, 0}, {2, 1, 1}); }, 0.0, 2.0, 1.0, {}},
        {"SharedEdge", [] { return MakeBox({0, 0, 0}, {1, 1, 1}); },
         [] { return MakeBox({1, 1, 0}, {2, 2, 1}); }, 0.0, 2.0, 1.0, {true, {1, 1, 0}, {1, 1, 1}}},
        {"SharedCorner", [] { return MakeBox({0, 0, 0}, {1, 1, 1}); },
         [] { return MakeBox({1, 1, 1}, {2, 2, 2}); }, 0.0, 2.0, 1.0, {}},
        {"Identical", [] { return MakeBox({0, 0, 0}, {1, 2, 3}); },
         [] { return MakeBox({0, 0, 0}, {1, 2, 3}); }, 6.0, 6.0, 0.0, {}},
        {"Nested", [] { return MakeBox({0, 0, 0}, {4, 4, 4}); },
         [] { return MakeBox({1, 1, 1}, {2, 2, 2}); }, 1.0, 64.0, 63.0, {}},
        {"TurnedAboutZ", [] { return MakeBox({0, 0, 0}, {1, 1, 1}); },
         [] { return MakeTurnedBox({0, 0, 0}, {1, 1, 1}, {0, 0, 1}, kPi / 4.0); }, oct, 2.0 - oct, 1.0 - oct, {}},
        {"DrilledThrough", [] { return MakeBox({-1, -1, -1}, {1, 1, 1}); },
         [] { return MakeCylinder({0.1f, 0.2f, -2}, {0.1f, 0.2f, 2}, 0.5f, 12); }, 2.0 * cyl12, 8.0 + 2.0 * cyl12,
         8.0 - 2.0 * cyl12, {}},
        {"DrilledFlush", [] { return MakeBox({-1, -1, -1}, {1, 1, 1}); },
         [] { return MakeCylinder({0.1f, 0.2f, -1}, {0.1f, 0.2f, 2}, 0.4f, 16); }, 2.0 * cyl16, 8.0 + cyl16,
         8.0 - 2.0 * cyl16, {}},
        {"DrilledBlind", [] { return MakeBox({-1, -1, -1}, {1, 1, 1}); },
         [] { return MakeCylinder({0.1f, 0.2f, 0}, {0.1f, 0.2f, 2}, 0.4f, 16); }, cyl16, 8.0 + cyl16,
         8.0 - cyl16, {}},
        // A fine boss standing on a box: the face around it is cut along a
        // dense rim, with long edges from the face's corners to the rim.
        {"FineBossOnABox", [] { return MakeBox({-2, -2, -1}, {2, 2, 0}); },
         [] { return MakeCylinder({0.1f, 0.05f, 0}, {0.1f, 0.05f, 1}, 1.0f, 96); }, 0.0, 16.0 + boss96, 16.0, {}},
        // A box standing on a fine grid: many grid pieces meet at the box's
        // corners, and the box's long edges run past the dense grid points.
        {"BoxOnAFineGrid", [] { return MakeGridPlate(64); },
         [] { return MakeBox({0.3f, 0.27f, 0.0f}, {1.3f, 1.27f, 1.0f}); }, 0.0, 1.1, 0.1, {}},
    };
}

// Each case scaled about the origin and moved, for the three Booleans and
// both one-sided selections.
void CheckCase(const Case& c, double scale, const Vector3& shift, double rel, bool requireComplete)
{
    Affine map;
    for (int k = 0; k < 3; ++k) {
        map.m[k][k] = scale;
        map.t[k] = shift[k];
    }
    const SingleMesh a = Transformed(c.a(), map), b = Transformed(c.b(), map);
    const double s3 = scale * scale * scale;
    const double vScale = c.vUnion * s3;
    TouchLine touch = c.touch;
    touch.p = map.apply(touch.p);
    touch.q = map.apply(touch.q);
    const std::string tag = c.name + " scaled by " + std::to_string(scale) + " moved by " + std::to_string(shift.x);
    const struct {
        CSG_OperationType kind;
        double want;
        const char* label;
        bool touching;
    } runs[] = {{CSG_Intersection, c.vInter, "intersection", false},
                {CSG_Union, c.vUnion, "union", true},
                {CSG_Difference, c.vDiff, "difference", true}};
    for (const auto& r : runs)
        ExpectConforming(RunBoolean(r.kind, a, b), r.want * s3, vScale, rel, r.touching ? touch : TouchLine{},
                         tag + " " + r.label, requireComplete);
    // One-sided selections are open surfaces: still no degenerate triangle,
    // no unreferenced or doubled vertex, and no T-junction inside.
    for (CSG_OperationType kind : {CSG_AinB, CSG_AoutB}) {
        const Outcome o = RunBoolean(kind, a, b);
        ASSERT_EQ(o.conformingStatus, 1) << tag;
        const Conformity cf = CheckConformity(o.conforming);
        EXPECT_EQ(cf.degenerateTriangles, 0) << tag << " one-sided " << int(kind);
        EXPECT_EQ(cf.unreferencedVertices, 0) << tag << " one-sided " << int(kind);
        EXPECT_EQ(cf.duplicateVertices, 0) << tag << " one-sided " << int(kind);
        EXPECT_NEAR(Area(o.conforming), Area(o.raw), rel * Area(a)) << tag << " one-sided area " << int(kind);
    }
}

class ConformingCatalogue : public ::testing::TestWithParam<Case> {};

TEST_P(ConformingCatalogue, ClosedWithTheVolumeKept)
{
    CheckCase(GetParam(), 1.0, Vector3(), 1e-5, true);
}

TEST_P(ConformingCatalogue, AtEveryScaleAndPlace)
{
    const struct {
        double scale;
        Vector3 shift;
        double rel;
    } places[] = {{0.001, Vector3(), 1e-5},
                  {1000.0, Vector3(), 1e-5},
                  {1.0, Vector3(-3.5f, 2.25f, 7.0f), 1e-5},
                  {100.0, Vector3(10000.0f, -10000.0f, 10000.0f), 1e-4}};
    // Today's cutting loses surface on some of these (the drilled boxes at a
    // millimetre's scale); those are noted, not held against the pass.
    for (const auto& p : places)
        CheckCase(GetParam(), p.scale, p.shift, p.rel, false);
}

INSTANTIATE_TEST_SUITE_P(Solids, ConformingCatalogue, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Curved solids: every face of both spheres is cut somewhere near the seam.
TEST(ConformingResult, SpheresAndSphereAgainstBox)
{
    const SingleMesh s1 = MakeIcosphere({0, 0, 0}, 1.0f, 3), s2 = MakeIcosphere({0.5f, 0.31f, 0.17f}, 1.0f, 3);
    const SingleMesh box = MakeBox({0.2f, 0.1f, -0.3f}, {1.7f, 1.3f, 1.1f});
    for (const auto& pair : {std::make_pair(&s1, &s2), std::make_pair(&s1, &box)}) {
        double v[3];
        const CSG_OperationType kinds[3] = {CSG_Intersection, CSG_Union, CSG_Difference};
        for (int k = 0; k < 3; ++k) {
            const Outcome o = RunBoolean(kinds[k], *pair.first, *pair.second);
            v[k] = SignedVolume(o.raw);
            ExpectConforming(o, v[k], 8.0, 1e-5, {}, "sphere case kind " + std::to_string(k));
        }
        // vol(A) = vol(A minus B) + vol(A and B); vol(A or B) + vol(A and B) = vol(A) + vol(B).
        EXPECT_NEAR(SignedVolume(*pair.first), v[2] + v[0], 1e-5 * 8.0);
        EXPECT_NEAR(v[1] + v[0], SignedVolume(*pair.first) + SignedVolume(*pair.second), 1e-5 * 8.0);
    }
}

// Smooth solids united at several sizes and places: where the cut took a
// corner within its plane-side band as a seam point, the two sides of the
// seam run a band apart with points of their own, and must still be zipped
// closed.
TEST(ConformingResult, SmoothUnionsClosedAtEveryScale)
{
    const Vector3 offset(0.5f, 0.31f, 0.17f);
    const struct {
        const char* name;
        SingleMesh a, b;
    } pairs[] = {
        {"icospheres", MakeIcosphere({0, 0, 0}, 1.0f, 3), MakeIcosphere(offset, 1.0f, 3)},
        {"uv spheres", MakeUvSphere({0, 0, 0}, 1.0f, 16, 24), MakeUvSphere(offset, 1.0f, 16, 24)},
        {"sphere and turned box", MakeIcosphere({0, 0, 0}, 1.0f, 3),
         MakeTurnedBox({-0.6f, -0.5f, -0.4f}, {0.7f, 0.6f, 0.5f}, {1, 2, 3}, 0.4)},
    };
    const struct {
        double scale;
        float shift;
    } places[] = {{1.0, 0.0f}, {1000.0, 0.0f}, {1000.0, 10000.0f}, {0.001, 0.0f}, {1e-4, 0.0f}, {1.0, 10000.0f}};
    for (const auto& pr : pairs)
        for (const auto& pl : places) {
            const bool farOrSmall = pl.scale < 1.0 || (pl.scale == 1.0 && pl.shift != 0.0f);
            const bool far = pl.scale == 1.0 && pl.shift != 0.0f;
            Affine map;
            for (int k = 0; k < 3; ++k) {
                map.m[k][k] = pl.scale;
                map.t[k] = pl.shift;
            }
            const SingleMesh a = Transformed(pr.a, map), b = Transformed(pr.b, map);
            const Outcome o = RunBoolean(CSG_Union, a, b);
            const std::string tag = std::string(pr.name) + " at " + std::to_string(pl.scale) + " moved by " +
                                    std::to_string(pl.shift);
            ASSERT_EQ(o.status, 1) << tag;
            const double s3 = pl.scale * pl.scale * pl.scale;
            // A unit's size 1e4 away, float holds the surface to 1e-3 and the
            // snap there is a few of those: the volume is checked no closer.
            ExpectConforming(o, SignedVolume(o.raw, BoundingBox(o.raw).getCenter()), 8.0 * s3, far ? 1e-4 : 1e-5, {},
                             tag, !farOrSmall || pl.scale < 1.0);
            EXPECT_TRUE(CheckConformity(o.conforming).closed()) << tag;
        }
}

// Finely tessellated spheres: the cut leaves pieces narrower than the snap
// distance (needles whose two sides lie within the on-edge distance of one
// seam point, slivers beside the seam, a seam that turns back on itself),
// which the snap must not fold into edges walked three or four times or
// left open. The 20,480-triangle pair of the benchmark, and 5,120-triangle
// pairs at other sizes, places and turns; the union and the intersection
// together keep vol(A) + vol(B).
TEST(ConformingResult, FinelyTessellatedSpheresClosed)
{
    const Vector3 offset(0.5f, 0.31f, 0.17f);
    const struct {
        int subdivisions;
        double scale;
        float shift;
        Vector3 axis;
        double angle;
    } cases[] = {
        {5, 1.0, 0.0f, Vector3(0, 0, 1), 0.0},
        {4, 1.0, 0.0f, Vector3(0, 0, 1), 0.0},
        {4, 1000.0, 0.0f, Vector3(0, 0, 1), 0.0},
        {4, 0.001, 0.0f, Vector3(1, 2, 3), 0.7},
        {4, 1.0, -3.5f, Vector3(-2, 1, 0.5f), 2.1},
        {4, 1000.0, 10000.0f, Vector3(1, 2, 3), 0.7},
    };
    for (const auto& c : cases) {
        Affine map = Affine::Rotation(c.axis, c.angle);
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k)
                map.m[r][k] *= c.scale;
            map.t[r] = c.shift;
        }
        const SingleMesh a = Transformed(MakeIcosphere({0, 0, 0}, 1.0f, c.subdivisions), map);
        const SingleMesh b = Transformed(MakeIcosphere(offset, 1.0f, c.subdivisions), map);
        const std::string tag = std::to_string(20 << (2 * c.subdivisions)) + " triangles at " +
                                std::to_string(c.scale) + " moved by " + std::to_string(c.shift);
        const double s3 = c.scale * c.scale * c.scale;
        const Vector3 ref = BoundingBox(a).getCenter();
        const Outcome u = RunBoolean(CSG_Union, a, b), i = RunBoolean(CSG_Intersection, a, b);
        ExpectConforming(u, SignedVolume(u.raw, ref), 8.0 * s3, 1e-6, {}, tag + " union");
        ExpectConforming(i, SignedVolume(i.raw, ref), 8.0 * s3, 1e-6, {}, tag + " intersection");
        EXPECT_NEAR(SignedVolume(u.conforming, ref) + SignedVolume(i.conforming, ref),
                    SignedVolume(a, ref) + SignedVolume(b, ref), 1e-6 * 8.0 * s3)
            << tag;
    }
}

// A fine cylinder cut across by a box: its wall's facets bend by less than
// the snap distance from one to the next, yet they are not one face. The
// conforming result keeps every facet (the prism's volume and area, to
// rounding), not a coarser prism whose chords cut across them, and stays
// closed where the cut cap's rim runs along no axis, or where the plain
// result's cap pieces are needles along the rim that overlap, or where the
// wall's facets are so narrow that lines across the cap through their
// planes would cross each other a snap distance away from the rim.
TEST(ConformingResult, FineCurvedWallKeepsItsFacets)
{
    const struct {
        int sides;
        double scale;
        double angle;  // about (1, 2, 3)
        float shift;
    } cases[] = {{2048, 1.0, 0.0, 0.0f},  {4096, 1.0, 0.0, 0.0f}, {2048, 1000.0, 0.0, 0.0f},
                 {2048, 0.001, 0.0, 0.0f}, {512, 1.0, 0.7, 0.0f},  {512, 1.0, 0.0, 100.0f},
                 {256, 1.0, 0.7, 100.0f},  {1024, 1.0, 0.0, 0.0f}, {8192, 1.0, 0.0, 0.0f},
                 {8192, 1000.0, 0.7, 0.0f}, {8192, 0.001, 0.0, 0.0f}};
    for (const auto& c : cases) {
        Affine map = Affine::Rotation(Vector3(1, 2, 3), c.angle);
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k)
                map.m[r][k] *= c.scale;
            map.t[r] = c.shift;
        }
        const SingleMesh cylinder = Transformed(MakeCylinder({0.1f, 0.05f, -1}, {0.1f, 0.05f, 1}, 1.0f, c.sides), map);
        const SingleMesh box = Transformed(MakeBox({-2, -2, 0.5f}, {2, 2, 2}), map);
        const std::string tag = std::to_string(c.sides) + " sides at " + std::to_string(c.scale) + " turned by " +
                                std::to_string(c.angle) + " moved by " + std::to_string(c.shift);
        const Outcome o = RunBoolean(CSG_Difference, cylinder, box);
        ASSERT_EQ(o.conformingStatus, 1) << tag;
        const Conformity k = CheckConformity(o.conforming);
        EXPECT_TRUE(k.closed()) << tag << ": " << k.openEdges << " open, " << k.nonManifoldEdges
                                << " non-manifold edges";
        EXPECT_EQ(k.degenerateTriangles, 0) << tag;
        // The prism's volume and area to what float holds of its corners
        // (the plain result's slivers add a little area); chords across the
        // facets lose about 5e-5 of the volume and 3e-5 of the area.
        const double s2 = c.scale * c.scale, base = PrismArea(c.sides, 1.0);
        const double volume = 1.5 * base * s2 * c.scale;
        const double area = (2.0 * base + 1.5 * 2.0 * c.sides * std::sin(kPi / c.sides)) * s2;
        EXPECT_NEAR(SignedVolume(o.conforming, BoundingBox(o.raw).getCenter()), volume, 1e-6 * volume) << tag;
        EXPECT_NEAR(Area(o.conforming), area, 5e-6 * area) << tag;
        // Two triangles at least for each facet of the wall, one below the cut.
        EXPECT_GE(o.conforming.triangleArray.size(), 2 * c.sides) << tag;
    }
}

// The snap distance follows the scale of the Boolean that made the result:
// a tetrahedron whose pieces have vertices of their own, one corner copy
// moved by 1e-4, is one closed solid after a call on parts a thousand units
// across (bands of 1e-2), and keeps the crack after a call on unit parts or
// when the operation has made no result (its own size then).
TEST(ConformingResult, SnapFollowsTheScaleOfTheCall)
{
    const Vector3 p[4] = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    SingleMesh cracked("cracked");
    for (const auto& f : faces)
        for (int k = 0; k < 3; ++k)
            cracked.positionArray.add(p[f[k]]);
    cracked.positionArray[11] = cracked.positionArray[11] + Vector3(1e-4f, 0, 0);
    for (int t = 0; t < 4; ++t)
        cracked.triangleArray.add(IndexTriple(3 * t, 3 * t + 1, 3 * t + 2));

    CSGOperation large, unit, unused;
    {
        SingleMesh a = MakeBox({0, 0, 0}, {1000, 1000, 1000}), b = MakeBox({500, 500, 500}, {1500, 1500, 1500});
        SingleMesh out("out");
        ASSERT_EQ(large.ExecuteCSGOperation(CSG_Union, &a, &b, &out), 1);
        a = MakeBox({0, 0, 0}, {1, 1, 1});
        b = MakeBox({0.5f, 0.5f, 0.5f}, {1.5f, 1.5f, 1.5f});
        ASSERT_EQ(unit.ExecuteCSGOperation(CSG_Union, &a, &b, &out), 1);
    }
    const struct {
        const CSGOperation* op;
        bool closed;
        const char* label;
    } runs[] = {{&large, true, "after a call on parts 1000 across"},
                {&unit, false, "after a call on unit parts"},
                {&unused, false, "on an operation that made no result"}};
    for (const auto& r : runs) {
        SingleMesh out("out");
        ASSERT_EQ(MakeConformingResult(*r.op, cracked, &out), 1) << r.label;
        EXPECT_EQ(CheckConformity(out).closed(), r.closed) << r.label;
        EXPECT_EQ(out.vertexCount(), r.closed ? 4 : 5) << r.label;
    }
}

// Triangles that no cut touched, away from every seam, go out as they are:
// disjoint solids come back as the inputs, and far from the seam of two
// crossing solids the input's triangles are found unchanged.
// The positions of triangle t's corners, in order.
std::array<float, 9> CornerPositions(const SingleMesh& m, int32_t t)
{
    std::array<float, 9> k;
    for (int c = 0; c < 3; ++c)
        for (int j = 0; j < 3; ++j)
            k[size_t(3 * c + j)] = m.positionArray[m.triangleArray[t][c]][j];
    return k;
}

TEST(ConformingResult, UntouchedTrianglesKeptAsTheyAre)
{
    // A box whose faces are finely tessellated keeps its triangles (the
    // faces are not merged and cut anew).
    SingleMesh b("box");
    {
        const SingleMesh loose = MakeTessellatedBox({4, -1, -1}, {6, 1, 1}, 3);
        std::map<std::array<float, 3>, int32_t> index;
        std::vector<int32_t> id;
        for (const Vector3& p : loose.positionArray) {
            const auto it = index.emplace(std::array<float, 3>{p.x, p.y, p.z}, b.positionArray.size());
            if (it.second)
                b.positionArray.add(p);
            id.push_back(it.first->second);
        }
        for (const IndexTriple& t : loose.triangleArray)
            b.triangleArray.add(IndexTriple(id[size_t(t[0])], id[size_t(t[1])], id[size_t(t[2])]));
    }
    const SingleMesh a = MakeIcosphere({0, 0, 0}, 1.0f, 2);
    const Outcome apart = RunBoolean(CSG_Union, a, b);
    ASSERT_EQ(apart.conformingStatus, 1);
    EXPECT_EQ(apart.conforming.triangleCount(), a.triangleCount() + b.triangleCount());
    EXPECT_EQ(apart.conforming.vertexCount(), a.vertexCount() + b.vertexCount());
    EXPECT_TRUE(CheckConformity(apart.conforming).closed());
    std::set<std::array<float, 9>> out;
    const auto key = CornerPositions;
    for (int32_t t = 0; t < apart.conforming.triangleCount(); ++t)
        out.insert(key(apart.conforming, t));
    for (int32_t t = 0; t < apart.raw.triangleCount(); ++t)
        EXPECT_EQ(out.count(key(apart.raw, t)), 1u) << "triangle " << t << " not found as it was";

    // Crossing: the triangles on the far side of A from the seam are the
    // result's own.
    const SingleMesh c = MakeIcosphere({1.2f, 0, 0}, 1.0f, 2);
    const Outcome crossing = RunBoolean(CSG_Union, a, c);
    ASSERT_EQ(crossing.conformingStatus, 1);
    out.clear();
    for (int32_t t = 0; t < crossing.conforming.triangleCount(); ++t)
        out.insert(key(crossing.conforming, t));
    int32_t far = 0;
    for (int32_t t = 0; t < crossing.raw.triangleCount(); ++t) {
        bool farSide = true;
        for (int k = 0; k < 3; ++k)
            farSide = farSide && crossing.raw.positionArray[crossing.raw.triangleArray[t][k]].x < -0.2f;
        if (farSide) {
            ++far;
            EXPECT_EQ(out.count(key(crossing.raw, t)), 1u) << "far triangle " << t << " re-cut";
        }
    }
    EXPECT_GT(far, 0);
}

// Triangles kept as they are keep every attribute of their corners: normals,
// texture coordinates and both colours, on both solids, apart and crossing.
TEST(ConformingResult, KeptTrianglesKeepTheirAttributes)
{
    const SingleMesh a = MakeIcosphere({0, 0, 0}, 1.0f, 2, AllAttributes());
    for (const float shift : {4.0f, 1.2f}) {
        SCOPED_TRACE(shift);
        const SingleMesh c = MakeIcosphere({shift, 0, 0}, 1.0f, 2, AllAttributes());
        const Outcome o = RunBoolean(CSG_Union, a, c);
        ASSERT_EQ(o.conformingStatus, 1);
        const SingleMesh& m = o.conforming;
        ASSERT_TRUE(m.hasNormals() && m.hasTexCoords() && m.hasColours1() && m.hasColours2());
        std::map<std::array<float, 9>, int32_t> byCorners;
        const auto key = CornerPositions;
        for (int32_t t = 0; t < m.triangleCount(); ++t)
            byCorners[key(m, t)] = t;
        int32_t compared = 0;
        for (int32_t t = 0; t < o.raw.triangleCount(); ++t) {
            // Away from the seam (the spheres cross at x = shift / 2).
            bool away = true;
            for (int k = 0; k < 3; ++k) {
                const float x = o.raw.positionArray[o.raw.triangleArray[t][k]].x;
                away = away && std::fabs(x - 0.5f * shift) > 0.4f;
            }
            if (!away)
                continue;
            const auto it = byCorners.find(key(o.raw, t));
            ASSERT_NE(it, byCorners.end()) << "triangle " << t << " not found as it was";
            for (int k = 0; k < 3; ++k) {
                const int32_t from = o.raw.triangleArray[t][k], to = m.triangleArray[it->second][k];
                EXPECT_EQ(m.normalArray[to], o.raw.normalArray[from]);
                EXPECT_EQ(m.texture0Array[to], o.raw.texture0Array[from]);
                EXPECT_EQ(m.colour1Array[to], o.raw.colour1Array[from]);
                EXPECT_EQ(m.colour2Array[to], o.raw.colour2Array[from]);
            }
            ++compared;
        }
        EXPECT_GT(compared, a.triangleCount() / 2);
    }
}

// A triangle with two corners in one vertex among triangles kept as they
// are: it is dropped, and its two vertices, which no cut triangle uses any
// more, become vertices of the kept triangles around them. Every other
// triangle comes out with the positions and attributes of its corners.
TEST(ConformingResult, DegenerateTriangleAmongKeptOnesIsDropped)
{
    const std::vector<std::pair<const char*, Attributes>> attributeSets = {
        {"texture coordinates", Attributes{true, false, false}},
        {"every attribute", AllAttributes()},
    };
    for (const auto& [what, attr] : attributeSets)
        for (const IndexTriple& flat : {IndexTriple(0, 0, 1), IndexTriple(0, 0, 2), IndexTriple(5, 3, 3)}) {
            SCOPED_TRACE(std::string(what) + ", flat triangle " + std::to_string(flat[0]) + " " +
                         std::to_string(flat[1]) + " " + std::to_string(flat[2]));
            SingleMesh sphere = MakeIcosphere({0, 0, 0}, 1.0f, 0, attr);
            const SingleMesh solid = sphere;
            sphere.triangleArray.add(flat);
            CSGOperation op;
            SingleMesh out("out");
            ASSERT_EQ(MakeConformingResult(op, sphere, &out), 1);
            ASSERT_EQ(out.triangleCount(), solid.triangleCount());
            // Each corner as position and attributes, each triangle from its
            // lowest corner on.
            auto corner = [](const SingleMesh& m, int32_t v) {
                const Vector3& p = m.positionArray[v];
                std::vector<float> k = {p.x, p.y, p.z};
                if (m.hasTexCoords())
                    k.insert(k.end(), {m.texture0Array[v].x, m.texture0Array[v].y});
                if (m.hasNormals())
                    k.insert(k.end(), {m.normalArray[v].x, m.normalArray[v].y, m.normalArray[v].z});
                if (m.hasColours1())
                    k.insert(k.end(), {m.colour1Array[v].r, m.colour1Array[v].g, m.colour1Array[v].b});
                if (m.hasColours2())
                    k.insert(k.end(), {m.colour2Array[v].r, m.colour2Array[v].g, m.colour2Array[v].b});
                return k;
            };
            auto triangles = [&](const SingleMesh& m) {
                std::multiset<std::vector<std::vector<float>>> set;
                for (int32_t t = 0; t < m.triangleCount(); ++t) {
                    std::vector<std::vector<float>> c;
                    for (int k = 0; k < 3; ++k)
                        c.push_back(corner(m, m.triangleArray[t][k]));
                    std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
                    set.insert(c);
                }
                return set;
            };
            EXPECT_TRUE(triangles(out) == triangles(solid));
        }
}

// The identities on one solid: A or A, A and A, A minus A.
TEST(ConformingResult, IdentitiesOnOneSolid)
{
    const SingleMesh s = MakeIcosphere({0.1f, 0.2f, 0.3f}, 1.0f, 2);
    const double v = SignedVolume(s);
    ExpectConforming(RunBoolean(CSG_Union, s, s), v, v, 1e-5, {}, "sphere or itself");
    ExpectConforming(RunBoolean(CSG_Intersection, s, s), v, v, 1e-5, {}, "sphere and itself");
    ExpectConforming(RunBoolean(CSG_Difference, s, s), 0.0, v, 1e-5, {}, "sphere minus itself");
}

// Ten holes drilled one after the other, each Boolean fed the conforming
// result of the one before, then two drilled blocks united.
TEST(ConformingResult, ChainOfTenBooleansStaysClosed)
{
    const double area = PrismArea(20, 0.25);
    SingleMesh block = MakeBox({-2, -1, -1}, {2, 1, 1});
    double volume = 16.0;
    for (int i = 0; i < 10; ++i) {
        const float x = -1.5f + 0.75f * float(i % 5) + 0.02f * float(i), y = i < 5 ? -0.45f : 0.45f;
        const SingleMesh drill = MakeCylinder({x, y, -1.5f}, {x, y, 1.5f}, 0.25f, 20);
        const Outcome o = RunBoolean(CSG_Difference, block, drill);
        volume -= 2.0 * area;
        ExpectConforming(o, volume, 16.0, 1e-5, {}, "drill " + std::to_string(i));
        block = o.conforming;
    }
    SingleMesh other = block;
    Translate(other, Vector3(1.3f, 0.7f, 0.4f));
    const Outcome both = RunBoolean(CSG_Intersection, block, other);
    const Outcome united = RunBoolean(CSG_Union, block, other);
    const double vBoth = SignedVolume(both.conforming);
    ExpectConforming(both, SignedVolume(both.raw), 32.0, 1e-5, {}, "two drilled blocks, intersection");
    ExpectConforming(united, 2.0 * volume - vBoth, 32.0, 1e-5, {}, "two drilled blocks, union");
}

// Texture coordinates, normals and colours come through: every vertex of
// the drilled box's top face keeps the face's texture map, colour 1 follows
// the position everywhere, and a box corner keeps one vertex per face.
TEST(ConformingResult, AttributesCarriedAndSeamsKept)
{
    const SingleMesh box = MakeBox({-1, -1, -1}, {1, 1, 1}, AllAttributes());
    const SingleMesh drill = MakeCylinder({0.1f, 0.2f, -2}, {0.1f, 0.2f, 2}, 0.5f, 12, AllAttributes());
    const Outcome o = RunBoolean(CSG_Difference, box, drill);
    ExpectConforming(o, 8.0 - 2.0 * PrismArea(12, 0.5), 8.0, 1e-5, {}, "drilled box with attributes");
    const SingleMesh& m = o.conforming;
    ASSERT_TRUE(m.hasNormals() && m.hasTexCoords() && m.hasColours1() && m.hasColours2());
    int32_t top = 0, corner = 0;
    for (int32_t v = 0; v < m.vertexCount(); ++v) {
        const Vector3& p = m.positionArray[v];
        const ColourValue want = ColourValue(0.5f + 0.1f * p.x, 0.5f + 0.07f * p.y, 0.5f + 0.05f * p.z, 1.0f);
        const ColourValue& got = m.colour1Array[v];
        EXPECT_NEAR(got.r, want.r, 1e-5);
        EXPECT_NEAR(got.g, want.g, 1e-5);
        EXPECT_NEAR(got.b, want.b, 1e-5);
        if (p.z == 1.0f && m.normalArray[v].z == 1.0f) {
            ++top;
            EXPECT_NEAR(m.texture0Array[v].x, (p.x + 1.0f) / 2.0f, 1e-5);
            EXPECT_NEAR(m.texture0Array[v].y, (p.y + 1.0f) / 2.0f, 1e-5);
        }
        if (p.x == 1.0f && p.y == 1.0f && p.z == 1.0f)
            ++corner;
    }
    EXPECT_GE(top, 4 + 12);
    EXPECT_EQ(corner, 3);
}

// A face cut many times comes back as few triangles: the drilled cube's top
// face is one square with one hole, so its triangles number the corners of
// the two loops (4 + 12) plus two for the bridge.
TEST(ConformingResult, CutFaceIsTriangulatedFromItsOutline)
{
    const Outcome o = RunBoolean(CSG_Difference, MakeBox({-1, -1, -1}, {1, 1, 1}),
                          MakeCylinder({0.1f, 0.2f, -2}, {0.1f, 0.2f, 2}, 0.5f, 12));
    int32_t top = 0;
    for (int32_t t = 0; t < o.conforming.triangleCount(); ++t) {
        const auto c = Corners(o.conforming, t);
        top += (c[0].z == 1.0 && c[1].z == 1.0 && c[2].z == 1.0) ? 1 : 0;
    }
    EXPECT_EQ(top, 4 + 12);
    // Four side faces of two triangles, two drilled faces, twelve walls of two.
    EXPECT_EQ(o.conforming.triangleCount(), 4 * 2 + 2 * 16 + 12 * 2);
    EXPECT_LT(o.conforming.triangleCount(), o.raw.triangleCount());
}

class ConformingErrors : public LogCaptureTest {};

TEST_F(ConformingErrors, NullMalformedAndAliasedArguments)
{
    CSGOperation op;
    SingleMesh a = MakeBox({0, 0, 0}, {1, 1, 1}), b = MakeBox({0.5f, 0.5f, 0.5f}, {2, 2, 2});
    SingleMesh result("result");
    ASSERT_EQ(op.ExecuteCSGOperation(CSG_Union, &a, &b, &result), 1);
    EXPECT_EQ(MakeConformingResult(op, result, nullptr), -1);
    EXPECT_TRUE(Messages().empty());

    // A triangle naming a vertex that does not exist: a copy, one line.
    SingleMesh broken = result;
    broken.triangleArray.add(IndexTriple(0, 1, broken.vertexCount() + 5));
    SingleMesh out("out");
    EXPECT_EQ(MakeConformingResult(op, broken, &out), 0);
    EXPECT_EQ(out.triangleCount(), broken.triangleCount());
    EXPECT_EQ(out.vertexCount(), broken.vertexCount());
    EXPECT_EQ(out.name, "out");
    EXPECT_EQ(Messages().size(), 1u);
    ClearMessages();

    // A position that is not a number.
    broken = result;
    broken.positionArray[broken.triangleArray[0][1]].y = std::nanf("");
    EXPECT_EQ(MakeConformingResult(op, broken, &out), 0);
    EXPECT_EQ(out.triangleCount(), broken.triangleCount());
    EXPECT_EQ(Messages().size(), 1u);
    ClearMessages();

    // The result mesh itself as the target; an empty result.
    SingleMesh same = result;
    EXPECT_EQ(MakeConformingResult(op, same, &same), 1);
    EXPECT_TRUE(CheckConformity(same).closed());
    EXPECT_NEAR(SignedVolume(same), SignedVolume(result), 1e-6);
    SingleMesh empty("empty");
    EXPECT_EQ(MakeConformingResult(op, empty, &out), 1);
    EXPECT_EQ(out.triangleCount(), 0);
    EXPECT_EQ(out.vertexCount(), 0);
    EXPECT_TRUE(Messages().empty());
}

// The default result form is untouched: the conforming pass reads the
// result and writes only the mesh it is given.
TEST(ConformingResult, RawResultUnchanged)
{
    CSGOperation op;
    SingleMesh a = MakeIcosphere({0, 0, 0}, 1.0f, 2), b = MakeIcosphere({0.4f, 0.3f, 0.2f}, 1.0f, 2);
    SingleMesh result("result"), conforming("c");
    op.ExecuteCSGOperation(CSG_Union, &a, &b, &result);
    const SingleMesh before = result;
    ASSERT_EQ(MakeConformingResult(op, result, &conforming), 1);
    ASSERT_EQ(result.vertexCount(), before.vertexCount());
    ASSERT_EQ(result.triangleCount(), before.triangleCount());
    for (int32_t v = 0; v < result.vertexCount(); ++v)
        ASSERT_TRUE(result.positionArray[v] == before.positionArray[v]);
    for (int32_t t = 0; t < result.triangleCount(); ++t)
        ASSERT_TRUE(result.triangleArray[t] == before.triangleArray[t]);
}

}  // namespace

namespace {

using namespace meshtest;

// Whatever the host hands in as a result: soups of crossing and coplanar
// triangles, duplicated and degenerate triangles, a mesh at the float
// range's edge. The pass returns a status, writes only valid indices and
// keeps every attribute array the size of the positions.
TEST(ConformingResult, ArbitraryMeshesAreHandledSafely)
{
    CSGOperation op;
    std::vector<SingleMesh> meshes;
    for (unsigned seed = 1; seed <= 6; ++seed)
        meshes.push_back(RandomSoup(seed, 300, 0.2f, int(seed % 3)));
    SingleMesh dup = MakeBox({0, 0, 0}, {1, 1, 1}, AllAttributes());
    const int32_t n = dup.triangleCount();
    for (int32_t t = 0; t < n; ++t)
        dup.triangleArray.add(dup.triangleArray[t]);                  // every triangle twice
    dup.triangleArray.add(IndexTriple(0, 0, 1));                      // two corners alike
    dup.triangleArray.add(IndexTriple(0, 1, 1));
    meshes.push_back(dup);
    SingleMesh huge = MakeBox({-3e38f, -3e38f, -3e38f}, {3e38f, 3e38f, 3e38f});
    meshes.push_back(huge);
    SingleMesh tiny = MakeBox({0, 0, 0}, {1e-30f, 1e-30f, 1e-30f});
    meshes.push_back(tiny);
    SingleMesh point = MakeBox({2, 2, 2}, {2, 2, 2});                // every corner in one place
    meshes.push_back(point);
    for (const SingleMesh& m : meshes) {
        SingleMesh out("out");
        const int32_t status = MakeConformingResult(op, m, &out);
        EXPECT_TRUE(status == 0 || status == 1);
        for (int32_t t = 0; t < out.triangleCount(); ++t)
            for (int k = 0; k < 3; ++k)
                ASSERT_TRUE(out.triangleArray[t][k] >= 0 && out.triangleArray[t][k] < out.vertexCount());
        for (int32_t size : {out.normalArray.size(), out.texture0Array.size(), out.colour1Array.size(),
                             out.colour2Array.size()})
            EXPECT_TRUE(size == 0 || size == out.vertexCount());
    }
}

}  // namespace
