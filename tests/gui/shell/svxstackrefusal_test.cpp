#include <string>

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include "gui/framework/svxsettings.h"
#include "gui/shell/svxstackerrordialog.h"
#include "gui/shell/svxstackio.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/shell/shellfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxstackrefusal_test {

using namespace shelltest;

namespace {

class StackRefusal : public ShellTest
{
protected:
    SVXStackIO io{nullptr};
};

} // namespace

// A text file renamed ".sdf", chosen in the open dialog: the error log says it is not
// a stack description, and no stack opens nor enters the recent files.
TEST_F(StackRefusal, ATextFileRenamedSdfIsRefusedWithItsReason)
{
    writeText(path("notes.sdf"), "Notes on the series\n\nSections cut at 40 um, stained, scanned at 20x.\n");
    const QStringList recent = SVXSettings::getRecentFilesList();
    answerFiles({path("notes.sdf")});
    QString banner, log;
    bool shown = false;
    windowtest::answerModal<SVXStackErrorDialog>([&](SVXStackErrorDialog& d) {
        shown = true;
        banner = d.bannerLabel().text();
        log = d.logView().toPlainText();
        windowtest::screenshot(d, "stack-error-dialog-not-a-stack");
        d.okButton().click();
    });
    EXPECT_EQ(io.openStack(), nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ(banner, "In " + path("notes.sdf") + ":");
    EXPECT_EQ(log, "Error: " + path("notes.sdf") + ": Not a stack description file.\nThe stack is not opened.");
    EXPECT_EQ(SVXStackServer::stackServer.getNumStacks(), 0);
    EXPECT_EQ(SVXSettings::getRecentFilesList(), recent);
}

}  // namespace svxstackrefusal_test
