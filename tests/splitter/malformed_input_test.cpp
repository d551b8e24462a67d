// Triangles and cutters that a malformed host mesh can produce: coincident,
// collinear, huge, infinite and not-a-number corners. Every operation must
// return, emit a bounded number of pieces and, from finite input, emit only
// finite corners.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "log_capture.h"
#include "geometry/tri_plane.h"
#include "splitter/split_checks.h"
#include "splitter/tri_splitter.h"

namespace {

// An empty list passes, so an operation that refuses its input and emits nothing satisfies this
// check. Corner positions alone are tested, not normals or attribute sets.
bool AllFinite(const TriangleList& list)
{
    for (const CTriangle& t : list)
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(t.vertex[k].x) || !std::isfinite(t.vertex[k].y) || !std::isfinite(t.vertex[k].z))
                return false;
    return true;
}

class MalformedInput : public LogCaptureTest {};

TEST_F(MalformedInput, EveryOperationReturnsWithBoundedOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Shape {
        const char* name;
        Vector3 a, b, c;
        // Set by hand and decides which finiteness checks run, so it must agree with the corners
        // of its row.
        bool finite;
    };
    // All corners have z = 0, so source and cutter share a plane, as coplanar clipping needs.
    // Products of edge lengths leave the range of float in the extreme rows: 1e30 squared
    // overflows to infinity, 1e-30 squared underflows to zero.
    const std::vector<Shape> shapes = {
        {"proper", Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 0), true},
        {"one point", Vector3(1, 1, 0), Vector3(1, 1, 0), Vector3(1, 1, 0), true},
        {"two corners coincide", Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(4, 0, 0), true},
        {"collinear", Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(3, 3, 0), true},
        {"huge", Vector3(-1e30f, 0, 0), Vector3(1e30f, 0, 0), Vector3(0, 1e30f, 0), true},
        {"tiny", Vector3(0, 0, 0), Vector3(1e-30f, 0, 0), Vector3(0, 1e-30f, 0), true},
        {"not a number", Vector3(nan, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 0), false},
        {"infinite", Vector3(inf, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 0), false},
    };
    const CTriPlane plane(Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(1, 0, 1));  // x = 1
    const CLine line(Vector3(1, -5, 0), Vector3(1, 5, 0));
    for (const Shape& s : shapes)
        for (const Shape& c : shapes) {
            SCOPED_TRACE(std::string(s.name) + " / " + c.name);
            CTriangle tri, cutter;
            tri.SetVertices(s.a, s.b, s.c);
            // The shift makes a shape paired with itself overlap in part: the proper pair shares
            // the triangle (1,1), (3,1), (1,3). Adding 1 absorbs 1e-30, so the tiny cutter
            // collapses to one point.
            cutter.SetVertices(c.a + Vector3(1, 1, 0), c.b + Vector3(1, 1, 0), c.c + Vector3(1, 1, 0));
            const bool finite = s.finite && c.finite;

            TriangleList neg, pos;
            CTriSplitter::SplitOneTriByPlane(tri, &plane, neg, pos);
            // A straight cut leaves at most a triangle and a quadrilateral, which takes two
            // triangles: 1 + 2 = 3.
            EXPECT_LE(neg.size() + pos.size(), 3u);
            // The plane is finite, so the source alone decides whether finite corners are due.
            if (s.finite) {
                EXPECT_TRUE(AllFinite(neg) && AllFinite(pos));
            }

            TriangleList left, right;
            CTriSplitter::SplitOneTriByLine(tri, &line, left, right);
            EXPECT_LE(left.size() + right.size(), 3u);
            if (s.finite) {
                EXPECT_TRUE(AllFinite(left) && AllFinite(right));
            }
            // The one-point and tiny cutters give a line whose two ends coincide and which has no
            // direction.
            const CLine cutterEdge(cutter.vertex[0], cutter.vertex[1]);
            // Splits append to their lists; uncleared, the limit of 3 would also count the
            // previous cut's pieces.
            left.clear();
            right.clear();
            CTriSplitter::SplitOneTriByLine(tri, &cutterEdge, left, right);
            EXPECT_LE(left.size() + right.size(), 3u);
            if (finite) {
                EXPECT_TRUE(AllFinite(left) && AllFinite(right));
            }

            // The flag is not derived from the cutter's facing, so a proper pair is also clipped
            // with a flag that contradicts it.
            for (bool reversed : {false, true}) {
                TriangleList inside, outside;
                CTriSplitter::SplitOneTriByCOTri(tri, cutter, inside, outside, reversed);
                EXPECT_LE(inside.size() + outside.size(), 22u);
                if (finite) {
                    EXPECT_TRUE(AllFinite(inside) && AllFinite(outside));
                }
            }
            TriangleList same, opposite, uncovered;
            // Covers a repeated cutter and the source as its own cutter; with two flags for three
            // cutters, the last has none.
            CTriSplitter::SplitOneTriByTriList(tri, {cutter, cutter, tri}, {false, true}, same, opposite, uncovered);
            if (finite) {
                EXPECT_TRUE(AllFinite(same) && AllFinite(opposite) && AllFinite(uncovered));
            }
        }
}

}  // namespace
