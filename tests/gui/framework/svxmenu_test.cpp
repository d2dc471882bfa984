/*
 * Opens a menu filled with file paths, chooses one entry by mouse and one by keyboard, and checks
 * that the triggered signal carries the path exactly as it was added, accents, backslashes and
 * markup included. The spy collects both choices in order, so the second is read at index 1.
 */
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "gui/framework/svxmenu.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxmenu_test {

TEST(DataMenu, ChoosingAnEntryEmitsItsTextUnchanged)
{
    QWidget window;
    SVXMenu menu(QStringLiteral("Recent stacks..."), &window);
    EXPECT_EQ(menu.title(), "Recent stacks...");
    EXPECT_EQ(menu.parentWidget(), &window);
    const QString paths[] = {QStringLiteral("/data/first stack.sdf"), QStringLiteral("/home/u/r\xe9sum\xe9/b.sdf"),
                             QStringLiteral("C:\\stacks\\<b>bold</b>.sdf")};
    for (const QString& path : paths) menu.addAction(path);
    QSignalSpy chosen(&menu, &SVXMenu::triggered);

    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    windowtest::screenshot(menu, QStringLiteral("data-menu"));
    const QList<QAction*> actions = menu.actions();
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(actions[1]).center());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), paths[1]);

    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // No entry is current in a freshly opened menu, so Up goes to the last one, index 2.
    QTest::keyClick(&menu, Qt::Key_Up);
    QTest::keyClick(&menu, Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(1).at(0).toString(), paths[2]);
}

}  // namespace svxmenu_test
