/*
 * Checks what the splitter leaves behind: triangle records written into a mesh, lists turned to
 * face a reference direction, and output lists that already hold triangles when a cut appends to
 * them. The mesh tests send records through AddTriangleList and read them back with SetFromMesh,
 * which shows whether corners and attribute sets still line up. The orientation tests recognise a
 * reversal by comparing corners with the untouched source records. Captured log messages
 * accumulate within a test, so they are cleared between one expectation and the next.
 */
#include <gtest/gtest.h>

#include <meshcsg/SingleMesh.h>

#include "log_capture.h"
#include "mesh/messages.h"
#include "splitter/split_checks.h"
#include "splitter/tri_splitter.h"

namespace {

class SplitterOutput : public LogCaptureTest {};

TEST_F(SplitterOutput, EveryTriangleGetsVerticesOfItsOwn)
{
    const CTriangle a = WithAllAttributes(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    const CTriangle b = WithAllAttributes(Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0));  // shares an edge
    SingleMesh mesh;
    // The 1 is not a count: two triangles go in here, and an empty list returns 1 as well.
    EXPECT_EQ(CTriSplitter::AddTriangleList({a, b}, &mesh), 1);
    ASSERT_EQ(mesh.positionArray.size(), 6);
    ASSERT_EQ(mesh.triangleArray.size(), 2);
    EXPECT_EQ(mesh.triangleArray[0], IndexTriple(0, 1, 2));
    EXPECT_EQ(mesh.triangleArray[1], IndexTriple(3, 4, 5));
    // This corner, (1,0,0), is already stored at index 1 as a corner of the first triangle; it is
    // written again rather than shared.
    EXPECT_EQ(mesh.positionArray[3], b.vertex[0]);

    // Each set goes back to its own array: reading the mesh gives the records.
    for (int i = 0; i < 2; ++i) {
        CTriangle t;
        t.SetFromMesh(&mesh, i);
        const CTriangle& src = i == 0 ? a : b;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(t.vertex[k], src.vertex[k]);
            EXPECT_EQ(t.texCoord[k], src.texCoord[k]);
            EXPECT_EQ(t.vertexNormal[k], src.vertexNormal[k]);
            EXPECT_EQ(t.colour1[k], src.colour1[k]);
            EXPECT_EQ(t.colour2[k], src.colour2[k]);
        }
    }
    EXPECT_TRUE(Messages().empty());
}

// Attribute arrays grow only by the triangles that carry the set, so mixing bare and full
// triangles leaves them shorter than positionArray, here 3 entries against 6.
TEST_F(SplitterOutput, OnlyPresentSetsAreWritten)
{
    CTriangle bare;
    bare.SetVertices(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    const CTriangle full = WithAllAttributes(Vector3(0, 0, 1), Vector3(1, 0, 1), Vector3(0, 1, 1));
    SingleMesh mesh;
    CTriSplitter::AddTriangleList({bare, full}, &mesh);
    EXPECT_EQ(mesh.positionArray.size(), 6);
    EXPECT_EQ(mesh.texture0Array.size(), 3);
    EXPECT_EQ(mesh.normalArray.size(), 3);
    EXPECT_EQ(mesh.colour1Array.size(), 3);
    EXPECT_EQ(mesh.colour2Array.size(), 3);
    // Short arrays count as absent when read back.
    CTriangle t;
    // Triangle 1 is the full one, yet its sets are lost on reading: its corners are vertices 3 to
    // 5, while its attributes were stored at 0 to 2.
    t.SetFromMesh(&mesh, 1);
    EXPECT_FALSE(t.hasTexCoords || t.hasNormals || t.hasColours1 || t.hasColours2);
}

TEST_F(SplitterOutput, AbsentMeshIsReported)
{
    const CTriangle t = WithAllAttributes(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    // A single add reports the missing mesh through its result, unlike the list operation below.
    EXPECT_EQ(CTriSplitter::AddTriangle(t, nullptr), 0);
    ExpectMessages({msg::kAddTriangleNoMesh});
    ClearMessages();
    // The list operation logs once per element and still reports 1.
    EXPECT_EQ(CTriSplitter::AddTriangleList({t, t}, nullptr), 1);
    ExpectMessages({msg::kAddTriangleNoMesh, msg::kAddTriangleNoMesh});
    ClearMessages();
    SingleMesh mesh;
    EXPECT_EQ(CTriSplitter::AddTriangleList({}, &mesh), 1);
    EXPECT_EQ(mesh.positionArray.size(), 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SplitterOutput, OrientationPass)
{
    const Vector3 up(0, 0, 1);
    const CTriangle along = WithAllAttributes(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    // The same triangle with corners 0 and 2 exchanged, so its normal is (0,0,-1) and its dot
    // product with the reference is -1.
    const CTriangle against = WithAllAttributes(Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 0));
    const CTriangle upright = WithAllAttributes(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1));  // normal -y
    TriangleList list{along, against, upright};
    CTriSplitter::OrientTriList(list, up);

    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(list[0].vertex[k], along.vertex[k]);
    // Reversed: corners and every present set in order 2, 1, 0.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(list[1].vertex[k], against.vertex[2 - k]);
        EXPECT_EQ(list[1].texCoord[k], against.texCoord[2 - k]);
        EXPECT_EQ(list[1].vertexNormal[k], against.vertexNormal[2 - k]);
        EXPECT_EQ(list[1].colour1[k], against.colour1[2 - k]);
        EXPECT_EQ(list[1].colour2[k], against.colour2[2 - k]);
    }
    // The stored normal has to turn together with the corners, or later facing tests would use the
    // old side.
    EXPECT_EQ(list[1].normal, up);
    // Perpendicular to the reference: reversed, which does not make it match.
    EXPECT_EQ(list[2].vertex[0], upright.vertex[2]);
    // The dot product with the reference is 0 both before and after the turn, so a second pass
    // would reverse this triangle again.
    EXPECT_EQ(list[2].normal, Vector3(0, 1, 0));
}

// A degenerate source has no facing: cutting it must not turn what the
// output lists already hold.
TEST_F(SplitterOutput, DegenerateSourceTurnsNothing)
{
    CTriangle degenerate;
    degenerate.SetVertices(Vector3(0, 0, 1), Vector3(1, 0, 1), Vector3(2, 0, 1));  // collinear, above z = 0
    const CTriangle up = WithAllAttributes(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    const CTriangle down = WithAllAttributes(Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 0));
    // Both lists hold opposite facings, so orienting either list by a real direction along z would
    // turn one of its triangles and show up below.
    TriangleList negative{up, down}, positive{down, up};
    const Plane ground(Vector3(0, 0, 1), 0.0f);
    CTriSplitter::SplitOneTriByPlane(degenerate, &ground, negative, positive);
    ASSERT_EQ(negative.size(), 2u);
    ASSERT_EQ(positive.size(), 3u);  // the degenerate one passed on whole
    // Comparing the first corner is enough: a reversal would put corner 2 there, (0,1,0) in place
    // of (0,0,0) or the other way round.
    EXPECT_EQ(negative[0].vertex[0], up.vertex[0]);
    EXPECT_EQ(negative[1].vertex[0], down.vertex[0]);
    EXPECT_EQ(positive[0].vertex[0], down.vertex[0]);
    EXPECT_EQ(positive[1].vertex[0], up.vertex[0]);

    TriangleList list{up, down};
    // A zero reference also gives a dot product of 0, but here nothing is reversed, unlike the
    // perpendicular triangle in OrientationPass. The zero vector therefore has to be told apart
    // from a merely perpendicular one.
    CTriSplitter::OrientTriList(list, Vector3(0, 0, 0));
    EXPECT_EQ(list[0].vertex[0], up.vertex[0]);
    EXPECT_EQ(list[1].vertex[0], down.vertex[0]);
}

}  // namespace
