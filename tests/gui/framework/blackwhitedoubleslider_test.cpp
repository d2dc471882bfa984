/*
 * Drives a real, shown slider with synthetic mouse events and checks the levels, the emitted
 * signals and the pixels drawn. Each test gets a fresh fixture whose spy records valuesChanged
 * from the start, so counts include the test's own earlier drags unless it clears the spy. The bar
 * is 100 pixels wide, which lets the tests name a level by its pixel. expectLevels() compares the
 * getters and the last emission with the same pair, so the two cannot drift apart unnoticed.
 */
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "gui/framework/blackwhitedoubleslider.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace blackwhitedoubleslider_test {

namespace {

// Levels are fractions of the width: pixel x of the 100 pixel bar is level x / 100.
float level(int x)
{
    return static_cast<float>(x) / 100.0f;
}

// The slider is declared before the spy, which needs it at construction.
struct DoubleSlider : testing::Test {
    BlackWhiteDoubleSlider slider{nullptr};
    QSignalSpy changes{&slider, &BlackWhiteDoubleSlider::valuesChanged};

    void SetUp() override
    {
        slider.show();
        // A fatal failure in SetUp keeps the test body from running against a window that never
        // appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    }
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(&slider, Qt::LeftButton, {}, from);
        // A single move, so one drag accounts for one emission in the tests that count them.
        QTest::mouseMove(&slider, to);
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, to);
    }
    void expectLastEmitted(float black, float white)
    {
        // Guards last(), which must not be called on an empty spy. The assertion leaves just this
        // helper, not the calling test.
        ASSERT_FALSE(changes.isEmpty());
        EXPECT_FLOAT_EQ(changes.last().at(0).toFloat(), black);
        EXPECT_FLOAT_EQ(changes.last().at(1).toFloat(), white);
    }
    void expectLevels(float black, float white)
    {
        EXPECT_FLOAT_EQ(slider.blackLevel(), black);
        EXPECT_FLOAT_EQ(slider.whiteLevel(), white);
        expectLastEmitted(black, white);
    }
};

} // namespace

TEST_F(DoubleSlider, FreshSliderIsOneHundredByTenWithBothLevelsAtTheEnds)
{
    EXPECT_EQ(slider.size(), QSize(100, 10));
    // Equal minimum and maximum sizes pin the widget, which the pixel arithmetic of these tests
    // relies on.
    EXPECT_EQ(slider.minimumSize(), slider.maximumSize());
    EXPECT_FLOAT_EQ(slider.blackLevel(), 0.0f);
    EXPECT_FLOAT_EQ(slider.whiteLevel(), 1.0f);
    // Gradient from black to white, the black handle at the left end, the white one
    // cut by the right edge.
    const QImage shot = windowtest::screenshot(slider, QStringLiteral("black-white-double-slider"));
    EXPECT_TRUE(windowtest::near(shot, 2, 5, Qt::black));
    EXPECT_TRUE(windowtest::near(shot, 97, 5, Qt::white));
    // A quarter of the way along, the grey is 0.25 * 255, about 64; at three quarters it is about
    // 191. The tolerance of 16 allows for rounding and scaling.
    EXPECT_TRUE(windowtest::near(shot, 25, 3, QColor(64, 64, 64), 16));
    EXPECT_TRUE(windowtest::near(shot, 75, 3, QColor(191, 191, 191), 16));
}

TEST_F(DoubleSlider, HandlesAreTheDisksOfRadiusFiveAroundTheirLevels)
{
    struct Case {
        QPoint point;
        float level;
        bool within;
    };
    // The centre lies at (100 * level, 5) and the rim counts as inside. For level 0, (3, 1) is 9 +
    // 16 = 25 from the centre in squared distance, just in, while (4, 1) gives 16 + 16 = 32 and is
    // out.
    const Case cases[] = {
        {{0, 5}, 0.0f, true},    {{5, 5}, 0.0f, true},   {{6, 5}, 0.0f, false}, {{3, 1}, 0.0f, true},
        {{4, 1}, 0.0f, false},   {{0, 0}, 0.0f, true},   {{50, 10}, 0.5f, true}, {{50, 11}, 0.5f, false},
        {{96, 2}, 1.0f, true},   {{95, 5}, 1.0f, true},  {{94, 5}, 1.0f, false}, {{61, 5}, 0.615f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slider.withinCursor(c.point, c.level), c.within) << c.point.x() << "," << c.point.y() << " " << c.level;
}

TEST_F(DoubleSlider, DraggingTheBlackHandleBeyondTheWidgetStopsOnePixelShortOfTheWhite)
{
    drag({1, 5}, {150, 5});
    expectLevels(level(99), 1.0f);
}

TEST_F(DoubleSlider, DraggingTheWhiteHandleToTheLeftEndStopsOnePixelRightOfTheBlack)
{
    drag({99, 5}, {0, 5});
    expectLevels(0.0f, level(1));
    // Pixel 1 lies on both handles and the black one is taken; pulled past the left end it stays
    // at 0 and leaves the white one alone.
    drag({1, 5}, {-20, 5});
    expectLevels(0.0f, level(1));
}

TEST_F(DoubleSlider, EachHandlePushesTheOtherAhead)
{
    drag({99, 5}, {50, 5});
    expectLevels(0.0f, 0.5f);
    // The black handle passes the white one at 50 and carries it along to 61, one pixel ahead.
    drag({0, 5}, {60, 5});
    expectLevels(level(60), level(61));
    // The white handle, now at 61, grabbed off the black one and pushed back over it.
    drag({66, 5}, {30, 5});
    // Pixel 66 is 5 from the white handle but 6 from the black one at 60, so just the white one is
    // hit; arriving at 30 it pushes the black one to 29.
    expectLevels(level(29), level(30));
}

TEST_F(DoubleSlider, OnASpotOfBothHandlesTheBlackOneIsTaken)
{
    drag({99, 5}, {4, 5});
    expectLevels(0.0f, level(4));
    // (2, 5) lies on both handles; the black one moves right, pushing the white one.
    drag({2, 5}, {40, 5});
    expectLevels(level(40), level(41));
}

TEST_F(DoubleSlider, EveryMoveEmitsOnceAndReleaseEndsTheDrag)
{
    QTest::mousePress(&slider, Qt::LeftButton, {}, {1, 5});
    QTest::mouseMove(&slider, {20, 5});
    QTest::mouseMove(&slider, {30, 5});
    EXPECT_EQ(changes.count(), 2);
    expectLevels(level(30), 1.0f);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, {30, 5});
    // A move after the release, with a button held again elsewhere, drags nothing.
    QTest::mousePress(&slider, Qt::LeftButton, {}, {70, 1});
    QTest::mouseMove(&slider, {10, 5});
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, {10, 5});
    // Two moves of the first drag plus the one after the second press: presses and releases add
    // nothing, and the idle move still emits.
    EXPECT_EQ(changes.count(), 3);
    expectLevels(level(30), 1.0f);
}

TEST_F(DoubleSlider, PressOutsideBothHandlesThenMoveEmitsTheUnchangedLevels)
{
    drag({50, 5}, {80, 5});
    EXPECT_EQ(changes.count(), 1);
    expectLevels(0.0f, 1.0f);
}

TEST_F(DoubleSlider, DoubleClickResetsWhateverTheLevels)
{
    drag({1, 5}, {40, 5});
    drag({99, 5}, {70, 5});
    changes.clear();
    const QPoint at(55, 5);
    // The sequence Qt delivers for a real double click. Pixel 55 is 15 away from both handles, and
    // the count of 1 shows that the first click emits nothing.
    QTest::mousePress(&slider, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, at);
    QTest::mouseDClick(&slider, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, at);
    EXPECT_EQ(changes.count(), 1);
    expectLevels(0.0f, 1.0f);

    drag({1, 5}, {40, 5});
    changes.clear();
    slider.reset();
    EXPECT_EQ(changes.count(), 1);
    expectLevels(0.0f, 1.0f);
}

TEST_F(DoubleSlider, MovedHandlesAreDrawnAtTheirLevels)
{
    drag({1, 5}, {30, 5});
    drag({99, 5}, {70, 5});
    const QImage shot = windowtest::screenshot(slider, QStringLiteral("black-white-double-slider-moved"));
    // The handles now cover pixels 25 to 35 and 65 to 75, so pixel 50 is free of both.
    EXPECT_TRUE(windowtest::near(shot, 30, 5, Qt::black));
    EXPECT_TRUE(windowtest::near(shot, 70, 5, Qt::white));
    // The bar's gradient shows between the handles.
    EXPECT_TRUE(windowtest::near(shot, 50, 2, QColor(128, 128, 128), 16));
}

}  // namespace blackwhitedoubleslider_test
