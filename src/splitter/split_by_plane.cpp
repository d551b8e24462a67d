// Cutting a triangle by a plane.
//
// Notation: p is the first corner on the positive side, q the first on the
// negative side, a and b the two corners of the side that has two (ascending),
// o the corner on the plane. X0 and X1 are the crossing points of the edges
// from the lone corner to a and to b (or, with a corner on the plane, of the
// edge from p to q).

#include <cmath>
#include <functional>

#include "geometry/plane_side.h"
#include "geometry/tolerances.h"
#include "geometry/tri_plane.h"
#include "mesh/log.h"
#include "mesh/messages.h"
#include "splitter/piece_builder.h"
#include "splitter/tri_splitter.h"

using splitter_internal::BuildPiece;
using splitter_internal::CrossPoint;
using splitter_internal::kX0;
using splitter_internal::kX1;

namespace {

// The cutting plane and, where given, the plane of the surface the piece
// belongs to (its home): the crossings are then taken between the corners'
// feet on the home plane, so that they lie on the line where the two planes
// meet. A piece's corners made by earlier cuts are rounded off its home
// plane; where the cutting plane meets the home plane at a small angle, a
// crossing taken between such corners would slide along the line of the
// meeting by that rounding over the angle, and the two surfaces' seams would
// not meet.
struct CutPlanes {
    const TrianglePlane* home = nullptr;
    TrianglePlane byCorners{Vector3(), Vector3(), Vector3()};
    bool useCorners = false;
    const Plane* plane = nullptr;

    double Distance(const double p[3]) const
    {
        if (useCorners)
            return byCorners.Distance(p);
        return double(plane->normal.x) * p[0] + double(plane->normal.y) * p[1] + double(plane->normal.z) * p[2] +
               double(plane->d);
    }
};

// Where the edge from corner a to corner b crosses the plane, with the
// fraction s along the edge that carries the attributes there: from the
// corners' plane distances, the same ones that put them on their sides, in
// double, so that the crossing lies between them and is rounded once.
void CrossPlane(const CTriangle& tri, const CornerSides& sides, int32_t a, int32_t b, const CutPlanes* cut,
                CrossPoint& x)
{
    const Vector3& A = tri.vertex[a];
    const Vector3& B = tri.vertex[b];
    double from[3] = {A.x, A.y, A.z}, to[3] = {B.x, B.y, B.z};
    double da = sides.distance[a], db = sides.distance[b];
    if (cut && cut->home && cut->home->HasPlane()) {
        double fa[3], fb[3];
        cut->home->Foot(from, fa);
        cut->home->Foot(to, fb);
        const double ha = cut->Distance(fa), hb = cut->Distance(fb);
        // The feet stay on the corners' sides (they move by a rounding, far
        // less than the band that put the corners on their sides).
        if ((ha > 0.0 && hb < 0.0) || (ha < 0.0 && hb > 0.0)) {
            for (int c = 0; c < 3; ++c) {
                from[c] = fa[c];
                to[c] = fb[c];
            }
            da = ha;
            db = hb;
        }
    }
    double s = da / (da - db);
    if (!(s >= 0.0 && s <= 1.0))
        s = 0.5;  // distances that are not numbers: keep the piece well formed
    const Vector3 position(static_cast<float>(from[0] + (to[0] - from[0]) * s),
                           static_cast<float>(from[1] + (to[1] - from[1]) * s),
                           static_cast<float>(from[2] + (to[2] - from[2]) * s));
    x.position = position;
    splitter_internal::InterpolateAttributes(tri, a, b, static_cast<float>(s), x);
}

void AppendIfValid(const CTriangle& piece, TriangleList& list)
{
    if (piece.IsValid())
        list.push_back(piece);
}

// True when `tri` is an element of `list`: appending to the list may then
// move it.
bool IsElementOf(const CTriangle& tri, const TriangleList& list)
{
    const std::less<const CTriangle*> before;
    return !list.empty() && !before(&tri, list.data()) && before(&tri, list.data() + list.size());
}

// The sides of the corners: a corner is positive or negative beyond the
// call's plane-side band, else on the plane.
int32_t SideCode(const CornerSides& sides, CornerSet& pos, CornerSet& neg)
{
    pos.clear();
    neg.clear();
    for (int32_t k = 0; k < 3; ++k) {
        if (sides.side[k] > 0)
            pos.push(k);
        else if (sides.side[k] < 0)
            neg.push(k);
    }
    if (pos.count > 0 && neg.count == 0)
        return TRI_PLANE_POSITIVE;
    if (neg.count > 0 && pos.count == 0)
        return TRI_PLANE_NEGATIVE;
    if (pos.count == 2 && neg.count == 1)
        return TRI_PLANE_ONENEGTWOPOS;
    if (neg.count == 2 && pos.count == 1)
        return TRI_PLANE_ONEPOSTWONEG;
    if (pos.count == 1 && neg.count == 1)
        return TRI_PLANE_ONEPOSONENEG;
    return TRI_PLANE_COPLANE;
}

int32_t SplitBySides(const CTriangle& tri, const CornerSides& sides, const CutPlanes* cut, TriangleList& negativeSide,
                     TriangleList& positiveSide)
{
    CornerSet pos, neg;
    const int32_t code = SideCode(sides, pos, neg);
    CrossPoint x[2];
    CTriangle piece;
    switch (code) {
    case TRI_PLANE_NEGATIVE:
        negativeSide.push_back(tri);
        break;
    case TRI_PLANE_POSITIVE:
        positiveSide.push_back(tri);
        break;
    case TRI_PLANE_ONEPOSTWONEG:
    case TRI_PLANE_ONENEGTWOPOS: {
        // One corner alone on its side: a triangle cut off at it, and the
        // quadrilateral on the other side split along the diagonal a-X1.
        const bool lonePositive = code == TRI_PLANE_ONEPOSTWONEG;
        const int32_t lone = lonePositive ? pos.index[0] : neg.index[0];
        const CornerSet& pair = lonePositive ? neg : pos;
        const int32_t a = pair.index[0], b = pair.index[1];
        TriangleList& loneSide = lonePositive ? positiveSide : negativeSide;
        TriangleList& pairSide = lonePositive ? negativeSide : positiveSide;
        CrossPlane(tri, sides, lone, a, cut, x[0]);
        CrossPlane(tri, sides, lone, b, cut, x[1]);
        BuildPiece(tri, x, lone, kX0, kX1, lone, a, b, piece);
        AppendIfValid(piece, loneSide);
        BuildPiece(tri, x, a, kX1, kX0, a, b, lone, piece);
        AppendIfValid(piece, pairSide);
        BuildPiece(tri, x, a, b, kX1, a, b, lone, piece);
        AppendIfValid(piece, pairSide);
        break;
    }
    case TRI_PLANE_ONEPOSONENEG: {
        // The plane runs through corner o and across the opposite edge.
        const int32_t p = pos.index[0], q = neg.index[0], o = 3 - p - q;
        CrossPlane(tri, sides, p, q, cut, x[0]);
        BuildPiece(tri, x, q, kX0, o, q, p, o, piece);
        AppendIfValid(piece, negativeSide);
        BuildPiece(tri, x, p, kX0, o, p, o, q, piece);
        AppendIfValid(piece, positiveSide);
        break;
    }
    case TRI_PLANE_COPLANE:
        break;
    default:
        LogText(msg::kSplitByPlaneFailed);
        return code;
    }
    // The whole of both lists, so that what they held before winds like tri
    // too.
    CTriSplitter::OrientTriList(positiveSide, tri.normal);
    CTriSplitter::OrientTriList(negativeSide, tri.normal);
    return code;
}

}  // namespace

int32_t CTriSplitter::SplitOneTriByPlane(const CTriangle& tri, const Plane* plane, TriangleList& negativeSide,
                                         TriangleList& positiveSide)
{
    if (!plane) {
        LogText(msg::kSplitByPlaneBadArg);
        return 0;
    }
    if (IsElementOf(tri, negativeSide) || IsElementOf(tri, positiveSide)) {
        const CTriangle own = tri;
        return SplitOneTriByPlane(own, plane, negativeSide, positiveSide);
    }
    CornerSides sides;
    SidesOfCorners(*plane, tri.vertex, tol::CallScale().PlaneSide(), sides);
    return SplitBySides(tri, sides, nullptr, negativeSide, positiveSide);
}

int32_t CTriSplitter::SplitOneTriByPlane(const CTriangle& tri, const CTriPlane& plane, TriangleList& negativeSide,
                                         TriangleList& positiveSide)
{
    return SplitOneTriByPlane(tri, plane, tol::CallScale().PlaneSide(), nullptr, negativeSide, positiveSide);
}

int32_t CTriSplitter::SplitOneTriByPlane(const CTriangle& tri, const CTriPlane& plane, double band,
                                         const TrianglePlane* home, TriangleList& negativeSide,
                                         TriangleList& positiveSide)
{
    if (IsElementOf(tri, negativeSide) || IsElementOf(tri, positiveSide)) {
        const CTriangle own = tri;
        return SplitOneTriByPlane(own, plane, band, home, negativeSide, positiveSide);
    }
    CornerSides sides;
    SidesOfCorners(plane, tri.vertex, band, sides);
    if (!home)
        return SplitBySides(tri, sides, nullptr, negativeSide, positiveSide);
    // The cutting plane as SidesOfCorners takes it: by its points where they
    // span a plane facing the way of its normal, else by normal and constant.
    CutPlanes cut;
    cut.home = home;
    cut.plane = &plane;
    cut.byCorners = TrianglePlane(plane.point[0], plane.point[1], plane.point[2]);
    const Vector3 n = (plane.point[1] - plane.point[0]).crossProduct(plane.point[2] - plane.point[0]);
    cut.useCorners = cut.byCorners.HasPlane() && n.dotProduct(plane.normal) > 0.0f;
    return SplitBySides(tri, sides, &cut, negativeSide, positiveSide);
}
