/*
 * Checks the registration, a value made of a horizontal shift, a vertical shift and a rotation
 * angle. Setters and constructor store the angle untouched, whereas sums and differences bring it
 * towards 0 to 360 with a single correction. Equality compares the three parts exactly, and a
 * registration is null when all of them are zero.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "stack/registration.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace registration_test {

TEST(Registration, NullAndEquality)
{
    EXPECT_TRUE(Registration().isNull());
    EXPECT_TRUE(Registration(0, 0, 0).isNull());
    EXPECT_EQ(Registration(0, 0, 0), Registration());
    // Minus zero compares equal to zero, so the sign does not matter here.
    EXPECT_TRUE(Registration(0, 0, -0.0f).isNull());
    EXPECT_FALSE(Registration(1, 0, 0).isNull());
    EXPECT_FALSE(Registration(0, -1, 0).isNull());
    EXPECT_FALSE(Registration(0, 0, 0.5f).isNull());
    EXPECT_EQ(Registration(1, 2, 3), Registration(1, 2, 3.0f));
    EXPECT_NE(Registration(1, 2, 3), Registration(2, 1, 3));

    // NaN is unequal even to itself, so a registration holding one differs from itself and is not
    // null.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Registration n(0, 0, nan);
    EXPECT_FALSE(n.isNull());
    EXPECT_FALSE(n == n);
    EXPECT_TRUE(n != n);
}

TEST(Registration, Accessors)
{
    Registration r;
    r.setHorShift(-4);
    r.setVerShift(9);
    r.setRotationAngle(725.0f);
    EXPECT_EQ(r.getHorShift(), -4);
    EXPECT_EQ(r.getVerShift(), 9);
    // Stored as given, not wrapped.
    EXPECT_EQ(r.getRotationAngle(), 725.0f);
    EXPECT_EQ(Registration(0, 0, -30).getRotationAngle(), -30.0f);
}

TEST(Registration, SumsAndDifferencesWrapTheAngleOnce)
{
    struct Case {
        float a, b, sum, difference;
    };
    // Each row gives a, b, a + b and a - b after one correction by 360. 350 + 20 = 370 becomes 10,
    // and 10 - 20 = -10 becomes 350. Exactly 360 becomes 0, while 400 + 400 = 800 stops at 440.
    const Case cases[] = {
        {350.0f, 20.0f, 10.0f, 330.0f}, {10.0f, 20.0f, 30.0f, 350.0f}, {180.0f, 180.0f, 0.0f, 0.0f},
        {0.0f, 360.0f, 0.0f, 0.0f},     {400.0f, 400.0f, 440.0f, 0.0f}, {-10.0f, -10.0f, 340.0f, 0.0f},
        {359.5f, 0.5f, 0.0f, 359.0f},   {0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((Registration(0, 0, c.a) + Registration(0, 0, c.b)).getRotationAngle(), c.sum) << c.a << " " << c.b;
        EXPECT_EQ((Registration(0, 0, c.a) - Registration(0, 0, c.b)).getRotationAngle(), c.difference)
            << c.a << " " << c.b;
    }
    // One correction only: -800 + 0 stays below 0.
    EXPECT_EQ((Registration(0, 0, -800.0f) + Registration()).getRotationAngle(), -440.0f);
    // Neither range comparison holds for NaN, so it must pass through the sum.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(std::isnan((Registration(0, 0, nan) + Registration(0, 0, 10)).getRotationAngle()));
}

TEST(Registration, ShiftsAddComponentwise)
{
    EXPECT_EQ(Registration(5, -3, 0) + Registration(2, 2, 0), Registration(7, -1, 0));
    EXPECT_EQ(Registration(5, -3, 0) - Registration(2, 2, 0), Registration(3, -5, 0));
    EXPECT_EQ(Registration(5, -3, 0) - Registration(5, -3, 0), Registration());
}

}  // namespace registration_test
