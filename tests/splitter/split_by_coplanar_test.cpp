/*
 * Checks how a triangle is cut by other triangles lying in its plane, first by one cutter and then
 * by a list of cutters. Expected areas are worked out by hand for a source of area 8, and each
 * result is judged by total area, winding, interpolated attributes and, in places, by whether
 * pieces lie within the cutter. The number of pieces is mostly left open, because it depends on
 * how the cutter's edge lines divide the source. Return codes and captured messages are checked
 * too, so a rejected cutter must be reported as well as yield no cover.
 */
#include <gtest/gtest.h>

#include <vector>

#include "log_capture.h"
#include "mesh/messages.h"
#include "splitter/split_checks.h"
#include "splitter/tri_splitter.h"

namespace {

CTriangle Tri(const Vector3& a, const Vector3& b, const Vector3& c)
{
    CTriangle t;
    t.SetVertices(a, b, c);
    return t;
}

// Swapping the outer two corners flips the winding and so the facing. Only positions are carried
// over, which is enough because the result serves as a cutter here, never as a source.
CTriangle Reversed(const CTriangle& t) { return Tri(t.vertex[2], t.vertex[1], t.vertex[0]); }

// Counter-clockwise about +z, area 8.
CTriangle Source() { return WithAllAttributes(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 0)); }

// The lower half of the square [0,4]^2 cut along its diagonal (0,0)-(4,4),
// and the upper half; both counter-clockwise.
const CTriangle kLowerHalf = Tri(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(4, 4, 0));
const CTriangle kUpperHalf = Tri(Vector3(0, 0, 0), Vector3(4, 4, 0), Vector3(0, 4, 0));

// Tests p against the three edge lines in the xy plane. The sign of the cutter's normal is folded
// in, so a cutter and its reversal give the same answer. Heights are ignored, which suits the
// cutters passed here, all at z = 0.
bool InsideOrOn(const CTriangle& cutter, const Vector3& p, double eps)
{
    // cutter counter-clockwise about +z or -z
    const double orient = Cross(cutter).z > 0 ? 1.0 : -1.0;
    for (int k = 0; k < 3; ++k) {
        const Vector3& a = cutter.vertex[k];
        const Vector3& b = cutter.vertex[(k + 1) % 3];
        // Dividing by the edge length turns the cross product into a distance, so eps is a length
        // whatever the size of the cutter. For kLowerHalf's edge (4,4)-(0,0), the point (0,4)
        // gives -16 / 5.66 = -2.83 and is outside, while (2,0) gives 8 / 5.66 = 1.41.
        const double side = orient * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / (b - a).length();
        if (side < -eps)
            return false;
    }
    return true;
}

// An empty list passes, so callers must check area or size separately.
void ExpectPiecesWellFormed(const CTriangle& src, const TriangleList& pieces)
{
    for (const CTriangle& piece : pieces) {
        // The strict bound rejects zero-area pieces as well as those wound against the source.
        EXPECT_GT(SignedDoubleArea(piece, src.normal), 0.0);
        ExpectAttributesInterpolated(src, piece, 1e-5f);
    }
}

class SplitByCoplanar : public LogCaptureTest {};

TEST_F(SplitByCoplanar, ClippingByOneCutter)
{
    struct Case {
        const char* name;
        CTriangle cutter;
        bool reversed;
        double insideArea;
    };
    const CTriangle bigger = Tri(Vector3(-1, -1, 0), Vector3(9, -1, 0), Vector3(-1, 9, 0));
    const CTriangle apart = Tri(Vector3(10, 10, 0), Vector3(12, 10, 0), Vector3(10, 12, 0));
    // A cutter covers only when its facing agrees with the flag: same facing with false, opposite
    // facing with true. A mismatch puts all 8 units outside. The lower half overlaps the source in
    // (0,0), (4,0), (2,2), which has base 4 and height 2 and so area 4.
    const std::vector<Case> cases = {
        {"contains it", bigger, false, 8.0},
        {"is it", Source(), false, 8.0},
        {"contains it, facing away", Reversed(bigger), false, 0.0},
        {"contains it, facing away, taken reversed", Reversed(bigger), true, 8.0},
        {"same facing, taken reversed", bigger, true, 0.0},
        {"lower half of the square", kLowerHalf, false, 4.0},
        {"upper half of the square", kUpperHalf, false, 4.0},
        {"upper half facing away, taken reversed", Reversed(kUpperHalf), true, 4.0},
        {"apart in the plane", apart, false, 0.0},
        // Square [1,3]^2's lower-left triangle (1,1),(3,1),(1,3): fully inside tri.
        {"inside it", Tri(Vector3(1, 1, 0), Vector3(3, 1, 0), Vector3(1, 3, 0)), false, 2.0},
        // (2,-2),(6,2),(2,2)... overlaps the corner at (4,0): the part with x >= 2, y >= 0, x+y <= 4, y >= x-4.
        {"over corner 1", Tri(Vector3(2, -2, 0), Vector3(6, 2, 0), Vector3(2, 2, 0)), false, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearMessages();
        const CTriangle src = Source();
        TriangleList inside, outside;
        // The result is 1 even when nothing ends up inside: it reports that the clipping worked,
        // not that the cutter covered something.
        EXPECT_EQ(CTriSplitter::SplitOneTriByCOTri(src, c.cutter, inside, outside, c.reversed), 1);
        EXPECT_TRUE(Messages().empty());
        EXPECT_NEAR(TotalArea(inside), c.insideArea, 1e-5);
        EXPECT_NEAR(TotalArea(outside), 8.0 - c.insideArea, 1e-5);
        ExpectPiecesWellFormed(src, inside);
        ExpectPiecesWellFormed(src, outside);
        for (const CTriangle& piece : inside)
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(InsideOrOn(c.cutter, piece.vertex[k], 1e-5));
        // Exact comparison is sound here because insideArea is a literal from the table, not a
        // computed area.
        if (c.insideArea == 8.0) {
            // Not crossed by any edge line: the source itself, unchanged.
            ASSERT_EQ(inside.size(), 1u);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(inside[0].vertex[k], src.vertex[k]);
        }
    }
}

TEST_F(SplitByCoplanar, OutputListsKeepWhatTheyHeld)
{
    // The marker winds against the source so that any reorientation of the whole list would show
    // up as a changed corner order. The plane split does reorient whole lists; this one must not.
    const CTriangle other = Tri(Vector3(0, 0, 7), Vector3(0, 1, 7), Vector3(1, 0, 7));  // winds against src
    TriangleList inside{other}, outside{other};
    EXPECT_EQ(CTriSplitter::SplitOneTriByCOTri(Source(), kLowerHalf, inside, outside), 1);
    // The lower half leaves area 4 on each side, so both lists must grow. Without these checks a
    // call that appended nothing would pass.
    ASSERT_GT(inside.size(), 1u);
    ASSERT_GT(outside.size(), 1u);
    for (const TriangleList* list : {&inside, &outside})
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ((*list)[0].vertex[k], other.vertex[k]);
}

TEST_F(SplitByCoplanar, BadCuttersAreRejected)
{
    struct Case {
        const char* name;
        CTriangle cutter;
        const char* message;
    };
    // The parallel cutter is only 0.001 above the source, which pins the coplanarity tolerance
    // below that at this size. Coinciding corners have a message of their own, distinct from the
    // one for a cutter off the plane.
    const std::vector<Case> cases = {
        {"parallel plane", Tri(Vector3(-1, -1, 0.001f), Vector3(9, -1, 0.001f), Vector3(-1, 9, 0.001f)),
         msg::kSplitByCoTriNotCoplanar},
        {"crossing plane", Tri(Vector3(1, 1, -1), Vector3(1, 1, 1), Vector3(3, 1, 0)), msg::kSplitByCoTriNotCoplanar},
        {"two corners coincide", Tri(Vector3(1, 1, 0), Vector3(1, 1, 0), Vector3(3, 1, 0)),
         msg::kSplitByCoTriZeroEdge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row leaves a message behind, so without clearing, the next row would be compared
        // against the earlier ones too.
        ClearMessages();
        TriangleList inside, outside;
        EXPECT_EQ(CTriSplitter::SplitOneTriByCOTri(Source(), c.cutter, inside, outside), 0);
        EXPECT_TRUE(inside.empty());
        EXPECT_TRUE(outside.empty());
        ExpectMessages({c.message});
    }
}

class SplitByTriList : public LogCaptureTest {};

TEST_F(SplitByTriList, TwoCuttersCoveringItExactly)
{
    const CTriangle src = Source();
    TriangleList covered, uncovered;
    // The first cutter takes area 4 and the second takes the remaining 4. Uncovered must be truly
    // empty, so not even a sliver along the shared diagonal may be left over.
    EXPECT_EQ(CTriSplitter::SplitOneTriByTriList(src, {kLowerHalf, kUpperHalf}, covered, uncovered), 1);
    EXPECT_TRUE(uncovered.empty());
    EXPECT_NEAR(TotalArea(covered), 8.0, 1e-5);
    ExpectPiecesWellFormed(src, covered);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SplitByTriList, CutterThatMissesLeavesItUncovered)
{
    const CTriangle src = Source();
    TriangleList covered, uncovered;
    // The cutter has x + y >= 6 and the source x + y <= 4, so they never meet. Its edge lines x =
    // 3 and y = 3 still pass through the source, which may therefore come back in several pieces;
    // hence the check on total area.
    const CTriangle apart = Tri(Vector3(3, 3, 0), Vector3(5, 3, 0), Vector3(3, 5, 0));
    EXPECT_EQ(CTriSplitter::SplitOneTriByTriList(src, {apart}, covered, uncovered), 1);
    EXPECT_TRUE(covered.empty());
    EXPECT_NEAR(TotalArea(uncovered), 8.0, 1e-5);
    ExpectPiecesWellFormed(src, uncovered);
}

TEST_F(SplitByTriList, EmptyCutterListIsRejected)
{
    TriangleList covered, uncovered;
    EXPECT_EQ(CTriSplitter::SplitOneTriByTriList(Source(), {}, covered, uncovered), 0);
    EXPECT_TRUE(covered.empty() && uncovered.empty());
    ExpectMessages({msg::kSplitByTriListEmpty});
}

// A piece whose clipping fails is not lost: it meets the later cutters as if
// the failing one had missed it, and ends uncovered when none contains it.
TEST_F(SplitByTriList, FailedClippingKeepsThePiece)
{
    const CTriangle src = Source();
    const CTriangle parallel = Tri(Vector3(-1, -1, 1), Vector3(9, -1, 1), Vector3(-1, 9, 1));
    struct Case {
        const char* name;
        TriangleList cutters;
        double coveredArea;
    };
    // In the last row the lower half takes 4, the rest fails against the parallel cutter, and the
    // upper half then takes that rest, giving 8.
    const std::vector<Case> cases = {
        {"coplanar, then parallel", {kLowerHalf, parallel}, 4.0},
        {"parallel, then coplanar", {parallel, kLowerHalf}, 4.0},
        {"only parallel", {parallel}, 0.0},
        {"parallel between two halves", {kLowerHalf, parallel, kUpperHalf}, 8.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearMessages();
        TriangleList covered, uncovered;
        // One failed clipping makes the whole result 0, even where the source ends up fully
        // covered. The lists are filled all the same.
        EXPECT_EQ(CTriSplitter::SplitOneTriByTriList(src, c.cutters, covered, uncovered), 0);
        EXPECT_NEAR(TotalArea(covered), c.coveredArea, 1e-5);
        EXPECT_NEAR(TotalArea(covered) + TotalArea(uncovered), 8.0, 1e-5);
        // A lower bound, since the parallel cutter may be reported once for each piece that
        // reaches it.
        EXPECT_GE(Count(msg::kSplitByCoTriNotCoplanar), 1);
        ExpectPiecesWellFormed(src, covered);
        ExpectPiecesWellFormed(src, uncovered);
    }
}

// Per-cutter facing: covered pieces are sorted by the facing of the cutter
// that covers them.
TEST_F(SplitByTriList, CoveredPiecesSortedByFacing)
{
    const CTriangle src = Source();
    const CTriangle lowerAway = Reversed(kLowerHalf);
    TriangleList same, opposite, uncovered;
    // The flags pair with the cutters by index. The first cutter faces away and is flagged, so its
    // pieces go to opposite; they still wind like the source, as the checks below require.
    EXPECT_EQ(CTriSplitter::SplitOneTriByTriList(src, {lowerAway, kUpperHalf}, {true, false}, same, opposite,
                                                 uncovered),
              1);
    EXPECT_NEAR(TotalArea(opposite), 4.0, 1e-5);
    EXPECT_NEAR(TotalArea(same), 4.0, 1e-5);
    EXPECT_TRUE(uncovered.empty());
    for (const CTriangle& piece : opposite)
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(InsideOrOn(kLowerHalf, piece.vertex[k], 1e-5));
    ExpectPiecesWellFormed(src, same);
    ExpectPiecesWellFormed(src, opposite);

    // Without the flag an opposite-facing cutter covers nothing; flags past
    // the end of the list count as unset.
    TriangleList same2, opposite2, uncovered2;
    EXPECT_EQ(CTriSplitter::SplitOneTriByTriList(src, {kUpperHalf, lowerAway}, {false}, same2, opposite2,
                                                 uncovered2),
              1);
    EXPECT_NEAR(TotalArea(same2), 4.0, 1e-5);
    EXPECT_TRUE(opposite2.empty());
    EXPECT_NEAR(TotalArea(uncovered2), 4.0, 1e-5);
}

TEST_F(SplitByTriList, FirstCutterWinsOverlaps)
{
    // Both cutters contain the whole source: everything goes to the first.
    const CTriangle src = Source();
    const CTriangle bigger = Tri(Vector3(-1, -1, 0), Vector3(9, -1, 0), Vector3(-1, 9, 0));
    TriangleList same, opposite, uncovered;
    // The reversed cutter is flagged and comes first, so it takes all 8 units as opposite and
    // leaves nothing for the second, although that one would cover the source equally well.
    EXPECT_EQ(CTriSplitter::SplitOneTriByTriList(src, {Reversed(bigger), bigger}, {true, false}, same, opposite,
                                                 uncovered),
              1);
    EXPECT_NEAR(TotalArea(opposite), 8.0, 1e-5);
    EXPECT_TRUE(same.empty());
    EXPECT_TRUE(uncovered.empty());
}

}  // namespace
