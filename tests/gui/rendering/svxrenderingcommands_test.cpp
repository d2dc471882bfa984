#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "gui/framework/svxmodellistwidget.h"
#include "gui/framework/svxstacklistwidget.h"
#include "gui/rendering/svxrenderingwindow.h"
#include "gui/shell/svxmodeldialog.h"
#include "gui/shell/svxrootbrowser.h"
#include "tests/gui/rendering/renderingfixture.h"
#include "tests/gui/shell/modelfixture.h"
#include "tests/gui/shell/rootwindowfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxrenderingcommands_test {

namespace {

std::vector<SVXRenderingWindow*> renderingWindows()
{
    std::vector<SVXRenderingWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<SVXRenderingWindow*>(w); r && r->isVisible()) found.push_back(r);
    return found;
}

// Main windows whose "Reconstruct" opens rendering windows, as the application's.
class ReconstructCommandTest : public roottest::RootWindowTest
{
protected:
    void SetUp() override
    {
        RootWindowTest::SetUp();
        QSettings().remove(QStringLiteral("renderingWindow"));
    }
    void TearDown() override
    {
        SVXRootMediator::setRenderingOpener({});
        RootWindowTest::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QSettings().remove(QStringLiteral("renderingWindow"));
    }
};

} // namespace

TEST_F(ReconstructCommandTest, OpensARenderingWindowOnTheCurrentStackThatClosesWithIt)
{
    SVXRootWindow& window = open();
    SVXRootMediator& m = window.getMediator();
    m.openStack(writeStack(QStringLiteral("other"), 2));
    m.openStack(writeStack(QStringLiteral("shown"), 3));
    SVXStack& stack = stackAt(1);
    ASSERT_EQ(m.getStack(), &stack);
    QAction* reconstruct = m.getAction(QStringLiteral("Reconstruct"));
    // Enabled by the current stack once the opener is given.
    EXPECT_FALSE(reconstruct->isEnabled());
    SVXRootMediator::setRenderingOpener([](SVXStack& s) { SVXRenderingWindow::openWindow(s); });
    EXPECT_TRUE(reconstruct->isEnabled());

    reconstruct->trigger();
    const std::vector<SVXRenderingWindow*> opened = renderingWindows();
    ASSERT_EQ(opened.size(), 1u);
    QPointer<SVXRenderingWindow> rendering = opened.front();
    EXPECT_EQ(rendering->parentWidget(), nullptr);
    EXPECT_EQ(rendering->mediator().getStack(), &stack);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(rendering.data()));
    windowtest::screenshot(*rendering, QStringLiteral("reconstructcommand"));

    // Independent of the main window: a second one beside it, the first untouched.
    reconstruct->trigger();
    ASSERT_EQ(renderingWindows().size(), 2u);

    // Closing the stack closes and deletes both; the other stack's window state holds.
    m.closeStack();
    QTRY_VERIFY_WITH_TIMEOUT(renderingWindows().empty(), 10000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(rendering.isNull());
    EXPECT_EQ(numStacks(), 1);

    // Without a current stack the command is disabled and does nothing.
    window.browser().getStackListWidget().clearSelected();
    m.closeAllStacks();
    EXPECT_EQ(m.getStack(), nullptr);
    EXPECT_FALSE(reconstruct->isEnabled());
    m.renderCurrentStack();
    EXPECT_TRUE(renderingWindows().empty());
}

TEST_F(ReconstructCommandTest, EditModelsRunsTheModelDialogOnTheWindowsStack)
{
    SVXStack& stack = modeltest::openStack("edited", 3);
    modeltest::addModel(stack, "first", Polygon);
    modeltest::addModel(stack, "second", Polypoint);
    QPointer<SVXRenderingWindow> rendering = SVXRenderingWindow::openWindow(stack);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rendering.data()));
    QAction* edit = nullptr;
    for (QAction* menu : rendering->menuBar().actions())
        if (menu->menu())
            for (QAction* a : menu->menu()->actions())
                if (a->text() == QStringLiteral("Edit models...")) edit = a;
    ASSERT_NE(edit, nullptr);

    QStringList seen;
    modeltest::ModalWatcher watcher;
    watcher.handler = [&](QWidget& modal) {
        seen << QString::fromLatin1(modal.metaObject()->className());
        EXPECT_EQ(modal.parentWidget(), nullptr);
        if (auto* dialog = qobject_cast<SVXModelDialog*>(&modal)) {
            EXPECT_EQ(modeltest::rows(dialog->modelList()), (QStringList{"first", "second"}));
        }
        static_cast<QDialog&>(modal).reject();
    };
    edit->trigger();
    EXPECT_EQ(seen, QStringList{"SVXModelDialog"});
    EXPECT_FALSE(rendering.isNull());
    rendering->close();
}

}  // namespace svxrenderingcommands_test
