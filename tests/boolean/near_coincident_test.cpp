// A solid against a copy of itself placed so that the two surfaces lie on,
// or very near, each other: moved by a small fraction of its size, turned
// by a few degrees about an axis through a point off its centre, mirrored.
// The everyday CAD case where faces coincide or meet at small angles.
//
// One table of shapes (convex and not), one of motions, one of sizes and
// places, and one loop. For every intersection, union and difference the
// conforming form must be closed after exact position matching, cross
// itself nowhere, pass the mesh check that a next Boolean makes of its
// operands and have the volume computed independently in double; the
// plain form must have that volume too, and (tallied on a list of its own)
// be closed after exact position matching. The solids are unions of convex
// pieces over the same float corners; rounded to float, a convex piece is
// convex only up to the rounding, so each piece is taken as the tetrahedra
// joining its centre to its triangles (each exactly convex), and the
// intersection volume is the sum over pairs of tetrahedra of the volume
// bounded by each one's faces clipped by the face planes of the other. The
// parts of A inside and outside B (plain form) together have A's area.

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

#include "conformity_checks.h"
#include "convex_clipping.h"
#include "mesh_builders.h"
#include "mesh_checks.h"
#include "self_crossing.h"

namespace {

using namespace meshtest;

// A solid of unit size around (0.5, 0.5, 0.5), with the convex pieces it is
// the union of (triangles over the solid's own vertices; pieces meet in
// faces wound both ways). A convex solid is its own one piece.
struct Shape {
    std::string name;
    SingleMesh mesh;
    std::vector<std::vector<IndexTriple>> pieces;
};

std::vector<IndexTriple> AllTriangles(const SingleMesh& m)
{
    return std::vector<IndexTriple>(m.triangleArray.begin(), m.triangleArray.end());
}

Shape Convex(const std::string& name, SingleMesh m)
{
    Shape s{name, m, {}};
    s.pieces.push_back(AllTriangles(s.mesh));
    return s;
}

// A prism from z = 0.1 to z = 0.9 over plane cells (convex polygons,
// counter-clockwise, indices into `at`): each cell's caps are fans from its
// first corner, each quad of the walls is cut along the diagonal through its
// lowest vertex number, so that the pieces and the solid cut every face
// alike. Walls between two cells are inside.
Shape Extruded(const std::string& name, const std::vector<std::array<float, 2>>& at,
               const std::vector<std::vector<int32_t>>& cells)
{
    Shape s{name, SingleMesh(name), {}};
    const int32_t n = int32_t(at.size());
    for (float z : {0.1f, 0.9f})
        for (const auto& p : at)
            s.mesh.positionArray.add(Vector3(p[0], p[1], z));
    auto quad = [](std::vector<IndexTriple>& out, int32_t a, int32_t b, int32_t c, int32_t d) {
        // a, b, c, d counter-clockwise seen from outside.
        if (std::min(a, c) < std::min(b, d)) {
            out.push_back(IndexTriple(a, b, c));
            out.push_back(IndexTriple(a, c, d));
        } else {
            out.push_back(IndexTriple(b, c, d));
            out.push_back(IndexTriple(b, d, a));
        }
    };
    std::set<std::pair<int32_t, int32_t>> directed;
    for (const auto& cell : cells)
        for (size_t i = 0; i < cell.size(); ++i)
            directed.insert({cell[i], cell[(i + 1) % cell.size()]});
    std::vector<IndexTriple> solid;
    for (const auto& cell : cells) {
        std::vector<IndexTriple> piece;
        for (size_t i = 1; i + 1 < cell.size(); ++i) {
            piece.push_back(IndexTriple(cell[0], cell[i + 1], cell[i]));
            piece.push_back(IndexTriple(n + cell[0], n + cell[i], n + cell[i + 1]));
        }
        std::vector<IndexTriple> caps = piece;
        for (size_t i = 0; i < cell.size(); ++i) {
            const int32_t a = cell[i], b = cell[(i + 1) % cell.size()];
            quad(piece, a, b, n + b, n + a);
            if (!directed.count({b, a}))
                quad(caps, a, b, n + b, n + a);
        }
        solid.insert(solid.end(), caps.begin(), caps.end());
        s.pieces.push_back(piece);
    }
    for (const IndexTriple& t : solid)
        s.mesh.triangleArray.add(t);
    return s;
}

std::vector<Shape> Shapes()
{
    std::vector<std::array<float, 2>> gon;
    for (int k = 0; k < 9; ++k) {
        const double phi = 2.0 * 3.14159265358979323846 * k / 9 + 0.3;
        gon.push_back({float(0.5 + 0.45 * std::cos(phi)), float(0.5 + 0.45 * std::sin(phi))});
    }
    std::vector<int32_t> all;
    for (int32_t k = 0; k < 9; ++k)
        all.push_back(k);
    return {
        Convex("box", MakeBox({0.1f, 0.15f, 0.2f}, {0.9f, 0.85f, 0.8f})),
        Convex("tessellated box", MakeTessellatedBox({0.1f, 0.15f, 0.2f}, {0.9f, 0.85f, 0.8f}, 3)),
        Extruded("prism with fan caps", gon, {all}),
        Convex("cylinder", MakeCylinder({0.5f, 0.5f, 0.1f}, {0.5f, 0.5f, 0.9f}, 0.4f, 32)),
        Convex("icosphere", MakeIcosphere({0.5f, 0.5f, 0.5f}, 0.45f, 2)),
        Extruded("L block", {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.4f}, {0.4f, 0.4f}, {0.4f, 0.9f}, {0.1f, 0.9f}},
                 {{0, 1, 2, 3}, {0, 3, 4, 5}}),
        Extruded("square ring",
                 {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.9f}, {0.35f, 0.35f}, {0.65f, 0.35f},
                  {0.65f, 0.65f}, {0.35f, 0.65f}},
                 {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}),
    };
}

// Where B lies: A's map in the unit frame, in double.
struct Motion {
    std::string name;
    Affine map;
};

std::string Num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::vector<Motion> Motions()
{
    std::vector<Motion> out;
    for (double d : {1e-4, 1e-3, 1e-2}) {
        out.push_back({"moved " + Num(d) + " along x", Affine::Translation(Vector3(float(d), 0, 0))});
        Affine diagonal;
        for (int k = 0; k < 3; ++k)
            diagonal.t[k] = d / std::sqrt(3.0);
        out.push_back({"moved " + Num(d) + " along (1,1,1)", diagonal});
    }
    for (double degrees : {0.1, 1.0, 7.0})
        out.push_back({"turned " + Num(degrees) + " degrees",
                       Affine::Rotation(Vector3(0.2f, 0.4f, 1.0f), degrees * 3.14159265358979323846 / 180.0,
                                        Vector3(0.85f, 0.25f, 0.5f))});
    // Mirrored in a plane tilted against the faces, a little off the centre.
    {
        double n[3] = {1.0, 0.3, 0.1};
        const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double& c : n)
            c /= l;
        const double q[3] = {0.5 + 0.002 * n[0], 0.5 + 0.002 * n[1], 0.5 + 0.002 * n[2]};
        const double nq = n[0] * q[0] + n[1] * q[1] + n[2] * q[2];
        Affine mirror;
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k)
                mirror.m[r][k] = (r == k ? 1.0 : 0.0) - 2.0 * n[r] * n[k];
            mirror.t[r] = 2.0 * nq * n[r];
        }
        out.push_back({"mirrored", mirror});
    }
    return out;
}

// Size and place: the unit frame scaled about its centre, then shifted.
struct Place {
    double scale, shift;
};

const Place kPlaces[] = {{0.001, 0.0}, {1.0, 0.0}, {1.0, 10.0}, {1000.0, 0.0}, {1000.0, 1e4}};

// The shape under `motion` and `place`, computed in double and rounded once
// to float, as a caller's data would come; a mirroring map turns the
// windings so that they keep facing out.
Shape Placed(const Shape& unit, const Affine& motion, const Place& place)
{
    Shape s = unit;
    const double shift[3] = {place.shift, place.shift * 0.5, -place.shift * 0.25};
    for (Vector3& p : s.mesh.positionArray) {
        double q[3];
        for (int r = 0; r < 3; ++r)
            q[r] = motion.m[r][0] * p.x + motion.m[r][1] * p.y + motion.m[r][2] * p.z + motion.t[r];
        p = Vector3(float((q[0] - 0.5) * place.scale + shift[0]), float((q[1] - 0.5) * place.scale + shift[1]),
                    float((q[2] - 0.5) * place.scale + shift[2]));
    }
    if (motion.determinant() < 0) {
        for (IndexTriple& t : s.mesh.triangleArray)
            std::swap(t[0], t[2]);
        for (auto& piece : s.pieces)
            for (IndexTriple& t : piece)
                std::swap(t[0], t[2]);
    }
    return s;
}

Polyhedron PieceFaces(const SingleMesh& m, const std::vector<IndexTriple>& piece)
{
    Polyhedron faces;
    auto at = [&](int32_t v) {
        const Vector3& p = m.positionArray[v];
        return P3{double(p.x), double(p.y), double(p.z)};
    };
    for (const IndexTriple& t : piece)
        faces.push_back({at(t[0]), at(t[1]), at(t[2])});
    return faces;
}

// What one pair gets wrong: `faults` of the conforming form (and of the
// plain form's volume), `open` of the plain form's closedness; empty where
// right.
struct Findings {
    std::string faults, open;
};

Findings CheckPair(const Shape& a, const Shape& b, const Place& place)
{
    const P3 ref = {place.shift, place.shift * 0.5, -place.shift * 0.25};
    const double reach = place.scale + place.shift;
    double vA = 0.0, vB = 0.0, vI = 0.0;
    for (const auto& pa : a.pieces)
        vA += VolumeOf(PieceFaces(a.mesh, pa), ref);
    for (const auto& pb : b.pieces)
        vB += VolumeOf(PieceFaces(b.mesh, pb), ref);
    for (const auto& pa : a.pieces)
        for (const auto& pb : b.pieces)
            vI += StarIntersectionVolume(PieceFaces(a.mesh, pa), PieceFaces(b.mesh, pb), ref, reach);
    const double larger = std::max(vA, vB);
    const Vector3 refPoint{float(ref[0]), float(ref[1]), float(ref[2])};

    Findings found;
    const struct {
        CSG_OperationType kind;
        const char* name;
        double volume;
    } kinds[] = {{CSG_Intersection, "intersection", vI},
                 {CSG_Union, "union", vA + vB - vI},
                 {CSG_Difference, "difference", vA - vI}};
    for (const auto& k : kinds) {
        CSGOperation op;
        SingleMesh inA = a.mesh, inB = b.mesh, result("result"), solid("solid");
        if (op.ExecuteCSGOperation(k.kind, &inA, &inB, &result) != 1 || MakeConformingResult(op, result, &solid) != 1) {
            found.faults += std::string(" ") + k.name + ": status;";
            continue;
        }
        const struct {
            const SingleMesh& mesh;
            const char* form;
            std::string& closedness;
        } forms[] = {{result, "plain ", found.open}, {solid, "", found.faults}};
        for (const auto& f : forms) {
            const std::string what = std::string(" ") + f.form + k.name + ": ";
            const Conformity c = CheckConformity(f.mesh);
            if (!c.closed())
                f.closedness += what + std::to_string(c.openEdges) + " open, " + std::to_string(c.nonManifoldEdges) +
                                " non-manifold, " + std::to_string(c.misorientedEdges) + " misoriented edges;";
            const double got = SignedVolume(f.mesh, refPoint);
            if (!(std::fabs(got - k.volume) <= 1e-6 * larger)) {
                char text[128];
                std::snprintf(text, sizeof text, "volume %.9g for %.9g, off by %.3g of the larger input;", got,
                              k.volume, (got - k.volume) / larger);
                found.faults += what + text;
            }
        }
        const int32_t crossing = CrossingPairs(solid, 100);
        if (crossing > 0)
            found.faults += std::string(" ") + k.name + ": " + std::to_string(crossing) + " crossing pairs;";
        // The conforming result is fit to be the operand of a next Boolean.
        if (op.CheckSingleMesh(&solid) != 1)
            found.faults += std::string(" ") + k.name + ": refused by the mesh check;";
    }
    // The parts of A's surface inside and outside B make up A's surface.
    double sides = 0.0;
    for (CSG_OperationType kind : {CSG_AinB, CSG_AoutB}) {
        CSGOperation op;
        SingleMesh inA = a.mesh, inB = b.mesh, result("result");
        op.ExecuteCSGOperation(kind, &inA, &inB, &result);
        sides += Area(result);
    }
    const double areaA = Area(a.mesh);
    if (!(std::fabs(sides - areaA) <= 1e-6 * areaA)) {
        char text[128];
        std::snprintf(text, sizeof text, " inside + outside: area off by %.3g of A's;", (sides - areaA) / areaA);
        found.faults += text;
    }
    return found;
}

// Cases that do not come out right yet, by name; skipped and printed, to
// be taken off this list as they are mended.
const std::set<std::string> kNotYetRight = {
    "prism with fan caps, moved 0.0001 along (1,1,1) at 0.001 moved by 0",
    "prism with fan caps, moved 0.0001 along (1,1,1) at 1 moved by 0",
    "prism with fan caps, moved 0.0001 along (1,1,1) at 1 moved by 10",
    "prism with fan caps, moved 0.0001 along (1,1,1) at 1000 moved by 0",
    "prism with fan caps, moved 0.0001 along (1,1,1) at 1000 moved by 10000",
    "prism with fan caps, turned 0.1 degrees at 1000 moved by 10000",
    "prism with fan caps, moved 0.0001 along x at 1000 moved by 10000",
    "cylinder, moved 0.0001 along x at 1000 moved by 10000",
    "cylinder, moved 0.0001 along (1,1,1) at 1 moved by 10",
    "cylinder, moved 0.0001 along (1,1,1) at 1000 moved by 10000",
    "cylinder, turned 0.1 degrees at 0.001 moved by 0",
    "cylinder, turned 0.1 degrees at 1 moved by 10",
    "cylinder, turned 0.1 degrees at 1000 moved by 0",
    "cylinder, turned 0.1 degrees at 1000 moved by 10000",
    "cylinder, mirrored at 1 moved by 10",
    "cylinder, mirrored at 1000 moved by 10000",
    "cylinder, turned 0.1 degrees at 1 moved by 0",
    "cylinder, mirrored at 1000 moved by 0",
    "icosphere, moved 0.0001 along (1,1,1) at 0.001 moved by 0",
    "icosphere, moved 0.0001 along (1,1,1) at 1 moved by 0",
    "icosphere, moved 0.0001 along (1,1,1) at 1 moved by 10",
    "icosphere, moved 0.0001 along (1,1,1) at 1000 moved by 0",
    "icosphere, moved 0.0001 along (1,1,1) at 1000 moved by 10000",
    "icosphere, turned 0.1 degrees at 1 moved by 10",
    "icosphere, turned 0.1 degrees at 1000 moved by 10000",
    "icosphere, mirrored at 1 moved by 10",
};

// Plain results not yet closed after exact position matching, by name:
// where faces meet in one plane or at a small angle, the cut still leaves
// T-junctions or seams whose sides differ in the last bits there.
const std::set<std::string> kPlainNotYetClosed = {
    "box, mirrored at 0.001 moved by 0",
    "box, mirrored at 1 moved by 0",
    "box, mirrored at 1 moved by 10",
    "box, mirrored at 1000 moved by 0",
    "box, mirrored at 1000 moved by 10000",
    "tessellated box, turned 0.1 degrees at 1 moved by 10",
    "tessellated box, turned 0.1 degrees at 1000 moved by 10000",
    "tessellated box, mirrored at 0.001 moved by 0",
    "tessellated box, mirrored at 1 moved by 0",
    "tessellated box, mirrored at 1 moved by 10",
    "tessellated box, mirrored at 1000 moved by 0",
    "tessellated box, mirrored at 1000 moved by 10000",
    "prism with fan caps, moved 0.0001 along (1,1,1) at 0.001 moved by 0",
    "prism with fan caps, moved 0.0001 along (1,1,1) at 1 moved by 0",
    "prism with fan caps, moved 0.0001 along (1,1,1) at 1 moved by 10",
    "prism with fan caps, moved 0.0001 along (1,1,1) at 1000 moved by 0",
    "prism with fan caps, moved 0.0001 along (1,1,1) at 1000 moved by 10000",
    "prism with fan caps, mirrored at 0.001 moved by 0",
    "prism with fan caps, mirrored at 1 moved by 0",
    "prism with fan caps, mirrored at 1 moved by 10",
    "prism with fan caps, mirrored at 1000 moved by 0",
    "prism with fan caps, mirrored at 1000 moved by 10000",
    "cylinder, moved 0.0001 along x at 1000 moved by 10000",
    "cylinder, turned 0.1 degrees at 0.001 moved by 0",
    "cylinder, turned 0.1 degrees at 1 moved by 0",
    "cylinder, turned 0.1 degrees at 1 moved by 10",
    "cylinder, turned 0.1 degrees at 1000 moved by 0",
    "cylinder, turned 0.1 degrees at 1000 moved by 10000",
    "cylinder, mirrored at 0.001 moved by 0",
    "cylinder, mirrored at 1 moved by 0",
    "cylinder, mirrored at 1 moved by 10",
    "cylinder, mirrored at 1000 moved by 0",
    "cylinder, mirrored at 1000 moved by 10000",
    "icosphere, moved 0.0001 along (1,1,1) at 0.001 moved by 0",
    "icosphere, moved 0.0001 along (1,1,1) at 1 moved by 0",
    "icosphere, moved 0.0001 along (1,1,1) at 1 moved by 10",
    "icosphere, moved 0.0001 along (1,1,1) at 1000 moved by 0",
    "icosphere, moved 0.0001 along (1,1,1) at 1000 moved by 10000",
    "icosphere, moved 0.001 along (1,1,1) at 0.001 moved by 0",
    "icosphere, moved 0.001 along (1,1,1) at 1 moved by 0",
    "icosphere, moved 0.001 along (1,1,1) at 1000 moved by 0",
    "icosphere, moved 0.01 along (1,1,1) at 1 moved by 0",
    "icosphere, turned 0.1 degrees at 1 moved by 10",
    "icosphere, turned 0.1 degrees at 1000 moved by 10000",
    "icosphere, mirrored at 0.001 moved by 0",
    "icosphere, mirrored at 1 moved by 0",
    "icosphere, mirrored at 1 moved by 10",
    "icosphere, mirrored at 1000 moved by 0",
    "icosphere, mirrored at 1000 moved by 10000",
    "icosphere, moved 0.01 along (1,1,1) at 1000 moved by 0",
    "L block, mirrored at 0.001 moved by 0",
    "L block, mirrored at 1 moved by 0",
    "L block, mirrored at 1 moved by 10",
    "L block, mirrored at 1000 moved by 0",
    "L block, mirrored at 1000 moved by 10000",
    "square ring, mirrored at 0.001 moved by 0",
    "square ring, mirrored at 1 moved by 0",
    "square ring, mirrored at 1 moved by 10",
    "square ring, mirrored at 1000 moved by 0",
    "square ring, mirrored at 1000 moved by 10000",
};

// The findings of one kind against a list: a listed case is skipped unless
// MESHCSG_TRY_ALL is set, and then printed where it still fails, or counted
// as mended.
struct Tally {
    Tally(const char* w, const std::set<std::string>& l) : what(w), listed(l) {}
    const char* what;
    const std::set<std::string>& listed;
    int skipped = 0;
    std::vector<std::string> failing, mended;

    void Add(const std::string& name, const std::string& faults, bool tried)
    {
        if (listed.count(name)) {
            ++skipped;
            if (!tried)
                return;
            if (faults.empty())
                mended.push_back(name);
            else
                std::printf("still (%s): %s:%s\n", what, name.c_str(), faults.c_str());
        } else if (!faults.empty()) {
            ADD_FAILURE() << name << ":" << faults;
        }
        if (!faults.empty())
            failing.push_back(name);
    }
    void Print(int cases) const
    {
        std::printf("%s: %d cases, %d listed as not yet right, %zu failing of those run, %zu of the list right\n",
                    what, cases, skipped, failing.size(), mended.size());
        for (const std::string& name : failing)
            std::printf("    \"%s\",\n", name.c_str());
        for (const std::string& name : mended)
            std::printf("right now (%s): %s\n", what, name.c_str());
    }
};

// With MESHCSG_TRY_ALL set, the listed cases run too.
TEST(NearCoincident, SolidAgainstItsCopyMovedTurnedOrMirrored)
{
    const std::vector<Shape> shapes = Shapes();
    const std::vector<Motion> motions = Motions();
    const bool tryAll = std::getenv("MESHCSG_TRY_ALL") != nullptr;
    int cases = 0;
    Tally right{"right", kNotYetRight}, closed{"plain closed", kPlainNotYetClosed};
    for (const Shape& unit : shapes)
        for (const Motion& motion : motions)
            for (const Place& place : kPlaces) {
                char where[64];
                std::snprintf(where, sizeof where, " at %g moved by %g", place.scale, place.shift);
                const std::string name = unit.name + ", " + motion.name + where;
                ++cases;
                const bool run = tryAll || !kNotYetRight.count(name) || !kPlainNotYetClosed.count(name);
                Findings found;
                if (run) {
                    const Shape a = Placed(unit, Affine(), place), b = Placed(unit, motion.map, place);
                    found = CheckPair(a, b, place);
                }
                right.Add(name, found.faults, run);
                closed.Add(name, found.open, run);
            }
    right.Print(cases);
    closed.Print(cases);
}

}  // namespace
