/*
 * Checks when the root window's "Normalize" action is enabled and that triggering it runs the
 * opener set on SVXRootMediator. That opener is static, so it outlives a test: TearDown() clears
 * it, then closes the windows the triggers left open. fusionWindows() finds those windows again,
 * for the checks and for the clean-up alike.
 */
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtGui/QAction>

#include "gui/normalisation/svxfusionwindow.h"
#include "tests/gui/shell/rootwindowfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxnormalizecommand_test {

namespace {

std::vector<SVXFusionWindow*> fusionWindows()
{
    std::vector<SVXFusionWindow*> found;
    // The top-level list holds hidden widgets too, so a window that is closed but not yet
    // destroyed must not count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<SVXFusionWindow*>(w); f && f->isVisible()) found.push_back(f);
    return found;
}

// Main windows whose "Normalize" opens normalisation windows, as the application's.
class NormalizeCommandTest : public roottest::RootWindowTest
{
protected:
    void SetUp() override
    {
        RootWindowTest::SetUp();
        QSettings().remove(QStringLiteral("fusionWindow"));
    }
    void TearDown() override
    {
        SVXRootMediator::setFusionOpener({});
        for (SVXFusionWindow* w : fusionWindows()) w->close();
        // No event loop runs here, so deletions that closing has posted are carried out now,
        // before the base fixture tears down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RootWindowTest::TearDown();
        QSettings().remove(QStringLiteral("fusionWindow"));
    }
};

} // namespace

TEST_F(NormalizeCommandTest, OpensANewWindowOnceTwoStacksAreOpen)
{
    SVXRootWindow& window = open();
    SVXRootMediator& m = window.getMediator();
    QAction* normalize = m.getAction(QStringLiteral("Normalize"));
    ASSERT_NE(normalize, nullptr);
    m.openStack(writeStack(QStringLiteral("first"), 2));
    SVXRootMediator::setFusionOpener([] { (new SVXFusionWindow)->show(); });
    // One stack is not enough.
    EXPECT_FALSE(normalize->isEnabled());
    m.openStack(writeStack(QStringLiteral("second"), 2));
    EXPECT_TRUE(normalize->isEnabled());
    // With both stacks still open, clearing or setting the opener must by itself switch the
    // action.
    SVXRootMediator::setFusionOpener({});
    EXPECT_FALSE(normalize->isEnabled());
    SVXRootMediator::setFusionOpener([] { (new SVXFusionWindow)->show(); });
    ASSERT_TRUE(normalize->isEnabled());

    normalize->trigger();
    ASSERT_EQ(fusionWindows().size(), 1u);
    SVXFusionWindow& opened = *fusionWindows().front();
    EXPECT_EQ(opened.parentWidget(), nullptr);
    EXPECT_EQ(opened.windowTitle(), "Normalization");
    // Each use opens another window.
    normalize->trigger();
    EXPECT_EQ(fusionWindows().size(), 2u);
}

}  // namespace svxnormalizecommand_test
