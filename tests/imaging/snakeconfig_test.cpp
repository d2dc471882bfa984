/*
 * Checks that the snake settings start from fixed defaults, come through copying and assignment
 * unchanged, and print to the error stream in an exact text form.
 */
#include "imaging/snakeconfig.h"

#include <cstdio>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

// This source's names, kept apart from those of the other sources of its unity batch.
namespace snakeconfig_test {

TEST(SnakeConfigTest, DefaultsAccessorsAndCopies)
{
    SnakeConfig c;
    EXPECT_EQ(c.getGradThreshold(), 20.0f);
    EXPECT_EQ(c.getDistance(), 100);
    EXPECT_EQ(c.getRegMin(), 0.5f);
    EXPECT_EQ(c.getRegMax(), 1.0f);
    EXPECT_EQ(c.getAlpha(), 1.0f);
    EXPECT_FALSE(c.isAdaptive());
    EXPECT_EQ(c.getScale(), 1u);

    // No value is validated.
    c.setGradThreshold(-3.5f);
    c.setDistance(-7);
    c.setRegMin(2.25f);
    c.setRegMax(0.125f);
    c.setAlpha(1.75f);
    c.setAdaptive(true);
    c.setScale(4);
    // Each setting now differs from its default, so one that a copy left out would show up below.
    const SnakeConfig copy(c);
    SnakeConfig assigned;
    assigned = c;
    // The casts give both pointers the same type, which the braced list needs, as only one of the
    // objects is const.
    for (const SnakeConfig* k : {static_cast<const SnakeConfig*>(&copy), static_cast<const SnakeConfig*>(&assigned)}) {
        EXPECT_EQ(k->getGradThreshold(), -3.5f);
        EXPECT_EQ(k->getDistance(), -7);
        EXPECT_EQ(k->getRegMin(), 2.25f);
        EXPECT_EQ(k->getRegMax(), 0.125f);
        EXPECT_EQ(k->getAlpha(), 1.75f);
        EXPECT_TRUE(k->isAdaptive());
        EXPECT_EQ(k->getScale(), 4u);
    }
}

TEST(SnakeConfigTest, PrintOnTheErrorStream)
{
    const auto printed = [](const SnakeConfig& c, const std::string& title) {
        // Flushing before the capture keeps earlier output out of the text, and flushing after
        // print() gets all of its output in.
        std::cerr.flush();
        std::fflush(stderr);
        testing::internal::CaptureStderr();
        c.print(title);
        std::cerr.flush();
        return testing::internal::GetCapturedStderr();
    };
    SnakeConfig c;
    EXPECT_EQ(printed(c, "Snake"), "Snake\nAlpha = 1\nReg min = 0.5\nReg max = 1\nDistance = 100\nGrad Threshold = 20\n");
    c.setAlpha(1.1f);
    // Six significant digits are printed, so this value appears as 0.123457.
    c.setRegMin(0.123456789f);
    c.setAdaptive(true);
    c.setScale(3);
    // Single-precision values printed as doubles; the flag and the scale are not printed.
    EXPECT_EQ(printed(c, ""), "Alpha = 1.1\nReg min = 0.123457\nReg max = 1\nDistance = 100\nGrad Threshold = 20\n");
}

}  // namespace snakeconfig_test
