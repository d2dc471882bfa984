/*
 * Checks a slice view from the outside: it puts generated slices in a view, then reads back status
 * bar texts, signals, repaints and single pixels of the rendered frame. A test first fills the
 * stack with slices, models and items, then calls open() to build the window and show() to display
 * one slice. The image comes from a server while the event loop runs, so show() waits for it
 * before frames are read. Property changes made directly on an item need an explicit redraw, while
 * events sent through the event server must make the view repaint by itself.
 */
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>

#include "foundation/exception.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svximageserver.h"
#include "gui/framework/svxmodelevent.h"
#include "gui/framework/svxmodelitemevent.h"
#include "gui/framework/svxpreferences.h"
#include "gui/framework/svxpreferencesevent.h"
#include "gui/framework/svxsliceevent.h"
#include "gui/views/svxslicewidget.h"
#include "gui/views/svxslicewidgetcanvas.h"
#include "gui/views/svxslicewidgetmediator.h"
#include "gui/views/svxslicewidgetstatusbar.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagewriter.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/stack.h"
#include "tests/gui/views/viewfixture.h"
#include "tests/gui/windowtest.h"
#include "tests/stack/stackfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxslicewidget_test {

namespace {

using namespace viewfixture;
using stackfixture::addItem;
using stackfixture::addModel;
using stackfixture::Points;

// Expected colour wherever the image shows and no item covers it. The opacity test also uses its
// 100 as the lower layer of the blend.
const QColor grey(100, 100, 100);

// A stack whose slices show uniform grey TIFF files, a server, and a slice view.
class SliceViewTest : public testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body but still run TearDown(), at which
    // point no host exists.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override
    {
        // The host is null when a test stops before open(). Clearing first makes the view drop its
        // slice while the stack that it came from still exists.
        if (host) host->view->clear();
        // The view goes before the stack and the server because it was given references to both a
        // slice and the server.
        host.reset();
        stack.reset();
        server.reset();
    }

    StackSlice* addSlice(int width, int height) { return viewfixture::addGreySlice(*stack, dir, files, width, height); }
    // The canvas size fixes the zoom that the pixel tests build on: in a 100x100 canvas a 100x100
    // slice appears at zoom 1 and a 200x200 slice at 0.5.
    void open(QSize canvas)
    {
        host = std::make_unique<Host<SVXSliceWidget, SVXSliceWidgetStatusBar>>(canvas);
        host->view->setImageServer(*server);
    }
    // Needs open() first. A failing ASSERT leaves only this helper, and the calling test carries
    // on with its next line.
    void show(StackSlice& slice)
    {
        host->view->setSlice(slice);
        // qWaitFor keeps processing events while it polls, which lets the image arrive; it gives
        // up after 10 seconds.
        ASSERT_TRUE(QTest::qWaitFor([this] { return host->canvas().getImageProxy().hasImage(); }, 10000));
        // Handles what the arrival of the image has queued, so that later checks start from a
        // settled view.
        QApplication::processEvents();
    }
    // The cast is unchecked. It holds because the host is built around an SVXSliceWidget, and it
    // gives access to getSlice() and hasSlice().
    SVXSliceWidgetCanvas& canvas() { return static_cast<SVXSliceWidgetCanvas&>(host->canvas()); }

    // Declared first and so destroyed last: QTemporaryDir removes its directory when it is
    // destroyed, after the members that may still use the image files.
    QTemporaryDir dir;
    int files = 0;
    std::unique_ptr<SVXImageServer> server = std::make_unique<SVXImageServer>();
    std::unique_ptr<Stack> stack = std::make_unique<Stack>();
    std::unique_ptr<Host<SVXSliceWidget, SVXSliceWidgetStatusBar>> host;
};

// Polygons and polylines count as contours by item, point items by their vertices. The slice named
// full has 2 polygons and 1 polyline, hence 3 contours, and 4 + 5 = 9 points; the contours' own
// vertices are not added.
TEST_F(SliceViewTest, SliceInformationCountsContoursAndPoints)
{
    StackSlice* full = addSlice(50, 50);
    StackSlice* pointsOnly = addSlice(50, 50);
    StackSlice* empty = addSlice(50, 50);
    Model* contours = addModel(*stack, "contours", Polygon);
    Model* lines = addModel(*stack, "lines", Polyline);
    Model* points = addModel(*stack, "points", Polypoint);
    addItem(contours, full, {{1, 1}, {5, 1}, {5, 5}});
    addItem(contours, full, {{10, 10}, {15, 10}, {15, 15}});
    addItem(lines, full, {{20, 20}, {25, 20}});
    for (StackSlice* s : {full, pointsOnly}) {
        addItem(points, s, {{1, 1}, {2, 2}, {3, 3}, {4, 4}});
        addItem(points, s, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    }
    open(QSize(100, 100));
    EXPECT_EQ(host->statusBar->sliceInfo(), QString());
    expectProgramError([&] { host->view->getSlice(); }, "StackSlice& SVXSliceWidgetCanvas::getSlice()",
                       "No slice in this canvas");
    // The const reference selects the const overload, whose error names a different signature.
    const SVXSliceWidgetCanvas& constant = canvas();
    expectProgramError([&] { constant.getSlice(); }, "const StackSlice& SVXSliceWidgetCanvas::getSlice() const",
                       "No slice in this canvas");
    // A part with a count of zero is left out of the text, and a slice without items gives an
    // empty one.
    const struct {
        StackSlice* slice;
        QString text;
    } cases[] = {{full, "3 contour(s), 9 point(s)"}, {pointsOnly, "9 point(s)"}, {empty, ""}};
    for (const auto& c : cases) {
        show(*c.slice);
        EXPECT_EQ(&host->view->getSlice(), c.slice);
        EXPECT_EQ(host->statusBar->sliceInfo(), c.text);
        EXPECT_EQ(host->statusBar->imageSizeInfo(), QStringLiteral("50x50 [2 Kb]"));
    }
    host->view->clear();
    EXPECT_EQ(host->statusBar->sliceInfo(), QString());
    EXPECT_FALSE(canvas().hasSlice());

    // The mode actions close the tool bar, the last one checked.
    const QList<QAction*> actions = host->toolBar->actions();
    // Fatal on purpose, since the indices 8 to 10 below are valid only with this number of
    // actions. An action added ahead of them shifts all three.
    ASSERT_EQ(actions.size(), 11);
    EXPECT_EQ(actions[8]->text(), QStringLiteral("Display images only"));
    EXPECT_EQ(actions[9]->text(), QStringLiteral("Display items only"));
    EXPECT_EQ(actions[10]->text(), QStringLiteral("Display images and items"));
    EXPECT_TRUE(actions[10]->isChecked());
}

TEST_F(SliceViewTest, TheShownSliceIsNotReloaded)
{
    StackSlice* slice = addSlice(40, 30);
    open(QSize(100, 100));
    show(*slice);
    // Created after show(), so the first load is not counted and any signal must come from the
    // second setSlice().
    QSignalSpy changes(&host->canvas().getImageProxy(), &SVXImageProxy::imageChanged);
    host->view->setSlice(*slice);
    QApplication::processEvents();
    EXPECT_TRUE(host->canvas().getImageProxy().hasImage());
    EXPECT_EQ(changes.count(), 0);

    // A slice without image source changes nothing.
    StackSlice bare;
    // The call must fail before it changes the view: the next line still finds the earlier slice.
    EXPECT_THROW(host->view->setSlice(bare), ProgramError);
    EXPECT_EQ(&host->view->getSlice(), slice);
}

// Item events are judged by the slice the item lies on, model events by whether the model has an
// item on the shown slice. Here model has one there and elsewhere has not.
TEST_F(SliceViewTest, EventsRepaintOnlyForTheShownSlice)
{
    StackSlice* shown = addSlice(50, 50);
    StackSlice* other = addSlice(50, 50);
    Model* model = addModel(*stack, "m", Polygon);
    Model* elsewhere = addModel(*stack, "elsewhere", Polygon);
    ModelItem* here = addItem(model, shown, {{1, 1}, {9, 1}, {9, 9}});
    ModelItem* there = addItem(elsewhere, other, {{1, 1}, {9, 1}, {9, 9}});
    open(QSize(100, 100));
    show(*shown);
    PaintCounter paints(host->canvas());
    // Pending paints are flushed before the counter is reset, so that they are not credited to the
    // event under test. The second processEvents() delivers the paints it queued. Qt may merge
    // several updates into one paint, so the result is only whether there was any.
    const auto repaints = [&](auto&& send) {
        QApplication::processEvents();
        paints.count = 0;
        send();
        QApplication::processEvents();
        return paints.count > 0;
    };
    EXPECT_TRUE(repaints([&] { SVXModelItemVertexEvent e(*here); SVXEventServer::notifyEvent(e); }));
    EXPECT_TRUE(repaints([&] { SVXModelItemSelectEvent e(*here); SVXEventServer::notifyEvent(e); }));
    EXPECT_TRUE(repaints([&] { SVXModelItemAttributeEvent e(*here); SVXEventServer::notifyEvent(e); }));
    EXPECT_FALSE(repaints([&] { SVXModelItemVertexEvent e(*there); SVXEventServer::notifyEvent(e); }));
    EXPECT_FALSE(repaints([&] { SVXModelItemCreateEvent e(*there); SVXEventServer::notifyEvent(e); }));
    EXPECT_TRUE(repaints([&] { SVXModelPropertiesEvent e(*model); SVXEventServer::notifyEvent(e); }));
    EXPECT_FALSE(repaints([&] { SVXModelPropertiesEvent e(*elsewhere); SVXEventServer::notifyEvent(e); }));
    EXPECT_FALSE(repaints([&] { SVXModelDeleteEvent e(*elsewhere); SVXEventServer::notifyEvent(e); }));
    // A preferences event names no slice or model, so it repaints whatever is shown.
    EXPECT_TRUE(repaints([&] { SVXPreferencesEvent e; SVXEventServer::notifyEvent(e); }));
    EXPECT_FALSE(repaints([&] { SVXSliceImageCalibrationEvent e(*other); SVXEventServer::notifyEvent(e); }));

    // The calibration of the shown slice reaches the proxy.
    PixelCalibration calibration;
    calibration.setAspectRatio(2.0f);
    // Setting the calibration on the slice is only half of it; the view takes it over when the
    // event below arrives. An aspect ratio of 2 then gives a width factor of 1 / 2 = 0.5.
    shown->setPixelCalibration(calibration);
    EXPECT_TRUE(repaints([&] { SVXSliceImageCalibrationEvent e(*shown); SVXEventServer::notifyEvent(e); }));
    EXPECT_FLOAT_EQ(host->canvas().betaWidth(), 0.5f);

    // A new item on the shown slice counts at once.
    ModelItem* added = addItem(model, shown, {{20, 20}, {30, 20}, {30, 30}});
    EXPECT_TRUE(repaints([&] { SVXModelItemCreateEvent e(*added); SVXEventServer::notifyEvent(e); }));
    EXPECT_EQ(host->statusBar->sliceInfo(), QStringLiteral("2 contour(s)"));
}

// At zoom 1 every integer image coordinate is a canvas pixel centre: pixel (x, y)
// shows the symbol's image point (x, y).
TEST_F(SliceViewTest, SymbolsAreDrawnAtTheirSizes)
{
    StackSlice* slice = addSlice(100, 100);
    Model* points = addModel(*stack, "points", Polypoint);
    points->getItemProperties().setColor(rgb(0, 255, 0));
    points->getItemProperties().setPointSize(4);
    points->getItemProperties().setLineWidth(1);
    points->getItemProperties().setVertexSymbolFilling(true);
    ModelItem* item = addItem(points, slice, {{50, 50}});
    open(QSize(100, 100));
    show(*slice);
    ASSERT_FLOAT_EQ(host->canvas().getZoomFactor(), 1.0f);
    const QColor pen(0, 255, 0);
    // QColor::darker(200) halves the brightness, so the inside of a symbol can be told from its
    // outline and cross.
    const QColor fill = pen.darker(200);
    // Sets the symbol on the item itself and sends no event, hence the direct updateGL() before
    // the frame is read.
    const auto frameOf = [&](VertexSymbol symbol) {
        item->getProperties().setVertexSymbol(symbol);
        host->canvas().updateGL();
        return host->frame();
    };
    {
        // Side ceil(4 sqrt(pi)) = 8 from x - 4: outline at 46, inside 47 to 53.
        const QImage f = frameOf(CubeSymbol);
        EXPECT_TRUE(windowtest::near(f, 45, 47, grey, 2));
        EXPECT_TRUE(windowtest::near(f, 46, 47, pen, 2));
        for (int x = 47; x <= 53; ++x) EXPECT_TRUE(windowtest::near(f, x, 47, fill, 2)) << x;
        EXPECT_TRUE(windowtest::near(f, 47, 45, grey, 2));
        // The cross: x - 2 to x + 2 on the vertex's row, in the pen colour.
        for (int x = 48; x <= 52; ++x) EXPECT_TRUE(windowtest::near(f, x, 50, pen, 2)) << x;
        // Both pixels lie on the cross's axes but one step beyond its arms, which end at 48, so
        // the fill must show again.
        EXPECT_TRUE(windowtest::near(f, 47, 50, fill, 2));
        EXPECT_TRUE(windowtest::near(f, 50, 47, fill, 2));
    }
    {
        // Half-diagonal ceil(5.01) = 6: tips at 44 and 56.
        const QImage f = frameOf(DiamondSymbol);
        // The half-diagonal is 4 sqrt(pi / 2) = 5.01, which gives the diamond the area of a circle
        // of radius 4.
        EXPECT_TRUE(windowtest::near(f, 42, 50, grey, 2));
        EXPECT_TRUE(windowtest::near(f, 50, 42, grey, 2));
        EXPECT_TRUE(windowtest::near(f, 46, 50, fill, 2));
        EXPECT_TRUE(windowtest::near(f, 50, 46, fill, 2));
        // Offsets of 4 and 4 add up to 8, more than the half-diagonal of 6, so this pixel is
        // outside, although it is a corner of the cube's outline.
        EXPECT_TRUE(windowtest::near(f, 46, 46, grey, 2));
    }
    {
        // Circumradius 6: apex at y - 6, base at y + 3 from x - 5 to x + 5.
        const QImage f = frameOf(TetrahedronSymbol);
        EXPECT_TRUE(windowtest::near(f, 50, 42, grey, 2));
        // Two pixels left of and below the vertex: above the base at 53 and clear of the cross, so
        // it shows plain fill.
        EXPECT_TRUE(windowtest::near(f, 48, 52, fill, 2));
        EXPECT_TRUE(windowtest::near(f, 50, 55, grey, 2));
        EXPECT_TRUE(windowtest::near(f, 47, 45, grey, 2));
    }
    {
        // The circle in x - 4 ... x + 3.
        const QImage f = frameOf(SphereSymbol);
        EXPECT_TRUE(windowtest::near(f, 44, 49, grey, 2));
        EXPECT_TRUE(windowtest::near(f, 48, 48, fill, 2));
        // The corner of the circle's bounding box, where paint engines may differ: either the
        // image or the outline is accepted, with a wider tolerance.
        EXPECT_TRUE(windowtest::near(f, 46, 46, grey, 8) || windowtest::near(f, 46, 46, pen, 8));
        EXPECT_TRUE(windowtest::near(f, 56, 49, grey, 2));
    }
    {
        // A dot is the one pixel, without a cross.
        const QImage f = frameOf(DotSymbol);
        EXPECT_TRUE(windowtest::near(f, 50, 50, pen, 2) || windowtest::near(f, 50, 50, fill, 2));
        // This pixel and the next would be the ends of a cross's arms, so grey here proves that
        // none is drawn.
        EXPECT_TRUE(windowtest::near(f, 52, 50, grey, 2));
        EXPECT_TRUE(windowtest::near(f, 50, 48, grey, 2));
    }
}

TEST_F(SliceViewTest, ContourWidthsOpacityAndSelectionMarks)
{
    StackSlice* slice = addSlice(200, 200);
    Model* lines = addModel(*stack, "lines", Polyline);
    ModelItem* line = addItem(lines, slice, {{20, 100}, {180, 100}});
    open(QSize(100, 100));
    show(*slice);
    ASSERT_FLOAT_EQ(host->canvas().getZoomFactor(), 0.5f);
    const QColor red(255, 0, 0);
    // Counts the red pixels in one column of a fresh frame, which is the thickness of a horizontal
    // line there. Column 50 is midway between the end marks at 10 and 90, so they do not disturb
    // the count.
    const auto widthAt = [&](int column) {
        const QImage f = host->frame();
        int n = 0;
        for (int y = 0; y < f.height(); ++y) n += windowtest::near(f, column, y, red, 10);
        return n;
    };
    // Line width 1 at zoom 0.5: one device pixel; fully selected and highlighted: three.
    EXPECT_EQ(widthAt(50), 1);
    line->selection.set(true);
    SVXPreferences::setHighlightSelectedItems(true);
    host->canvas().updateGL();
    EXPECT_EQ(widthAt(50), 3);
    // The line stays selected, so the width falls back because of the preference alone. The
    // preference is static and would otherwise stay on for later tests in the same process.
    SVXPreferences::setHighlightSelectedItems(false);
    host->canvas().updateGL();
    EXPECT_EQ(widthAt(50), 1);
    // Marks in canvas pixels at floor(z (x + 0.5)): the start (10, 50) a yellow disc,
    // the end (90, 50) a white square in black outlines (one-pixel outlines
    // fall on either side of integer coordinates, by paint engine).
    const QImage f = host->frame();
    EXPECT_TRUE(windowtest::near(f, 13, 50, QColor(255, 255, 0), 2));
    EXPECT_TRUE(windowtest::near(f, 90, 50, QColor(255, 255, 255), 2));
    EXPECT_TRUE(windowtest::near(f, 93, 50, QColor(0, 0, 0), 2));
    EXPECT_TRUE(windowtest::near(f, 95, 50, grey, 2));
    // Removes the selection marks from the next frame.
    line->selection.set(false);

    // A filled point item at opacity 128 over the grey, then an opaque contour.
    Model* points = addModel(*stack, "points", Polypoint);
    points->getItemProperties().setColor(rgb(0, 0, 255));
    points->getItemProperties().setPointSize(20);
    points->getItemProperties().setVertexSymbol(CubeSymbol);
    points->getProperties().setSurfaceOpacity(128);
    addItem(points, slice, {{100, 60}});
    addItem(lines, slice, {{20, 140}, {180, 140}});
    host->canvas().updateGL();
    const QImage g = host->frame();
    const double a = 128.0 / 255.0;
    // The fill is the darkened blue, 127, laid over grey 100. With a = 0.502 this gives about (50,
    // 50, 114).
    const QColor blended(static_cast<int>(std::lround(100 * (1 - a))), static_cast<int>(std::lround(100 * (1 - a))),
                         static_cast<int>(std::lround(100 * (1 - a) + 127 * a)));
    // The point (100, 60) lands at (50, 30) on the canvas. The probe is off that row and column,
    // so it meets the fill and not the cross.
    EXPECT_TRUE(windowtest::near(g, 45, 26, blended, 3)) << g.pixelColor(45, 26).name().toStdString();
    // The line belongs to another model, so the opacity of the points must not carry over to it.
    EXPECT_TRUE(windowtest::near(g, 50, 70, red, 2));
}

// Two probes tell the modes apart: (50, 50) is on the line, (50, 20) is beside it. Without the
// image, the second shows the preferences' background colour.
TEST_F(SliceViewTest, CanvasModesChooseImagesItemsOrBoth)
{
    StackSlice* slice = addSlice(100, 100);
    Model* model = addModel(*stack, "m", Polyline);
    addItem(model, slice, {{10, 50}, {90, 50}});
    open(QSize(100, 100));
    show(*slice);
    QSignalSpy modes(&host->view->getMediator(), &SVXSliceWidgetMediator::canvasModeChanged);
    const QColor background = SVXPreferences::getImageCanvasBackgroundColor();
    const QColor red(255, 0, 0);

    host->view->getMediator().backgroundModeAction()->trigger();
    QImage f = host->frame();
    EXPECT_TRUE(windowtest::near(f, 50, 50, grey, 2));
    EXPECT_TRUE(windowtest::near(f, 50, 20, grey, 2));

    host->view->getMediator().foregroundModeAction()->trigger();
    f = host->frame();
    EXPECT_TRUE(windowtest::near(f, 50, 50, red, 2));
    EXPECT_TRUE(windowtest::near(f, 50, 20, background, 2));

    // Switches through the view instead of an action, and must still emit canvasModeChanged: the
    // spy expects three signals.
    host->view->setAllgroundMode();
    f = host->frame();
    EXPECT_TRUE(windowtest::near(f, 50, 50, red, 2));
    EXPECT_TRUE(windowtest::near(f, 50, 20, grey, 2));
    ASSERT_EQ(modes.size(), 3);
    EXPECT_EQ(modes[0].at(0).value<CanvasMode>(), BackgroundMode);
    EXPECT_EQ(modes[1].at(0).value<CanvasMode>(), ForegroundMode);
    EXPECT_EQ(modes[2].at(0).value<CanvasMode>(), AllgroundMode);
}

// Produces a picture without checking pixels. It combines a partly selected contour, with vertices
// 0 and 2 of 4, an unselected one, and points inside both.
TEST_F(SliceViewTest, ScreenshotOfASliceViewWithItems)
{
    StackSlice* slice = addSlice(160, 120);
    Model* contours = addModel(*stack, "contours", Polygon);
    Model* points = addModel(*stack, "points", Polypoint);
    points->getItemProperties().setColor(rgb(0, 200, 255));
    points->getItemProperties().setPointSize(3);
    ModelItem* contour = addItem(contours, slice, {{20, 20}, {80, 15}, {100, 60}, {40, 90}});
    contour->selection.set(true, 0, false);
    contour->selection.set(true, 2, false);
    addItem(contours, slice, {{110, 30}, {150, 30}, {150, 100}, {110, 100}});
    addItem(points, slice, {{60, 50}, {70, 55}, {130, 60}, {120, 80}});
    // Twice the slice's 160x120, so the proportions match.
    open(QSize(320, 240));
    show(*slice);
    windowtest::screenshot(host->window, QStringLiteral("views-slice"));
}

} // namespace

}  // namespace svxslicewidget_test
