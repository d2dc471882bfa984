#include <utility>
#include <vector>

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxmodellistwidget.h"
#include "gui/framework/svxsliceevent.h"
#include "gui/framework/svxstacklistwidget.h"
#include "gui/rendering/svxrenderingmediator.h"
#include "gui/rendering/svxrenderingpaintergl.h"
#include "gui/rendering/svxrenderingwindow.h"
#include "gui/shell/svxmodeldialog.h"
#include "gui/shell/svxmodelexchangeactiondialog.h"
#include "gui/shell/svxmodelexchangedialog.h"
#include "gui/shell/svxpanorama.h"
#include "gui/shell/svxpanoramacanvas.h"
#include "gui/shell/svxpanoramaitem.h"
#include "gui/shell/svxrootsliceeditwidget.h"
#include "gui/shell/svxrootsliceeditwidgetmediator.h"
#include "gui/shell/svxrootstatusbar.h"
#include "gui/views/svximagewidgetcanvas.h"
#include "gui/views/svxoverviewwidget.h"
#include "gui/views/svxoverviewwidgetcanvas.h"
#include "gui/views/svxsliceeditwidgetstatusbar.h"
#include "gui/views/svxslicewidget.h"
#include "stack/modelitemproperties.h"
#include "stack/stacksliceselectioninfo.h"
#include "tests/gui/shell/modelfixture.h"
#include "tests/gui/shell/rootwindowfixture.h"
#include "tests/gui/views/viewfixture.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxmodeldeletionviews_test {

namespace {

using viewfixture::rgb;

// The pixels of a view's frame drawn now that are nearly pure red (the "cell"
// contours, red by default) or pure blue (the contour of "kept").
struct Inks {
    int red = 0;
    int blue = 0;
};

Inks inks(SVXImageWidgetCanvas& canvas)
{
    QApplication::processEvents();
    const QImage frame = canvas.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    Inks found;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++found.red;
            if (c.blue() > 200 && c.red() < 60 && c.green() < 60) ++found.blue;
        }
    return found;
}

void chooseStack(SVXStackListWidget& list, const SVXStack& stack)
{
    for (int r = 0; r < list.list().count(); ++r)
        if (list.list().item(r)->text() == QString::fromStdString(stack.getName())) {
            list.list().setCurrentRow(r);
            return;
        }
    ADD_FAILURE() << "no stack " << stack.getName();
}

// A main window on a stack of two slices, "cell" (red) with a contour on each and
// "kept" (blue, thick lines) with one on slice s1, s1 shown.
class ModelDeletionViewsTest : public roottest::RootWindowTest
{
protected:
    void SetUp() override
    {
        RootWindowTest::SetUp();
        window = &open();
        m().openStack(writeStack(QStringLiteral("views"), 2));
        stack = m().getStack();
        ASSERT_NE(stack, nullptr);
        cell = stack->getModel(stack->findModel(std::string("cell")));
        kept = modeltest::addModel(*stack, "kept", Polygon);
        kept->getItemProperties().setColor(rgb(0, 0, 255));
        kept->getItemProperties().setLineWidth(3);
        modeltest::addItem(*stack, kept, 0, {{20, 20}, {30, 20}, {30, 28}, {20, 28}});
        m().setSlice(*stack->getSlice(1));
        m().setSlice(*stack->getSlice(0));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (rendering) rendering->close();
        RootWindowTest::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    SVXRootMediator& m() { return window->getMediator(); }
    // The slice editor and the overview, by name.
    std::vector<std::pair<const char*, SVXImageWidgetCanvas*>> views()
    {
        return {{"slice editor", &window->sliceEditWidget().getCanvas()}, {"overview", &m().getOverview().getCanvas()}};
    }
    QString sliceInfo() { return window->statusBar().getSliceEditWidgetStatusBar().sliceInfo(); }
    SVXImageWidgetCanvas& thumbnail(int i)
    {
        return window->panorama().getItems().at(static_cast<std::size_t>(i))->getCanvas().getSliceWidget()->getCanvas();
    }
    int paintersOf(const Model* model)
    {
        int n = 0;
        for (int p = 0; p < rendering->mediator().numPainters(); ++p)
            if (rendering->mediator().painter(p).getModel() == model) ++n;
        return n;
    }

    SVXRootWindow* window = nullptr;
    SVXStack* stack = nullptr;
    Model* cell = nullptr;
    Model* kept = nullptr;
    QPointer<SVXRenderingWindow> rendering;
};

} // namespace

// "Delete" in the model dialog, confirmed: the slice editor, the overview and the
// 3-D window drop the model at once, the status bar no longer counts it, and the
// commands on a selection follow the selection that stays.
TEST_F(ModelDeletionViewsTest, AModelDeletedInTheDialogLeavesEveryViewAtOnce)
{
    QAction* overview = m().getAction(QStringLiteral("Display overview"));
    ASSERT_NE(overview, nullptr);
    overview->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m().getOverview()));
    rendering = SVXRenderingWindow::openWindow(*stack);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rendering.data()));
    // The contour of "cell" on s1 selected, as the selection tool does it.
    ModelItem& selected = *cell->getItem(0);
    ASSERT_EQ(selected.getSlice(), stack->getSlice(0));
    selected.selection.reset(selected.getSize());
    for (int i = 0; i < selected.getSize(); ++i) selected.selection.set(true, i, false);
    SVXSliceItemSelectionEvent selection(*stack->getSlice(0));
    StackSliceSelectionInfo info;
    info.setSlice(stack->getSlice(0));
    selection.setSelectionInfo(info);
    SVXEventServer::notifyEvent(selection);
    QAction* deleteSelection = window->sliceEditWidget().getMediator().deleteAction();
    ASSERT_TRUE(deleteSelection->isEnabled());

    for (const auto& [name, view] : views()) {
        SCOPED_TRACE(name);
        const Inks before = inks(*view);
        EXPECT_GT(before.red, 0);
        EXPECT_GT(before.blue, 0);
    }
    EXPECT_EQ(sliceInfo(), QStringLiteral("2 contour(s)"));
    EXPECT_EQ(paintersOf(cell), 1);

    QStringList asked;
    windowtest::answerModal<SVXModelDialog>([&asked](SVXModelDialog& dialog) {
        modeltest::selectRows(dialog.modelList(), {"cell"});
        windowtest::answerModal<QMessageBox>([&asked](QMessageBox& box) {
            asked << box.windowTitle();
            for (QAbstractButton* b : box.buttons())
                if (b->text() == QStringLiteral("Delete")) b->click();
        });
        dialog.deleteButton().click();
        windowtest::screenshot(dialog, QStringLiteral("model-dialog-after-deletion"));
        dialog.accept();
    });
    m().getAction(QStringLiteral("Edit models..."))->trigger();
    ASSERT_EQ(asked, QStringList{QStringLiteral("Confirm deletion")});
    ASSERT_EQ(stack->findModel(std::string("cell")), -1);

    for (const auto& [name, view] : views()) {
        SCOPED_TRACE(name);
        const Inks after = inks(*view);
        EXPECT_EQ(after.red, 0);
        EXPECT_GT(after.blue, 0);
    }
    EXPECT_EQ(sliceInfo(), QStringLiteral("1 contour(s)"));
    EXPECT_FALSE(deleteSelection->isEnabled());
    EXPECT_EQ(rendering->mediator().numPainters(), 1);
    EXPECT_EQ(paintersOf(kept), 1);
    windowtest::screenshot(*window, QStringLiteral("main-window-after-model-deletion"));
    windowtest::screenshot(m().getOverview(), QStringLiteral("overview-after-model-deletion"));
}

// "Replace" in the transfer dialog takes the destination's model away before its
// copy comes: the panorama's thumbnails of slices the copy has no item on drop the
// old contours as well.
TEST_F(ModelDeletionViewsTest, AModelReplacedByATransferLeavesThePanorama)
{
    SVXStack& source = modeltest::openStack("source", 2);
    Model* incoming = modeltest::addModel(source, "cell", Polygon);
    incoming->getItemProperties().setColor(rgb(0, 0, 255));
    modeltest::addItem(source, incoming, 0, {{40, 10}, {50, 10}, {50, 20}, {40, 20}});
    m().setStack(*stack);
    m().setSlice(*stack->getSlice(0));
    m().getAction(QStringLiteral("Display stack panorama"))->trigger();
    ASSERT_EQ(window->panorama().getItems().size(), 2u);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&thumbnail(1)));
    EXPECT_GT(inks(thumbnail(1)).red, 0);

    QStringList asked;
    windowtest::answerModal<SVXModelExchangeDialog>([&](SVXModelExchangeDialog& dialog) {
        chooseStack(dialog.leftStackList(), source);
        chooseStack(dialog.rightStackList(), *stack);
        modeltest::selectRows(dialog.leftModelList(), {"cell"});
        windowtest::answerModal<SVXModelExchangeActionDialog>([&asked](SVXModelExchangeActionDialog& question) {
            asked << question.windowTitle();
            question.replaceButton().click();
        });
        dialog.leftToRightButton().click();
        dialog.accept();
    });
    m().getAction(QStringLiteral("Transfer models..."))->trigger();
    ASSERT_EQ(asked.size(), 1);
    // The copy may take the address of the model it replaced: it is told by its colour.
    const int copy = stack->findModel(std::string("cell"));
    ASSERT_GE(copy, 0);
    ASSERT_EQ(stack->getModel(copy)->getItemProperties().getColor()[2], 255);
    ASSERT_EQ(stack->getModel(copy)->getNumItems(), 1);

    // s2 holds no item of the copy: only the deletion can have redrawn it.
    const Inks s2 = inks(thumbnail(1));
    EXPECT_EQ(s2.red, 0);
    const Inks s1 = inks(thumbnail(0));
    EXPECT_EQ(s1.red, 0);
    EXPECT_GT(s1.blue, 0);
    windowtest::screenshot(window->panorama(), QStringLiteral("panorama-after-model-replacement"));
}

} // namespace svxmodeldeletionviews_test
