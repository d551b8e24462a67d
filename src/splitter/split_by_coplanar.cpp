// Clipping a triangle against triangles that lie in its own plane.
//
// A cutter c0 c1 c2 is taken as its three directed edge lines c0->c1,
// c1->c2, c2->c0. A point of the clipped triangle is inside the cutter when
// it is left of all three, left judged about the clipped triangle's normal:
// the cutter's interior when it faces the same way. A cutter taken in
// reverse corner order (c2 c1 c0) turns every edge around, so that an
// opposite-facing cutter covers its interior instead.

#include "geometry/tolerances.h"
#include "geometry/tri_plane.h"
#include "mesh/log.h"
#include "mesh/messages.h"
#include "splitter/piece_builder.h"
#include "splitter/tri_splitter.h"

using splitter_internal::LinePieces;
using splitter_internal::PieceBuffer;
using splitter_internal::SplitInPlaneByLine;

namespace {

// Largest piece counts of one clipping: each cut along a line leaves at most
// two pieces on either side, so two pieces survive the first edge, four the
// second and eight the third; the outside gathers 2 + 4 + 8.
constexpr int kAfterFirstEdge = 2;
constexpr int kAfterSecondEdge = 4;
constexpr int kInside = 8;
constexpr int kOutside = 14;

// Clips tri by every cutter in list order. A cutter's covered pieces go to
// coveredOpposite when its entry of `reversed` is set (the cutter is then
// taken in reverse corner order), else to coveredSame. A piece whose clipping
// fails stays in the remainder, as if that cutter had missed it.
int32_t ClipByCutters(const CTriangle& tri, const TriangleList& cutters, const std::vector<bool>* reversed,
                      TriangleList& coveredSame, TriangleList& coveredOpposite, TriangleList& uncovered)
{
    if (cutters.empty()) {
        LogText(msg::kSplitByTriListEmpty);
        return 0;
    }
    int32_t result = 1;
    TriangleList remainder(1, tri);
    TriangleList next;
    for (size_t k = 0; k < cutters.size(); ++k) {
        const bool flip = reversed && k < reversed->size() && (*reversed)[k];
        TriangleList& covered = flip ? coveredOpposite : coveredSame;
        next.clear();
        for (const CTriangle& piece : remainder) {
            const int32_t clipped = CTriSplitter::SplitOneTriByCOTri(piece, cutters[k], covered, next, flip);
            if (clipped == 0)
                next.push_back(piece);
            result &= clipped;
        }
        remainder.swap(next);
        if (remainder.empty())
            break;  // everything is covered; later cutters have nothing to clip
    }
    uncovered.insert(uncovered.end(), remainder.begin(), remainder.end());
    return result;
}

}  // namespace

int32_t CTriSplitter::SplitOneTriByCOTri(const CTriangle& tri, const CTriangle& cutter, TriangleList& inside,
                                         TriangleList& outside, bool reversed)
{
    // The plane test does not depend on the facing: it is made with the
    // cutter's corners as stored, so a cutter is coplanar either way or not.
    const CTriPlane plane(cutter.vertex[0], cutter.vertex[1], cutter.vertex[2]);
    if (tri.JudeSideOfPlane(plane) != TRI_PLANE_COPLANE) {
        LogText(msg::kSplitByCoTriNotCoplanar);
        return 0;
    }
    return splitter_internal::ClipByCutterEdges(tri, cutter, inside, outside, reversed, tri.normal);
}

int32_t splitter_internal::ClipByCutterEdges(const CTriangle& tri, const CTriangle& cutter, TriangleList& inside,
                                             TriangleList& outside, bool reversed, const Vector3& view)
{
    const Vector3& c0 = cutter.vertex[reversed ? 2 : 0];
    const Vector3& c1 = cutter.vertex[1];
    const Vector3& c2 = cutter.vertex[reversed ? 0 : 2];
    const CLine edge[3] = {CLine(c0, c1), CLine(c1, c2), CLine(c2, c0)};
    for (const CLine& e : edge) {
        if (!e.IsValid()) {
            LogText(msg::kSplitByCoTriZeroEdge);
            return 0;
        }
    }

    // Keep what lies left of each edge in turn; what falls right of any edge
    // is outside. The results of the cuts are not needed: a failing cut
    // reports itself.
    PieceBuffer<kAfterFirstEdge> afterFirst;
    PieceBuffer<kAfterSecondEdge> afterSecond;
    PieceBuffer<kInside> in;
    PieceBuffer<kOutside> out;
    LinePieces cut;
    SplitInPlaneByLine(tri, edge[0], view, cut);
    for (int32_t i = 0; i < cut.left.count; ++i)
        afterFirst.push(cut.left[i]);
    for (int32_t i = 0; i < cut.right.count; ++i)
        out.push(cut.right[i]);
    for (int32_t p = 0; p < afterFirst.count; ++p) {
        SplitInPlaneByLine(afterFirst[p], edge[1], view, cut);
        for (int32_t i = 0; i < cut.left.count; ++i)
            afterSecond.push(cut.left[i]);
        for (int32_t i = 0; i < cut.right.count; ++i)
            out.push(cut.right[i]);
    }
    for (int32_t p = 0; p < afterSecond.count; ++p) {
        SplitInPlaneByLine(afterSecond[p], edge[2], view, cut);
        for (int32_t i = 0; i < cut.left.count; ++i)
            in.push(cut.left[i]);
        for (int32_t i = 0; i < cut.right.count; ++i)
            out.push(cut.right[i]);
    }
    in.orient(view);
    out.orient(view);
    in.appendTo(inside);
    out.appendTo(outside);
    return 1;
}

int32_t CTriSplitter::SplitOneTriByTriList(const CTriangle& tri, const TriangleList& cutters, TriangleList& covered,
                                           TriangleList& uncovered)
{
    return ClipByCutters(tri, cutters, nullptr, covered, covered, uncovered);
}

int32_t CTriSplitter::SplitOneTriByTriList(const CTriangle& tri, const TriangleList& cutters,
                                           const std::vector<bool>& reversed, TriangleList& coveredSame,
                                           TriangleList& coveredOpposite, TriangleList& uncovered)
{
    return ClipByCutters(tri, cutters, &reversed, coveredSame, coveredOpposite, uncovered);
}
