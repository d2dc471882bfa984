/*
 * Drives three dialogs of the shell through their widgets and checks what they show, return and
 * store: the stack error dialog, the image list editor and the new stack dialog. Where a click
 * opens a further dialog, the test first registers an answer with answerFiles or
 * windowtest::answerModal, then clicks, and checks the outcome after the click. Values seen inside
 * such a dialog are copied into locals of the test, as the dialog may be gone by then. The
 * settings and the stack server are static objects shared across tests, so expectations on the
 * server's count are relative to its value at the start.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include "gui/framework/svxpixelcalibrationeditor.h"
#include "gui/framework/svxsettings.h"
#include "gui/framework/svxstackpropertieseditor.h"
#include "gui/shell/svxnewstackdialog.h"
#include "gui/shell/svxstackerrordialog.h"
#include "gui/shell/svxstackimagelisteditor.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/shell/shellfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxshelldialogs_test {

using namespace shelltest;

TEST(SVXStackErrorDialog, ShowsTheLogOneParagraphPerLineAsPlainText)
{
    SVXStackErrorDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Stack error messages");
    EXPECT_EQ(dialog.bannerLabel().text(), "Errors/warnings");
    EXPECT_EQ(dialog.bannerLabel().textFormat(), Qt::PlainText);
    EXPECT_TRUE(dialog.logView().isReadOnly());
    EXPECT_GE(dialog.logView().minimumWidth(), 400);
    EXPECT_GE(dialog.logView().minimumHeight(), 300);

    dialog.setLog({});
    EXPECT_TRUE(dialog.logView().toPlainText().isEmpty());
    dialog.setLog({"only <b>line</b>"});
    EXPECT_EQ(dialog.logView().toPlainText(), "only <b>line</b>");
    dialog.setBanner("In /tmp/<i>x</i>.sdf:");
    dialog.setLog({"first", "second", "third"});
    EXPECT_EQ(dialog.logView().toPlainText(), "first\nsecond\nthird");
    // The text comparison alone would also pass with line separators inside one paragraph, since
    // toPlainText() turns both kinds of break into a newline; the block count tells them apart.
    EXPECT_EQ(dialog.logView().document()->blockCount(), 3);
    dialog.show();
    windowtest::screenshot(dialog, "stack-error-dialog");
    QTest::mouseClick(&dialog.okButton(), Qt::LeftButton);
    // A dialog's result starts as Rejected, so this holds only if the click on OK closed it.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

class ImageListEditor : public ShellTest
{
};

TEST_F(ImageListEditor, AddsSortedRemovesSelectionAndStoresTheDirectory)
{
    writeImage(path("img2.tif"));
    writeImage(path("img10.tif"));
    SVXStackImageListEditor editor;
    editor.show();
    EXPECT_FALSE(editor.removeButton().isEnabled());
    EXPECT_FALSE(editor.useImageFileCalibration());

    QString title;
    answerFiles({path("img2.tif"), path("img10.tif")}, [&](QFileDialog& d) { title = d.windowTitle(); });
    QTest::mouseClick(&editor.addButton(), Qt::LeftButton);
    EXPECT_EQ(title, "Select image files");
    // Natural order: 2 before 10.
    EXPECT_EQ(editor.getImageList(), QStringList({path("img2.tif"), path("img10.tif")}));
    EXPECT_EQ(SVXSettings::settings.getInputDirectory().absolutePath(), QDir(dir.path()).absolutePath());

    // Again: the same file twice; a cancelled dialog adds nothing.
    answerFiles({path("img2.tif")});
    QTest::mouseClick(&editor.addButton(), Qt::LeftButton);
    answerFiles({});
    QTest::mouseClick(&editor.addButton(), Qt::LeftButton);
    // Two files plus the repeated one: duplicates are kept, and the cancelled dialog leaves the
    // count at 3.
    EXPECT_EQ(editor.getImageList().size(), 3);
    windowtest::screenshot(editor, "stack-image-list-editor");

    // The sorted rows are img2, img2, img10, so removing rows 0 and 2 leaves one img2. Had the
    // repeated file been appended at the end, img10 would remain instead.
    editor.list().item(0)->setSelected(true);
    editor.list().item(2)->setSelected(true);
    EXPECT_TRUE(editor.removeButton().isEnabled());
    QTest::mouseClick(&editor.removeButton(), Qt::LeftButton);
    EXPECT_EQ(editor.getImageList(), QStringList({path("img2.tif")}));
    EXPECT_FALSE(editor.removeButton().isEnabled());
    // A check box reacts only over its indicator and label, and the default click at the widget's
    // centre can miss both when the box is stretched; x = 6 aims at the indicator.
    QTest::mouseClick(&editor.calibrationBox(), Qt::LeftButton, {}, QPoint(6, editor.calibrationBox().height() / 2));
    EXPECT_TRUE(editor.useImageFileCalibration());
}

class NewStackDialog : public ShellTest
{
};

TEST_F(NewStackDialog, ProposesTheNextSessionNameFullySelected)
{
    // Earlier tests in the same process may have raised the count already, so it is read rather
    // than taken as 0.
    const int session = SVXStackServer::getSessionNumStacks();
    for (int i = 0; i < 2; ++i) {
        auto* stack = new SVXStack;
        SVXStackServer::stackServer.addStack(*stack);
        SVXStackServer::stackServer.removeStack(*stack);
    }
    SVXNewStackDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "New stack");
    QLineEdit& name = dialog.propertiesEditor().nameField();
    // Removing a stack does not lower the session count: from 4, the two stacks make it 6 and the
    // proposal is stack7.
    EXPECT_EQ(name.text(), QString::asprintf("stack%d", session + 3));
    EXPECT_EQ(name.selectedText(), name.text());
    dialog.show();
    windowtest::screenshot(dialog, "new-stack-dialog");
}

TEST_F(NewStackDialog, RefusesUndefinedOrInvalidFields)
{
    writeImage(path("a.tif"));
    // Each case spoils one input and keeps the others valid: no image, a blank name, a spacing
    // that is no number, a ratio that is no number.
    struct Case {
        const char* name;
        const char* spacing;
        const char* ratio;
        bool image;
    } cases[] = {
        {"s", "1", "1", false},
        {"   ", "1", "1", true},
        {"s", "one", "1", true},
        {"s", "1", "?", true},
    };
    for (const Case& c : cases) {
        SVXNewStackDialog dialog;
        dialog.show();
        dialog.propertiesEditor().nameField().setText(c.name);
        dialog.propertiesEditor().sliceSpacingField().setText(c.spacing);
        dialog.propertiesEditor().calibrationEditor().aspectRatioField().setText(c.ratio);
        if (c.image) {
            answerFiles({path("a.tif")});
            QTest::mouseClick(&dialog.imageListEditor().addButton(), Qt::LeftButton);
        }
        QString text, title, button;
        windowtest::answerModal<QMessageBox>([&](QMessageBox& box) {
            text = box.text();
            title = box.windowTitle();
            button = box.buttons().front()->text();
            // Clicked last, after the texts are read, because the click closes the box.
            box.buttons().front()->click();
        });
        QTest::mouseClick(&dialog.doneButton(), Qt::LeftButton);
        // If no box appeared, title is still empty and this fails.
        EXPECT_EQ(title, "Error") << c.name << c.spacing << c.ratio;
        EXPECT_EQ(text, "The stack cannot be created because\nthere are undefined or invalid fields");
        EXPECT_EQ(button, " OK ");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.propertiesEditor().nameField().text(), c.name);
    }
}

}  // namespace svxshelldialogs_test
