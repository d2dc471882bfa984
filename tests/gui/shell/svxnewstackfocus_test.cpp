#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "gui/framework/svxstackpropertieseditor.h"
#include "gui/framework/svxstackserver.h"
#include "gui/shell/svxnewstackdialog.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/shell/shellfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxnewstackfocus_test {

namespace {

bool activate(QWidget& window)
{
    // Without a window manager the first activation can be lost: ask again.
    for (int attempt = 0; attempt < 30; ++attempt) {
        window.raise();
        window.activateWindow();
        if (QTest::qWaitForWindowActive(&window, 1000)) return true;
    }
    return false;
}

// Typed at once after the dialog opens, a name replaces the proposed one.
TEST(SVXNewStackDialogFocus, TheNameFieldHasTheFocusWithItsTextSelected)
{
    SVXNewStackDialog dialog;
    SVXStackPropertiesEditor& editor = dialog.propertiesEditor();
    QLineEdit& name = editor.nameField();
    const QString proposed = QString::asprintf("stack%d", SVXStackServer::getSessionNumStacks() + 1);
    dialog.show();
    ASSERT_TRUE(activate(dialog));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 2000));
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(&name));
    EXPECT_EQ(name.text(), proposed);
    EXPECT_EQ(name.selectedText(), proposed);
    windowtest::screenshot(dialog, QStringLiteral("new-stack-dialog-focused"));

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("my stack"));
    EXPECT_EQ(dialog.getName(), "my stack");
    EXPECT_FALSE(editor.absolutePathBox().isChecked());
    EXPECT_FALSE(editor.invertZAxisBox().isChecked());

    // Tab follows the form from the top: the length unit comes next.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(&editor.lengthUnitBox()));
}

} // namespace

}  // namespace svxnewstackfocus_test
