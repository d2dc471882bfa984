/*
 * Checks the two tool bars through what a user can see and click: the buttons found as child
 * widgets, their tips, their layout, and the signals that mouse clicks bring out. The helpers turn
 * a bar or a recorded signal into plain lists, so a case compares whole sequences at once. Buttons
 * are addressed by position, so each case first checks the number and the tips that give the
 * positions their meaning.
 */
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

#include "gui/framework/svxconfiguration.h"
#include "gui/framework/svxmodetoolbar.h"
#include "gui/framework/svxnavigationtoolbar.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxmodetoolbar_test {

namespace {

// Direct children only, in the order they were added to the bar; the cases index this list as the
// left-to-right order, which expectRow confirms against the layout.
QList<QToolButton*> toolButtons(const QWidget& bar)
{
    return bar.findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
}

QStringList tips(const QWidget& bar)
{
    QStringList list;
    for (const QToolButton* button : toolButtons(bar)) list << button->toolTip();
    return list;
}

// A row without margins, one pixel between the buttons, a stretch after them.
void expectRow(const QFrame& bar, int buttons)
{
    const auto* layout = qobject_cast<QHBoxLayout*>(bar.layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(layout->spacing(), 1);
    // The stretch counts as a layout item too, so three buttons give a count of 4 with the spacer
    // at index 3. A wrong count ends the helper here, before itemAt could return null in the loop.
    ASSERT_EQ(layout->count(), buttons + 1);
    for (int i = 0; i < buttons; ++i) EXPECT_EQ(layout->itemAt(i)->widget(), toolButtons(bar)[i]);
    EXPECT_NE(layout->itemAt(buttons)->spacerItem(), nullptr);
    EXPECT_EQ(bar.minimumSize(), bar.minimumSizeHint());
    for (const QToolButton* button : toolButtons(bar)) {
        EXPECT_TRUE(button->autoRaise());
        EXPECT_EQ(button->iconSize(), SVXConfiguration::toolBarIconSize);
        EXPECT_FALSE(button->icon().isNull());
    }
}

// Reads the first argument of each recorded emission as its numeric value, keeping the order of
// the clicks.
QList<int> modes(const QSignalSpy& spy)
{
    QList<int> list;
    for (const QList<QVariant>& arguments : spy) list << int(arguments.at(0).value<CanvasMode>());
    return list;
}

} // namespace

TEST(SVXModeToolBar, ThreeExclusiveButtonsImagesAndItemsDown)
{
    SVXModeToolBar bar;
    const QList<QToolButton*> buttons = toolButtons(bar);
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(tips(bar), QStringList({"Show images and items", "Show images only", "Show items only"}));
    expectRow(bar, 3);
    for (const QToolButton* button : buttons) {
        EXPECT_TRUE(button->isCheckable());
        ASSERT_NE(button->group(), nullptr);
        EXPECT_TRUE(button->group()->exclusive());
        EXPECT_EQ(button->group(), buttons[0]->group());
    }
    EXPECT_TRUE(buttons[0]->isChecked());
    EXPECT_FALSE(buttons[1]->isChecked());
    EXPECT_FALSE(buttons[2]->isChecked());
    // Lookup by name finds only a type registered under that name; otherwise it yields an invalid
    // type, which differs from fromType.
    EXPECT_EQ(QMetaType::fromName("CanvasMode"), QMetaType::fromType<CanvasMode>());
    windowtest::screenshot(bar, QStringLiteral("svxmodetoolbar"));
}

TEST(SVXModeToolBar, EveryClickEmitsItsMode)
{
    SVXModeToolBar bar;
    bar.show();
    QSignalSpy spy(&bar, &SVXModeToolBar::modeClicked);
    const QList<QToolButton*> buttons = toolButtons(bar);
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_TRUE(buttons[1]->isChecked());
    EXPECT_FALSE(buttons[0]->isChecked());
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    // The button already down: the same mode again, the button stays down.
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    EXPECT_TRUE(buttons[2]->isChecked());
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    // Button order is not enum order: buttons 1, 2, 2, 0 give the values 0, 1, 1, 2. The numbers
    // are checked separately below, so renumbering the enum fails here.
    EXPECT_EQ(modes(spy), QList<int>({BackgroundMode, ForegroundMode, ForegroundMode, AllgroundMode}));
    EXPECT_EQ(modes(spy), QList<int>({0, 1, 1, 2}));
}

TEST(SVXNavigationToolBar, FourButtonsRelayTheirClicks)
{
    SVXNavigationToolBar bar;
    const QList<QToolButton*> buttons = toolButtons(bar);
    ASSERT_EQ(buttons.size(), 4);
    EXPECT_EQ(tips(bar), QStringList({"Last slice", "Upper slice", "Lower slice", "First slice"}));
    expectRow(bar, 4);
    for (const QToolButton* button : buttons) EXPECT_FALSE(button->isCheckable());
    bar.show();

    QStringList order;
    QObject::connect(&bar, &SVXNavigationToolBar::lastClicked, [&] { order << "last"; });
    QObject::connect(&bar, &SVXNavigationToolBar::nextClicked, [&] { order << "next"; });
    QObject::connect(&bar, &SVXNavigationToolBar::previousClicked, [&] { order << "previous"; });
    QObject::connect(&bar, &SVXNavigationToolBar::firstClicked, [&] { order << "first"; });
    // The repeated 3 shows that a second click on the same button is relayed again, and the final
    // 1 that the order of clicks is free.
    for (int i : {0, 1, 2, 3, 3, 1}) QTest::mouseClick(buttons[i], Qt::LeftButton);
    EXPECT_EQ(order, QStringList({"last", "next", "previous", "first", "first", "next"}));
    windowtest::screenshot(bar, QStringLiteral("svxnavigationtoolbar"));
}

}  // namespace svxmodetoolbar_test
