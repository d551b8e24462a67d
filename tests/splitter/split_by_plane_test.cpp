#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.h"
#include "geometry/tri_plane.h"
#include "mesh/messages.h"
#include "splitter/split_checks.h"
#include "splitter/tri_splitter.h"

namespace {

// The plane z = 0, normal +z.
const CTriPlane kGround(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));

// A triangle whose corner k stands at height h[k] above the ground plane.
CTriangle Lifted(float h0, float h1, float h2)
{
    return WithAllAttributes(Vector3(0, 0, h0), Vector3(4, 0, h1), Vector3(0, 4, h2));
}

class SplitByPlane : public LogCaptureTest {};

// Every pattern of corner heights in {-1, 0, +1}: the code, the number of
// pieces, that they tile the source, lie on their side, wind like the source
// and carry interpolated attributes.
TEST_F(SplitByPlane, EverySidePatternTilesTheSource)
{
    const float heights[3] = {-1.0f, 0.0f, 1.0f};
    for (float h0 : heights)
        for (float h1 : heights)
            for (float h2 : heights) {
                SCOPED_TRACE("heights " + std::to_string(h0) + " " + std::to_string(h1) + " " + std::to_string(h2));
                const CTriangle src = Lifted(h0, h1, h2);
                const int pos = (h0 > 0) + (h1 > 0) + (h2 > 0);
                const int neg = (h0 < 0) + (h1 < 0) + (h2 < 0);
                int expectedCode, expectedPieces;
                if (pos > 0 && neg == 0) {
                    expectedCode = TRI_PLANE_POSITIVE;
                    expectedPieces = 1;
                } else if (neg > 0 && pos == 0) {
                    expectedCode = TRI_PLANE_NEGATIVE;
                    expectedPieces = 1;
                } else if (pos == 1 && neg == 2) {
                    expectedCode = TRI_PLANE_ONEPOSTWONEG;
                    expectedPieces = 3;
                } else if (pos == 2 && neg == 1) {
                    expectedCode = TRI_PLANE_ONENEGTWOPOS;
                    expectedPieces = 3;
                } else if (pos == 1 && neg == 1) {
                    expectedCode = TRI_PLANE_ONEPOSONENEG;
                    expectedPieces = 2;
                } else {
                    expectedCode = TRI_PLANE_COPLANE;
                    expectedPieces = 0;
                }

                TriangleList negative, positive;
                EXPECT_EQ(CTriSplitter::SplitOneTriByPlane(src, &kGround, negative, positive), expectedCode);
                EXPECT_EQ(static_cast<int>(negative.size() + positive.size()), expectedPieces);
                if (expectedPieces > 0) {
                    EXPECT_NEAR(TotalArea(negative) + TotalArea(positive), Area(src), 1e-5 * Area(src));
                }
                if (expectedPieces == 1) {
                    const CTriangle& whole = negative.empty() ? positive[0] : negative[0];
                    for (int k = 0; k < 3; ++k)
                        EXPECT_EQ(whole.vertex[k], src.vertex[k]);
                }
                for (const CTriangle& piece : positive)
                    for (int k = 0; k < 3; ++k)
                        EXPECT_GE(kGround.getDistance(piece.vertex[k]), -1e-5f);
                for (const CTriangle& piece : negative)
                    for (int k = 0; k < 3; ++k)
                        EXPECT_LE(kGround.getDistance(piece.vertex[k]), 1e-5f);
                for (const TriangleList* list : {&negative, &positive})
                    for (const CTriangle& piece : *list) {
                        EXPECT_GT(SignedDoubleArea(piece, src.normal), 0.0);
                        EXPECT_TRUE(piece.normal.directionEquals(src.normal, Radian(0.01f)));
                        ExpectAttributesInterpolated(src, piece, 1e-5f);
                    }
                EXPECT_TRUE(Messages().empty());
            }
}

// The case tables: which source corners give each piece its vertex normals,
// in table order before the orientation pass (a reversed piece has them in
// reverse order). Source vertex normals are the three axes, so a normal names
// its corner.
struct PieceRow {
    bool positive;       // list of the piece
    int normalsFrom[3];  // source corner of each vertex normal, table order
};
struct PlaneCase {
    const char* name;
    float h[3];
    int code;
    std::vector<PieceRow> pieces;  // in emission order per list
};

TEST_F(SplitByPlane, VertexNormalsFollowTheCaseTables)
{
    const std::vector<PlaneCase> cases = {
        // One positive (p), two negative (a < b): T1 p,a,b +; T2 a,b,p -; T3 a,b,p -.
        {"p=0", {1, -1, -1}, TRI_PLANE_ONEPOSTWONEG, {{true, {0, 1, 2}}, {false, {1, 2, 0}}, {false, {1, 2, 0}}}},
        {"p=1", {-1, 1, -1}, TRI_PLANE_ONEPOSTWONEG, {{true, {1, 0, 2}}, {false, {0, 2, 1}}, {false, {0, 2, 1}}}},
        {"p=2", {-1, -1, 1}, TRI_PLANE_ONEPOSTWONEG, {{true, {2, 0, 1}}, {false, {0, 1, 2}}, {false, {0, 1, 2}}}},
        // One negative (q), two positive: T1 q,a,b -; T2 a,b,q +; T3 a,b,q +.
        {"q=0", {-1, 1, 1}, TRI_PLANE_ONENEGTWOPOS, {{false, {0, 1, 2}}, {true, {1, 2, 0}}, {true, {1, 2, 0}}}},
        {"q=1", {1, -1, 1}, TRI_PLANE_ONENEGTWOPOS, {{false, {1, 0, 2}}, {true, {0, 2, 1}}, {true, {0, 2, 1}}}},
        // One positive p, one negative q, o on the plane: T1 q,p,o -; T2 p,o,q +.
        {"p=0 q=1", {1, -1, 0}, TRI_PLANE_ONEPOSONENEG, {{false, {1, 0, 2}}, {true, {0, 2, 1}}}},
        {"p=2 q=0", {-1, 0, 1}, TRI_PLANE_ONEPOSONENEG, {{false, {0, 2, 1}}, {true, {2, 1, 0}}}},
    };
    for (const PlaneCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CTriangle src = Lifted(c.h[0], c.h[1], c.h[2]);
        TriangleList negative, positive;
        ASSERT_EQ(CTriSplitter::SplitOneTriByPlane(src, &kGround, negative, positive), c.code);
        size_t ni = 0, pi = 0;
        for (const PieceRow& row : c.pieces) {
            TriangleList& list = row.positive ? positive : negative;
            size_t& i = row.positive ? pi : ni;
            ASSERT_LT(i, list.size());
            const CTriangle& piece = list[i++];
            const int got[3] = {CornerOfNormal(piece.vertexNormal[0]), CornerOfNormal(piece.vertexNormal[1]),
                                CornerOfNormal(piece.vertexNormal[2])};
            const bool asTable = got[0] == row.normalsFrom[0] && got[1] == row.normalsFrom[1] &&
                                 got[2] == row.normalsFrom[2];
            const bool reversed = got[0] == row.normalsFrom[2] && got[1] == row.normalsFrom[1] &&
                                  got[2] == row.normalsFrom[0];
            EXPECT_TRUE(asTable || reversed) << got[0] << got[1] << got[2];
        }
        EXPECT_EQ(ni, negative.size());
        EXPECT_EQ(pi, positive.size());
    }
}

TEST_F(SplitByPlane, SameListForBothSidesGetsPiecesInTableOrder)
{
    // Corner 0 alone above: T1 (above) first, then T2 and T3 below.
    const CTriangle src = Lifted(1, -1, -1);
    TriangleList both;
    EXPECT_EQ(CTriSplitter::SplitOneTriByPlane(src, &kGround, both, both), TRI_PLANE_ONEPOSTWONEG);
    ASSERT_EQ(both.size(), 3u);
    EXPECT_GT(kGround.getDistance(both[0].vertex[0]) + kGround.getDistance(both[0].vertex[1]) +
                  kGround.getDistance(both[0].vertex[2]),
              0.0f);
    for (int i = 1; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_LE(kGround.getDistance(both[i].vertex[k]), 1e-5f);
    for (const CTriangle& piece : both)
        EXPECT_GT(SignedDoubleArea(piece, src.normal), 0.0);
    EXPECT_NEAR(TotalArea(both), Area(src), 1e-5 * Area(src));
}

TEST_F(SplitByPlane, TheWholeOfBothListsIsReoriented)
{
    const CTriangle src = Lifted(1, 1, 1);  // wholly above, normal about +z
    CTriangle backwards;
    backwards.SetVertices(Vector3(0, 0, 5), Vector3(0, 1, 5), Vector3(1, 0, 5));  // normal -z
    backwards.SetTexCoords(Vector2(0, 0), Vector2(0, 1), Vector2(1, 0));
    TriangleList negative{backwards}, positive{backwards};
    CTriSplitter::SplitOneTriByPlane(src, &kGround, negative, positive);
    for (const TriangleList* list : {&negative, &positive}) {
        const CTriangle& t = (*list)[0];
        EXPECT_EQ(t.vertex[0], backwards.vertex[2]);
        EXPECT_EQ(t.vertex[2], backwards.vertex[0]);
        EXPECT_EQ(t.texCoord[0], backwards.texCoord[2]);
        EXPECT_TRUE(t.normal.directionEquals(Vector3(0, 0, 1), Radian(1e-5f)));
    }
}

TEST_F(SplitByPlane, CoplanarTriangleStillReorientsTheLists)
{
    CTriangle backwards;
    backwards.SetVertices(Vector3(0, 0, 5), Vector3(0, 1, 5), Vector3(1, 0, 5));
    TriangleList negative, positive{backwards};
    EXPECT_EQ(CTriSplitter::SplitOneTriByPlane(Lifted(0, 0, 0), &kGround, negative, positive), TRI_PLANE_COPLANE);
    ASSERT_EQ(positive.size(), 1u);
    EXPECT_EQ(positive[0].vertex[0], backwards.vertex[2]);
}

// Cutting a piece of a list by a plane into that same list, as a cut that
// goes on piece by piece does: the source must survive the list growing.
TEST_F(SplitByPlane, SourceMayBeAnElementOfTheOutput)
{
    TriangleList list{Lifted(1, -1, -1)};
    list.shrink_to_fit();  // the first append must move the elements
    const CTriangle copy = list[0];
    EXPECT_EQ(CTriSplitter::SplitOneTriByPlane(list[0], &kGround, list, list), TRI_PLANE_ONEPOSTWONEG);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_NEAR(TotalArea(list), 2 * Area(copy), 1e-5 * Area(copy));
    for (size_t i = 1; i < list.size(); ++i)
        ExpectAttributesInterpolated(copy, list[i], 1e-5f);
}

TEST_F(SplitByPlane, BoundsAreStrict)
{
    // A corner exactly at the bound counts as on the plane. The plane is
    // moved rather than the corner, so that the float distance is the bound.
    const Plane shifted(Vector3(0, 0, 1), -0.5f);  // z = 0.5
    const CTriangle src = Lifted(0.5f, 0.5f, 0.5f);
    TriangleList negative, positive;
    EXPECT_EQ(CTriSplitter::SplitOneTriByPlane(src, &shifted, negative, positive), TRI_PLANE_COPLANE);
    EXPECT_TRUE(negative.empty());
    EXPECT_TRUE(positive.empty());
    // Two corners on the plane and one above: the whole triangle goes above.
    EXPECT_EQ(CTriSplitter::SplitOneTriByPlane(Lifted(0, 0, 2), &kGround, negative, positive), TRI_PLANE_POSITIVE);
    EXPECT_EQ(positive.size(), 1u);
}

TEST_F(SplitByPlane, SliverPiecesAreDroppedSilently)
{
    // Corner 0 lies a hair above the plane, far from the origin: both
    // crossing points round onto the same float point below it, so T1 (and
    // T2, which has both as corners) has no usable normal and is dropped,
    // while T3 remains.
    const CTriangle src = WithAllAttributes(Vector3(1000, 1000, 1.2e-5f), Vector3(1001, 1000, -1000),
                                            Vector3(1000, 1001, -1000));
    TriangleList negative, positive;
    EXPECT_EQ(CTriSplitter::SplitOneTriByPlane(src, &kGround, negative, positive), TRI_PLANE_ONEPOSTWONEG);
    EXPECT_TRUE(positive.empty());
    ASSERT_FALSE(negative.empty());
    for (const CTriangle& piece : negative)
        EXPECT_TRUE(piece.IsValid());
    EXPECT_NEAR(TotalArea(negative), Area(src), 1e-4 * Area(src));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SplitByPlane, AbsentAttributeSetsStayAbsent)
{
    CTriangle src;
    src.SetVertices(Vector3(0, 0, 1), Vector3(4, 0, -1), Vector3(0, 4, -1));
    src.SetColours2(ColourValue(1, 0, 0), ColourValue(0, 1, 0), ColourValue(0, 0, 1));
    TriangleList negative, positive;
    CTriSplitter::SplitOneTriByPlane(src, &kGround, negative, positive);
    ASSERT_EQ(negative.size() + positive.size(), 3u);
    for (const TriangleList* list : {&negative, &positive})
        for (const CTriangle& piece : *list) {
            EXPECT_FALSE(piece.hasTexCoords);
            EXPECT_FALSE(piece.hasNormals);
            EXPECT_FALSE(piece.hasColours1);
            EXPECT_TRUE(piece.hasColours2);
            ExpectAttributesInterpolated(src, piece, 1e-5f);
        }
}

TEST_F(SplitByPlane, NullPlaneIsReportedAndTouchesNothing)
{
    TriangleList negative, positive(1, Lifted(1, 1, 1));
    EXPECT_EQ(CTriSplitter::SplitOneTriByPlane(Lifted(1, -1, 1), nullptr, negative, positive), TRI_PLANE_ERROR);
    EXPECT_TRUE(negative.empty());
    EXPECT_EQ(positive.size(), 1u);
    ExpectMessages({msg::kSplitByPlaneBadArg});
}

}  // namespace
