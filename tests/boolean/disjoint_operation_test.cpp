// Whole operations on solids whose bounding boxes are disjoint: nothing is
// cut, and every kind is a fixed combination of the two whole solids.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <meshcsg/CSGOperation.h>
#include <meshcsg/ConformingResult.h>

#include "boolean/reverse_winding.h"
#include "csg_test_access.h"
#include "mesh_builders.h"
#include "mesh_checks.h"

using namespace meshtest;
using Access = CSGOperationTestAccess;

namespace {

// A = unit cube at (0,0,0) placed by origin (0,0,1); B = cube of edge 2 at
// (5,0,0) placed by origin (0,5,0). Both carry every attribute.
struct DisjointPair {
    // A spans x 0 to 1 and B x 4 to 6. The origins below shift A along z and B along y only, so
    // the boxes stay apart in x whether or not an origin is applied.
    SingleMesh a = MakeBox(Vector3(0, 0, 0), Vector3(1, 1, 1), AllAttributes(), "A");
    SingleMesh b = MakeBox(Vector3(4, -1, -1), Vector3(6, 1, 1), AllAttributes(), "B");
    // The origins are set after the meshes are built, so the stored positions stay unshifted: A's
    // z runs from 0 to 1 in the array and from 1 to 2 once placed. A result that ignored the
    // origins would therefore differ from the expected one.
    DisjointPair()
    {
        a.origin = Vector3(0, 0, 1);
        b.origin = Vector3(0, 5, 0);
    }
};

// Position plus origin for each vertex, in array order. Comparing two such lists also compares
// vertex count and order.
std::vector<Vector3> Placed(const SingleMesh& m)
{
    std::vector<Vector3> out;
    for (const Vector3& p : m.positionArray)
        out.push_back(p + m.origin);
    return out;
}

// The triangles of `m`, as position triples, in order.
std::vector<std::vector<Vector3>> TrianglePositions(const SingleMesh& m, const Vector3& shift = Vector3())
{
    // Looking the corners up through the indices makes the comparison independent of vertex
    // numbering, while the order of the triangles and the corner each one starts at still count.
    // Inputs pass their origin as the shift; a result, whose origin must be zero, needs none.
    std::vector<std::vector<Vector3>> out;
    for (const IndexTriple& t : m.triangleArray)
        out.push_back({m.positionArray[t[0]] + shift, m.positionArray[t[1]] + shift, m.positionArray[t[2]] + shift});
    return out;
}

}  // namespace

TEST(DisjointOperation, EveryKindCombinesTheWholeSolidsWithOriginsApplied)
{
    const DisjointPair in;
    // Expected triangles are worked out from the untouched pair before any call, with the origins
    // already added.
    const auto aTris = TrianglePositions(in.a, in.a.origin);
    const auto bTris = TrianglePositions(in.b, in.b.origin);
    struct Case {
        // hasA and hasB tell which whole solids the kind must return. The volumes follow from
        // edges 1 and 2: A has 1, B has 2 * 2 * 2 = 8, so the union has 9 and the difference keeps
        // A's 1.
        CSG_OperationType kind;
        bool hasA, hasB;
        double volume;
    } cases[] = {
        {CSG_Intersection, false, false, 0.0}, {CSG_Union, true, true, 9.0}, {CSG_Difference, true, false, 1.0},
        {CSG_AinB, false, false, 0.0},         {CSG_AoutB, true, false, 1.0},
    };
    // One operation object serves all the cases, so whatever a call leaves in it is there when the
    // next one starts.
    CSGOperation op;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // An earlier overlapping call leaves an offset behind; it must not leak
        // into this call's positions.
        SingleMesh scratch("scratch");
        // With edge 2, these cubes span x 9.5 to 11.5 and 10 to 12. They overlap from 10 to 11.5,
        // so this call takes the cutting path, far from the origin.
        SingleMesh near = MakeCube(Vector3(10.5f, 0, 0), 2.0f);
        SingleMesh far = MakeCube(Vector3(11, 0, 0), 2.0f);
        op.ExecuteCSGOperation(CSG_Union, &near, &far, &scratch);

        SingleMesh result("result");
        result = MakeCube(Vector3(-9, -9, -9), 1.0f);  // former content is replaced
        // The operation takes its inputs by non-const pointer, so it gets copies, and these are
        // compared with the originals at the end of the case.
        SingleMesh a = in.a, b = in.b;
        // Status 0 means here that nothing was cut, not that the call failed; overlapping solids
        // give 1, as a later test in this suite shows.
        EXPECT_EQ(op.ExecuteCSGOperation(c.kind, &a, &b, &result), 0);
        EXPECT_EQ(result.name, "result");
        EXPECT_EQ(result.origin, Vector3::ZERO);

        // The comparison is ordered: all of A's triangles first, then all of B's, each in its
        // input order.
        std::vector<std::vector<Vector3>> expected;
        if (c.hasA)
            expected.insert(expected.end(), aTris.begin(), aTris.end());
        if (c.hasB)
            expected.insert(expected.end(), bTris.begin(), bTris.end());
        EXPECT_EQ(TrianglePositions(result), expected);
        EXPECT_NEAR(SignedVolume(result), c.volume, 1e-9);

        // Untouched triangles keep their attributes exactly.
        if (c.hasA) {
            // Asserted rather than expected, because the loop below indexes these arrays and must
            // not run when one is absent.
            ASSERT_TRUE(result.hasNormals() && result.hasTexCoords() && result.hasColours1() && result.hasColours2());
            // A's vertices come first in the result and keep their numbers, so index i means the
            // same vertex in both meshes. B's attributes are not compared here.
            for (int32_t i = 0; i < in.a.vertexCount(); ++i) {
                EXPECT_EQ(result.normalArray[i], in.a.normalArray[i]);
                EXPECT_EQ(result.texture0Array[i], in.a.texture0Array[i]);
                EXPECT_EQ(result.colour1Array[i], in.a.colour1Array[i]);
                EXPECT_EQ(result.colour2Array[i], in.a.colour2Array[i]);
            }
        }
        // The inputs stay the caller's.
        EXPECT_EQ(Placed(a), Placed(in.a));
        // Needed beside the check of placed positions: adding the origin to the positions and then
        // zeroing it would leave the sums equal and show only here.
        EXPECT_EQ(a.origin, in.a.origin);
        EXPECT_EQ(b.triangleArray.size(), in.b.triangleArray.size());
    }
}

TEST(DisjointOperation, DisjointCallStagesWholeCopiesAndZeroOffset)
{
    DisjointPair in;
    CSGOperation op;
    SingleMesh result("result");
    ASSERT_EQ(op.ExecuteCSGOperation(CSG_Union, &in.a, &in.b, &result), 0);
    EXPECT_EQ(Access::offsetVector(op), Vector3::ZERO);
    // With nothing cut, all of A lies outside B and all of B outside A, so the two "out" pieces
    // hold the whole solids and every other piece must have no triangles.
    EXPECT_EQ(Access::AoutB(op)->positionArray.size(), in.a.positionArray.size());
    EXPECT_EQ(Access::BoutA(op)->triangleArray.size(), in.b.triangleArray.size());
    for (SingleMesh* empty : {Access::AinB(op), Access::BinA(op), Access::coMesh1(op), Access::coMesh2(op),
                              Access::missedMesh(op)})
        EXPECT_EQ(empty->triangleArray.size(), 0);
}

TEST(DisjointOperation, UnknownKindsGiveStatusZeroAndAnEmptyResult)
{
    // The cast below carries numbers that name no kind into the call, on both sides of the valid
    // range and at the lowest int32_t.
    for (int32_t kind : {5, -1, 1000, INT32_MIN}) {
        SCOPED_TRACE(kind);
        DisjointPair in;
        CSGOperation op;
        // The result starts as a full cube with attributes, so the empty arrays checked below show
        // that the call cleared it. Status alone cannot tell an unknown kind, since a valid kind
        // on disjoint solids gives 0 as well.
        SingleMesh result = MakeCube(Vector3(0, 0, 0), 1.0f, AllAttributes(), "result");
        EXPECT_EQ(op.ExecuteCSGOperation(static_cast<CSG_OperationType>(kind), &in.a, &in.b, &result), 0);
        EXPECT_EQ(result.triangleArray.size(), 0);
        EXPECT_EQ(result.positionArray.size(), 0);
        EXPECT_EQ(result.normalArray.size(), 0);
        EXPECT_EQ(result.name, "result");
        for (SingleMesh* s : {Access::AinB(op), Access::AoutB(op), Access::BinA(op), Access::BoutA(op)})
            EXPECT_EQ(s->triangleArray.size(), 0);
    }
}

TEST(DisjointOperation, SecondCallHoldsNothingOfTheFirst)
{
    CSGOperation op;
    SingleMesh a1 = MakeCube(Vector3(0, 0, 0), 1.0f), b1 = MakeCube(Vector3(5, 0, 0), 1.0f);
    // The second pair lies along y, away from the first pair on x, so a leftover of the first call
    // would show in the bounding box: b1 reaches x = 5.5, while the second result must end at x =
    // 1.
    SingleMesh a2 = MakeCube(Vector3(0, 20, 0), 2.0f), b2 = MakeCube(Vector3(0, 30, 0), 2.0f);
    SingleMesh first("first"), second("second");
    op.ExecuteCSGOperation(CSG_Union, &a1, &b1, &first);
    op.ExecuteCSGOperation(CSG_Union, &a2, &b2, &second);
    // Two cubes of 12 triangles each; their volume is 8 + 8 = 16. In y they span 19 to 21 and 29
    // to 31, which gives the box below.
    EXPECT_EQ(second.triangleArray.size(), 24);
    EXPECT_NEAR(SignedVolume(second), 16.0, 1e-9);
    AxisAlignedBox box = BoundingBox(second);
    EXPECT_EQ(box.getMinimum(), Vector3(-1, 19, -1));
    EXPECT_EQ(box.getMaximum(), Vector3(1, 31, 1));
    EXPECT_EQ(Access::AoutB(op)->triangleArray.size(), 12);
    // The first result is the caller's and stays as it was.
    EXPECT_NEAR(SignedVolume(first), 2.0, 1e-9);
}

TEST(DisjointOperation, MeshesWithoutTrianglesAreValidInputs)
{
    CSGOperation op;
    SingleMesh empty("empty");
    // A position but no triangle: this mesh has a bounding box yet encloses nothing.
    SingleMesh pointsOnly("points");
    pointsOnly.positionArray.add(Vector3(1, 2, 3));
    SingleMesh cube = MakeCube(Vector3(0, 0, 0), 2.0f);
    SingleMesh result("result");
    EXPECT_EQ(op.ExecuteCSGOperation(CSG_Union, &empty, &cube, &result), 0);
    EXPECT_EQ(result.triangleArray.size(), 12);
    EXPECT_EQ(op.ExecuteCSGOperation(CSG_Difference, &cube, &empty, &result), 0);
    EXPECT_NEAR(SignedVolume(result), 8.0, 1e-9);
    EXPECT_EQ(op.ExecuteCSGOperation(CSG_Intersection, &empty, &empty, &result), 0);
    EXPECT_EQ(result.triangleArray.size(), 0);
    EXPECT_EQ(op.ExecuteCSGOperation(CSG_Union, &pointsOnly, &empty, &result), 0);
    EXPECT_EQ(result.triangleArray.size(), 0);
}

TEST(DisjointOperation, AttributeArraysOfAnotherLengthCountAsAbsent)
{
    CSGOperation op;
    SingleMesh a = MakeCube(Vector3(0, 0, 0), 1.0f, AllAttributes(), "A");
    SingleMesh b = MakeCube(Vector3(5, 0, 0), 1.0f, AllAttributes(), "B");
    // An attribute array counts only if it has one entry per position. The two lengths miss that
    // from either side, and the colours of B are removed altogether to cover the absent case.
    a.normalArray.setSize(3);        // too short
    a.texture0Array.setSize(100);    // too long
    b.colour2Array.removeAll();
    SingleMesh result("result");
    // This kind returns A alone, so the arrays checked next depend on A's lengths: normals and
    // texture coordinates are dropped, while the intact first colours survive.
    ASSERT_EQ(op.ExecuteCSGOperation(CSG_AoutB, &a, &b, &result), 0);
    EXPECT_EQ(result.triangleArray.size(), 12);
    EXPECT_EQ(result.normalArray.size(), 0);
    EXPECT_EQ(result.texture0Array.size(), 0);
    EXPECT_TRUE(result.hasColours1());
    // Every array of the result is either absent or per vertex, also when
    // the solids overlap and are cut.
    for (float bx : {5.0f, 0.5f}) {
        SCOPED_TRACE(bx);
        // B starts at x = 5, so the shift is 0 or -4.5. At 5 the cubes are apart: status 0, volume
        // 1 + 1 = 2. At 0.5 they share x 0 to 0.5: status 1, volume 2 - 0.5 = 1.5.
        SingleMesh moved = Translated(b, Vector3(bx - 5.0f, 0, 0));
        ASSERT_EQ(op.ExecuteCSGOperation(CSG_Union, &a, &moved, &result), bx < 1.0f ? 1 : 0);
        EXPECT_NEAR(SignedVolume(result), bx < 1.0f ? 1.5 : 2.0, 1e-5);
        for (int32_t n : {result.normalArray.size(), result.texture0Array.size(), result.colour1Array.size(),
                          result.colour2Array.size()})
            EXPECT_TRUE(n == 0 || n == result.positionArray.size()) << n;
    }
}

TEST(ReverseTriangleWinding, ExchangesFirstAndLastCornerOnly)
{
    SingleMesh m = MakeCube(Vector3(0, 0, 0), 2.0f, AllAttributes());
    // A known triple in the first place lets the swap be checked against literal numbers; the
    // other triangles are checked against the copy taken before the call, which works in place.
    m.triangleArray[0] = IndexTriple(0, 1, 2);
    const SingleMesh before = m;
    EXPECT_EQ(ReverseTriangleWinding(&m), 1);
    EXPECT_EQ(m.triangleArray[0], IndexTriple(2, 1, 0));
    for (int32_t t = 1; t < m.triangleArray.size(); ++t) {
        const IndexTriple& o = before.triangleArray[t];
        EXPECT_EQ(m.triangleArray[t], IndexTriple(o[2], o[1], o[0]));
    }
    EXPECT_EQ(m.normalArray[0], before.normalArray[0]);  // normals are not negated
    EXPECT_EQ(m.positionArray[7], before.positionArray[7]);

    // A mesh without triangles is still a success and keeps its positions; only a null pointer
    // gives 0.
    SingleMesh empty("empty");
    empty.positionArray.add(Vector3(1, 1, 1));
    EXPECT_EQ(ReverseTriangleWinding(&empty), 1);
    EXPECT_EQ(empty.positionArray.size(), 1);
    EXPECT_EQ(empty.triangleArray.size(), 0);
    EXPECT_EQ(ReverseTriangleWinding(nullptr), 0);
}

TEST(DisjointOperation, ResultMayBeOneOfTheInputs)
{
    CSGOperation op;
    SingleMesh a = MakeCube(Vector3(0, 0, 0), 2.0f), b = MakeCube(Vector3(5, 0, 0), 2.0f);
    a.origin = Vector3(0, 1, 0);
    // The result is also the first input, so A's data must be used before it is overwritten. A's
    // origin ends up in the positions and is then zero, or A would be raised twice when placed.
    ASSERT_EQ(op.ExecuteCSGOperation(CSG_Union, &a, &b, &a), 0);
    EXPECT_EQ(a.triangleArray.size(), 24);
    EXPECT_EQ(a.origin, Vector3::ZERO);
    EXPECT_NEAR(SignedVolume(a), 16.0, 1e-9);
    EXPECT_EQ(BoundingBox(a).getMaximum(), Vector3(6, 2, 1));  // A raised by its origin
}

// The conforming form of a result of disjoint solids is that result as it
// stands: every triangle with the same corners, in the same order, and the
// same attributes at each corner; only equal vertices merged. Boxes whose
// faces are two triangles over four vertices of their own, tessellated
// boxes and fan-capped cylinders are what a face re-triangulation would
// change.
TEST(DisjointOperation, ConformingFormOfDisjointSolidsIsTheResultBitForBit)
{
    struct Pair {
        const char* name;
        SingleMesh a, b;
    };
    const Pair shapes[] = {
        {"box and cylinder", MakeBox({0, 0, 0}, {1, 1, 1}, AllAttributes()),
         MakeCylinder({3, 0.5f, 0}, {3, 0.5f, 1}, 0.5f, 10, AllAttributes())},
        {"tessellated box and icosphere", MakeTessellatedBox({0, 0, 0}, {1, 1, 1}, 3),
         MakeIcosphere({3, 0.5f, 0.5f}, 0.5f, 2)},
        {"empty and cylinder", SingleMesh("empty"), MakeCylinder({0, 0, 0}, {0, 0, 1}, 0.5f, 16)},
    };
    struct Frame {
        const char* name;
        Affine place;
    };
    // Scales about the coordinate origin and then moves: the factor replaces the diagonal only, so
    // the shift itself is not scaled.
    auto scaled = [](double by, const Vector3& shift) {
        Affine f = Affine::Translation(shift);
        for (int i = 0; i < 3; ++i)
            f.m[i][i] = by;
        return f;
    };
    // Every frame must leave the bounding boxes disjoint, the rotation included, since status 0 is
    // asserted for all of them.
    const Frame frames[] = {
        {"as built", Affine()},
        {"scaled by 0.001", scaled(0.001, Vector3())},
        {"scaled by 1000, moved by 1e4", scaled(1000.0, Vector3(1e4f, -1e4f, 3e3f))},
        {"turned", Affine::Rotation({0.3f, 1, 0.2f}, 0.7, {1, 2, 3})},
    };
    // Flattens one corner into a list of floats, position first and then whichever attributes are
    // present: 3 + 3 + 2 + 3 = 11 values at most. A lost attribute shortens the list, so it fails
    // the comparison as a changed value does.
    auto corner = [](const SingleMesh& m, int32_t t, int k) {
        const int32_t v = m.triangleArray[t][k];
        std::vector<float> values{m.positionArray[v].x, m.positionArray[v].y, m.positionArray[v].z};
        if (m.hasNormals())
            values.insert(values.end(), {m.normalArray[v].x, m.normalArray[v].y, m.normalArray[v].z});
        if (m.hasTexCoords())
            values.insert(values.end(), {m.texture0Array[v].x, m.texture0Array[v].y});
        if (m.hasColours1())
            values.insert(values.end(), {m.colour1Array[v].r, m.colour1Array[v].g, m.colour1Array[v].b});
        return values;
    };
    for (const Pair& shape : shapes)
        for (const Frame& frame : frames)
            for (CSG_OperationType kind : {CSG_Intersection, CSG_Union, CSG_Difference, CSG_AinB, CSG_AoutB}) {
                SCOPED_TRACE(std::string(shape.name) + ", " + frame.name + ", kind " + std::to_string(int(kind)));
                SingleMesh a = Transformed(shape.a, frame.place), b = Transformed(shape.b, frame.place);
                SingleMesh plain("plain"), solid("solid");
                CSGOperation op;
                ASSERT_EQ(op.ExecuteCSGOperation(kind, &a, &b, &plain), 0);
                ASSERT_EQ(MakeConformingResult(op, plain, &solid), 1);
                // The loop below reads both meshes by the same triangle index, so the counts must
                // match before it runs.
                ASSERT_EQ(solid.triangleCount(), plain.triangleCount());
                // Merging equal vertices may lower the count and renumber them, which is why the
                // loop compares corners by value and not by index.
                EXPECT_LE(solid.vertexCount(), plain.vertexCount());
                EXPECT_EQ(solid.hasNormals(), plain.hasNormals());
                EXPECT_EQ(solid.hasTexCoords(), plain.hasTexCoords());
                for (int32_t t = 0; t < plain.triangleCount(); ++t)
                    for (int k = 0; k < 3; ++k)
                        ASSERT_EQ(corner(solid, t, k), corner(plain, t, k)) << "triangle " << t << " corner " << k;
                // Exact equality holds because the same triangles are summed in the same order.
                EXPECT_EQ(SignedVolume(solid), SignedVolume(plain));
            }
}

// An operand without triangles is the empty solid, whether it has positions
// or not and on either side: every kind gives what it gives with nothing
// (the union and A minus it: the other solid as it was given; the
// intersection, and it minus A: nothing; A's surface outside it: all of A;
// inside it: none), with status 0 (nothing to cut), the conforming form the
// same triangles.
TEST(DisjointOperation, AnOperandWithoutTrianglesIsTheEmptySolid)
{
    SingleMesh none("none");
    SingleMesh points("points");
    // The first point lies inside the cylinder below (about 0.36 from its axis, radius 0.7), and
    // the box around all three overlaps the cylinder's box. Status 0 must therefore come from the
    // lack of triangles, not from boxes that lie apart.
    for (const Vector3& p : {Vector3(0.5f, 0.5f, 0.5f), Vector3(-3, 2, 1), Vector3(9, 9, 9)})
        points.positionArray.add(p);
    const SingleMesh solid = MakeCylinder({0.2f, 0.3f, 0}, {0.2f, 0.3f, 1.5f}, 0.7f, 12, AllAttributes());
    // Each of the five kinds appears twice, with the empty operand as B and as A. Only for the
    // difference and the outside part does the side change the answer: taking nothing from the
    // solid leaves it whole, taking the solid from nothing leaves nothing.
    struct Case {
        CSG_OperationType kind;
        bool emptyFirst;
        bool givesSolid;  // else nothing
    } cases[] = {
        {CSG_Union, false, true},         {CSG_Union, true, true},          {CSG_Intersection, false, false},
        {CSG_Intersection, true, false},  {CSG_Difference, false, true},    {CSG_Difference, true, false},
        {CSG_AinB, false, false},         {CSG_AinB, true, false},          {CSG_AoutB, false, true},
        {CSG_AoutB, true, false},
    };
    for (const SingleMesh* empty : {&none, &points})
        for (const Case& c : cases) {
            SCOPED_TRACE(empty->name + " kind " + std::to_string(int(c.kind)) + (c.emptyFirst ? " as A" : " as B"));
            SingleMesh a = c.emptyFirst ? *empty : solid, b = c.emptyFirst ? solid : *empty;
            SingleMesh result("result"), conforming("conforming");
            CSGOperation op;
            EXPECT_EQ(op.ExecuteCSGOperation(c.kind, &a, &b, &result), 0);
            ASSERT_EQ(MakeConformingResult(op, result, &conforming), 1);
            if (!c.givesSolid) {
                EXPECT_EQ(result.triangleCount(), 0);
                // Stray positions of the empty operand must not reach the result either.
                EXPECT_EQ(result.vertexCount(), 0);
                EXPECT_EQ(conforming.triangleCount(), 0);
                continue;
            }
            EXPECT_EQ(TrianglePositions(result), TrianglePositions(solid));
            EXPECT_EQ(TrianglePositions(conforming), TrianglePositions(solid));
            // Equal counts show that the three loose points were not appended. The conforming form
            // is left out of this check, as it may merge vertices.
            EXPECT_EQ(result.vertexCount(), solid.vertexCount());
        }
}
