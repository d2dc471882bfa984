#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "gui/framework/svxmodellistwidget.h"
#include "gui/framework/svxsliceinsertiondeletionaction.h"
#include "gui/framework/svxstacklistwidget.h"
#include "gui/rendering/svxrenderingwindow.h"
#include "gui/shell/svxmodeldialog.h"
#include "gui/rendering/svxmodelitempaintergl.h"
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

// The names of the slices whose contours the window's painter of the model draws.
QStringList shownSlices(const SVXRenderingMediator& mediator, const Model& model)
{
    QStringList names;
    for (int p = 0; p < mediator.numPainters(); ++p) {
        const SVXRenderingPainterGL& painter = mediator.painter(p);
        if (painter.getModel() != &model) continue;
        for (int i = 0; i < painter.numItemPainters(); ++i)
            names << QString::fromStdString(painter.itemPainter(i).getItem()->getSlice()->getName());
    }
    return names;
}

// The model's extent along the slice axis as the window draws it and as a painter
// made now from the stack would.
std::pair<float, float> shownDepths(const SVXRenderingMediator& mediator)
{
    const BoundingBox<float> box = mediator.painter(0).boundingBox();
    return {box.getVertex1()[2], box.getVertex2()[2]};
}

std::pair<float, float> currentDepths(const Model& model)
{
    SVXRenderingPainterGL fresh;
    fresh.setModel(model);
    const BoundingBox<float> box = fresh.boundingBox();
    return {box.getVertex1()[2], box.getVertex2()[2]};
}

} // namespace

TEST_F(ReconstructCommandTest, SliceDeletionsAndInsertionsAndTheirUndoRebuildTheView)
{
    SVXRootWindow& window = open();
    SVXRootMediator& m = window.getMediator();
    m.openStack(writeStack(QStringLiteral("cut"), 3));
    SVXStack& stack = stackAt(0);
    ASSERT_EQ(m.getStack(), &stack);
    // Slices a spacing apart, each placed by the stack's spacing.
    stack.setDefaultSliceSpacing(2.0f);
    for (int i = 0; i < stack.getNumSlices(); ++i) stack.getSlice(i)->setStackDefaultPosition();
    stack.updateReconstruction();
    Model& cell = *stack.getModel(0);
    // Drawn contour by contour, so that the view tells which slices it shows.
    cell.getProperties().setRenderingMode(CurveRendering);
    QPointer<SVXRenderingWindow> rendering = SVXRenderingWindow::openWindow(stack);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rendering.data()));
    const SVXRenderingMediator& view = rendering->mediator();
    const QStringList all{"s1", "s2", "s3"};
    ASSERT_EQ(shownSlices(view, cell), all);
    const std::pair<float, float> three = shownDepths(view);
    EXPECT_EQ(three, std::make_pair(0.0f, 4.0f));

    // The last slice deleted through the command: its contour leaves the view, which
    // ends a slice lower.
    m.setLastSlice();
    m.getAction(QStringLiteral("Delete slice"))->trigger();
    ASSERT_EQ(stack.getNumSlices(), 2);
    EXPECT_EQ(shownSlices(view, cell), (QStringList{"s1", "s2"}));
    const std::pair<float, float> two = shownDepths(view);
    EXPECT_EQ(two, currentDepths(cell));
    EXPECT_EQ(two, std::make_pair(0.0f, 2.0f));
    QAction* undo = m.getAction(QStringLiteral("Undo"));
    QAction* redo = m.getAction(QStringLiteral("Redo"));
    undo->trigger();
    EXPECT_EQ(shownSlices(view, cell), all);
    EXPECT_EQ(shownDepths(view), three);
    redo->trigger();
    EXPECT_EQ(shownSlices(view, cell), (QStringList{"s1", "s2"}));
    EXPECT_EQ(shownDepths(view), two);
    undo->trigger();

    // A slice inserted before the first: the contours move up a spacing.
    const QString image = path(QStringLiteral("added.tif"));
    shelltest::writeImage(image, 64, 48);
    m.setFirstSlice();
    shelltest::answerFiles({image});
    m.getAction(QStringLiteral("Insert slice..."))->trigger();
    ASSERT_EQ(stack.getNumSlices(), 4);
    ASSERT_EQ(stack.getSlice(0)->getName(), "added");
    EXPECT_EQ(shownSlices(view, cell), all);
    const std::pair<float, float> moved = shownDepths(view);
    EXPECT_EQ(moved, currentDepths(cell));
    EXPECT_EQ(moved, std::make_pair(2.0f, 6.0f));
    undo->trigger();
    EXPECT_EQ(stack.getNumSlices(), 3);
    EXPECT_EQ(shownDepths(view), three);
    redo->trigger();
    EXPECT_EQ(shownDepths(view), moved);
    rendering->close();
}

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
