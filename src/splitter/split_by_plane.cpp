// Cutting a triangle by a plane.
//
// Notation: p is the first corner on the positive side, q the first on the
// negative side, a and b the two corners of the side that has two (ascending),
// o the corner on the plane. X0 and X1 are the crossing points of the edges
// from the lone corner to a and to b (or, with a corner on the plane, of the
// edge from p to q).

#include <cmath>
#include <functional>

#include "geometry/tolerances.h"
#include "mesh/finite.h"
#include "mesh/log.h"
#include "mesh/messages.h"
#include "splitter/piece_builder.h"
#include "splitter/tri_splitter.h"

using splitter_internal::BuildPiece;
using splitter_internal::CrossPoint;
using splitter_internal::kX0;
using splitter_internal::kX1;

namespace {

// Where the edge from corner a to corner b crosses the plane, with the
// fraction s along the edge that carries the attributes there.
void CrossPlane(const CTriangle& tri, const Plane& plane, int32_t a, int32_t b, CrossPoint& x)
{
    const Vector3& A = tri.vertex[a];
    const Vector3 edge = tri.vertex[b] - A;
    const float length = edge.length();
    Vector3 unit = edge;
    unit.normalise();
    const float k = unit.dotProduct(plane.normal);
    const float h = plane.getDistance(A);
    float s = -h / (k * length);
    Vector3 position = A - unit * (h / k);
    if (!std::isfinite(s) || !IsFinite(position)) {
        // Only a plane whose normal is not unit (or not a number) gets here;
        // keep the piece well formed with the crossing at the middle.
        s = 0.5f;
        position = A + edge * s;
    }
    x.position = position;
    splitter_internal::InterpolateAttributes(tri, a, b, s, x);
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
    CornerSet pos, neg;
    const int32_t code = tri.JudeSideOfPlane(plane, &pos, &neg);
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
        CrossPlane(tri, *plane, lone, a, x[0]);
        CrossPlane(tri, *plane, lone, b, x[1]);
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
        CrossPlane(tri, *plane, p, q, x[0]);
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
    OrientTriList(positiveSide, tri.normal);
    OrientTriList(negativeSide, tri.normal);
    return code;
}
