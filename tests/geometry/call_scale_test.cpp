// The length scale of a call: bands that grow with the parts, at least a few
// roundings of the coordinates as the caller gave them, and never more than a
// small part of the smaller solid; where those cannot all hold, the scale
// says so.

#include <gtest/gtest.h>

#include "geometry/tolerances.h"

namespace {

TEST(CallScale, BandsFollowThePartsAndTheirRounding)
{
    const struct {
        const char* what;
        double length, smallerSize, shift;
        double planeSide;  // expected band, relative 1e-9
        bool held;
    } cases[] = {
        {"unit parts at the origin", 1.0, 1.0, 0.0, 1e-5, true},
        {"millimetre parts", 1000.0, 2000.0, 0.0, 1e-2, true},
        {"parts a thousandth across", 0.001, 0.002, 0.0, 1e-8, true},
        // The caller's coordinates near 100 are rounded to 7.6e-6: the band
        // spans two float steps of them, not 1e-5 of the part.
        {"unit parts shifted by 100", 1.0, 1.0, 100.0, 2.0 * FLT_EPSILON * 101.0, true},
        // A unit cube amid a box 2e4 across: the band stops at a hundredth
        // of the cube, still above the rounding of the box's coordinates.
        {"unit cube amid a box 2e4 across", 1e4, 1.0, 0.0, 1e-2, true},
        {"unit cube amid a box 200 across", 100.0, 1.0, 0.0, 1e-3, true},
        // A box 2e6 across: its coordinates are rounded to more than a
        // hundredth of the cube.
        {"unit cube amid a box 2e6 across", 1e6, 1.0, 0.0, 1e-2, false},
        {"unit cube amid a box 2e9 across", 1e9, 1.0, 0.0, 1e-2, false},
    };
    for (const auto& c : cases) {
        const tol::Scale s(c.length, c.smallerSize, c.shift);
        EXPECT_NEAR(s.PlaneSide(), c.planeSide, 1e-9 * c.planeSide) << c.what;
        EXPECT_EQ(s.Held(), c.held) << c.what;
        // Every band moves with the one scale.
        EXPECT_DOUBLE_EQ(s.LineSide() / s.PlaneSide(), tol::kLineSide / tol::kPlaneSide) << c.what;
        // The pad and the ray's reach cover every position of the call.
        EXPECT_GE(double(s.ContactBoxPad()), 0.99 * tol::kContactBoxPad * c.length) << c.what;
        EXPECT_GE(double(s.RayReach()), 3.5 * c.length) << c.what;
    }
}

// Outside a call the unit scale holds, and a call's scale holds for the
// stages of that call only.
TEST(CallScale, OneScalePerCall)
{
    EXPECT_FALSE(tol::InCall());
    EXPECT_DOUBLE_EQ(tol::CallScale().PlaneSide(), tol::kPlaneSide);
    {
        const tol::ScaleScope call(tol::Scale(1000.0, 1000.0));
        EXPECT_TRUE(tol::InCall());
        EXPECT_DOUBLE_EQ(tol::CallScale().PlaneSide(), 1e-2);
        // A stage entered within the call keeps the call's scale.
        const tol::StageScale stage(nullptr, nullptr);
        EXPECT_DOUBLE_EQ(tol::CallScale().PlaneSide(), 1e-2);
    }
    EXPECT_FALSE(tol::InCall());
}

}  // namespace
