#include <memory>

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QScrollBar>

#include "gui/framework/svximageproxy.h"
#include "gui/framework/svximageserver.h"
#include "gui/shell/svxrootsliceeditwidget.h"
#include "gui/shell/svxrootsliceeditwidgetmediator.h"
#include "gui/views/svxoverviewwidget.h"
#include "gui/views/svxoverviewwidgetcanvas.h"
#include "gui/views/svxsliceeditwidgetstatusbar.h"
#include "imaging/image.h"
#include "stack/stack.h"
#include "tests/gui/views/viewfixture.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxrootsliceeditwidget_test {

namespace {

using RootHost = viewfixture::Host<SVXRootSliceEditWidget, SVXSliceEditWidgetStatusBar>;
using Root = SVXRootSliceEditWidgetMediator;

bool waitForImage(SVXImageWidgetCanvas& canvas)
{
    return QTest::qWaitFor([&canvas] { return canvas.getImageProxy().hasImage(); }, 10000);
}

// Root views on the shared server, an overview, and a stack of grey slices. The
// shared server is shut down after the views are gone.
class RootViewTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override
    {
        for (auto& host : hosts) host->view->clear();
        hosts.clear();
        if (overview) overview->clear();
        overview.reset();
        Root::shutdownImageServer();
        stack.reset();
    }
    RootHost& open(QSize canvas = QSize(200, 200))
    {
        hosts.push_back(std::make_unique<RootHost>(canvas));
        return *hosts.back();
    }
    StackSlice* addSlice(int width, int height) { return viewfixture::addGreySlice(*stack, dir, files, width, height); }
    // The overview wired to the root view as a main window wires them.
    SVXOverviewWidget& openOverview(RootHost& root)
    {
        overview = std::make_unique<SVXOverviewWidget>();
        overview->initialize();
        overview->setImageServer(root.view->getImageServer());
        QObject::connect(root.view, &SVXImageWidget::viewChanged, overview.get(), &SVXOverviewWidget::setLocalView);
        QObject::connect(overview.get(), &SVXOverviewWidget::localViewOriginChanged, root.view,
                         &SVXRootSliceEditWidget::setViewOrigin);
        overview->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(overview.get()));
        return *overview;
    }
    // The root view at zoom 1 with its origin at the slice's corner.
    void zoomOne(RootHost& root)
    {
        root.canvas().setBestFitMode(false, true);
        root.canvas().setZoomFactor(1.0f);
        root.view->setScrollBarVisible(true);
        root.mediator().updateScrollBars();
        root.view->setViewOrigin(QPoint(0, 0));
    }
    void drag(QWidget& canvas, QPoint from, QPoint to)
    {
        viewfixture::sendMouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        viewfixture::sendMouse(canvas, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        viewfixture::sendMouse(canvas, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    QTemporaryDir dir;
    int files = 0;
    std::unique_ptr<Stack> stack = std::make_unique<Stack>();
    std::vector<std::unique_ptr<RootHost>> hosts;
    std::unique_ptr<SVXOverviewWidget> overview;
};

// The second view and the overview get the image the first one read: the file is
// gone by then, so a second read would have ended without an image.
TEST_F(RootViewTest, ViewsOfOneSliceReadItsFileOnce)
{
    RootHost& first = open();
    RootHost& second = open();
    SVXImageServer& shared = Root::sharedImageServer();
    EXPECT_EQ(&first.view->getImageServer(), &shared);
    EXPECT_EQ(&second.view->getImageServer(), &shared);
    EXPECT_EQ(shared.getBaseSize(), QSize(0, 0));
    EXPECT_TRUE(shared.isAutoDelete());

    StackSlice* slice = addSlice(300, 200);
    first.view->setSlice(*slice);
    ASSERT_TRUE(waitForImage(first.canvas()));
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("s1.tif"))));

    second.view->setSlice(*slice);
    ASSERT_TRUE(waitForImage(second.canvas()));
    EXPECT_EQ(&second.canvas().getImageProxy().getImage(), &first.canvas().getImageProxy().getImage());
    EXPECT_EQ(second.canvas().getImageProxy().getImage().getWidth(), 300);

    SVXOverviewWidget& view = openOverview(first);
    view.setSlice(*slice);
    ASSERT_TRUE(waitForImage(view.getCanvas()));
    EXPECT_EQ(&view.getCanvas().getImageProxy().getImage(), &first.canvas().getImageProxy().getImage());
}

// A shut-down server cancels a read in progress; the next use makes a new one.
TEST_F(RootViewTest, ShutdownEndsTheSharedServerAndALaterUseMakesANewOne)
{
    StackSlice* big = addSlice(3000, 3000);
    {
        RootHost host;
        host.view->setSlice(*big);
        host.view->clear();
    }
    Root::shutdownImageServer();
    Root::shutdownImageServer();

    StackSlice* small = addSlice(40, 30);
    RootHost& root = open();
    root.view->setSlice(*small);
    ASSERT_TRUE(waitForImage(root.canvas()));
    EXPECT_EQ(root.canvas().getImageProxy().getImage().getHeight(), 30);
}

// Dragging the overview's box moves the main view, which answers with its view;
// beyond the slice's edge the main view clamps its origin and the box stops there.
TEST_F(RootViewTest, DraggingTheOverviewBoxMovesTheMainViewAndStopsAtTheEdge)
{
    RootHost& root = open(QSize(200, 150));
    StackSlice* slice = addSlice(400, 300);
    root.view->setSlice(*slice);
    ASSERT_TRUE(waitForImage(root.canvas()));
    SVXOverviewWidget& view = openOverview(root);
    view.setSlice(*slice);
    ASSERT_TRUE(waitForImage(view.getCanvas()));
    zoomOne(root);
    SVXOverviewWidgetCanvas& small = view.getCanvas();
    EXPECT_EQ(small.getLocalView(), QRect(0, 0, 200, 150));
    QSignalSpy views(root.view, &SVXImageWidget::viewChanged);

    const QPoint from = small.convertToCanvasPosition(QPoint(100, 75));
    const QPoint to = from + QPoint(40, 30);
    const QPoint step = small.convertToImagePosition(to) - small.convertToImagePosition(from);
    ASSERT_GT(step.x(), 0);
    ASSERT_GT(step.y(), 0);
    drag(small, from, to);
    EXPECT_EQ(root.canvas().getViewOrigin(), step);
    EXPECT_EQ(root.view->getHorizontalScrollBar().value(), step.x());
    EXPECT_EQ(root.view->getVerticalScrollBar().value(), step.y());
    EXPECT_EQ(small.getLocalView(), QRect(step, QSize(200, 150)));
    ASSERT_GE(views.count(), 1);
    EXPECT_EQ(views.last().at(0).toRect(), root.canvas().currentView());

    // Far beyond the bottom-right corner: the origin stops at (200, 150).
    drag(small, small.convertToCanvasPosition(small.getLocalView().center()), QPoint(555, 555));
    EXPECT_EQ(root.canvas().getViewOrigin(), QPoint(200, 150));
    EXPECT_EQ(small.getLocalView(), QRect(200, 150, 200, 150));
    // And beyond the top-left one: back to (0, 0).
    drag(small, small.convertToCanvasPosition(small.getLocalView().center()), QPoint(-400, -400));
    EXPECT_EQ(root.canvas().getViewOrigin(), QPoint(0, 0));
    EXPECT_EQ(small.getLocalView(), QRect(0, 0, 200, 150));
    QApplication::processEvents();
    windowtest::screenshot(view, QStringLiteral("overview-of-root-view"));
}

// With the main view fitted to the slice, the box covers the whole slice.
TEST_F(RootViewTest, BestFitMainViewBoxCoversTheSlice)
{
    RootHost& root = open(QSize(200, 150));
    StackSlice* slice = addSlice(400, 300);
    SVXOverviewWidget& view = openOverview(root);
    root.view->setSlice(*slice);
    ASSERT_TRUE(waitForImage(root.canvas()));
    ASSERT_TRUE(root.canvas().isBestFitMode());
    EXPECT_EQ(view.getCanvas().getLocalView(), QRect(0, 0, 400, 300));
    // Moving a fitted view changes nothing.
    root.view->setViewOrigin(QPoint(30, 40));
    EXPECT_EQ(view.getCanvas().getLocalView(), QRect(0, 0, 400, 300));
}

} // namespace

}  // namespace svxrootsliceeditwidget_test
