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
    // length). ON when the point lies along the line within kSameDirection
    // as seen from it. Otherwise LEFT when the triangle (point, start, end)
    // winds counter-clockwise about `normal`, RIGHT when clockwise: by
    // direction when its normal matches +-normal within kSameDirection, else
    // by the sign of that winding, so float noise near the line or a line a
    // little out of the viewing plane still gets its side. LINE_SIDE_ERROR
    // (logged) only when that triangle stands edge-on to the view or
    // `normal` is zero.
    int32_t GetSide(const Vector3& point, const Vector3& normal) const;

private:
    // Meeting point of the infinite 2D lines p1p2 and q1q2; 0 when parallel.
    static int32_t Intersect2D(const Vector2& p1, const Vector2& p2, const Vector2& q1, const Vector2& q2,
                               Vector2* out);
};
