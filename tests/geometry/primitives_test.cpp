/*
 * Checks the plane, direction, line and triangle primitives against tables of small inputs whose
 * answers can be worked out by hand. Triangles are filled from corners or from a mesh record,
 * planes are built from corners or from such a triangle, and the side tests then sort a triangle's
 * corners against a plane or a line. Bad input is part of the contract: the tests pin the return
 * code, what happens to the outputs, and often which messages are logged and in what order. The
 * logged messages are state shared by the steps of one test, so loops and multi-part tests clear
 * them before expecting a fresh list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <meshcsg/SingleMesh.h>

#include "geometry/line.h"
#include "log_capture.h"
#include "geometry/tri_plane.h"
#include "geometry/triangle.h"
#include "mesh/messages.h"

namespace {

class TriPlaneTest : public LogCaptureTest {};

// The normal follows the winding, (p1 - p0) x (p2 - p0) at unit length, and d is minus its dot
// product with a corner. For the last row (0, 5, 0) x (0, 0, 5) = (25, 0, 0), so the normal is (1,
// 0, 0) and d = -3. The second row swaps two corners and the normal turns over. The planes are
// axis-aligned, so exact comparison is fair.
TEST_F(TriPlaneTest, PlaneThroughThreePoints)
{
    struct Case {
        Vector3 p0, p1, p2;
        Vector3 normal;
        float d;
    };
    const std::vector<Case> cases = {
        {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), 0.0f},
        {Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, -1), 0.0f},
        {Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(0, 1, 2), Vector3(0, 0, 1), -2.0f},
        {Vector3(3, 0, 0), Vector3(3, 5, 0), Vector3(3, 0, 5), Vector3(1, 0, 0), -3.0f},
    };
    for (const Case& c : cases) {
        CTriPlane set;
        set.SetPoints(c.p0, c.p1, c.p2);
        const CTriPlane built(c.p0, c.p1, c.p2);
        // The setter and the constructor must agree. The cast gives both list entries one pointer
        // type; without it the type of the braced list cannot be deduced.
        for (const CTriPlane* plane : {static_cast<const CTriPlane*>(&set), &built}) {
            EXPECT_EQ(plane->normal, c.normal);
            EXPECT_EQ(plane->d, c.d);
            EXPECT_EQ(plane->point[0], c.p0);
            EXPECT_EQ(plane->point[2], c.p2);
        }
    }
    const CTriPlane raised(Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(0, 1, 2));
    // The distance is signed and measured along the normal: 1 * 5 + d = 5 - 2 = 3.
    EXPECT_EQ(raised.getDistance(Vector3(0, 0, 5)), 3.0f);
}

TEST_F(TriPlaneTest, CollinearPointsGiveADegeneratePlane)
{
    CTriPlane plane;
    plane.SetPoints(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2));
    // Collinear corners have a zero cross product. The normal must stay zero rather than become
    // NaN from a division by its length, so that callers can recognise the case.
    EXPECT_EQ(plane.normal.length(), 0.0f);
    CTriangle t;
    t.SetVertices(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2));
    EXPECT_FALSE(t.IsValid());
}

TEST_F(TriPlaneTest, SetFromTriangle)
{
    CTriPlane plane(Vector3(0, 0, 1), Vector3(1, 0, 1), Vector3(0, 1, 1));
    const CTriPlane before = plane;
    // A null triangle is ignored and the plane keeps its earlier values.
    plane.SetFromTriangle(nullptr);
    EXPECT_EQ(plane.normal, before.normal);
    EXPECT_EQ(plane.d, before.d);

    SingleMesh mesh;
    // The corners are off-axis on purpose: the edges (3, 0, 2) and (1, 5, 0) give the cross
    // product (-10, 2, 15), so a swapped component or sign would show.
    mesh.positionArray.add(Vector3(1, 2, 3));
    mesh.positionArray.add(Vector3(4, 2, 5));
    mesh.positionArray.add(Vector3(2, 7, 3));
    mesh.triangleArray.add(IndexTriple(0, 1, 2));
    CTriangle t;
    t.SetFromMesh(&mesh, 0);
    plane.SetFromTriangle(&t);
    const CTriPlane fromCorners(t.vertex[0], t.vertex[1], t.vertex[2]);
    EXPECT_EQ(plane.normal, fromCorners.normal);
    EXPECT_EQ(plane.d, fromCorners.d);
    EXPECT_EQ(plane.point[1], t.vertex[1]);

    // The stored normal is taken as it is, not recomputed.
    t.normal = Vector3(0, 0, 2);
    plane.SetFromTriangle(&t);
    EXPECT_EQ(plane.normal, Vector3(0, 0, 2));
    // d is built from the stored normal without scaling it to unit length: corner 0 has z = 3, so
    // d = -(2 * 3) = -6. With such a normal, distances from the plane come out scaled too.
    EXPECT_EQ(plane.d, -6.0f);
}

TEST(DirectionTests, SameDirectionAndParallel)
{
    struct Case {
        Vector3 a, b;
        bool same, parallel;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The tolerance must lie between a tilt of 1e-6 and one of 1e-4. A float cosine could not
    // separate these, since at 1e-4 it is 1 - 5e-9, which rounds to 1. A zero vector has no
    // direction and matches nothing.
    const std::vector<Case> cases = {
        {Vector3(1, 0, 0), Vector3(-2, 0, 0), false, true},
        {Vector3(1, 0, 0), Vector3(5, 0, 0), true, true},
        {Vector3(1, 0, 0), Vector3(1, 1e-6f, 0), true, true},
        {Vector3(1, 0, 0), Vector3(1, 1e-4f, 0), false, false},
        {Vector3(0, 0, 1), Vector3(0, 1, 0), false, false},
        {Vector3(0, 0, 0), Vector3(1, 0, 0), false, false},
        {Vector3(nan, 0, 0), Vector3(1, 0, 0), true, true},  // a length that is not a number passes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSameDirection(c.a, c.b), c.same) << c.a.x << " " << c.b.x << " " << c.b.y;
        EXPECT_EQ(IsParallel(c.a, c.b), c.parallel) << c.a.x << " " << c.b.x << " " << c.b.y;
    }
}

class LineTest : public LogCaptureTest {};

TEST_F(LineTest, Validity)
{
    EXPECT_FALSE(CLine().IsValid());
    EXPECT_FALSE(CLine(Vector3(1, 2, 3), Vector3(1, 2, 3)).IsValid());
    const CLine line(Vector3(1, 2, 3), Vector3(1, 2, 7));
    EXPECT_TRUE(line.IsValid());
    // The direction is stored at unit length: the end points are 4 apart along z, yet it is (0, 0,
    // 1).
    EXPECT_EQ(line.direction, Vector3(0, 0, 1));
}

TEST_F(LineTest, IntersectionOfCoplanarLines)
{
    struct Case {
        const char* name;
        CLine l, m;
        Vector3 expected;
    };
    const float r = std::sqrt(0.5f);
    // Each pair of lines shares a plane, and the planes differ in tilt because solving in two
    // coordinates works only if the dropped axis is not parallel to the plane. In the xz row x = 0
    // on l, and m climbs one in z for each one in x from (-1, 2, 1), which gives z = 2.
    const std::vector<Case> cases = {
        {"xy plane, m vertical in 2D", CLine(Vector3(0, 0, 0), Vector3(2, 0, 0)),
         CLine(Vector3(1, -1, 0), Vector3(1, 1, 0)), Vector3(1, 0, 0)},
        {"lifted to z = 3", CLine(Vector3(0, 0, 3), Vector3(2, 0, 3)), CLine(Vector3(1, -1, 3), Vector3(1, 1, 3)),
         Vector3(1, 0, 3)},
        {"xz plane", CLine(Vector3(0, 2, 0), Vector3(0, 2, 4)), CLine(Vector3(-1, 2, 1), Vector3(3, 2, 5)),
         Vector3(0, 2, 2)},
        {"yz plane", CLine(Vector3(5, 0, 0), Vector3(5, 4, 4)), CLine(Vector3(5, 0, 4), Vector3(5, 4, 0)),
         Vector3(5, 2, 2)},
        {"general plane", CLine(Vector3(0, 0, 0), Vector3(2, 2, 2)), CLine(Vector3(1, 1, 0), Vector3(1, 1, 4)),
         Vector3(1, 1, 1)},
        // A face turned about the x axis, normal (0, 1, 1)/sqrt 2: the plane
        // contains the x direction, so it must not be flattened onto (y, z).
        {"plane containing the x direction", CLine(Vector3(0, 1, 1), Vector3(4, 1, 1)),
         CLine(Vector3(2, 0, 2), Vector3(2, 2, 0)), Vector3(2, 1, 1)},
        {"plane containing the x direction, other edge", CLine(Vector3(1, 2 * r, 0), Vector3(1, 0, 2 * r)),
         CLine(Vector3(-3, r, r), Vector3(5, r, r)), Vector3(1, r, r)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The marker value is no expected answer, so a call that returns 1 without writing its
        // output fails the checks below.
        Vector3 out(9, 9, 9);
        ASSERT_EQ(c.l.GetIntersection(c.m, &out), 1);
        EXPECT_NEAR(out.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(out.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(out.z, c.expected.z, 1e-5f);
    }
    EXPECT_TRUE(Messages().empty());
}

// Lines apart by more than float noise at their size do not meet; with
// coordinates in the thousands the noise allowance grows with them.
TEST_F(LineTest, SkewLinesDoNotMeet)
{
    struct Case {
        float gap;
        float at;  // where the lines lie along x
        int result;
    };
    // No fixed bound fits this table: a gap of 1e-4 must be refused near the origin while 1e-3
    // must pass at x = 1000, where neighbouring floats are already about 6e-5 apart.
    const std::vector<Case> cases = {
        {2.0f, 0.0f, 0}, {0.5f, 0.0f, 0}, {1e-4f, 0.0f, 0}, {5e-6f, 0.0f, 1},
        {1e-3f, 1000.0f, 1}, {0.5f, 1000.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        // A refused row logs a message, and the next row may expect none, as the 5e-6 row does
        // right after the 1e-4 one.
        ClearMessages();
        const CLine l(Vector3(c.at, 0, 0), Vector3(c.at + 2, 0, 0));
        const CLine m(Vector3(c.at + 1, -1, c.gap), Vector3(c.at + 1, 1, c.gap));
        Vector3 out(9, 9, 9);
        EXPECT_EQ(l.GetIntersection(m, &out), c.result);
        if (c.result == 0) {
            // A miss leaves the output untouched. Skew lines return 0 with a message, while
            // parallel lines return 0 silently, so the return code alone does not tell the two
            // apart.
            EXPECT_EQ(out, Vector3(9, 9, 9));
            ExpectMessages({msg::kLineGetIntersectionBadArg});
        } else {
            EXPECT_NEAR(out.x, c.at + 1, 1e-3f);
            EXPECT_TRUE(Messages().empty());
        }
    }
}

TEST_F(LineTest, UnusableOrParallelLines)
{
    const CLine l(Vector3(0, 0, 0), Vector3(2, 0, 0));
    Vector3 out(9, 9, 9);
    // -1 means the call could not be tried: an invalid line on either side, or no place for the
    // result. Each of the three calls logs one message.
    EXPECT_EQ(l.GetIntersection(CLine(), &out), -1);
    EXPECT_EQ(CLine().GetIntersection(l, &out), -1);
    EXPECT_EQ(l.GetIntersection(l, nullptr), -1);
    ExpectMessages({msg::kLineGetIntersectionBadArg, msg::kLineGetIntersectionBadArg,
                    msg::kLineGetIntersectionBadArg});
    ClearMessages();
    // Parallel and collinear lines meet in no single point: 0, no message.
    EXPECT_EQ(l.GetIntersection(CLine(Vector3(0, 1, 0), Vector3(3, 1, 0)), &out), 0);
    EXPECT_EQ(l.GetIntersection(CLine(Vector3(5, 0, 0), Vector3(1, 0, 0)), &out), 0);
    EXPECT_EQ(out, Vector3(9, 9, 9));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(LineTest, SideOfAPoint)
{
    struct Case {
        Vector3 point, normal;
        int side;
    };
    const Vector3 up(0, 0, 1), down(0, 0, -1);
    // Left and right are as seen with the normal pointing at the viewer: for (0.5, 1, 0) the cross
    // product of the line's direction and the offset is (0, 0, 1), along up, hence left. Turning
    // the normal over swaps the sides. Points at x = 3 and x = -2 count as on the line, so it has
    // no ends here.
    const std::vector<Case> cases = {
        {Vector3(0.5f, 1, 0), up, LINE_SIDE_LEFT},
        {Vector3(0.5f, -1, 0), up, LINE_SIDE_RIGHT},
        {Vector3(3, 0, 0), up, LINE_SIDE_ON},
        {Vector3(0, 0, 0), up, LINE_SIDE_ON},
        {Vector3(1, 0, 0), up, LINE_SIDE_ON},
        {Vector3(-2, 0, 0), up, LINE_SIDE_ON},
        {Vector3(0.5f, 1, 0), down, LINE_SIDE_RIGHT},
        {Vector3(0.5f, -1, 0), down, LINE_SIDE_LEFT},
        {Vector3(0.5f, 1, 0), Vector3(0, 0, 7), LINE_SIDE_LEFT},  // any length of normal
        // Near the line, or a little out of the viewing plane: the float
        // normal of (point, start, end) leans away from the view, yet the
        // side is plain.
        {Vector3(0.5f, 1e-3f, 1e-4f), up, LINE_SIDE_LEFT},
        {Vector3(0.5f, -1e-3f, 1e-4f), up, LINE_SIDE_RIGHT},
        {Vector3(0.5f, 0.3f, 0.2f), up, LINE_SIDE_LEFT},
    };
    const CLine line(Vector3(0, 0, 0), Vector3(1, 0, 0));
    for (const Case& c : cases)
        EXPECT_EQ(line.GetSide(c.point, c.normal), c.side) << c.point.x << " " << c.point.y << " " << c.point.z;
    EXPECT_TRUE(Messages().empty());
}

TEST_F(LineTest, SideWithoutAViewHasNone)
{
    const CLine line(Vector3(0, 0, 0), Vector3(1, 0, 0));
    // A zero normal, and a point straight above the line seen from above.
    EXPECT_EQ(line.GetSide(Vector3(0.5f, 1, 0), Vector3(0, 0, 0)), LINE_SIDE_ERROR);
    // The offset is square to the line, but its cross product (0, -1, 0) has no part along the
    // view. The answer is an error rather than LINE_SIDE_ON, because the point is one unit off the
    // line.
    EXPECT_EQ(line.GetSide(Vector3(0.5f, 0, 1), Vector3(0, 0, 1)), LINE_SIDE_ERROR);
    ExpectMessages({msg::kLineGetSideError, msg::kLineGetSideError});
}

class TriangleTest : public LogCaptureTest {};

// Attribute values encode the vertex index i, so a test can tell from a value which vertex was
// read. Both triangles wind the same way and face +z.
SingleMesh TwoTriangleMesh()
{
    SingleMesh mesh;
    const Vector3 p[4] = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0)};
    for (int i = 0; i < 4; ++i) {
        mesh.positionArray.add(p[i]);
        mesh.normalArray.add(Vector3(0, 0, static_cast<float>(i)));
        mesh.colour1Array.add(ColourValue(0.1f * i, 0, 0, 1));
        mesh.colour2Array.add(ColourValue(0, 0.2f * i, 0, 1));
        mesh.texture0Array.add(Vector2(static_cast<float>(i), 0));
    }
    mesh.triangleArray.add(IndexTriple(0, 1, 2));
    mesh.triangleArray.add(IndexTriple(3, 2, 1));
    return mesh;
}

TEST_F(TriangleTest, LoadsFromMesh)
{
    const SingleMesh mesh = TwoTriangleMesh();
    CTriangle t;
    t.SetFromMesh(&mesh, 1);
    EXPECT_EQ(t.vertex[0], Vector3(1, 1, 0));
    EXPECT_EQ(t.vertex[2], Vector3(1, 0, 0));
    EXPECT_EQ(t.normal, Vector3(0, 0, 1));
    EXPECT_TRUE(t.HasTexCoords() && t.HasNormals() && t.HasColours1() && t.HasColours2());
    // Triangle 1 lists vertices 3, 2, 1, so its corner 0 carries the values of vertex 3, corner 1
    // those of vertex 2 and corner 2 those of vertex 1.
    EXPECT_EQ(t.GetTexCoords()[0], Vector2(3, 0));
    EXPECT_EQ(t.GetNormals()[1], Vector3(0, 0, 2));
    EXPECT_EQ(t.GetColours1()[2], ColourValue(0.1f, 0, 0, 1));
    EXPECT_EQ(t.GetColours2()[0], ColourValue(0, 0.6f, 0, 1));
    EXPECT_TRUE(t.IsValid());
}

TEST_F(TriangleTest, ShortAttributeArrayIsAbsent)
{
    SingleMesh mesh = TwoTriangleMesh();
    // Triangle 0 uses only vertices 0 to 2, which three entries would still cover. The array
    // counts as absent all the same, because it is shorter than the four positions. Stale values
    // stay in the record, so readers must check the flag first.
    mesh.texture0Array.setSize(3);
    mesh.colour2Array.removeAll();
    CTriangle t;
    t.texCoord[0] = Vector2(42, 42);
    t.SetFromMesh(&mesh, 0);
    EXPECT_FALSE(t.hasTexCoords);
    EXPECT_EQ(t.texCoord[0], Vector2(42, 42));  // left as it was
    EXPECT_FALSE(t.hasColours2);
    EXPECT_TRUE(t.hasNormals);
    EXPECT_TRUE(t.hasColours1);
}

// Indices from a host's mesh are outside input: nothing is read out of
// range, and the record becomes a degenerate one that fails IsValid.
TEST_F(TriangleTest, OutOfRangeIndicesAreNotRead)
{
    SingleMesh mesh = TwoTriangleMesh();
    mesh.triangleArray.add(IndexTriple(0, 1, 4));
    mesh.triangleArray.add(IndexTriple(-1, 1, 2));
    // Index 2 names a vertex one past the end, 3 a negative vertex, and 4 and -1 are no triangles
    // of the mesh.
    for (int32_t i : {2, 3, 4, -1}) {
        CTriangle t;
        // A good triangle is loaded first, so that corners or flags left over from it would make
        // the checks below fail.
        t.SetFromMesh(&mesh, 0);
        t.SetFromMesh(&mesh, i);
        EXPECT_FALSE(t.IsValid()) << i;
        EXPECT_FALSE(t.hasTexCoords || t.hasNormals || t.hasColours1 || t.hasColours2) << i;
    }
    CTriangle t;
    t.SetFromMesh(&mesh, 0);
    t.SetFromMesh(nullptr, 0);  // a null mesh changes nothing
    EXPECT_EQ(t.vertex[1], Vector3(1, 0, 0));
}

TEST_F(TriangleTest, Validity)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CTriangle t;
    EXPECT_FALSE(t.IsValid());
    t.SetVertices(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    EXPECT_TRUE(t.IsValid());
    t.SetVertices(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0));
    EXPECT_FALSE(t.IsValid());
    // A NaN corner must make the triangle invalid, although the direction tests above let a NaN
    // pass.
    t.SetVertices(Vector3(0, 0, 0), Vector3(nan, 0, 0), Vector3(0, 1, 0));
    EXPECT_FALSE(t.IsValid());
}

TEST_F(TriangleTest, SideOfPlane)
{
    struct Case {
        float d[3];
        int code;
        CornerList positive, negative;
    };
    // Corners within the band go in neither list: with distances 0.3, -0.2 and 0, corner 2 is left
    // out and the code counts one corner on each side. The last row has signs but stays inside the
    // 1e-5 band, so it is coplanar.
    const std::vector<Case> cases = {
        {{0, 0, 0.5f}, TRI_PLANE_POSITIVE, {2}, {}},
        {{0.3f, -0.2f, 0}, TRI_PLANE_ONEPOSONENEG, {0}, {1}},
        {{-1, 0, -1}, TRI_PLANE_NEGATIVE, {}, {0, 2}},
        {{1, -1, -1}, TRI_PLANE_ONEPOSTWONEG, {0}, {1, 2}},
        {{1, -1, 1}, TRI_PLANE_ONENEGTWOPOS, {0, 2}, {1}},
        {{0, 0, 0}, TRI_PLANE_COPLANE, {}, {}},
        {{5e-6f, -5e-6f, 0}, TRI_PLANE_COPLANE, {}, {}},
    };
    for (const Case& c : cases) {
        CTriangle t;
        // The heights are the z coordinates, so against the plane z = 0 each signed distance is
        // the table's number itself.
        t.SetVertices(Vector3(0, 0, c.d[0]), Vector3(1, 0, c.d[1]), Vector3(0, 1, c.d[2]));
        const Plane ground(Vector3(0, 0, 1), 0.0f);
        CornerList positive{7}, negative{7};  // emptied first
        EXPECT_EQ(t.JudeSideOfPlane(&ground, &positive, &negative), c.code);
        EXPECT_EQ(positive, c.positive);
        EXPECT_EQ(negative, c.negative);
        // The corner lists are optional, and leaving them out must not change the code.
        EXPECT_EQ(t.JudeSideOfPlane(&ground), c.code);
    }
    // A distance equal to the bound counts as on the plane.
    CTriangle t;
    t.SetVertices(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    const Plane atBound(Vector3(0, 0, 1), static_cast<float>(1e-5));
    EXPECT_EQ(t.JudeSideOfPlane(&atBound), TRI_PLANE_COPLANE);
    EXPECT_TRUE(Messages().empty());

    CornerList positive{1}, negative{2};
    EXPECT_EQ(t.JudeSideOfPlane(nullptr, &positive, &negative), TRI_PLANE_ERROR);
    // Even on failure the lists are emptied, so a caller never sees corners from an earlier call.
    EXPECT_TRUE(positive.empty() && negative.empty());
    ExpectMessages({msg::kJudeSideOfPlaneBadArg});
}

TEST_F(TriangleTest, SideOfLine)
{
    CTriangle t;
    t.SetVertices(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 0));
    struct Case {
        CLine line;
        int code;
        CornerList left, right;
    };
    // Sides are seen along the triangle's own normal, +z here. In the first row corner 0 lies on
    // the line; for direction (2, 2), corner 1 gives 2 * 0 - 2 * 4 = -8, right, and corner 2 gives
    // 2 * 4 - 2 * 0 = 8, left. The third row reverses the second, and its lists swap.
    const std::vector<Case> cases = {
        {CLine(Vector3(0, 0, 0), Vector3(2, 2, 0)), TRI_LINE_ONElEFTONERIGHT, {2}, {1}},
        {CLine(Vector3(1, 0, 0), Vector3(0, 1, 0)), TRI_LINE_ONELEFTTWORIGHT, {0}, {1, 2}},
        {CLine(Vector3(0, 1, 0), Vector3(1, 0, 0)), TRI_LINE_ONERIGHTTWOLEFT, {1, 2}, {0}},
        {CLine(Vector3(-1, 0, 0), Vector3(5, 0, 0)), TRI_LINE_LEFT, {2}, {}},
        {CLine(Vector3(9, 0, 0), Vector3(9, -1, 0)), TRI_LINE_RIGHT, {0, 1, 2}, {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        CornerList left, right;
        EXPECT_EQ(t.JudeSideOfLine(c.line, &left, &right), c.code) << i;
        // Rows with the code TRI_LINE_RIGHT keep their expected right-hand corners in the first
        // list, so the comparison is crossed over for them.
        if (c.code == TRI_LINE_RIGHT) {
            EXPECT_EQ(right, c.left) << i;
            EXPECT_TRUE(left.empty()) << i;
        } else {
            EXPECT_EQ(left, c.left) << i;
            EXPECT_EQ(right, c.right) << i;
        }
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(TriangleTest, SideOfLineFailures)
{
    // All corners on the line.
    CTriangle flat;
    flat.SetVertices(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(3, 0, 0));
    CornerList left, right;
    EXPECT_EQ(flat.JudeSideOfLine(CLine(Vector3(-1, 0, 0), Vector3(5, 0, 0)), &left, &right), TRI_LINE_ERROR);
    // Only this message appears: a corner on the line is recognised as such even though this flat
    // triangle gives no viewing direction.
    ExpectMessages({msg::kJudeSideOfLineNoSide});
    ClearMessages();

    // A side test that fails (a degenerate record has no viewing direction)
    // stops at that corner, which is corner 1 here: corner 0 lies on the line.
    CTriangle degenerate;
    degenerate.SetVertices(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(0, 2, 0));
    EXPECT_EQ(degenerate.JudeSideOfLine(CLine(Vector3(-1, 0, 0), Vector3(5, 0, 0)), &left, &right), TRI_LINE_ERROR);
    EXPECT_TRUE(left.empty() && right.empty());
    // The line reports first, then the triangle. Testing corner 2 as well would have added a
    // second message from the line.
    ExpectMessages({msg::kLineGetSideError, msg::kJudeSideOfLineSideFailed});
}

}  // namespace
