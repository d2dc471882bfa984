/*
 * Checks that the colour selector keeps its value, its button's style sheet and its signal in
 * step. Setting a value from code must be silent, while a colour accepted in the dialog is emitted
 * once and a cancelled one leaves everything as it was. The dialog tests install their answer
 * first and then click the button, since the dialog opens in response to that click.
 */
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QPushButton>

#include "gui/framework/colorselector.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace colorselector_test {

namespace {

struct Selector : testing::Test {
    ColorSelector selector{nullptr};
    // Watches from construction on, so a count of 0 also covers showing the widget.
    QSignalSpy changes{&selector, &ColorSelector::valueChanged};

    void SetUp() override
    {
        selector.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&selector));
    }
};

} // namespace

TEST_F(Selector, StartsRedAndShowsItOnATextlessButton)
{
    EXPECT_EQ(selector.value(), QColor(255, 0, 0));
    EXPECT_EQ(selector.button().text(), QString());
    EXPECT_EQ(selector.button().styleSheet(), "background-color:rgb(255,0,0)");
    const QImage shot = windowtest::screenshot(selector, QStringLiteral("color-selector"), 2);
    const QPoint centre = selector.button().geometry().center();
    // The style shades the button: red dominates at its centre.
    const QColor seen = shot.pixelColor(centre);
    EXPECT_GE(seen.red(), 200);
    // A margin and not an exact value, because the shading depends on the platform's style.
    EXPECT_LE(seen.green(), seen.red() - 80);
    EXPECT_LE(seen.blue(), seen.red() - 80);
}

TEST_F(Selector, SetValueShowsTheComponentsInDecimalAndEmitsNothing)
{
    selector.setValue(QColor(0, 128, 255));
    EXPECT_EQ(selector.value(), QColor(0, 128, 255));
    EXPECT_EQ(selector.button().styleSheet(), "background-color:rgb(0,128,255)");
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(Selector, AColourChosenInTheDialogIsShownAndEmittedOnce)
{
    QColor offered;
    // The answer runs while the dialog is open; it notes the colour the dialog starts with, which
    // must be the selector's current red, before choosing another.
    windowtest::answerModal<QColorDialog>([&](QColorDialog& dialog) {
        offered = dialog.currentColor();
        windowtest::screenshot(dialog, QStringLiteral("color-selector-dialog"));
        dialog.setCurrentColor(QColor(10, 200, 30));
        dialog.accept();
    });
    QTest::mouseClick(&selector.button(), Qt::LeftButton);
    EXPECT_EQ(offered, QColor(255, 0, 0));
    EXPECT_EQ(selector.value(), QColor(10, 200, 30));
    EXPECT_EQ(selector.button().styleSheet(), "background-color:rgb(10,200,30)");
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<QColor>(), QColor(10, 200, 30));
}

TEST_F(Selector, CancellingTheDialogChangesAndEmitsNothing)
{
    // Differs from the initial red, so a cancel that fell back to the default would be noticed.
    selector.setValue(QColor(1, 2, 3));
    windowtest::answerModal<QColorDialog>([](QColorDialog& dialog) {
        // A colour is picked before rejecting, to show that the pick itself is dropped.
        dialog.setCurrentColor(QColor(10, 200, 30));
        dialog.reject();
    });
    QTest::mouseClick(&selector.button(), Qt::LeftButton);
    EXPECT_EQ(selector.value(), QColor(1, 2, 3));
    EXPECT_EQ(selector.button().styleSheet(), "background-color:rgb(1,2,3)");
    EXPECT_EQ(changes.count(), 0);
}

}  // namespace colorselector_test
