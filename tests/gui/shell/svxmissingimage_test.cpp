#include <gtest/gtest.h>

#include <QtCore/QFileInfo>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include "gui/shell/svxrootstatusbar.h"
#include "gui/shell/svxstackerrordialog.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/shell/rootwindowfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxmissingimage_test {

// A stack whose slice image is missing is refused with a log that says which slice
// and which file, and the status bar does not go on saying that it is read.

namespace {

using roottest::RootWindowTest;

TEST_F(RootWindowTest, AMissingSliceImageRefusesTheStackNamingSliceAndFile)
{
    SVXRootWindow& window = open();
    const QString file = writeStack(QStringLiteral("gap"), 3);
    const QString missing = path(QStringLiteral("gap-2.tif"));
    ASSERT_TRUE(QFile::remove(missing));
    QString log;
    QString banner;
    windowtest::answerModal<SVXStackErrorDialog>([&](SVXStackErrorDialog& d) {
        log = d.logView().toPlainText();
        banner = d.bannerLabel().text();
        windowtest::screenshot(d, QStringLiteral("stack-error-dialog-missing-image"));
        d.okButton().click();
    });
    window.getMediator().openStack(file);
    EXPECT_EQ(numStacks(), 0);
    EXPECT_EQ(banner, "In " + file + ":");
    // The slice by its name, the file by its full path.
    EXPECT_TRUE(log.contains(QStringLiteral("\"s2\""))) << log.toStdString();
    EXPECT_TRUE(log.contains(QFileInfo(missing).absoluteFilePath())) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("\"s1\""))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("\"s3\""))) << log.toStdString();
    EXPECT_TRUE(log.endsWith(QStringLiteral("\nThe stack is not opened."))) << log.toStdString();
    const QString message = window.statusBar().messageArea().currentMessage();
    EXPECT_FALSE(message.startsWith(QStringLiteral("Reading"))) << message.toStdString();
    EXPECT_EQ(window.getMediator().getSlice(), nullptr);
}

} // namespace

}  // namespace svxmissingimage_test
