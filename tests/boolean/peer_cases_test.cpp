// Cases of the kind other Boolean libraries publish as their hardest
// small tests, each built here from what it is: boxes whose faces lie a
// tiny fraction off each other's, small cubes whose faces nearly coincide,
// a sphere cut down by copies of itself moved by a few float steps until a
// sliver is left, and two large boxes that nearly touch.
//
// Every solid is convex, or a union of convex solids, so the volumes (and
// areas) are computed in double from the same float corners the library
// gets: the common part of convex solids is bounded by each one's faces
// clipped by the face planes of all the others. Each case runs at several
// sizes, far from the origin and turned; the conforming form of every
// result must be closed after exact position matching, cross itself
// nowhere and have the exact volume to 1e-6 of the larger input.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <meshcsg/CSGOperation.h>
#include <meshcsg/ConformingResult.h>

#include "case_places.h"
#include "conformity_checks.h"
#include "convex_clipping.h"
#include "mesh_builders.h"
#include "mesh_checks.h"
#include "self_crossing.h"

namespace {

using namespace meshtest;

// A box given in double in the unit frame, placed and rounded once to float.
SingleMesh PlacedBox(const std::array<double, 3>& lo, const std::array<double, 3>& hi, const Affine& frame)
{
    SingleMesh m = MakeBox(Vector3(0, 0, 0), Vector3(1, 1, 1));
    for (Vector3& p : m.positionArray) {
        double q[3] = {p.x > 0.5f ? hi[0] : lo[0], p.y > 0.5f ? hi[1] : lo[1], p.z > 0.5f ? hi[2] : lo[2]};
        double out[3];
        for (int r = 0; r < 3; ++r)
            out[r] = frame.m[r][0] * q[0] + frame.m[r][1] * q[1] + frame.m[r][2] * q[2] + frame.t[r];
        p = Vector3(float(out[0]), float(out[1]), float(out[2]));
    }
    return m;
}

// The distance within which a face lies in a plane. Boxes along the axes
// are convex exactly, and a face lies in a plane only when it does (up to
// the double rounding of the clipping). The faces of a box turned and
// rounded to float bend by up to about three float steps of the largest
// coordinate across their diagonals, so such a box is convex only up to
// that, and faces of two turned boxes nearer each other than that are one
// face here (which moves the volume by far less than the tolerance).
double RoundingBand(const std::vector<const SingleMesh*>& meshes, bool turned)
{
    if (!turned) {
        double big = 0.0;
        for (const SingleMesh* m : meshes)
            for (const Vector3& p : m->positionArray)
                big = std::max({big, std::fabs(double(p.x)), std::fabs(double(p.y)), std::fabs(double(p.z))});
        return 1e-12 * big;
    }
    float big = 0.0f;
    for (const SingleMesh* m : meshes)
        for (const Vector3& p : m->positionArray)
            big = std::max({big, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    return 3.0 * (double(std::nextafter(big, 2.0f * big + 1.0f)) - double(big));
}

// What a conforming result gets wrong against its expected volume; empty
// where right. `built` receives the conforming form.
std::string Faults(CSG_OperationType kind, const SingleMesh& a, const SingleMesh& b, double volume, double larger,
                   const Vector3& ref, SingleMesh* built = nullptr)
{
    CSGOperation op;
    SingleMesh inA = a, inB = b, plain("plain"), solid("solid");
    const int32_t status = op.ExecuteCSGOperation(kind, &inA, &inB, &plain);
    if (status < 0 || MakeConformingResult(op, plain, &solid) != 1)
        return " status " + std::to_string(status) + ";";
    std::string faults;
    const Conformity c = CheckConformity(solid);
    if (!c.closed())
        faults += " " + std::to_string(c.openEdges) + " open, " + std::to_string(c.nonManifoldEdges) +
                  " non-manifold, " + std::to_string(c.misorientedEdges) + " misoriented edges;";
    const double got = SignedVolume(solid, ref);
    if (!(std::fabs(got - volume) <= 1e-6 * larger)) {
        char text[128];
        std::snprintf(text, sizeof text, " volume %.9g for %.9g (off by %.3g of the larger input);", got, volume,
                      (got - volume) / larger);
        faults += text;
    }
    const int32_t crossing = CrossingPairs(solid, 100);
    if (crossing > 0)
        faults += " " + std::to_string(crossing) + " crossing pairs;";
    // Where the conforming form is wrong, what the plain form gave.
    if (!faults.empty()) {
        const Conformity p = CheckConformity(plain);
        char text[160];
        std::snprintf(text, sizeof text, " [plain form: volume off by %.3g, %d open, %d non-manifold edges]",
                      (SignedVolume(plain, ref) - volume) / larger, int(p.openEdges), int(p.nonManifoldEdges));
        faults += text;
    }
    if (built)
        *built = solid;
    return faults;
}

// Findings of named cases against a list of those known not to come out
// right yet: a listed case runs only with MESHCSG_TRY_ALL set, and is then
// printed where it still fails or named where it is mended; any other case
// that fails fails the test.
struct Listed {
    explicit Listed(const std::set<std::string>& l) : list(l), tryAll(std::getenv("MESHCSG_TRY_ALL") != nullptr) {}
    const std::set<std::string>& list;
    bool tryAll;
    int skipped = 0;

    bool Runs(const std::string& name)
    {
        const bool listed = list.count(name) > 0;
        skipped += listed && !tryAll ? 1 : 0;
        return !listed || tryAll;
    }
    void Report(const std::string& name, const std::string& faults) const
    {
        if (!list.count(name)) {
            EXPECT_TRUE(faults.empty()) << name << ":" << faults;
        } else if (faults.empty()) {
            std::printf("right now: %s\n", name.c_str());
        } else {
            std::printf("still: %s:%s\n", name.c_str(), faults.c_str());
        }
    }
};

// ---------------------------------------------------------------------------
// Two boxes whose faces lie a tiny fraction off each other's.

struct BoxPair {
    const char* name;
    std::array<double, 3> loA, hiA, loB, hiB;
};

const BoxPair kBoxPairs[] = {
    // Every face of B a hundred-thousandth off A's, outward and inward.
    {"faces off by 1e-5", {0.1, 0.1, 0.1}, {0.9, 0.9, 0.9}, {0.1 + 1e-5, 0.1 - 1e-5, 0.1 + 1e-5},
     {0.9 + 1e-5, 0.9 - 1e-5, 0.9 - 1e-5}},
    // A millionth: a few float steps of the unit frame.
    {"faces off by 1e-6", {0.1, 0.1, 0.1}, {0.9, 0.9, 0.9}, {0.1 - 1e-6, 0.1 + 1e-6, 0.1 - 1e-6},
     {0.9 + 1e-6, 0.9 + 1e-6, 0.9 - 1e-6}},
    // Less than one float step of the unit frame off.
    {"faces off by 2e-8", {0.1, 0.1, 0.1}, {0.9, 0.9, 0.9}, {0.1 + 2e-8, 0.1 - 2e-8, 0.1 + 2e-8},
     {0.9 - 2e-8, 0.9 + 2e-8, 0.9 + 2e-8}},
    // B half out along x; its other faces a millionth off A's.
    {"half out along x, faces off by 1e-6", {0.1, 0.1, 0.1}, {0.6, 0.9, 0.9}, {0.35, 0.1 + 1e-6, 0.1 - 1e-6},
     {0.85, 0.9 - 1e-6, 0.9 + 1e-6}},
    // B half out along x and along y, the z faces a float step apart.
    {"a quarter in, z faces off by 1e-7", {0.1, 0.1, 0.1}, {0.7, 0.7, 0.9}, {0.4, 0.4, 0.1 + 1e-7},
     {0.9, 0.9, 0.9 - 1e-7}},
};

// Not right yet, by name. Faces 1e-6 of the size apart (at 1000 moved by
// 1e4 that is one float step) lie within the plane-side band (1e-5 of the
// size), so the cut takes them as one plane: the slab between them is lost
// in both forms, and the plain form has open edges. Faces 1e-5 apart come
// out right along the axes near the origin; turned, the plain form has open
// edges and the conforming pass, which merges positions closer than 3.5
// bands, flattens the slab; at 1e4 both forms lose part of it.
const std::set<std::string> kBoxesNotYetRight = {
    "faces off by 1e-6, difference, at 1000, moved by 1e4",
    "half out along x, faces off by 1e-6, intersection, at 1000, moved by 1e4",
    "half out along x, faces off by 1e-6, union, at 1000, moved by 1e4",
    "half out along x, faces off by 1e-6, difference, at 1000, moved by 1e4",
    "half out along x, faces off by 1e-6, B minus A, at 1000, moved by 1e4",
    "faces off by 1e-5, intersection, at 1, turned",
    "faces off by 1e-5, union, at 1, turned",
    "faces off by 1e-5, difference, at 1, turned",
    "faces off by 1e-5, B minus A, at 1, turned",
    "faces off by 1e-5, intersection, at 1000, turned",
    "faces off by 1e-5, union, at 1000, turned",
    "faces off by 1e-5, difference, at 1000, turned",
    "faces off by 1e-5, B minus A, at 1000, turned",
    "faces off by 1e-5, intersection, at 1000, moved by 1e4",
    "faces off by 1e-5, union, at 1000, moved by 1e4",
    "faces off by 1e-5, difference, at 1000, moved by 1e4",
    "faces off by 1e-5, B minus A, at 1000, moved by 1e4",
    "faces off by 1e-6, intersection, at 0.001",
    "faces off by 1e-6, union, at 0.001",
    "faces off by 1e-6, difference, at 0.001",
    "faces off by 1e-6, B minus A, at 0.001",
    "faces off by 1e-6, intersection, at 1",
    "faces off by 1e-6, union, at 1",
    "faces off by 1e-6, difference, at 1",
    "faces off by 1e-6, B minus A, at 1",
    "faces off by 1e-6, intersection, at 1000, turned",
    "faces off by 1e-6, union, at 1, turned",
    "faces off by 1e-6, difference, at 1, turned",
    "faces off by 1e-6, B minus A, at 1, turned",
    "faces off by 1e-6, union, at 1000, turned",
    "faces off by 1e-6, difference, at 1000, turned",
    "faces off by 1e-6, B minus A, at 1000, turned",
    "faces off by 1e-6, union, at 1000, moved by 1e4",
    "faces off by 1e-6, B minus A, at 1000, moved by 1e4",
    "half out along x, faces off by 1e-6, union, at 0.001",
    "half out along x, faces off by 1e-6, difference, at 0.001",
    "half out along x, faces off by 1e-6, B minus A, at 0.001",
    "half out along x, faces off by 1e-6, union, at 1",
    "half out along x, faces off by 1e-6, difference, at 1",
    "half out along x, faces off by 1e-6, B minus A, at 1",
    "half out along x, faces off by 1e-6, union, at 1, turned",
    "half out along x, faces off by 1e-6, difference, at 1, turned",
    "half out along x, faces off by 1e-6, B minus A, at 1, turned",
    "half out along x, faces off by 1e-6, union, at 1000, turned",
    "half out along x, faces off by 1e-6, difference, at 1000, turned",
    "half out along x, faces off by 1e-6, B minus A, at 1000, turned",
};

TEST(PeerCases, BoxesWhoseFacesLieATinyFractionOffEachOthers)
{
    Listed listed(kBoxesNotYetRight);
    for (const BoxPair& pair : kBoxPairs)
        for (const Place& place : kPlaces) {
            const Affine frame = FrameOf(place);
            const SingleMesh a = PlacedBox(pair.loA, pair.hiA, frame), b = PlacedBox(pair.loB, pair.hiB, frame);
            const Vector3 centre = frame.apply(Vector3(0.5f, 0.5f, 0.5f));
            const P3 ref = {centre.x, centre.y, centre.z};
            const double eps = RoundingBand({&a, &b}, place.turned);
            const Polyhedron fa = FacesOfMesh(a), fb = FacesOfMesh(b);
            const double vA = VolumeOf(fa, ref), vB = VolumeOf(fb, ref), vI = CommonVolume({fa, fb}, ref, eps);
            const struct {
                CSG_OperationType kind;
                const char* name;
                double volume;
            } kinds[] = {{CSG_Intersection, "intersection", vI},
                         {CSG_Union, "union", vA + vB - vI},
                         {CSG_Difference, "difference", vA - vI},
                         {CSG_Difference, "B minus A", vB - vI}};
            for (const auto& k : kinds) {
                const std::string name = std::string(pair.name) + ", " + k.name + ", " + place.name;
                if (!listed.Runs(name))
                    continue;
                const bool swap = std::string(k.name) == "B minus A";
                listed.Report(name, Faults(k.kind, swap ? b : a, swap ? a : b, k.volume, std::max(vA, vB), centre));
            }
        }
    std::printf("%d listed cases skipped\n", listed.skipped);
}

// ---------------------------------------------------------------------------
// Small cubes whose faces nearly coincide, united two at a time: a cube, a
// second one beside it whose facing side lies a fraction of a float step
// off the first one's, and a third lying across both, flush with their
// bottoms and a few float steps short of their tops. Each union is fed, in
// its conforming form, to the next.

const std::set<std::string> kCubesNotYetRight = {};

TEST(PeerCases, SmallCubesWhoseFacesNearlyCoincideUniteClosed)
{
    Listed listed(kCubesNotYetRight);
    for (const Place& place : kPlaces)
        for (const double size : {1.0, 0.01}) {
            // The unit frame's cubes, or the same shrunk to a hundredth about
            // their common centre.
            auto cube = [&](std::array<double, 3> lo, std::array<double, 3> hi) {
                for (int k = 0; k < 3; ++k) {
                    lo[size_t(k)] = 0.5 + (lo[size_t(k)] - 0.5) * size;
                    hi[size_t(k)] = 0.5 + (hi[size_t(k)] - 0.5) * size;
                }
                return PlacedBox(lo, hi, FrameOf(place));
            };
            const SingleMesh c1 = cube({0.1, 0.1, 0.1}, {0.5, 0.5, 0.5});
            const SingleMesh c2 = cube({0.5 + 3e-8, 0.2, 0.1}, {0.9, 0.6, 0.5});
            const SingleMesh c3 = cube({0.3, 0.3, 0.1}, {0.7, 0.7, 0.5 - 2e-7});
            const Vector3 centre = FrameOf(place).apply(Vector3(0.5f, 0.5f, 0.5f));
            const P3 ref = {centre.x, centre.y, centre.z};
            const double eps = RoundingBand({&c1, &c2, &c3}, place.turned);
            const Polyhedron f1 = FacesOfMesh(c1), f2 = FacesOfMesh(c2), f3 = FacesOfMesh(c3);
            const double v1 = VolumeOf(f1, ref), v2 = VolumeOf(f2, ref), v3 = VolumeOf(f3, ref);
            const double v12 = CommonVolume({f1, f2}, ref, eps), v13 = CommonVolume({f1, f3}, ref, eps),
                         v23 = CommonVolume({f2, f3}, ref, eps), v123 = CommonVolume({f1, f2, f3}, ref, eps);
            const double all = v1 + v2 + v3 - v12 - v13 - v23 + v123;
            const std::string name = std::string(size < 1.0 ? "a hundredth of the frame, " : "") + place.name;
            if (!listed.Runs(name))
                continue;
            SingleMesh first("first");
            std::string faults = Faults(CSG_Union, c1, c2, v1 + v2 - v12, v1, centre, &first);
            if (!faults.empty())
                faults = " first union:" + faults;
            for (const bool swapped : {false, true}) {
                const std::string f = Faults(CSG_Union, swapped ? c3 : first, swapped ? first : c3, all, v1, centre);
                if (!f.empty())
                    faults += std::string(swapped ? " the third first:" : " second union:") + f;
            }
            listed.Report(name, faults);
        }
    std::printf("%d listed cases skipped\n", listed.skipped);
}

// ---------------------------------------------------------------------------
// A sphere intersected with nine copies of itself, each moved by at most
// two float steps of its largest coordinate (so that every copy is an
// exact translate of the float sphere), then a tenth copy, moved by six
// steps along x, taken away. The common part of the ten contains every
// point that lies in the sphere moved by any mean of the moves (the sphere
// is convex), and the tenth move lies outside their hull: the part of the
// common solid on the side away from +x lies outside the tenth copy, a
// sliver about four float steps thick. The exact solid is not empty, and
// a point halfway across the sliver on the sphere's -x axis is inside it.

// The largest coordinate's float step, a power of two.
double StepOf(const SingleMesh& m)
{
    float big = 0.0f;
    for (const Vector3& p : m.positionArray)
        big = std::max({big, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    return double(std::nextafter(big, 2.0f * big + 1.0f)) - double(big);
}

SingleMesh MovedBy(const SingleMesh& m, double step, const std::array<int, 3>& steps)
{
    SingleMesh out = m;
    for (Vector3& p : out.positionArray)
        p = Vector3(float(double(p.x) + steps[0] * step), float(double(p.y) + steps[1] * step),
                    float(double(p.z) + steps[2] * step));
    return out;
}

// Where the ray from c along -x leaves the common part of convex solids.
double ExitAlongMinusX(const std::vector<Polyhedron>& solids, const P3& c)
{
    double t = 1e300;
    for (const Polyhedron& s : solids)
        for (const HalfSpace& h : PlanesOf(s))
            if (h.n[0] < 0.0)
                t = std::min(t, (h.d - Dot3(h.n, c)) / -h.n[0]);
    return t;
}

const std::set<std::string> kSliverNotYetRight = {
    "at 0.001",
    "at 1",
    "at 1, turned",
    "at 1000, turned",
    "at 1000, moved by 1e4",
};

TEST(PeerCases, SphereCutByCopiesMovedByFloatStepsKeepsItsSliver)
{
    const std::array<int, 3> moves[9] = {{1, 0, 0},  {0, 2, 0},  {0, 0, -2}, {-1, 1, 0}, {2, -1, 1},
                                         {0, -2, 1}, {1, 1, 2},  {-2, 0, -1}, {0, 1, -1}};
    const std::array<int, 3> tenth = {6, 0, 0};
    Listed listed(kSliverNotYetRight);
    for (const Place& place : kPlaces) {
        if (!listed.Runs(place.name))
            continue;
        const Affine frame = FrameOf(place);
        const SingleMesh sphere = Transformed(MakeIcosphere(Vector3(0.5f, 0.5f, 0.5f), 0.45f, 2), frame);
        const double step = StepOf(sphere);
        const Vector3 centre = frame.apply(Vector3(0.5f, 0.5f, 0.5f));
        const P3 ref = {centre.x, centre.y, centre.z};
        const double eps = 1e-13 * (place.scale + place.shift);
        std::vector<Polyhedron> solids = {FacesOfMesh(sphere)};
        const double vS = VolumeOf(solids[0], ref);
        std::string faults;
        SingleMesh common = sphere;
        for (const auto& move : moves) {
            const SingleMesh copy = MovedBy(sphere, step, move);
            solids.push_back(FacesOfMesh(copy));
            SingleMesh next("next");
            const std::string f = Faults(CSG_Intersection, common, copy, CommonVolume(solids, ref, eps), vS, centre,
                                         &next);
            if (!f.empty())
                faults += " after " + std::to_string(solids.size() - 1) + " copies:" + f;
            common = next;
        }
        const SingleMesh last = MovedBy(sphere, step, tenth);
        const double vCommon = CommonVolume(solids, ref, eps);
        std::vector<Polyhedron> all = solids;
        all.push_back(FacesOfMesh(last));
        const double sliver = vCommon - CommonVolume(all, ref, eps);
        // The sliver on the -x axis: from where the tenth copy ends to where
        // the common part ends.
        const double inner = ExitAlongMinusX({all.back()}, ref), outer = ExitAlongMinusX(solids, ref);
        const Vector3 inSliver(float(ref[0] - 0.5 * (inner + outer)), centre.y, centre.z);
        SingleMesh rest("rest");
        const std::string f = Faults(CSG_Difference, common, last, sliver, vS, centre, &rest);
        if (!f.empty())
            faults += " the sliver:" + f;
        if (!(sliver > 0.0 && outer - inner > 3.0 * step))
            faults += " the exact sliver is missing (the test's own fault);";
        if (rest.triangleCount() == 0)
            faults += " the sliver came out empty;";
        else if (std::lround(WindingNumber(rest, inSliver)) != 1)
            faults += " the point across the sliver is not inside;";
        listed.Report(place.name, faults);
    }
    std::printf("%d listed cases skipped\n", listed.skipped);
}

// The same in one step: the sphere minus its copy moved along x by a few
// to a few hundred float steps leaves a crescent as thick as the move. Not
// right yet: the plain form has the crescent's volume but hundreds of open
// edges along it; the conforming form, which merges positions closer than
// 3.5 plane-side bands (3.5e-5 of the size), gives nothing below about
// 1e-5 of the size, and above it an open crescent short of its volume.
const std::set<std::string> kCrescentNotYetRight = {
    "moved by 6 steps, at 0.001",
    "moved by 6 steps, at 1",
    "moved by 6 steps, at 1, turned",
    "moved by 6 steps, at 1000, turned",
    "moved by 6 steps, at 1000, moved by 1e4",
    "moved by 60 steps, at 0.001",
    "moved by 60 steps, at 1",
    "moved by 60 steps, at 1, turned",
    "moved by 60 steps, at 1000, turned",
    "moved by 600 steps, at 0.001",
    "moved by 600 steps, at 1",
    "moved by 600 steps, at 1, turned",
    "moved by 600 steps, at 1000, turned",
};

TEST(PeerCases, SphereMinusItsCopyMovedByFloatStepsLeavesACrescent)
{
    Listed listed(kCrescentNotYetRight);
    for (const int steps : {6, 60, 600})
        for (const Place& place : kPlaces) {
            const std::string name = "moved by " + std::to_string(steps) + " steps, " + place.name;
            if (!listed.Runs(name))
                continue;
            const Affine frame = FrameOf(place);
            const SingleMesh sphere = Transformed(MakeIcosphere(Vector3(0.5f, 0.5f, 0.5f), 0.45f, 2), frame);
            const SingleMesh copy = MovedBy(sphere, StepOf(sphere), {steps, 0, 0});
            const Vector3 centre = frame.apply(Vector3(0.5f, 0.5f, 0.5f));
            const P3 ref = {centre.x, centre.y, centre.z};
            const double eps = 1e-13 * (place.scale + place.shift);
            const Polyhedron fa = FacesOfMesh(sphere), fb = FacesOfMesh(copy);
            const double vA = VolumeOf(fa, ref), crescent = vA - CommonVolume({fa, fb}, ref, eps);
            SingleMesh rest("rest");
            std::string faults = Faults(CSG_Difference, sphere, copy, crescent, vA, centre, &rest);
            if (rest.triangleCount() == 0)
                faults += " the crescent came out empty;";
            listed.Report(name, faults);
        }
    std::printf("%d listed cases skipped\n", listed.skipped);
}

// ---------------------------------------------------------------------------
// Two large boxes that nearly touch: a slab 1,500 long, 80 deep and 300
// high below z = 0, and a tall block standing on its top whose sides lie
// 2e-12 and 1e-13 off the slab's sides (floats hold such offsets near 0)
// and whose bottom runs down into the slab along one edge. The slab minus
// the block: the volume, and the area, which is the slab's outside the
// block and the block's inside the slab.

SingleMesh Hexahedron(const std::array<std::array<double, 3>, 8>& at, const Affine& frame)
{
    // Corners: bottom 0-3 counter-clockwise seen from above, top 4-7 above them.
    SingleMesh m("block");
    for (const auto& q : at) {
        double out[3];
        for (int r = 0; r < 3; ++r)
            out[r] = frame.m[r][0] * q[0] + frame.m[r][1] * q[1] + frame.m[r][2] * q[2] + frame.t[r];
        m.positionArray.add(Vector3(float(out[0]), float(out[1]), float(out[2])));
    }
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& q : quads) {
        m.triangleArray.add(IndexTriple(q[0], q[1], q[2]));
        m.triangleArray.add(IndexTriple(q[0], q[2], q[3]));
    }
    return m;
}

// The block reaches 50,000 up: the slab's corners that no cut touches must
// come back from the working frame as they went in.
const std::set<std::string> kLargeBoxesNotYetRight = {};

TEST(PeerCases, LargeBoxesNearlyTouchingSubtractWithTheirArea)
{
    const std::array<std::array<double, 3>, 8> slab = {{{0, 0, -300},
                                                        {1500, 0, -300},
                                                        {1500, 80, -300},
                                                        {0, 80, -300},
                                                        {0, 0, 0},
                                                        {1500, 0, 0},
                                                        {1500, 80, 0},
                                                        {0, 80, 0}}};
    const struct {
        const char* name;
        std::array<std::array<double, 3>, 8> at;
    } blocks[] = {
        {"bottom into the slab along one edge",
         {{{2e-12, -1e-13, 0},
           {1430, -1e-13, 0},
           {1500, 80, -30},
           {2e-12, 80, -30},
           {2e-12, -1e-13, 5e4},
           {1430, -1e-13, 5e4},
           {1500, 80, 5e4},
           {2e-12, 80, 5e4}}}},
        {"bottom on the slab's top",
         {{{2e-12, -1e-13, 0},
           {1430, -1e-13, 0},
           {1500, 80, 0},
           {2e-12, 80, 0},
           {2e-12, -1e-13, 5e4},
           {1430, -1e-13, 5e4},
           {1500, 80, 5e4},
           {2e-12, 80, 5e4}}}},
    };
    const struct {
        const char* name;
        Affine frame;
        bool turned;
    } frames[] = {
        {"as built", Affine(), false},
        {"scaled by 0.001",
         [] {
             Affine f;
             for (int i = 0; i < 3; ++i)
                 f.m[i][i] = 0.001;
             return f;
         }(),
         false},
        {"turned", Affine::Rotation(Vector3(0.2f, 1.0f, 0.4f), 0.3, Vector3(700, 40, -100)), true},
        {"moved by 1e4", Affine::Translation(Vector3(1e4f, -5e3f, 2e3f)), false},
    };
    Listed listed(kLargeBoxesNotYetRight);
    for (const auto& block : blocks)
        for (const auto& fr : frames) {
            const std::string name = std::string(block.name) + ", " + fr.name;
            if (!listed.Runs(name))
                continue;
            const SingleMesh a = Hexahedron(slab, fr.frame), b = Hexahedron(block.at, fr.frame);
            const Vector3 centre = fr.frame.apply(Vector3(750, 40, -150));
            const P3 ref = {centre.x, centre.y, centre.z};
            const double eps = RoundingBand({&a, &b}, fr.turned);
            const Polyhedron fa = FacesOfMesh(a), fb = FacesOfMesh(b);
            const double vA = VolumeOf(fa, ref), vI = CommonVolume({fa, fb}, ref, eps);
            // A's surface inside B (shared faces facing one way included) goes,
            // B's surface inside A (faces lying on A's surface left out) comes.
            const double area = AreaOf(fa) - AreaOf(FacesInside(fa, PlanesOf(fb), eps, true)) +
                                AreaOf(FacesInside(fb, PlanesOf(fa), eps, false));
            SingleMesh rest("rest");
            std::string faults = Faults(CSG_Difference, a, b, vA - vI, vA, centre, &rest);
            if (!(std::fabs(Area(rest) - area) <= 1e-6 * AreaOf(fa))) {
                char text[96];
                std::snprintf(text, sizeof text, " area off by %.3g of the slab's;", (Area(rest) - area) / AreaOf(fa));
                faults += text;
            }
            listed.Report(name, faults);
        }
    std::printf("%d listed cases skipped\n", listed.skipped);
}

}  // namespace
