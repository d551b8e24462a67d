// Bringing the working copies into one frame (the common offset), moving the
// result back, and the public mesh check.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <meshcsg/CSGOperation.h>

#include "csg_test_access.h"
#include "mesh_builders.h"
#include "mesh_checks.h"

using namespace meshtest;
using Access = CSGOperationTestAccess;

// Access::offset shifts both meshes in place by one vector and keeps it in op; unOffset undoes
// that shift mesh by mesh, so it depends on an earlier offset call on the same op. The cubes span
// x 9 to 11 and 10 to 12, the common box 9 to 12, so the offset is 10.5 and A lands on -1.5 to
// 0.5.
TEST(InputStaging, OverlappingBoxesMoveBothMeshesByTheCommonCentre)
{
    CSGOperation op;
    SingleMesh a = MakeCube(Vector3(10, 0, 0), 2.0f, AllAttributes());
    SingleMesh b = MakeCube(Vector3(11, 0, 0), 2.0f, AllAttributes());
    const SingleMesh a0 = a, b0 = b;
    ASSERT_EQ(Access::offset(op, &a, &b), 1);
    EXPECT_EQ(Access::offsetVector(op), Vector3(10.5f, 0, 0));
    // Both boxes are in the offset frame.
    EXPECT_EQ(Access::boxA(op).getMinimum(), Vector3(-1.5f, -1, -1));
    EXPECT_EQ(Access::boxA(op).getMaximum(), Vector3(0.5f, 1, 1));
    EXPECT_EQ(Access::boxB(op).getMinimum(), Vector3(-0.5f, -1, -1));
    EXPECT_EQ(Access::boxB(op).getMaximum(), Vector3(1.5f, 1, 1));
    EXPECT_EQ(BoundingBox(a).getMinimum(), Vector3(-1.5f, -1, -1));
    EXPECT_EQ(BoundingBox(b).getMaximum(), Vector3(1.5f, 1, 1));
    // Only positions move.
    EXPECT_EQ(a.normalArray[3], a0.normalArray[3]);
    EXPECT_EQ(b.texture0Array[5], b0.texture0Array[5]);
    EXPECT_EQ(a.triangleArray[2], a0.triangleArray[2]);

    Access::unOffset(op, &a);
    Access::unOffset(op, &b);
    // One bound serves both meshes because both are cubes from the same builder. The corners and
    // 10.5 are exact in float, so the comparison can be exact too.
    for (int32_t i = 0; i < a.vertexCount(); ++i) {
        EXPECT_EQ(a.positionArray[i], a0.positionArray[i]);
        EXPECT_EQ(b.positionArray[i], b0.positionArray[i]);
    }
}

// Into the working frame and back, every position comes back as it went
// in, bit for bit: a small part beside a tall one, parts about 0.5, a part
// reaching across zero, parts far from the origin. Where the centre of the
// common box moves every coordinate exactly, it is the offset.
TEST(InputStaging, EveryPositionComesBackAsItWentIn)
{
    const struct {
        const char* name;
        SingleMesh a, b;
        bool centred;  // the centre of the common box moves every coordinate exactly
    } pairs[] = {
        {"slab beside a tall block", MakeBox({0, 0, -0.3f}, {1.5f, 0.08f, 0}),
         MakeBox({0.0f, 0.0f, 0.0f}, {1.43f, 0.08f, 50.0f}), false},
        {"parts about 0.5", MakeBox({0.1f, 0.1f, 0.1f}, {0.9f, 0.9f, 0.9f}),
         MakeIcosphere({0.55f, 0.5f, 0.45f}, 0.4f, 2), false},
        {"across zero", MakeCube({0.3f, -0.2f, 0.1f}, 1.3f), MakeCylinder({0, 0, -1}, {0, 0, 1}, 0.7f, 24), false},
        {"far from the origin", MakeCube({1e4f + 0.3f, 5e3f, -2e3f}, 1.0f),
         MakeIcosphere({1e4f, 5e3f + 0.2f, -2e3f}, 0.8f, 2), true},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.name);
        CSGOperation op;
        SingleMesh a = p.a, b = p.b;
        ASSERT_EQ(Access::offset(op, &a, &b), 1);
        AxisAlignedBox both = BoundingBox(p.a);
        both.merge(BoundingBox(p.b));
        // The offset is compared with the centre just where subtracting it loses no bits. For the
        // slab pair the common box runs from z = -0.3 to 50, with its centre near 24.85; -0.3
        // would become about -25.15, where floats lie farther apart than near 0.3, and its low
        // bits would be lost. There the test asks for the round trip alone.
        if (p.centred) {
            EXPECT_EQ(Access::offsetVector(op), both.getCenter());
        }
        Access::unOffset(op, &a);
        Access::unOffset(op, &b);
        for (int32_t i = 0; i < a.vertexCount(); ++i)
            ASSERT_EQ(a.positionArray[i], p.a.positionArray[i]) << "A's vertex " << i;
        for (int32_t i = 0; i < b.vertexCount(); ++i)
            ASSERT_EQ(b.positionArray[i], p.b.positionArray[i]) << "B's vertex " << i;
    }
}

// The boxes span x 9 to 11 and 19 to 21, so offset answers 0 and leaves the positions alone. The
// earlier call on the same op makes the zero vector a real reset: a stale 10.5 would make the
// later unOffset shift a mesh that had not moved.
TEST(InputStaging, DisjointBoxesMoveNothingAndResetTheOffset)
{
    CSGOperation op;
    SingleMesh n1 = MakeCube(Vector3(10, 0, 0), 2.0f), n2 = MakeCube(Vector3(11, 0, 0), 2.0f);
    ASSERT_EQ(Access::offset(op, &n1, &n2), 1);  // leaves (10.5, 0, 0) behind

    SingleMesh a = MakeCube(Vector3(10, 0, 0), 2.0f);
    SingleMesh b = MakeCube(Vector3(20, 0, 0), 2.0f);
    const SingleMesh a0 = a, b0 = b;
    EXPECT_EQ(Access::offset(op, &a, &b), 0);
    EXPECT_EQ(Access::offsetVector(op), Vector3::ZERO);
    for (int32_t i = 0; i < a.vertexCount(); ++i) {
        EXPECT_EQ(a.positionArray[i], a0.positionArray[i]);
        EXPECT_EQ(b.positionArray[i], b0.positionArray[i]);
    }
    Access::unOffset(op, &a);  // a zero offset moves nothing
    EXPECT_EQ(a.positionArray[0], a0.positionArray[0]);
}

// The cube 30 away keeps the boxes apart, so no common offset mixes in and the change in position
// is the origin alone: y from -1 to 1 becomes 4 to 6. The origin must be zeroed once it is added,
// or a later reader would add it a second time.
TEST(InputStaging, OriginIsAddedIntoPositionsAndReset)
{
    CSGOperation op;
    SingleMesh a = MakeCube(Vector3(0, 0, 0), 2.0f);
    a.origin = Vector3(0, 5, 0);
    SingleMesh b = MakeCube(Vector3(30, 0, 0), 2.0f);
    const SingleMesh a0 = a;
    ASSERT_EQ(Access::offset(op, &a, &b), 0);
    EXPECT_EQ(a.origin, Vector3::ZERO);
    for (int32_t i = 0; i < a.vertexCount(); ++i)
        EXPECT_EQ(a.positionArray[i], a0.positionArray[i] + Vector3(0, 5, 0));
    EXPECT_EQ(Access::boxA(op).getMinimum(), Vector3(-1, 4, -1));
    EXPECT_EQ(Access::boxA(op).getMaximum(), Vector3(1, 6, 1));
}

// A box that kept growing from call to call would still hold the big cube's -5 to 5 here; the
// second box has to start afresh, giving 49.5 to 50.5 in x.
TEST(InputStaging, BoxOfSecondMeshBoundsOnlyTheLatestCall)
{
    CSGOperation op;
    SingleMesh a = MakeCube(Vector3(0, 0, 0), 2.0f);
    SingleMesh big = MakeCube(Vector3(0, 0, 0), 10.0f);
    SingleMesh a2 = MakeCube(Vector3(0, 0, 0), 2.0f);
    SingleMesh small = MakeCube(Vector3(50, 0, 0), 1.0f);
    Access::offset(op, &a, &big);
    ASSERT_EQ(Access::offset(op, &a2, &small), 0);
    EXPECT_EQ(Access::boxB(op).getMinimum(), Vector3(49.5f, -0.5f, -0.5f));
    EXPECT_EQ(Access::boxB(op).getMaximum(), Vector3(50.5f, 0.5f, 0.5f));
}

// Both arguments have to be checked before either mesh is touched: with a null partner the origin
// (1, 1, 1) must stay unadded and the positions as built.
TEST(InputStaging, NullArgumentsChangeNothing)
{
    CSGOperation op;
    SingleMesh a = MakeCube(Vector3(0, 0, 0), 2.0f);
    a.origin = Vector3(1, 1, 1);
    EXPECT_EQ(Access::offset(op, &a, nullptr), -1);
    EXPECT_EQ(Access::offset(op, nullptr, &a), -1);
    EXPECT_EQ(a.origin, Vector3(1, 1, 1));
    EXPECT_EQ(a.positionArray[0], MakeCube(Vector3(0, 0, 0), 2.0f).positionArray[0]);
    Access::unOffset(op, nullptr);
}

// Pins the status codes: 1 for a usable mesh, 0 for a null pointer, -1 when positions or triangles
// are absent, -2 when a triangle is degenerate, has a corner that is not a number or names a
// missing vertex.
TEST(CheckSingleMesh, ReportsUsableAndBrokenMeshes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto oneTriangle = [](Vector3 p0, Vector3 p1, Vector3 p2) {
        SingleMesh m("tri");
        m.positionArray.add(p0);
        m.positionArray.add(p1);
        m.positionArray.add(p2);
        m.triangleArray.add(IndexTriple(0, 1, 2));
        return m;
    };
    SingleMesh cube = MakeCube(Vector3(3, 3, 3), 2.0f);
    SingleMesh coincident = oneTriangle(Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(1, 1, 1));
    SingleMesh collinear = oneTriangle(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2));
    // Legs of 1e-4 give an area of 5e-9, yet the mesh must pass, so a fixed area limit such as
    // 1e-8 would not do as the test for degeneracy.
    SingleMesh tiny = oneTriangle(Vector3(0, 0, 0), Vector3(1e-4f, 0, 0), Vector3(0, 1e-4f, 0));
    SingleMesh notANumber = oneTriangle(Vector3(0, 0, 0), Vector3(nan, 0, 0), Vector3(0, 1, 0));
    SingleMesh noTriangles("points");
    noTriangles.positionArray.add(Vector3(0, 0, 0));
    SingleMesh empty("empty");
    SingleMesh cubeWithOneBad = cube;
    // Two equal indices collapse the triangle whatever the positions are; a single such triangle
    // among twelve is enough to fail the mesh.
    cubeWithOneBad.triangleArray[5] = IndexTriple(0, 0, 1);  // one degenerate triangle among good ones
    SingleMesh missingVertex = cube;
    missingVertex.triangleArray[0] = IndexTriple(0, 1, 99);  // names a vertex that does not exist

    struct Case {
        const char* name;
        SingleMesh* mesh;
        int32_t expected;
    } cases[] = {
        {"closed cube", &cube, 1},
        {"tiny but proper triangle", &tiny, 1},
        {"null", nullptr, 0},
        {"positions, no triangles", &noTriangles, -1},
        {"no positions", &empty, -1},
        {"coincident corners", &coincident, -2},
        {"collinear corners", &collinear, -2},
        {"corner not a number", &notANumber, -2},
        {"one degenerate triangle", &cubeWithOneBad, -2},
        {"corner names a missing vertex", &missingVertex, -2},
    };
    CSGOperation op;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(op.CheckSingleMesh(c.mesh), c.expected);
    }
    // The check only reads.
    EXPECT_EQ(cube.triangleArray.size(), 12);
    EXPECT_EQ(coincident.positionArray.size(), 3);
}
