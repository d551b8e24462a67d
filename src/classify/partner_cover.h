#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/line.h"
#include "geometry/triangle.h"
#include "splitter/piece_builder.h"
#include "splitter/triangle_list.h"

// The part of a triangle that its coplanar partners cover, and the part they
// leave free, cut along the outline of the partners' union only.
//
// The partners of one triangle are triangles of the other solid's surface
// lying in its plane; inside one face of a solid they tile the face, so most
// of their edges are shared by two of them and bound nothing. Only an edge
// that separates covered from uncovered, or same-facing cover from
// opposite-facing cover, needs to cut the triangle: an edge is passed over
// when exactly two partners of one facing have it, lying on its two sides.
// The triangle is cut by the line of each remaining edge, and only the pieces
// that the edge itself crosses are cut, so that the pieces grow with the
// outline inside the triangle, not with the number of partners. Every final
// piece then lies inside one partner or outside all of them, and goes by the
// first partner, in list order, that contains its centroid.
//
// One object serves many triangles; it keeps its scratch storage.
class PartnerCover {
public:
    // Splits t by `partners` (coplanar with t; `opposite[k]` set when partner
    // k faces the other way). Pieces covered by a same-facing partner go to
    // coveredSame, by an opposite-facing one to coveredOpposite (a null list
    // drops them), the rest to uncovered; all wind like t. `touch` is the
    // in-plane distance under which a crossing counts as a touch.
    void Split(const CTriangle& t, const TriangleList& partners, const std::vector<bool>& opposite, double touch,
               TriangleList* coveredSame, TriangleList* coveredOpposite, TriangleList& uncovered);

    struct Point2 {
        double x, y;
    };

private:
    struct EdgeRecord {
        float key[6];  // the two end points, the lexicographically smaller first
        int32_t partner;
        int32_t edge;
    };
    struct Pending {
        CTriangle piece;
        size_t first, last;  // its candidate cuts in mPool
    };

    Point2 Project(const Vector3& p) const { return Point2{p[mAx], p[mAy]}; }
    // Cuts w's piece by `line` and gives each resulting piece the candidates
    // from mPool[from, w.last) that cross it (ranges in mSubRanges); returns
    // the largest of those counts.
    size_t CutAndFilter(const Pending& w, const CLine& line, size_t from, splitter_internal::LinePieces& cut);
    void PushPieces(const splitter_internal::LinePieces& cut);
    // A line across w's piece, perpendicular to the axis along which the
    // midpoints of its candidate edges spread most, through their median;
    // false when that median does not lie inside the piece.
    bool MedianLine(const Pending& w, CLine& out);
    void CollectCuts(const TriangleList& partners, const std::vector<bool>& opposite);
    bool Crosses(const CTriangle& piece, int32_t cut) const;
    int32_t CoveringPartner(const Point2& p) const;
    void BuildGrid(const CTriangle& t, const TriangleList& partners);

    int mAx = 0, mAy = 1, mDrop = 2;
    Vector3 mPlaneNormal;
    double mPlaneD = 0.0;  // plane of t: normal . p + d = 0
    std::vector<std::pair<size_t, size_t>> mSubRanges;
    std::vector<double> mMedian;
    double mTouch = 0.0;
    std::vector<Point2> mCorners;  // three per partner
    std::vector<EdgeRecord> mEdges;
    // The records of one segment: the first two and how many.
    struct EdgeGroup {
        int32_t first, second, count;
    };
    std::vector<EdgeGroup> mGroups;
    std::vector<int32_t> mGroupOf;  // hash slots: group, or -1
    std::vector<int32_t> mCutOrder;
    std::vector<CLine> mCutLines;
    std::vector<Point2> mCutEnds;  // two per cut
    std::vector<int32_t> mPool;
    std::vector<Pending> mStack;
    // Partners by cell of a uniform grid over t's projected box.
    int mGrid = 0;
    double mGridX0 = 0, mGridY0 = 0, mCellW = 1, mCellH = 1;
    std::vector<int32_t> mCellStart, mCellItems;
    size_t mPartnerCount = 0;
};
