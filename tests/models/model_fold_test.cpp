// A union of eight operands evaluated in one call is its balanced fold done
// step by step with the library (each step's conforming form the operand of
// the next): the same triangles bit for bit, whatever the threads, and a
// closed solid.

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <meshcsg/CSGOperation.h>
#include <meshcsg/ConformingResult.h>
#include <nlohmann/json.hpp>

#include "conformity_checks.h"
#include "convex_clipping.h"
#include "mesh_builders.h"
#include "mesh_checks.h"
#include "model_eval.h"

using nlohmann::json;

namespace {

const double kPi = 3.14159265358979323846;

json Polyhedron(const SingleMesh& m)
{
    json points = json::array(), faces = json::array();
    for (const Vector3& p : m.positionArray)
        points.push_back({double(p.x), double(p.y), double(p.z)});
    for (const IndexTriple& t : m.triangleArray)
        faces.push_back({t[0], t[1], t[2]});
    return {{"polyhedron", {{"points", points}, {"faces", faces}}}};
}

SingleMesh UnionStep(const SingleMesh& a, const SingleMesh& b)
{
    CSGOperation op;
    SingleMesh inA = a, inB = b, plain("plain"), solid("solid");
    EXPECT_EQ(op.ExecuteCSGOperation(CSG_Union, &inA, &inB, &plain), 1);
    EXPECT_EQ(MakeConformingResult(op, plain, &solid), 1);
    return solid;
}

}  // namespace

// A ring of eight cylinders standing on one plane with one height (their
// caps in two common planes), each turned by its place on the ring, and
// eight cylinders on planes and heights of their own, at a few scales and
// places.
TEST(ModelFold, UnionOfEightInOneCallIsItsStepwiseFold)
{
    struct Frame {
        float scale, shift;
    };
    const Frame frames[] = {{1.0f, 0.0f}, {0.001f, 0.0f}, {1000.0f, 1e4f}};
    for (const Frame& fr : frames)
        for (const bool onOnePlane : {true, false}) {
            SCOPED_TRACE(std::string(onOnePlane ? "on one plane" : "on planes of their own") + " at scale " +
                         std::to_string(fr.scale));
            std::vector<SingleMesh> parts;
            json children = json::array();
            for (int i = 0; i < 8; ++i) {
                const double a = 2.0 * kPi * i / 8;
                const float x = fr.scale * 1.5f * float(std::cos(a)) + fr.shift,
                            y = fr.scale * 1.5f * float(std::sin(a)) - 0.5f * fr.shift;
                const float r = 0.8f * fr.scale, z0 = onOnePlane ? 0.0f : 0.05f * fr.scale * float(i),
                            h = onOnePlane ? fr.scale : fr.scale * (1.0f + 0.1f * float(i));
                parts.push_back(meshtest::MakeStripCappedPrism(onOnePlane ? 64 : 48, r, onOnePlane ? a : 0.0, x, y, z0,
                                                               double(z0) + double(h)));
                children.push_back(Polyhedron(parts.back()));
            }
            // Neighbours first, then pairs of those.
            std::vector<SingleMesh> level = parts;
            while (level.size() > 1) {
                std::vector<SingleMesh> next;
                for (size_t i = 0; i + 1 < level.size(); i += 2)
                    next.push_back(UnionStep(level[i], level[i + 1]));
                level.swap(next);
            }
            const json model = {{"meshcsg_model", 1}, {"root", {{"union", children}}}};
            for (int threads : {1, 4}) {
                ModelOptions options;
                options.threads = threads;
                const ModelOutcome out = EvaluateModel(model, "", ModelServices{}, options);
                EXPECT_EQ(out.booleans, 7);
                EXPECT_TRUE(meshtest::TriangleCorners(out.mesh) == meshtest::TriangleCorners(level[0]))
                    << "one call and the stepwise fold differ (" << out.mesh.triangleCount() << " and "
                    << level[0].triangleCount() << " triangles), threads " << threads;
            }
            EXPECT_TRUE(meshtest::CheckConformity(level[0]).closed());
            // Only neighbours on the ring overlap, and each is convex: the
            // union is the parts less each neighbour pair's common part,
            // clipped in double.
            const meshtest::P3 ref = {fr.shift, -0.5 * fr.shift, 0.0};
            double want = 0.0;
            for (size_t i = 0; i < parts.size(); ++i) {
                const meshtest::Polyhedron here = meshtest::FacesOfMesh(parts[i]),
                                           next = meshtest::FacesOfMesh(parts[(i + 1) % parts.size()]);
                want += meshtest::VolumeOf(here, ref) -
                        meshtest::IntersectionVolume(here, next, ref, fr.scale + fr.shift);
            }
            EXPECT_NEAR(meshtest::SignedVolume(level[0], Vector3(float(ref[0]), float(ref[1]), 0.0f)), want,
                        1e-6 * want);
        }
}
