// The mesh container stand-in: full copies, merges that keep every triangle
// and attribute, and ownership of single meshes by their super mesh.

#include <meshcsg/SingleMesh.h>
#include <meshcsg/SuperMesh.h>

#include <gtest/gtest.h>

namespace {

// One triangle with all attributes, positions shifted by `x`.
SingleMesh triangleMesh(float x, bool attributes)
{
    SingleMesh m("tri");
    m.positionArray.add(Vector3(x, 0, 0));
    m.positionArray.add(Vector3(x + 1, 0, 0));
    m.positionArray.add(Vector3(x, 1, 0));
    // Each attribute array gets one entry per vertex. The texture u equals the vertex number, so
    // vertex 2 carries (2, 0.25), the value that the copy and merge tests look up to see that
    // attributes stay with their vertices.
    if (attributes) {
        for (int i = 0; i < 3; ++i) {
            m.normalArray.add(Vector3(0, 0, 1));
            m.colour1Array.add(ColourValue(0.5f, 0, 0, 1));
            m.colour2Array.add(ColourValue(0, 0.5f, 0, 1));
            m.texture0Array.add(Vector2(float(i), 0.25f));
        }
    }
    m.triangleArray.add(IndexTriple(0, 1, 2));
    return m;
}

TEST(MeshArray, GrowsRemovesRunsAndAppends)
{
    MeshArray<int> a;
    // add returns the index of the new element.
    EXPECT_EQ(a.add(10), 0);
    EXPECT_EQ(a.add(11), 1);
    a.add(12);
    a.add(13);
    // The second argument is a run length: 11 and 12 go, and 13 moves down to index 1.
    a.removeAt(1, 2);
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[1], 13);
    a.removeAt(1, 50);  // a run past the end stops at the end
    EXPECT_EQ(a.size(), 1);
    // A start outside the array, here -1 and then 5 with one element left, must remove nothing.
    a.removeAt(-1);
    a.removeAt(5);
    EXPECT_EQ(a.size(), 1);
    // The array is its own source here, so append must cope with growing what it reads. It returns
    // the index of the first appended element.
    EXPECT_EQ(a.append(a), 1);
    EXPECT_EQ(a.size(), 2);
    // Growing from two to four elements must fill the new ones with zero, not leave them
    // undefined.
    a.setSize(4);
    EXPECT_EQ(a[3], 0);
    // A negative size counts as zero.
    a.setSize(-3);
    EXPECT_EQ(a.size(), 0);
}

TEST(SingleMesh, AssignmentCopiesEveryArrayAndOriginButKeepsName)
{
    SingleMesh src = triangleMesh(0, true);
    // One triangle in each index width shows that the two triangle arrays are copied separately.
    src.triangle16Array.add(IndexTriple16(2, 1, 0));
    src.origin = Vector3(1, 2, 3);
    src.meshType = 4;
    SingleMesh dst("mine");
    // This vertex must be replaced by the assignment, not kept in front of the copied ones: the
    // size becomes 3, not 4.
    dst.positionArray.add(Vector3(9, 9, 9));
    dst = src;
    EXPECT_EQ(dst.name, "mine");
    EXPECT_EQ(dst.meshType, 4);
    EXPECT_EQ(dst.positionArray.size(), 3);
    EXPECT_EQ(dst.positionArray[1], Vector3(1, 0, 0));
    EXPECT_EQ(dst.normalArray.size(), 3);
    EXPECT_EQ(dst.colour1Array.size(), 3);
    EXPECT_EQ(dst.colour2Array.size(), 3);
    EXPECT_EQ(dst.texture0Array[2], Vector2(2, 0.25f));
    EXPECT_EQ(dst.triangleArray.size(), 1);
    EXPECT_EQ(dst.triangle16Array.size(), 1);
    EXPECT_EQ(dst.origin, Vector3(1, 2, 3));
    // A copy, not a share.
    src.positionArray[0] = Vector3(7, 7, 7);
    EXPECT_EQ(dst.positionArray[0], Vector3(0, 0, 0));
}

TEST(SingleMesh, MergeRebasesIndicesOntoAppendedVertices)
{
    SingleMesh a = triangleMesh(0, true), b = triangleMesh(5, true);
    // The reversed triangle shows that the order of corners, and so the winding, survives the
    // shift by a's three vertices: (2, 1, 0) becomes (5, 4, 3).
    b.triangleArray.add(IndexTriple(2, 1, 0));
    ASSERT_TRUE(a.merge(&b));
    ASSERT_EQ(a.positionArray.size(), 6);
    ASSERT_EQ(a.triangleArray.size(), 3);
    EXPECT_EQ(a.triangleArray[1], IndexTriple(3, 4, 5));
    EXPECT_EQ(a.triangleArray[2], IndexTriple(5, 4, 3));
    // Follows a merged index to its position: corner 0 of triangle 1 is vertex 3, the first one of
    // b, at x = 5.
    EXPECT_EQ(a.positionArray[a.triangleArray[1][0]], Vector3(5, 0, 0));
    EXPECT_TRUE(a.hasNormals() && a.hasColours1() && a.hasColours2() && a.hasTexCoords());
    // Null and the mesh itself are refused as sources, reported by false.
    EXPECT_FALSE(a.merge(nullptr));
    EXPECT_FALSE(a.merge(&a));
}

// Whichever side lacks an attribute gets neutral values for its vertices, so
// the attribute of the other side survives.
TEST(SingleMesh, MergeFillsNeutralAttributesForTheSideThatLacksThem)
{
    struct Case {
        bool first, second;
    };
    for (Case c : {Case{true, false}, Case{false, true}}) {
        SingleMesh a = triangleMesh(0, c.first), b = triangleMesh(5, c.second);
        a.merge(&b);
        ASSERT_TRUE(a.hasNormals() && a.hasColours1() && a.hasColours2() && a.hasTexCoords());
        // The vertices of a stay at 0 to 2 and those of b follow at 3 to 5, so the side without
        // attributes starts at 3 when a has them and at 0 when b does.
        const int32_t plain = c.first ? 3 : 0;  // first vertex without attributes
        const int32_t rich = c.first ? 0 : 3;
        EXPECT_EQ(a.normalArray[plain], Vector3(0, 0, 0));
        EXPECT_EQ(a.colour1Array[plain], ColourValue::White);
        EXPECT_EQ(a.colour2Array[plain], ColourValue::White);
        EXPECT_EQ(a.texture0Array[plain], Vector2(0, 0));
        EXPECT_EQ(a.normalArray[rich], Vector3(0, 0, 1));
        // The third vertex of the attributed side still has u = 2, so padding the other side did
        // not displace any entry.
        EXPECT_EQ(a.texture0Array[rich + 2], Vector2(2, 0.25f));
    }
    // Into an empty mesh, the incoming attributes come along.
    SingleMesh empty("e"), rich = triangleMesh(0, true);
    empty.merge(&rich);
    EXPECT_TRUE(empty.hasNormals() && empty.hasTexCoords());
}

TEST(SingleMesh, MergeOfMeshesWithoutAnAttributeLeavesItAbsent)
{
    SingleMesh a = triangleMesh(0, false), b = triangleMesh(5, false);
    // Stale normals on a that match no vertex count must not turn into an
    // attribute once the vertex count grows to their length.
    for (int i = 0; i < 6; ++i)
        a.normalArray.add(Vector3(1, 1, 1));
    // Three and three vertices make six, exactly the length of the stale normals, so a test of the
    // lengths after the merge alone would take them for real.
    a.merge(&b);
    EXPECT_FALSE(a.hasNormals());
    EXPECT_FALSE(a.hasTexCoords());
}

TEST(SingleMesh, MergeFolds16BitTrianglesIntoTriangleArray)
{
    SingleMesh a = triangleMesh(0, false), b = triangleMesh(5, false);
    // Leaves b with 16-bit triangles only, so the two triangles added to a can come from nowhere
    // else.
    b.triangleArray.removeAll();
    b.triangle16Array.add(IndexTriple16(0, 1, 2));
    b.triangle16Array.add(IndexTriple16(2, 0, 1));
    a.merge(&b);
    ASSERT_EQ(a.triangleArray.size(), 3);
    EXPECT_EQ(a.triangleArray[1], IndexTriple(3, 4, 5));
    EXPECT_EQ(a.triangleArray[2], IndexTriple(5, 3, 4));
    EXPECT_EQ(a.triangle16Array.size(), 0);
}

// An index that names no vertex of the incoming mesh stays invalid: shifted
// by the receiving mesh's vertex count it would name one of its vertices.
TEST(SingleMesh, MergeKeepsInvalidIndicesInvalid)
{
    SingleMesh a = triangleMesh(0, false), b = triangleMesh(5, false);
    // The incoming mesh has vertices 0 to 2, so 3 is the first index past its end. A plain shift
    // by 3 would turn -1 into 2, a vertex of a.
    b.triangleArray.add(IndexTriple(-1, 1, 3));
    // INT32_MAX plus 3 would overflow a signed integer, so the range must be checked before the
    // shift.
    b.triangleArray.add(IndexTriple(INT32_MAX, 0, INT32_MIN));
    b.triangle16Array.add(IndexTriple16(0, 1, 65535));
    a.merge(&b);
    // One triangle of a, three 32-bit ones of b, then its 16-bit one: a triangle with a bad corner
    // is kept, not dropped.
    ASSERT_EQ(a.triangleArray.size(), 5);
    EXPECT_EQ(a.triangleArray[1], IndexTriple(3, 4, 5));
    // Only the bad corners become -1; the good one is still shifted, from 1 to 4.
    EXPECT_EQ(a.triangleArray[2], IndexTriple(-1, 4, -1));
    EXPECT_EQ(a.triangleArray[3], IndexTriple(-1, 3, -1));
    EXPECT_EQ(a.triangleArray[4], IndexTriple(3, 4, -1));
}

TEST(SingleMesh, SetNullEmptiesEverythingButKeepsName)
{
    SingleMesh m = triangleMesh(0, true);
    m.triangle16Array.add(IndexTriple16(0, 1, 2));
    m.origin = Vector3(1, 1, 1);
    m.setNull();
    EXPECT_EQ(m.name, "tri");
    // Sizes are not negative, so a sum of zero means that each array is empty.
    EXPECT_EQ(m.positionArray.size() + m.normalArray.size() + m.colour1Array.size() + m.colour2Array.size() +
                  m.texture0Array.size() + m.triangleArray.size() + m.triangle16Array.size(),
              0);
    EXPECT_EQ(m.origin, Vector3::ZERO);
    // The mesh must remain usable after it was emptied.
    m.positionArray.add(Vector3(1, 2, 3));
    EXPECT_EQ(m.positionArray.size(), 1);
}

TEST(SuperMesh, OwnsTheMeshesItCreates)
{
    SuperMesh s;
    EXPECT_EQ(s.getSingleMeshNum(), 0u);
    SingleMesh* a = s.createSingleMesh("copyA1");
    SingleMesh* b = s.createSingleMesh("copyB1");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, "copyA1");
    EXPECT_EQ(s.getSingleMeshNum(), 2u);
    EXPECT_EQ(s.getSingleMesh(1), b);
    // An index past the last mesh gives null.
    EXPECT_EQ(s.getSingleMesh(2), nullptr);
    *a = triangleMesh(0, true);
    EXPECT_EQ(s.getSingleMesh(0)->positionArray.size(), 3);
    // The super mesh owns a and b, so neither pointer may be used after this call.
    s.setNull();
    EXPECT_EQ(s.getSingleMeshNum(), 0u);
}

TEST(SuperMesh, AssignmentIsADeepCopy)
{
    SuperMesh src;
    *src.createSingleMesh("one") = triangleMesh(0, true);
    SuperMesh dst;
    // This mesh must be gone after the assignment, which leaves one mesh, not two.
    dst.createSingleMesh("old");
    dst = src;
    ASSERT_EQ(dst.getSingleMeshNum(), 1u);
    // Assigning a single mesh keeps the target's name, so the super mesh has to carry names over
    // itself.
    EXPECT_EQ(dst.getSingleMesh(0)->name, "one");
    EXPECT_NE(dst.getSingleMesh(0), src.getSingleMesh(0));
    src.getSingleMesh(0)->positionArray[0] = Vector3(9, 9, 9);
    EXPECT_EQ(dst.getSingleMesh(0)->positionArray[0], Vector3(0, 0, 0));
    // Copied after the source changed, so it shows the new position while dst still has the old
    // one.
    SuperMesh copy(src);
    EXPECT_EQ(copy.getSingleMesh(0)->positionArray[0], Vector3(9, 9, 9));
    src.setNull();
    EXPECT_EQ(copy.getSingleMeshNum(), 1u);
}

}  // namespace
