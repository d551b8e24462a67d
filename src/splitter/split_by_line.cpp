// Cutting a triangle along a line in its plane.
//
// Left and right are seen along the triangle's normal: a corner is left of
// the directed line when (corner, start, end) winds like the triangle.
// Notation: l is the first corner on the left, r the first on the right, a
// and b the two corners of the side that has two (ascending), o the corner on
// the line. X0 and X1 are the crossing points of the edges from the lone
// corner to a and to b (or, with a corner on the line, of the edge from l to
// r).

#include <cmath>

#include <meshcsg/MathUtil.h>
#include <meshcsg/Plane.h>
#include <meshcsg/Ray.h>

#include "geometry/tolerances.h"
#include "mesh/log.h"
#include "mesh/messages.h"
#include "splitter/piece_builder.h"
#include "splitter/tri_splitter.h"

using splitter_internal::BuildPiece;
using splitter_internal::CrossPoint;
using splitter_internal::kX0;
using splitter_internal::kX1;
using splitter_internal::LinePieces;

namespace {

// Fraction along A->B where the signed in-plane distance to the line changes
// sign: the crossing solved on the edge directly, for when the general line
// intersection cannot give it. The middle of the edge when even that has no
// answer (the corners then lie on no clear side).
float DirectCrossing(const Vector3& A, const Vector3& B, const CLine& line, const Vector3& normal)
{
    const float fa = line.direction.crossProduct(A - line.start).dotProduct(normal);
    const float fb = line.direction.crossProduct(B - line.start).dotProduct(normal);
    const float s = fa / (fa - fb);
    if (!(s >= 0.0f && s <= 1.0f))
        return 0.5f;
    return s;
}

// Crossing of the edge from corner a to corner b with the line. Clears `ok`
// when the line intersection fails; the point then comes from the direct
// solve so that the pieces stay well formed.
void CrossLine(const CTriangle& tri, const CLine& line, int32_t a, int32_t b, CrossPoint& x, int32_t& ok)
{
    const CLine edge(tri.vertex[a], tri.vertex[b]);
    Vector3 point;
    if (edge.GetIntersection(line, &point) != 1) {
        ok = 0;
        const float s = DirectCrossing(tri.vertex[a], tri.vertex[b], line, tri.normal);
        point = tri.vertex[a] + (tri.vertex[b] - tri.vertex[a]) * s;
    }
    const float edgeLength = (edge.end - edge.start).length();
    const float s = edgeLength > 0.0f ? (point - tri.vertex[a]).length() / edgeLength : 0.0f;
    x.position = point;
    splitter_internal::InterpolateAttributes(tri, a, b, s, x);
}

void CheckPiece(const CTriangle& piece, const char* message)
{
    if (!piece.IsValid())
        LogText(message);
}

}  // namespace

namespace splitter_internal {

int32_t SplitByLineInto(const CTriangle& tri, const CLine* line, LinePieces& out, bool lineInPlane)
{
    out.left.count = 0;
    out.right.count = 0;
    if (!line) {
        LogText(msg::kSplitByLineOffPlane);
        return 0;
    }
    int32_t ok = 1;
    const Plane triPlane(tri.vertex[0], tri.vertex[1], tri.vertex[2]);
    CLine working(line->start, line->end);
    if (!tol::AtLeast(line->direction.length(), tol::kMinLineDirection)) {
        LogText(msg::kSplitByLineZeroLength);
        return 0;
    }

    // A line off the triangle's plane (beyond float noise at the size of the
    // geometry) is dropped onto the plane; the caller is told.
    if (!lineInPlane) {
        float extent = tol::MaxAbsCoord(line->start);
        const float extentEnd = tol::MaxAbsCoord(line->end);
        if (extentEnd > extent)
            extent = extentEnd;
        for (int k = 0; k < 3; ++k) {
            const float e = tol::MaxAbsCoord(tri.vertex[k]);
            if (e > extent)
                extent = e;
        }
        const double inPlane = tol::LineInPlaneTolerance(extent);
        const double dStart = std::fabs(static_cast<double>(triPlane.getDistance(line->start)));
        const double dEnd = std::fabs(static_cast<double>(triPlane.getDistance(line->end)));
        if (dStart > inPlane || dEnd > inPlane) {
            LogText(msg::kSplitByLineOffPlane);
            CTriSplitter::ProjectLineToPlane(triPlane, working);
        }
    }

    CornerSet left, right;
    const int32_t code = tri.JudeSideOfLine(working, &left, &right);
    CrossPoint x[2];
    CTriangle piece[3];
    switch (code) {
    case TRI_LINE_LEFT:
        out.left.push(tri);
        break;
    case TRI_LINE_RIGHT:
        out.right.push(tri);
        break;
    case TRI_LINE_ONELEFTTWORIGHT:
    case TRI_LINE_ONERIGHTTWOLEFT: {
        // One corner alone on its side: a triangle cut off at it, and the
        // quadrilateral on the other side split along the diagonal a-X1.
        const bool loneLeft = code == TRI_LINE_ONELEFTTWORIGHT;
        const int32_t lone = loneLeft ? left.index[0] : right.index[0];
        const CornerSet& pair = loneLeft ? right : left;
        const int32_t a = pair.index[0], b = pair.index[1];
        CrossLine(tri, working, lone, a, x[0], ok);
        CrossLine(tri, working, lone, b, x[1], ok);
        BuildPiece(tri, x, lone, kX0, kX1, lone, a, b, piece[0]);
        BuildPiece(tri, x, kX1, kX0, a, b, lone, a, piece[1]);
        BuildPiece(tri, x, a, b, kX1, a, b, lone, piece[2]);
        auto& loneSide = loneLeft ? out.left : out.right;
        auto& pairSide = loneLeft ? out.right : out.left;
        loneSide.push(piece[0]);
        pairSide.push(piece[1]);
        pairSide.push(piece[2]);
        const char* const* messages = loneLeft ? msg::kSplitByLineOneLeftTwoRight : msg::kSplitByLineOneRightTwoLeft;
        for (int i = 0; i < 3; ++i)
            CheckPiece(piece[i], messages[i]);
        break;
    }
    case TRI_LINE_ONElEFTONERIGHT: {
        // The line runs through corner o and across the opposite edge.
        const int32_t l = left.index[0], r = right.index[0], o = 3 - l - r;
        CrossLine(tri, working, l, r, x[0], ok);
        BuildPiece(tri, x, l, kX0, o, l, r, o, piece[0]);
        BuildPiece(tri, x, kX0, o, r, l, o, r, piece[1]);
        out.left.push(piece[0]);
        out.right.push(piece[1]);
        for (int i = 0; i < 2; ++i)
            CheckPiece(piece[i], msg::kSplitByLineOneLeftOneRight[i]);
        break;
    }
    default:
        // No side to go to: the triangle is not passed on.
        ok = 0;
        break;
    }
    out.left.orient(tri.normal);
    out.right.orient(tri.normal);
    if (ok != 1)
        LogText(msg::kSplitByLineFailed);
    return ok;
}

}  // namespace splitter_internal

namespace splitter_internal {

void SplitInPlaneByLine(const CTriangle& tri, const CLine& line, const Vector3& view, LinePieces& out)
{
    out.left.count = 0;
    out.right.count = 0;
    const double band = tol::CallScale().LineSide();
    double d[3];
    CornerSet left, right;
    double sum = 0.0;
    for (int32_t k = 0; k < 3; ++k) {
        d[k] = line.InPlaneDistance(tri.vertex[k], view);
        sum += d[k];
        if (d[k] > band)
            left.push(k);
        else if (d[k] < -band)
            right.push(k);
    }
    auto keep = [](const CTriangle& piece, PieceBuffer<2>& side) {
        if (piece.IsValid())
            side.push(piece);
    };
    if (right.count == 0 && (left.count > 0 || sum > 0.0)) {
        keep(tri, out.left);
    } else if (left.count == 0) {
        keep(tri, out.right);
    } else {
        // Where the edge from corner a to corner b meets the line, by the
        // corners' own distances, in double, rounded once.
        CrossPoint x[2];
        auto cross = [&](int32_t a, int32_t b, CrossPoint& p) {
            double s = d[a] / (d[a] - d[b]);
            if (!(s >= 0.0 && s <= 1.0))
                s = 0.5;
            const Vector3& A = tri.vertex[a];
            const Vector3& B = tri.vertex[b];
            p.position = Vector3(static_cast<float>(A.x + (double(B.x) - A.x) * s),
                                 static_cast<float>(A.y + (double(B.y) - A.y) * s),
                                 static_cast<float>(A.z + (double(B.z) - A.z) * s));
            InterpolateAttributes(tri, a, b, static_cast<float>(s), p);
        };
        CTriangle piece;
        if (left.count + right.count == 3) {
            const bool loneLeft = left.count == 1;
            const int32_t lone = loneLeft ? left.index[0] : right.index[0];
            const CornerSet& pair = loneLeft ? right : left;
            const int32_t a = pair.index[0], b = pair.index[1];
            cross(lone, a, x[0]);
            cross(lone, b, x[1]);
            PieceBuffer<2>& loneSide = loneLeft ? out.left : out.right;
            PieceBuffer<2>& pairSide = loneLeft ? out.right : out.left;
            BuildPiece(tri, x, lone, kX0, kX1, lone, a, b, piece);
            keep(piece, loneSide);
            BuildPiece(tri, x, kX1, kX0, a, b, lone, a, piece);
            keep(piece, pairSide);
            BuildPiece(tri, x, a, b, kX1, a, b, lone, piece);
            keep(piece, pairSide);
        } else {
            // One corner on the line, the line across the opposite edge.
            const int32_t l = left.index[0], r = right.index[0], o = 3 - l - r;
            cross(l, r, x[0]);
            BuildPiece(tri, x, l, kX0, o, l, r, o, piece);
            keep(piece, out.left);
            BuildPiece(tri, x, kX0, o, r, l, o, r, piece);
            keep(piece, out.right);
        }
    }
    out.left.orient(view);
    out.right.orient(view);
}

}  // namespace splitter_internal

int32_t CTriSplitter::SplitOneTriByLine(const CTriangle& tri, const CLine* line, TriangleList& leftSide,
                                        TriangleList& rightSide)
{
    LinePieces pieces;
    const int32_t result = splitter_internal::SplitByLineInto(tri, line, pieces);
    pieces.left.appendTo(leftSide);
    pieces.right.appendTo(rightSide);
    return result;
}

int32_t CTriSplitter::ProjectLineToPlane(const Plane& plane, CLine& line)
{
    // Each end moves along the plane's normal by the signed distance at which
    // a ray along the normal meets the plane (negative when the plane lies
    // behind the point).
    const Vector3 n = plane.normal;
    const float ts = Math::intersects(Ray(line.start, n), plane).second;
    const float te = Math::intersects(Ray(line.end, n), plane).second;
    line.SetPoints(line.start + n * ts, line.end + n * te);
    return 1;
}
