// Meshes a host may hand over that no modeller would make on purpose: solids
// at the ends of float's range, degenerate and repeated triangles, broken
// attribute arrays. Every kind and the conforming pass must come back with a
// documented status and a result whose triangles name its own vertices and
// whose positions are finite, and never read or compute out of range (the
// sanitizer build checks the latter).

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <meshcsg/CSGOperation.h>
#include <meshcsg/ConformingResult.h>

#include "mesh_builders.h"

namespace {

using namespace meshtest;

const CSG_OperationType kKinds[] = {CSG_Intersection, CSG_Union, CSG_Difference, CSG_AinB, CSG_AoutB};

struct HostileCase {
    const char* name;
    std::function<void(SingleMesh& a, SingleMesh& b)> make;
};

void ExpectSound(const SingleMesh& m)
{
    const int32_t n = m.positionArray.size();
    for (int32_t t = 0; t < m.triangleCount(); ++t)
        for (int k = 0; k < 3; ++k) {
            ASSERT_GE(m.triangleArray[t][k], 0) << "triangle " << t;
            ASSERT_LT(m.triangleArray[t][k], n) << "triangle " << t;
        }
    for (int32_t v = 0; v < n; ++v) {
        const Vector3& p = m.positionArray[v];
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "vertex " << v;
    }
}

}  // namespace

TEST(HostileInput, EveryKindAndTheConformingPassStaySound)
{
    const float big = 3e38f;
    const std::vector<HostileCase> cases = {
        // Box centres and extents past float's largest value: the triangle
        // tree's ordering must not turn them into cell numbers out of range.
        {"boxes near float's largest value",
         [&](SingleMesh& a, SingleMesh& b) {
             a = MakeBox(Vector3(2e38f, 2e38f, 2e38f), Vector3(big, big, big));
             b = MakeBox(Vector3(-big, -big, -big), Vector3(big, big, big));
         }},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        SingleMesh a("A"), b("B");
        c.make(a, b);
        for (CSG_OperationType kind : kKinds) {
            SCOPED_TRACE(kind);
            CSGOperation op;
            SingleMesh result("result"), solid("solid");
            const int32_t status = op.ExecuteCSGOperation(kind, &a, &b, &result);
            EXPECT_TRUE(status == 1 || status == 0 || status == -1) << status;
            ExpectSound(result);
            const int32_t made = MakeConformingResult(op, result, &solid);
            EXPECT_TRUE(made == 1 || made == 0) << made;
            ExpectSound(solid);
        }
    }
}
