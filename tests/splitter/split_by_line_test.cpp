#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/line.h"
#include "log_capture.h"
#include "mesh/messages.h"
#include "splitter/split_checks.h"
#include "splitter/tri_splitter.h"

namespace {

// Counter-clockwise about +z.
CTriangle Source() { return WithAllAttributes(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 0)); }

// Seen along +z: > 0 left of the line, < 0 right.
double SideOf(const CLine& line, const Vector3& p)
{
    const double dx = line.end.x - line.start.x, dy = line.end.y - line.start.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    return (dx * (p.y - line.start.y) - dy * (p.x - line.start.x)) / len;
}

struct PieceRow {
    bool left;
    int normalsFrom[3];  // source corner of each vertex normal, table order
};
struct LineCase {
    const char* name;
    Vector3 start, end;
    int code;
    std::vector<PieceRow> pieces;  // emission order within each list
};

class SplitByLine : public LogCaptureTest {};

// Which corners on which side, and the pieces each case table makes: count,
// tiling, side, winding, interpolated attributes and vertex normals.
TEST_F(SplitByLine, CaseTables)
{
    const std::vector<LineCase> cases = {
        {"misses, all left", Vector3(10, 0, 0), Vector3(10, 1, 0), TRI_LINE_LEFT, {{true, {0, 1, 2}}}},
        {"misses, all right", Vector3(10, 1, 0), Vector3(10, 0, 0), TRI_LINE_RIGHT, {{false, {0, 1, 2}}}},
        {"along edge 0-1", Vector3(-1, 0, 0), Vector3(5, 0, 0), TRI_LINE_LEFT, {{true, {0, 1, 2}}}},
        {"along edge 0-1 reversed", Vector3(5, 0, 0), Vector3(-1, 0, 0), TRI_LINE_RIGHT, {{false, {0, 1, 2}}}},
        // One left (l), two right (a < b): T1 l,a,b left; T2 b,l,a right; T3 a,b,l right.
        {"l=0", Vector3(1, 0, 0), Vector3(0, 1, 0), TRI_LINE_ONELEFTTWORIGHT,
         {{true, {0, 1, 2}}, {false, {2, 0, 1}}, {false, {1, 2, 0}}}},
        {"l=1", Vector3(3, 5, 0), Vector3(3, -1, 0), TRI_LINE_ONELEFTTWORIGHT,
         {{true, {1, 0, 2}}, {false, {2, 1, 0}}, {false, {0, 2, 1}}}},
        {"l=2", Vector3(-1, 3, 0), Vector3(5, 3, 0), TRI_LINE_ONELEFTTWORIGHT,
         {{true, {2, 0, 1}}, {false, {1, 2, 0}}, {false, {0, 1, 2}}}},
        // One right (r), two left: T1 r,a,b right; T2 b,r,a left; T3 a,b,r left.
        {"r=0", Vector3(0, 1, 0), Vector3(1, 0, 0), TRI_LINE_ONERIGHTTWOLEFT,
         {{false, {0, 1, 2}}, {true, {2, 0, 1}}, {true, {1, 2, 0}}}},
        {"r=1", Vector3(3, -1, 0), Vector3(3, 5, 0), TRI_LINE_ONERIGHTTWOLEFT,
         {{false, {1, 0, 2}}, {true, {2, 1, 0}}, {true, {0, 2, 1}}}},
        {"r=2", Vector3(5, 3, 0), Vector3(-1, 3, 0), TRI_LINE_ONERIGHTTWOLEFT,
         {{false, {2, 0, 1}}, {true, {1, 2, 0}}, {true, {0, 1, 2}}}},
        // Through corner o, across the opposite edge: T1 l,r,o left; T2 l,o,r right.
        {"o=0", Vector3(0, 0, 0), Vector3(2, 2, 0), TRI_LINE_ONElEFTONERIGHT, {{true, {2, 1, 0}}, {false, {2, 0, 1}}}},
        {"o=2", Vector3(0, 4, 0), Vector3(2, 0, 0), TRI_LINE_ONElEFTONERIGHT, {{true, {1, 0, 2}}, {false, {1, 2, 0}}}},
        {"o=1", Vector3(4, 0, 0), Vector3(0, 2, 0), TRI_LINE_ONElEFTONERIGHT, {{true, {0, 2, 1}}, {false, {0, 1, 2}}}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearMessages();
        const CTriangle src = Source();
        const CLine line(c.start, c.end);
        CornerList left, right;
        ASSERT_EQ(src.JudeSideOfLine(line, &left, &right), c.code);

        // Lists that already hold something, to see it left alone.
        CTriangle marker;
        marker.SetVertices(Vector3(9, 9, 9), Vector3(9, 8, 9), Vector3(8, 9, 9));  // winds against src
        TriangleList leftSide{marker}, rightSide{marker};
        EXPECT_EQ(CTriSplitter::SplitOneTriByLine(src, &line, leftSide, rightSide), 1);
        EXPECT_TRUE(Messages().empty());
        ASSERT_GE(leftSide.size(), 1u);
        ASSERT_GE(rightSide.size(), 1u);
        EXPECT_EQ(leftSide[0].vertex[0], marker.vertex[0]);
        EXPECT_EQ(rightSide[0].vertex[0], marker.vertex[0]);
        const TriangleList leftPieces(leftSide.begin() + 1, leftSide.end());
        const TriangleList rightPieces(rightSide.begin() + 1, rightSide.end());
        EXPECT_EQ(leftPieces.size() + rightPieces.size(), c.pieces.size());
        EXPECT_NEAR(TotalArea(leftPieces) + TotalArea(rightPieces), Area(src), 1e-5 * Area(src));

        size_t li = 0, ri = 0;
        for (const PieceRow& row : c.pieces) {
            const TriangleList& list = row.left ? leftPieces : rightPieces;
            size_t& i = row.left ? li : ri;
            ASSERT_LT(i, list.size());
            const CTriangle& piece = list[i++];
            for (int k = 0; k < 3; ++k) {
                const double side = SideOf(line, piece.vertex[k]);
                if (row.left) {
                    EXPECT_GE(side, -1e-5);
                } else {
                    EXPECT_LE(side, 1e-5);
                }
            }
            EXPECT_GT(SignedDoubleArea(piece, src.normal), 0.0);
            ExpectAttributesInterpolated(src, piece, 1e-5f);
            const int got[3] = {CornerOfNormal(piece.vertexNormal[0]), CornerOfNormal(piece.vertexNormal[1]),
                                CornerOfNormal(piece.vertexNormal[2])};
            const bool asTable = got[0] == row.normalsFrom[0] && got[1] == row.normalsFrom[1] &&
                                 got[2] == row.normalsFrom[2];
            const bool reversed = got[0] == row.normalsFrom[2] && got[1] == row.normalsFrom[1] &&
                                  got[2] == row.normalsFrom[0];
            EXPECT_TRUE(asTable || reversed) << "normals from " << got[0] << got[1] << got[2];
        }
        EXPECT_EQ(li, leftPieces.size());
        EXPECT_EQ(ri, rightPieces.size());
    }
}

TEST_F(SplitByLine, ZeroLengthLineIsRejected)
{
    const CLine line(Vector3(1, 1, 0), Vector3(1, 1, 0));
    TriangleList left, right;
    EXPECT_EQ(CTriSplitter::SplitOneTriByLine(Source(), &line, left, right), 0);
    EXPECT_TRUE(left.empty());
    EXPECT_TRUE(right.empty());
    ExpectMessages({msg::kSplitByLineZeroLength});
}

TEST_F(SplitByLine, NullLineIsRejected)
{
    TriangleList left, right;
    EXPECT_EQ(CTriSplitter::SplitOneTriByLine(Source(), nullptr, left, right), 0);
    EXPECT_TRUE(left.empty() && right.empty());
    ExpectMessages({msg::kSplitByLineOffPlane});
}

// A line above the plane is reported and dropped onto it; the pieces are
// those of the dropped line. Half a unit counts as off the plane, while
// float noise at the size of the geometry does not.
TEST_F(SplitByLine, LineOffThePlaneIsProjected)
{
    const CLine inPlane(Vector3(1, 0, 0), Vector3(0, 1, 0));
    TriangleList refLeft, refRight;
    ASSERT_EQ(CTriSplitter::SplitOneTriByLine(Source(), &inPlane, refLeft, refRight), 1);

    struct Row {
        float lift;
        bool reported;
    };
    for (const Row& row : {Row{2.0f, true}, Row{0.5f, true}, Row{-0.5f, true}, Row{1e-4f, true}, Row{2e-5f, false}}) {
        SCOPED_TRACE("lift " + std::to_string(row.lift));
        ClearMessages();
        const CLine lifted(Vector3(1, 0, row.lift), Vector3(0, 1, row.lift));
        TriangleList left, right;
        EXPECT_EQ(CTriSplitter::SplitOneTriByLine(Source(), &lifted, left, right), 1);
        if (row.reported) {
            ExpectMessages({msg::kSplitByLineOffPlane});
        } else {
            ExpectMessages({});
        }
        ASSERT_EQ(left.size(), refLeft.size());
        ASSERT_EQ(right.size(), refRight.size());
        for (size_t i = 0; i < left.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(Near(left[i].vertex[k], refLeft[i].vertex[k], 1e-5f));
        for (size_t i = 0; i < right.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(Near(right[i].vertex[k], refRight[i].vertex[k], 1e-5f));
    }
}

TEST_F(SplitByLine, NoCornerOffTheLineGivesNothing)
{
    // A degenerate triangle lying along the line.
    CTriangle flat;
    flat.SetVertices(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0));
    const CLine line(Vector3(-1, 0, 0), Vector3(3, 0, 0));
    TriangleList left, right;
    EXPECT_EQ(CTriSplitter::SplitOneTriByLine(flat, &line, left, right), 0);
    EXPECT_TRUE(left.empty() && right.empty());
    ExpectMessages({msg::kJudeSideOfLineNoSide, msg::kSplitByLineFailed});
}

TEST_F(SplitByLine, AbsentAttributeSetsStayAbsent)
{
    CTriangle src;
    src.SetVertices(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 0));
    src.SetTexCoords(Vector2(0, 0), Vector2(1, 0), Vector2(0, 1));
    const CLine line(Vector3(1, 0, 0), Vector3(0, 1, 0));
    TriangleList left, right;
    ASSERT_EQ(CTriSplitter::SplitOneTriByLine(src, &line, left, right), 1);
    for (const TriangleList* list : {&left, &right})
        for (const CTriangle& piece : *list) {
            EXPECT_TRUE(piece.hasTexCoords);
            EXPECT_FALSE(piece.hasNormals || piece.hasColours1 || piece.hasColours2);
            ExpectAttributesInterpolated(src, piece, 1e-6f);
        }
}

}  // namespace

namespace {

// A line that passes a hair from corner 1 far from the origin: the crossing
// points round onto one float point, so the cut-off piece T1 and the piece
// T2 have no usable normal. Each is reported by name and still output, and
// the pieces still tile the source.
TEST_F(SplitByLine, SliverPiecesAreReportedAndKept)
{
    const CTriangle src = WithAllAttributes(Vector3(1000, 1000, 0), Vector3(1004, 1000, 0), Vector3(1000, 1004, 0));
    const CLine line(Vector3(1002.737f, 999, 0), Vector3(1005.26294f, 1001, 0));
    TriangleList left, right;
    EXPECT_EQ(CTriSplitter::SplitOneTriByLine(src, &line, left, right), 1);
    ExpectMessages({msg::kSplitByLineOneRightTwoLeft[0], msg::kSplitByLineOneRightTwoLeft[1]});
    ASSERT_EQ(left.size(), 2u);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_FALSE(right[0].IsValid());
    EXPECT_EQ(left[0].IsValid() + left[1].IsValid(), 1);
    EXPECT_NEAR(TotalArea(left) + TotalArea(right), Area(src), 1e-4 * Area(src));
}

// A long thin triangle under a cutting line a little above its plane: close
// enough at the size of the whole triangle to be used where it lies, but
// apart from the short edge it crosses at that edge's size. The crossing is
// then solved on the edge directly; the pieces are output and the split
// reports 0.
TEST_F(SplitByLine, CrossingFoundWithoutTheLineIntersection)
{
    const CTriangle src = WithAllAttributes(Vector3(0, 0, 0), Vector3(1000, 1, 0), Vector3(0, 2, 0));
    const CLine line(Vector3(-1, 1, 1e-3f), Vector3(2, 1, 1e-3f));  // along +x at y = 1: corner 1 on it
    TriangleList left, right;
    EXPECT_EQ(CTriSplitter::SplitOneTriByLine(src, &line, left, right), 0);
    ExpectMessages({msg::kLineGetIntersectionBadArg, msg::kSplitByLineFailed});
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_NEAR(TotalArea(left), 0.5 * Area(src), 1e-3);
    EXPECT_NEAR(TotalArea(right), 0.5 * Area(src), 1e-3);
    for (const TriangleList* list : {&left, &right}) {
        EXPECT_GT(SignedDoubleArea((*list)[0], src.normal), 0.0);
        ExpectAttributesInterpolated(src, (*list)[0], 1e-5f);
    }
}

}  // namespace
