/*
 * Tests an input box whose slider and spin box show one shared integer. The fixture shows a box
 * with the range 1 to 20 and spies on valueChanged. Changes made through either control must reach
 * the other and be emitted once per new value, while the setters adjust both controls silently.
 * Keyboard and mouse input goes straight to the inner controls, as a user's would.
 */
#include <vector>

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

#include "gui/framework/qinputbox.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace qinputbox_test {

namespace {

struct InputBox : testing::Test {
    QInputBox box{QStringLiteral("Fidelity"), nullptr, 1, 20, QStringLiteral("%")};
    QSignalSpy changes{&box, &QInputBox::valueChanged};

    void SetUp() override
    {
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    }
    std::vector<int> emitted() const
    {
        // The spy keeps one argument list per emission; the value is its first argument.
        std::vector<int> values;
        for (const QList<QVariant>& c : changes) values.push_back(c.at(0).toInt());
        return values;
    }
};

} // namespace

TEST_F(InputBox, BuildsLabelSliderSpinBoxAndSuffixInOneRowStartingInTheRange)
{
    const auto labels = box.findChildren<QLabel*>();
    // Fatal, since the lines below index both labels.
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), "Fidelity");
    EXPECT_EQ(labels[1]->text(), "%");
    EXPECT_LT(labels[0]->x(), box.slider().x());
    EXPECT_LT(box.slider().x(), box.spinBox().x());
    EXPECT_LT(box.spinBox().x(), labels[1]->x());
    EXPECT_EQ(box.slider().orientation(), Qt::Horizontal);
    EXPECT_EQ(box.slider().pageStep(), 1);
    EXPECT_GE(box.slider().minimumWidth(), 100);
    EXPECT_EQ(box.spinBox().singleStep(), 1);
    for (auto [low, high] : {std::pair{box.slider().minimum(), box.slider().maximum()},
                             std::pair{box.spinBox().minimum(), box.spinBox().maximum()}}) {
        EXPECT_EQ(low, 1);
        EXPECT_EQ(high, 20);
    }
    // The box starts at its lower bound, 1, as 0 would lie outside the range.
    EXPECT_EQ(box.getValue(), 1);
    EXPECT_EQ(box.spinBox().value(), 1);
    windowtest::screenshot(box, QStringLiteral("input-box"));
}

TEST_F(InputBox, SettersBringBothControlsIntoTheRangeAndEmitNothing)
{
    box.setValue(25);
    EXPECT_EQ(box.getValue(), 20);
    EXPECT_EQ(box.spinBox().value(), 20);
    // Narrows the range from below, so 2 now becomes 5; the later maximum of 8 turns 12 into 8 in
    // the same way.
    box.setMinimum(5);
    box.setValue(2);
    EXPECT_EQ(box.getValue(), 5);
    EXPECT_EQ(box.spinBox().value(), 5);
    box.setMaximum(8);
    box.setValue(12);
    EXPECT_EQ(box.getValue(), 8);
    EXPECT_EQ(box.spinBox().value(), 8);
    // Covers all the calls above, including those that changed the value.
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(InputBox, TypingInTheSpinBoxMovesTheSliderAndEmitsOnce)
{
    // Listeners read the new value from the box already.
    std::vector<int> seenByListener;
    QObject::connect(&box, &QInputBox::valueChanged, [&](int) { seenByListener.push_back(box.getValue()); });
    box.spinBox().setFocus();
    // Makes the typed 7 replace the 1 already in the field instead of joining it.
    box.spinBox().selectAll();
    QTest::keyClicks(&box.spinBox(), QStringLiteral("7"));
    EXPECT_EQ(box.slider().value(), 7);
    EXPECT_EQ(box.getValue(), 7);
    EXPECT_EQ(emitted(), std::vector<int>{7});
    EXPECT_EQ(seenByListener, std::vector<int>{7});
}

TEST_F(InputBox, KeysOnTheSliderMoveTheSpinBoxAndEmitOncePerStep)
{
    box.slider().setFocus();
    // Both the single step and the page step are 1, so the value goes from 1 to 2 and then to 3.
    QTest::keyClick(&box.slider(), Qt::Key_Right);
    QTest::keyClick(&box.slider(), Qt::Key_PageUp);
    EXPECT_EQ(box.spinBox().value(), 3);
    EXPECT_EQ(emitted(), (std::vector<int>{2, 3}));
    QTest::keyClick(&box.slider(), Qt::Key_End);
    // Already at 20, so this key changes nothing and 20 appears once in the list.
    QTest::keyClick(&box.slider(), Qt::Key_Right);
    EXPECT_EQ(box.spinBox().value(), 20);
    EXPECT_EQ(emitted(), (std::vector<int>{2, 3, 20}));
}

TEST_F(InputBox, DraggingTheSliderToItsEndsReachesTheBounds)
{
    QSlider& slider = box.slider();
    const int y = slider.height() / 2;
    // At the minimum the handle sits at the left end, so a press near x = 2 grabs it.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(2, y));
    QTest::mouseMove(&slider, QPoint(slider.width() - 1, y));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(slider.width() - 1, y));
    EXPECT_EQ(box.spinBox().value(), 20);
    ASSERT_FALSE(changes.isEmpty());
    // Values passed on the way depend on the slider's geometry, so just the last one is checked.
    EXPECT_EQ(emitted().back(), 20);
}

}  // namespace qinputbox_test
