// The plain result of two solids whose surfaces cross (no faces in one plane)
// shares its seams: each cut point is computed once for its edge and the
// plane that crosses it, so both sides of a seam, and the triangles on either
// side of a cut edge, hold the same float points, and no uncut edge passes a
// cut point. Matched by exact position, the plain result is closed.

#include <string>

#include <gtest/gtest.h>
#include <meshcsg/CSGOperation.h>

#include "conformity_checks.h"
#include "mesh_builders.h"
#include "mesh_checks.h"

namespace {

using namespace meshtest;

TEST(SeamSharing, PlainResultOfCrossingSolidsIsClosed)
{
    const struct {
        const char* name;
        SingleMesh a, b;
    } pairs[] = {
        {"icospheres", MakeIcosphere({0, 0, 0}, 1.0f, 3), MakeIcosphere({0.5f, 0.31f, 0.17f}, 1.0f, 3)},
        {"uv spheres", MakeUvSphere({0, 0, 0}, 1.0f, 16, 24), MakeUvSphere({0.5f, 0.31f, 0.17f}, 1.0f, 16, 24)},
        {"sphere and turned box", MakeIcosphere({0, 0, 0}, 1.0f, 3),
         MakeTurnedBox({-0.6f, -0.5f, -0.4f}, {0.7f, 0.6f, 0.5f}, {1, 2, 3}, 0.4)},
        {"box and drill", MakeBox({-1, -1, -1}, {1, 1, 1}), MakeCylinder({0.1f, 0.2f, -2}, {0.1f, 0.2f, 2}, 0.5f, 32)},
        {"fine cylinder and box", MakeCylinder({0.1f, 0.05f, -1}, {0.1f, 0.05f, 1}, 1.0f, 1024),
         MakeBox({-2, -2, 0.5f}, {2, 2, 2})},
    };
    const struct {
        double scale;
        float shift;
        double angle;
    } places[] = {{1.0, 0.0f, 0.0}, {0.001, 0.0f, 0.7}, {1000.0, 0.0f, 2.1}, {1.0, 100.0f, 0.7}};
    const CSG_OperationType kinds[] = {CSG_Union, CSG_Intersection, CSG_Difference};
    for (const auto& pr : pairs)
        for (const auto& pl : places) {
            Affine map = Affine::Rotation(Vector3(1, 2, 3), pl.angle);
            for (int r = 0; r < 3; ++r) {
                for (int k = 0; k < 3; ++k)
                    map.m[r][k] *= pl.scale;
                map.t[r] = pl.shift;
            }
            const SingleMesh a = Transformed(pr.a, map), b = Transformed(pr.b, map);
            for (CSG_OperationType kind : kinds) {
                SingleMesh A = a, B = b, result("result");
                CSGOperation op;
                ASSERT_EQ(op.ExecuteCSGOperation(kind, &A, &B, &result), 1);
                const std::string tag = std::string(pr.name) + " kind " + std::to_string(int(kind)) + " at " +
                                        std::to_string(pl.scale) + " moved by " + std::to_string(pl.shift) +
                                        " turned by " + std::to_string(pl.angle);
                ASSERT_GT(result.triangleArray.size(), 0) << tag;
                const Conformity c = CheckConformity(result);
                EXPECT_TRUE(c.closed()) << tag << ": " << c.openEdges << " open, " << c.nonManifoldEdges
                                        << " non-manifold, " << c.misorientedEdges << " misoriented edges";
            }
        }
}

}  // namespace
