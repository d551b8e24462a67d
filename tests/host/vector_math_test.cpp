// The vector-math behaviour the Boolean relies on.

#include <meshcsg/AxisAlignedBox.h>
#include <meshcsg/MathUtil.h>
#include <meshcsg/Plane.h>
#include <meshcsg/Radian.h>
#include <meshcsg/Ray.h>
#include <meshcsg/Vector2.h>
#include <meshcsg/Vector3.h>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// A 3-4-5 triangle: the length is 5, leaving 3/5 and 4/5 as components.
TEST(Vector3, NormaliseScalesInPlaceAndReturnsFormerLength)
{
    Vector3 v(3, 0, 4);
    EXPECT_FLOAT_EQ(v.normalise(), 5.0f);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    EXPECT_FLOAT_EQ(v.length(), 1.0f);
}

// Dividing by the zero length would give NaN, which equals nothing, so the comparisons with zero
// would fail.
TEST(Vector3, ZeroStaysZeroWhenNormalised)
{
    Vector3 z;
    EXPECT_EQ(z.normalise(), 0.0f);
    EXPECT_EQ(z, Vector3::ZERO);
    Vector2 z2;
    EXPECT_EQ(z2.normalise(), 0.0f);
    EXPECT_EQ(z2, Vector2(0, 0));
}

TEST(Vector3, CrossProductIsRightHandedAndEqualityExact)
{
    EXPECT_EQ(Vector3::UNIT_X.crossProduct(Vector3::UNIT_Y), Vector3::UNIT_Z);
    EXPECT_EQ(Vector3::UNIT_Y.crossProduct(Vector3::UNIT_X), -Vector3::UNIT_Z);
    // The z values differ by a single float step, so an equality with any tolerance would fail
    // here.
    EXPECT_NE(Vector3(1, 2, 3), Vector3(1, 2, std::nextafter(3.0f, 4.0f)));
}

// The tolerances sit close around the angles they test: a right angle is about 1.571 rad, between
// 1.5 and 1.6, and 4.0 exceeds pi, the largest angle two directions can form.
TEST(Vector3, DirectionEqualsComparesTheAngle)
{
    struct Case {
        Vector3 a, b;
        float tolerance;
        bool equal;
    };
    const float tiny = 5e-6f;  // angle of (1, tiny, 0) against +x
    const Case cases[] = {
        {{1, 0, 0}, {7, 0, 0}, 1e-5f, true},             // length does not matter
        {{1, 0, 0}, {1, tiny, 0}, 1e-5f, true},          // 5e-6 rad within 1e-5
        {{1, 0, 0}, {1, 3 * tiny, 0}, 1e-5f, false},     // 1.5e-5 rad beyond
        {{1, 0, 0}, {-1, 0, 0}, 1e-5f, false},           // opposite
        {{1, 0, 0}, {-1, 0, 0}, 4.0f, true},             // opposite, tolerance past pi
        {{1, 0, 0}, {0, 1, 0}, 1.6f, true},              // right angle within 1.6 rad
        {{1, 0, 0}, {0, 1, 0}, 1.5f, false},
        {{0, 0, 0}, {1, 0, 0}, 1.0f, false},             // zero vector has no direction
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.directionEquals(c.b, Radian(c.tolerance)), c.equal)
            << c.b.x << " " << c.b.y << " tol " << c.tolerance;
}

TEST(Plane, ThreePointPlaneHasUnitNormalByRightHandRule)
{
    // The edges +x and +y from the first corner give +z. `d` is minus the normal times a point of
    // the plane, here -2, so the point at z = 5 has distance 5 - 2 = 3.
    Plane p(Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(0, 1, 2));
    EXPECT_EQ(p.normal, Vector3(0, 0, 1));
    EXPECT_FLOAT_EQ(p.d, -2.0f);
    EXPECT_FLOAT_EQ(p.getDistance(Vector3(0, 0, 5)), 3.0f);
    // Exchanging the last two corners reverses the normal.
    Plane q(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0));
    EXPECT_EQ(q.normal, Vector3(0, 0, -1));
    // The raw cross product is (-100, 0, 100), about 141 long, so this fails unless the
    // constructor normalises.
    Plane scaled(Vector3(0, 0, 0), Vector3(10, 0, 10), Vector3(0, 10, 0));
    EXPECT_NEAR(scaled.normal.length(), 1.0f, 1e-6f);
}

TEST(Plane, CollinearPointsLeaveZeroNormal)
{
    // The edges (1, 1, 1) and (2, 2, 2) have an exactly zero cross product, so callers can detect
    // such a plane by comparing its normal with zero.
    Plane p(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2));
    EXPECT_EQ(p.normal, Vector3::ZERO);
}

TEST(Plane, NormalAndPointConstructorAndSides)
{
    // Distances are y - 3 here: y = 4 gives 1, y = 2 gives -1, and y = 3 gives exactly 0, which
    // belongs to neither side.
    Plane p(Vector3(0, 1, 0), Vector3(5, 3, -2));
    EXPECT_FLOAT_EQ(p.d, -3.0f);
    EXPECT_EQ(p.getSide(Vector3(0, 4, 0)), Plane::POSITIVE_SIDE);
    EXPECT_EQ(p.getSide(Vector3(0, 2, 0)), Plane::NEGATIVE_SIDE);
    EXPECT_EQ(p.getSide(Vector3(9, 3, 9)), Plane::NO_SIDE);
}

TEST(AxisAlignedBox, EmptyUntilMergedAndIntersectsWhenTouching)
{
    AxisAlignedBox box;
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(box.getCenter(), Vector3::ZERO);
    // The first point replaces the empty state, and the box doesn't stretch to include the origin.
    box.merge(Vector3(1, 2, 3));
    EXPECT_FALSE(box.isNull());
    EXPECT_EQ(box.getMinimum(), Vector3(1, 2, 3));
    EXPECT_EQ(box.getMaximum(), Vector3(1, 2, 3));
    box.merge(Vector3(-1, 4, 3));
    EXPECT_EQ(box.getMinimum(), Vector3(-1, 2, 3));
    EXPECT_EQ(box.getMaximum(), Vector3(1, 4, 3));
    EXPECT_EQ(box.getCenter(), Vector3(0, 3, 3));

    AxisAlignedBox empty;
    // An empty box meets nothing, in either order, and merging it below must leave the extent
    // unchanged.
    EXPECT_FALSE(box.intersects(empty));
    EXPECT_FALSE(empty.intersects(box));
    box.merge(empty);
    EXPECT_EQ(box.getMinimum(), Vector3(-1, 2, 3));

    // Shares just the corner (1, 4, 3) with `box`, which counts as intersecting. `apart` overlaps
    // it in y and z, and the gap in x from 1 to 1.5 alone separates them.
    AxisAlignedBox touching(Vector3(1, 4, 3), Vector3(2, 5, 4));
    AxisAlignedBox apart(Vector3(1.5f, 0, 0), Vector3(2, 5, 4));
    EXPECT_TRUE(box.intersects(touching));
    EXPECT_FALSE(box.intersects(apart));

    AxisAlignedBox both = box;
    both.merge(touching);
    EXPECT_EQ(both.getMinimum(), Vector3(-1, 2, 3));
    EXPECT_EQ(both.getMaximum(), Vector3(2, 5, 4));

    AxisAlignedBox set;
    // Setting one corner is enough to end the empty state.
    set.setMaximum(Vector3(1, 1, 1));
    EXPECT_FALSE(set.isNull());
}

TEST(Math, RayPlaneIntersectionGivesSignedDistance)
{
    Plane floor(Vector3(0, 0, 1), Vector3(0, 0, 0));
    auto ahead = Math::intersects(Ray(Vector3(0, 0, 3), Vector3(0, 0, -1)), floor);
    EXPECT_TRUE(ahead.first);
    EXPECT_FLOAT_EQ(ahead.second, 3.0f);
    // The result is measured in multiples of the direction: 3 + 2t = 0 gives t = -1.5 though the
    // plane is 3 units away. The flag is false for a plane behind the origin, yet the negative
    // value is still delivered.
    auto behind = Math::intersects(Ray(Vector3(0, 0, 3), Vector3(0, 0, 2)), floor);
    EXPECT_FALSE(behind.first);
    EXPECT_FLOAT_EQ(behind.second, -1.5f);
    auto parallel = Math::intersects(Ray(Vector3(0, 0, 3), Vector3(1, 0, 0)), floor);
    EXPECT_FALSE(parallel.first);
    // A ray lying in the plane counts as a hit at distance 0, unlike the parallel ray above it.
    auto inPlane = Math::intersects(Ray(Vector3(0, 0, 0), Vector3(1, 0, 0)), floor);
    EXPECT_TRUE(inPlane.first);
    EXPECT_EQ(inPlane.second, 0.0f);
}

}  // namespace
