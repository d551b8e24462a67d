// The operation object's staging meshes, its copies, and the super-mesh entry.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include <meshcsg/CSGOperation.h>

#include "csg_test_access.h"
#include "mesh_builders.h"
#include "mesh_checks.h"

using namespace meshtest;
using Access = CSGOperationTestAccess;

namespace {


// Fills the staging meshes of `op` with a disjoint union.
void RunUnion(CSGOperation& op, float x)
{
    // Edge 1 and centres 5 apart leave a gap of 4 in x, so nothing is cut and mAoutB ends up
    // holding the whole of the first cube.
    SingleMesh a = MakeCube(Vector3(x, 0, 0), 1.0f), b = MakeCube(Vector3(x + 5, 0, 0), 1.0f), r("r");
    op.ExecuteCSGOperation(CSG_Union, &a, &b, &r);
}

}  // namespace

TEST(OperationObject, StagingMeshesAreNamedEmptyAndDistinct)
{
    CSGOperation op;
    std::set<SingleMesh*> seen;
    for (const StagingMeshAccess& s : kStagingMeshes) {
        SingleMesh* m = s.get(op);
        ASSERT_NE(m, nullptr) << s.name;
        EXPECT_EQ(m->name, s.name);
        EXPECT_EQ(m->positionArray.size(), 0);
        seen.insert(m);
    }
    // A set drops repeated pointers, so seven entries mean that no two roles share a mesh.
    EXPECT_EQ(seen.size(), 7u);
    // The union puts geometry into the staging meshes first; without it the check after clearAll
    // would pass on meshes that were empty anyway.
    RunUnion(op, 0.0f);
    EXPECT_EQ(Access::clearAll(op), 1);
    for (const StagingMeshAccess& s : kStagingMeshes)
        EXPECT_EQ(s.get(op)->positionArray.size() + s.get(op)->triangleArray.size(), 0) << s.name;
}

// The state to be copied is built in two steps, a union for the staging meshes and then offset()
// for the offset vector and boxes. Assignment and copy construction are checked by the same loop,
// first against the living original and then after it is destroyed.
TEST(OperationObject, AssignedAndCopiedObjectsOwnTheirStagingMeshes)
{
    auto original = std::make_unique<CSGOperation>();
    // Boxes sharing face planes fill every staging mesh a cut can fill,
    // shared faces (mCoMesh1) included.
    SingleMesh a = MakeBox(Vector3(0, 0, 0), Vector3(2, 2, 2)), b = MakeBox(Vector3(1, 0, 0), Vector3(3, 2, 2));
    SingleMesh r("r");
    ASSERT_EQ(original->ExecuteCSGOperation(CSG_Union, &a, &b, &r), 1);
    // Guards the size comparisons below: with mCoMesh1 empty in the original, a copy that lost the
    // shared faces would still match.
    ASSERT_GT(Access::coMesh1(*original)->triangleArray.size(), 0);
    for (const StagingMeshAccess& s : kStagingMeshes)
        EXPECT_EQ(s.get(*original)->name, s.name);  // a call keeps the staging names
    SingleMesh n1 = MakeCube(Vector3(10, 0, 0), 2.0f), n2 = MakeCube(Vector3(11, 0, 0), 2.0f);
    // The cubes span 9 to 11 and 10 to 12 in x, together 9 to 12, whose middle is the 10.5
    // expected of the copies.
    Access::offset(*original, &n1, &n2);

    CSGOperation assigned;
    assigned = *original;
    CSGOperation copied(*original);
    for (CSGOperation* op : {&assigned, &copied}) {
        EXPECT_EQ(Access::offsetVector(*op), Vector3(10.5f, 0, 0));
        EXPECT_EQ(Access::boxA(*op).getMaximum(), Access::boxA(*original).getMaximum());
        for (const StagingMeshAccess& s : kStagingMeshes) {
            SCOPED_TRACE(s.name);
            SingleMesh* mine = s.get(*op);
            // Equal contents behind a different address: a copied pointer would match in name and
            // sizes, yet dangle once the original is gone.
            EXPECT_NE(mine, s.get(*original));
            EXPECT_EQ(mine->name, s.name);
            EXPECT_EQ(mine->triangleArray.size(), s.get(*original)->triangleArray.size());
            EXPECT_EQ(mine->positionArray.size(), s.get(*original)->positionArray.size());
        }
    }
    // The copies outlive the original, and their calls fill their own meshes.
    original.reset();
    for (CSGOperation* op : {&assigned, &copied}) {
        RunUnion(*op, 50.0f);
        // The cube at x = 50 begins at 49.5. Pieces left from the copied union, which lie near the
        // origin, would pull this minimum down.
        EXPECT_EQ(BoundingBox(*Access::AoutB(*op)).getMinimum(), Vector3(49.5f, -0.5f, -0.5f));
    }
    assigned = assigned;  // self-assignment keeps everything
    EXPECT_EQ(Access::AoutB(assigned)->name, "mAoutB");
    // The 12 triangles are the first cube of the last RunUnion, two for each of six faces; a
    // self-assignment that cleared before copying would leave 0.
    EXPECT_EQ(Access::AoutB(assigned)->triangleArray.size(), 12);
}

TEST(SuperMeshOperation, NullArgumentsReturnMinusOneAndCreateNothing)
{
    CSGOperation op;
    SuperMesh a, b, result;
    a.createSingleMesh("a");
    b.createSingleMesh("b");
    EXPECT_EQ(op.ExecuteCSGOperation(CSG_Union, nullptr, &b, &result), -1);
    EXPECT_EQ(op.ExecuteCSGOperation(CSG_Union, &a, nullptr, &result), -1);
    EXPECT_EQ(op.ExecuteCSGOperation(CSG_Union, &a, &b, static_cast<SuperMesh*>(nullptr)), -1);
    EXPECT_EQ(result.getSingleMeshNum(), 0u);
    EXPECT_EQ(a.getSingleMeshNum(), 1u);
}

TEST(SuperMeshOperation, GathersFirstMeshAndSolidPartsOnly)
{
    CSGOperation op;
    SuperMesh a, b, result;
    *a.createSingleMesh("body") = MakeCube(Vector3(0, 0, 0), 2.0f);
    SingleMesh* part = a.createSingleMesh("part");
    *part = MakeCube(Vector3(0, 10, 0), 1.0f);
    // Set after the cube is assigned, so that the assignment cannot replace the type.
    part->meshType = SingleMesh::kSolidPartType;
    SingleMesh* other = a.createSingleMesh("helper");
    *other = MakeCube(Vector3(0, -10, 0), 1.0f);
    other->meshType = 3;
    *b.createSingleMesh("tool") = MakeCube(Vector3(20, 0, 0), 2.0f);

    ASSERT_EQ(op.ExecuteCSGOperation(CSG_AoutB, &a, &b, &result), 0);
    ASSERT_EQ(result.getSingleMeshNum(), 1u);
    const SingleMesh* out = result.getSingleMesh(0);
    EXPECT_EQ(out->name, "sinmesh");
    // Body and part give 12 triangles each; the helper, had it been gathered, would make it 36.
    EXPECT_EQ(out->triangleArray.size(), 24);
    EXPECT_NEAR(SignedVolume(*out), 8.0 + 1.0, 1e-9);
    // The winding number is 1 inside the result and 0 outside, so these two points tell that the
    // part at y = 10 was taken and the helper at y = -10 was not.
    EXPECT_NEAR(WindingNumber(*out, Vector3(0, 10, 0)), 1.0, 1e-9);
    EXPECT_NEAR(WindingNumber(*out, Vector3(0, -10, 0)), 0.0, 1e-9);

    // Each call adds one result mesh after those already there.
    ASSERT_EQ(op.ExecuteCSGOperation(CSG_Union, &a, &b, &result), 0);
    ASSERT_EQ(result.getSingleMeshNum(), 2u);
    EXPECT_EQ(result.getSingleMesh(1)->name, "sinmesh");
    // 24 triangles from the first operand plus 12 from the tool, all kept because the solids are
    // apart.
    EXPECT_EQ(result.getSingleMesh(1)->triangleArray.size(), 36);
    EXPECT_EQ(result.getSingleMesh(0)->triangleArray.size(), 24);
    // The inputs are not changed.
    EXPECT_EQ(a.getSingleMeshNum(), 3u);
    EXPECT_EQ(a.getSingleMesh(0)->triangleArray.size(), 12);
}

TEST(SuperMeshOperation, SixteenBitTrianglesTakePartOnce)
{
    CSGOperation op;
    SuperMesh a, b, result;
    SingleMesh* body = a.createSingleMesh("body");
    *body = MakeCube(Vector3(0, 0, 0), 2.0f);
    // The triangles are moved, not duplicated: once the 32-bit list is emptied below, the 16-bit
    // list is the only source the operation can read them from.
    for (const IndexTriple& t : body->triangleArray)
        body->triangle16Array.add(IndexTriple16(uint16_t(t[0]), uint16_t(t[1]), uint16_t(t[2])));
    body->triangleArray.removeAll();
    body->origin = Vector3(0, 0, 3);
    *b.createSingleMesh("tool") = MakeCube(Vector3(20, 0, 0), 2.0f);
    // The same solid with 32-bit triangles is the reference.
    const SingleMesh reference = MakeCube(Vector3(0, 0, 3), 2.0f);

    ASSERT_EQ(op.ExecuteCSGOperation(CSG_AoutB, &a, &b, &result), 0);
    const SingleMesh* out = result.getSingleMesh(0);
    EXPECT_EQ(out->triangleArray.size(), 12);
    EXPECT_EQ(out->triangle16Array.size(), 0);
    for (int32_t t = 0; t < 12; ++t)
        EXPECT_EQ(out->triangleArray[t], reference.triangleArray[t]);
    // The cube reaches 1 to each side of its centre, so the origin's z of 3 puts the lowest corner
    // at 2. Ignoring the origin would give -1.
    EXPECT_EQ(BoundingBox(*out).getMinimum(), Vector3(-1, -1, 2));
    EXPECT_NEAR(SignedVolume(*out), 8.0, 1e-9);

    // Gathered into the second operand too, the union holds each triangle once.
    ASSERT_EQ(op.ExecuteCSGOperation(CSG_Union, &b, &a, &result), 0);
    // 12 triangles from each operand; adding the 16-bit ones twice would give 36.
    EXPECT_EQ(result.getSingleMesh(1)->triangleArray.size(), 24);
    EXPECT_NEAR(SignedVolume(*result.getSingleMesh(1)), 16.0, 1e-9);
}

// Probes at the shifted centres show that each mesh is placed by its own origin. The same operand
// is then spoiled to show how a bad part differs from a null argument: the call returns -1 but
// still adds a mesh.
TEST(SuperMeshOperation, PartsKeepTheirPlaceAndBadPartsAreRejected)
{
    CSGOperation op;
    SuperMesh a, b, result;
    SingleMesh* body = a.createSingleMesh("body");
    *body = MakeCube(Vector3(0, 0, 0), 2.0f);
    body->origin = Vector3(0, 0, 5);
    SingleMesh* part = a.createSingleMesh("part");
    *part = MakeCube(Vector3(0, 0, 0), 1.0f);
    part->origin = Vector3(10, 0, 0);
    part->meshType = SingleMesh::kSolidPartType;
    *b.createSingleMesh("tool") = MakeCube(Vector3(40, 0, 0), 2.0f);
    ASSERT_EQ(op.ExecuteCSGOperation(CSG_AoutB, &a, &b, &result), 0);
    const SingleMesh* out = result.getSingleMesh(0);
    EXPECT_NEAR(WindingNumber(*out, Vector3(0, 0, 5)), 1.0, 1e-9);
    EXPECT_NEAR(WindingNumber(*out, Vector3(10, 0, 0)), 1.0, 1e-9);

    part->triangleArray[4][1] = 500;  // names a vertex the part lacks
    EXPECT_EQ(op.ExecuteCSGOperation(CSG_Union, &a, &b, &result), -1);
    // One mesh from the successful call and an empty one from the rejected call, which is why the
    // next result sits at index 2.
    ASSERT_EQ(result.getSingleMeshNum(), 2u);
    EXPECT_EQ(result.getSingleMesh(1)->triangleArray.size(), 0);

    // An operand without meshes counts as an empty solid, not as an error, so the union is just
    // the tool's 12 triangles.
    SuperMesh none;
    EXPECT_EQ(op.ExecuteCSGOperation(CSG_Union, &none, &b, &result), 0);
    EXPECT_EQ(result.getSingleMesh(2)->triangleArray.size(), 12);
}
