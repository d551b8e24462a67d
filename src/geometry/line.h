#pragma once

#include <cstdint>

#include <meshcsg/Vector2.h>
#include <meshcsg/Vector3.h>

// Side of a point against a directed line, seen along a normal. Left is the
// counter-clockwise side. A point on the line (within the parallel test) is
// LINE_SIDE_ON; a point or normal out of the line's plane gives the error.
enum LineSide {
    LINE_SIDE_ERROR = 0,
    LINE_SIDE_LEFT = 1,
    LINE_SIDE_RIGHT = 2,
    LINE_SIDE_ON = 3
};

// A directed line through two points; direction = normalise(end - start).
class CLine {
public:
    Vector3 start;
    Vector3 end;
    Vector3 direction;

    CLine() = default;
    CLine(const Vector3& startPoint, const Vector3& endPoint);
    virtual ~CLine() = default;

    void SetPoints(const Vector3& startPoint, const Vector3& endPoint);

    // Length of direction at least kMinLineDirection.
    bool IsValid() const;

    // Meeting point of this line and `other`, which lie in one plane, placed
    // on this line at its distance from `start` (callers pass an edge as this
    // line that `other` crosses). Returns 1 with *out written; 0 when the
    // lines are not coplanar (logged; an end of `other` farther from the
    // common plane than tol::LineInPlaneTolerance of the largest coordinate
    // involved), when they are parallel, or when they do not meet in a finite
    // point; -1 (logged) when either line is unusable or out is null. *out
    // is written only on success.
    int32_t GetIntersection(const CLine& other, Vector3* out) const;

    // LINE_SIDE_LEFT / RIGHT / ON of `point` seen along `normal` (any
    // length), in double from the float inputs. ON when the point lies within
    // the call's line-side band (tol::Scale::LineSide) of the line, in space
    // or as seen along the normal. Otherwise LEFT when (point, start, end)
    // winds counter-clockwise about `normal`, RIGHT when clockwise.
    // LINE_SIDE_ERROR (logged) when `normal` is zero, or when the point is
    // seen on the line but lies out of the viewing plane by more than a line
    // end may (tol::LineInPlaneTolerance): a triangle edge-on to the view.
    int32_t GetSide(const Vector3& point, const Vector3& normal) const;

    // Signed distance of `point` from the line seen along `normal`: positive
    // on the left, in double from the float inputs; 0 for a zero normal or a
    // line of no length. The distance GetSide compares with its band.
    double InPlaneDistance(const Vector3& point, const Vector3& normal) const;

private:
    // Meeting point of the infinite 2D lines p1p2 and q1q2; 0 when parallel.
    static int32_t Intersect2D(const Vector2& p1, const Vector2& p2, const Vector2& q1, const Vector2& q2,
                               Vector2* out);
};
