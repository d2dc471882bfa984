/*
 * Drives the input delegates of an image canvas (pan, ruler, pixel information) with synthetic
 * events and checks origin, text, segment and active state. The send helpers return whether the
 * canvas consumed an event, so a false result means it was passed on. Tests build a host whose
 * mediator owns the route from canvas to delegates. Activation comes before the events that depend
 * on it: the space bar starts a pan, the ruler action starts a measurement. Expected positions
 * follow from dividing canvas coordinates by the zoom and adding the view origin, except while
 * panning, where the drag distance is added to the origin undivided.
 */
#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QContextMenuEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QScrollBar>

#include "foundation/exception.h"
#include "foundation/lengthunit.h"
#include "gui/framework/svxpreferences.h"
#include "gui/views/svximagewidgetmediatordelegate.h"
#include "gui/views/svximagewidgetmediatorpandelegate.h"
#include "gui/views/svximagewidgetmediatorpixelinfodelegate.h"
#include "gui/views/svximagewidgetmediatorrulerdelegate.h"
#include "imaging/colormap.h"
#include "imaging/pixelcalibration.h"
#include "tests/gui/views/viewfixture.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svximagewidgetdelegates_test {

namespace {

using namespace viewfixture;

TEST(SVXImageWidgetDelegates, ActivationMisuseIsReported)
{
    // The delegate is built by hand on the host's mediator, so the base class's state checks are
    // exercised without the pan or ruler overrides.
    ImageHost host;
    auto* delegate = new SVXImageWidgetMediatorDelegate(host.mediator());
    // A new delegate starts inactive, so deactivating it first is a program error. The matching
    // error for a double activation needs setActive(true) in between.
    expectProgramError([&] { delegate->deactivate(); }, "void SVXImageWidgetMediatorDelegate::deactivate()",
                       "Dectivating inactive delegate");
    delegate->setActive(true);
    EXPECT_TRUE(delegate->isActive());
    expectProgramError([&] { delegate->activate(); }, "void SVXImageWidgetMediatorDelegate::activate()",
                       "Activating already active delegate");
    // Destroyed while active: reported, not thrown.
    std::fflush(stderr);
    // Flushing before the capture keeps earlier buffered output out of the report, and flushing
    // after the delete gets the destructor's message into it.
    testing::internal::CaptureStderr();
    delete delegate;
    std::fflush(stderr);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Destructor called while delegate is active"), std::string::npos) << report;
    // Its filter went with it: the canvas still takes events.
    EXPECT_FALSE(sendKey(host.canvas(), QEvent::KeyPress, Qt::Key_A));

    // The ruler ignores a repeated activation.
    SVXImageWidgetMediatorRulerDelegate& ruler = *host.mediator().getRulerDelegate();
    ruler.activate();
    ruler.activate();
    EXPECT_TRUE(ruler.isActive());
    ruler.deactivate();
    // The test has not touched these two delegates, so this is their resting state: pixel
    // information runs from the start, while pan waits for the space bar.
    EXPECT_TRUE(host.mediator().getPixelInfoDelegate()->isActive());
    EXPECT_FALSE(host.mediator().getPanDelegate()->isActive());
    EXPECT_TRUE(host.mediator().getPanDelegate()->isBlocking());
}

TEST(SVXImageWidgetDelegates, SpaceBarInBestFitPassesOn)
{
    ImageHost host;
    auto image = ramp(100, 100);
    // The image is left in best fit, the state in which the space bar must not start a pan; the
    // pan test uses a zoomed host instead.
    host.show(*image);
    EXPECT_FALSE(sendKey(host.canvas(), QEvent::KeyPress, Qt::Key_Space));
    EXPECT_FALSE(host.mediator().getPanDelegate()->isActive());
}

TEST(SVXImageWidgetDelegates, PanFollowsTheDragWithAutoRepeat)
{
    ZoomedHost host;
    SVXImageWidgetCanvas& canvas = host.canvas();
    SVXImageWidgetMediatorPanDelegate& pan = *host.mediator().getPanDelegate();
    QSignalSpy views(host.view, &SVXImageWidget::viewChanged);

    EXPECT_TRUE(sendKey(canvas, QEvent::KeyPress, Qt::Key_Space));
    ASSERT_TRUE(pan.isActive());
    // Repeated presses pass on, repeated releases are swallowed without ending the pan.
    EXPECT_FALSE(sendKey(canvas, QEvent::KeyPress, Qt::Key_Space, true));
    // Auto-repeat sends release and press pairs while the key is held. Ending the pan on such a
    // release would break off the drag under the user's hand.
    EXPECT_TRUE(sendKey(canvas, QEvent::KeyRelease, Qt::Key_Space, true));
    EXPECT_TRUE(pan.isActive());
    // Other keys pass on; double clicks and context menus are swallowed.
    EXPECT_FALSE(sendKey(canvas, QEvent::KeyPress, Qt::Key_A));
    EXPECT_TRUE(sendMouse(canvas, QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), canvas.mapToGlobal(QPoint(5, 5)));
    // QWidget's default handler ignores a context menu event, so the accepted flag shows that
    // something took it before that handler.
    QApplication::sendEvent(&canvas, &menu);
    EXPECT_TRUE(menu.isAccepted());

    // 10 canvas pixels right and 4 down at zoom 2 move the origin by (10, 4) image pixels.
    EXPECT_TRUE(sendMouse(canvas, QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton));
    // The origin starts at (100, 100). The move from (50, 50) to (60, 54) adds (10, 4), giving
    // (110, 104); scroll bars and the viewChanged rectangle must agree with it.
    EXPECT_TRUE(sendMouse(canvas, QEvent::MouseMove, QPoint(60, 54), Qt::NoButton, Qt::LeftButton));
    EXPECT_EQ(canvas.getViewOrigin(), QPoint(110, 104));
    EXPECT_EQ(host.view->getHorizontalScrollBar().value(), 110);
    EXPECT_EQ(host.view->getVerticalScrollBar().value(), 104);
    ASSERT_FALSE(views.isEmpty());
    EXPECT_EQ(views.last().at(0).toRect().topLeft(), QPoint(110, 104));
    // Clamped at the maximum origin.
    EXPECT_TRUE(sendMouse(canvas, QEvent::MouseMove, QPoint(5000, 54), Qt::NoButton, Qt::LeftButton));
    // The drag asks for x = 100 + 4950 = 5050 and is held at 800, while y stays at 104 because it
    // is within its own limit.
    EXPECT_EQ(canvas.getViewOrigin(), QPoint(800, 104));
    EXPECT_TRUE(sendMouse(canvas, QEvent::MouseButtonRelease, QPoint(5000, 54), Qt::LeftButton, Qt::NoButton));

    // The real release ends the pan; then events pass on again.
    EXPECT_TRUE(sendKey(canvas, QEvent::KeyRelease, Qt::Key_Space));
    EXPECT_FALSE(pan.isActive());
    EXPECT_FALSE(sendMouse(canvas, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::LeftButton));
    EXPECT_EQ(canvas.getViewOrigin(), QPoint(800, 104));
}

TEST(SVXImageWidgetDelegates, PixelInformationPerDepth)
{
    Colormap map(4);
    // Entry i is (10i, 20i, 30i), so index 3 must read back as 30 60 90, with three different
    // values that would expose swapped channels.
    for (int i = 0; i < 4; ++i) {
        map.getRed()[i] = static_cast<unsigned char>(10 * i);
        map.getGreen()[i] = static_cast<unsigned char>(20 * i);
        map.getBlue()[i] = static_cast<unsigned char>(30 * i);
    }
    const struct {
        int depth;
        bool indexed;
        QString text;
    } cases[] = {
        {8, false, "X=3, Y=7, G=12"},
        {8, true, "X=3, Y=7, Idx=3, RGB=30 60 90"},
        {16, false, "X=3, Y=7, G=4660"},
        {24, false, "X=3, Y=7, RGB=1 2 3"},
        {32, false, "X=3, Y=7, RGB=1 2 3"},
    };
    for (const auto& c : cases) {
        ImageHost host(QSize(100, 100));
        Image image(10, 10, c.depth);
        // Pixel (3, 7) in rows of 10 without padding is sample 73. The other samples are not set,
        // so a wrong lookup is unlikely to give the expected text.
        const int at = 7 * 10 + 3;
        switch (c.depth) {
        case 8:
            image.getData()[at] = c.indexed ? 3 : 12;
            if (c.indexed) image.setColormap(map);
            break;
        case 16:
            // 0x1234 is 4660 in decimal, and its two bytes differ, so reading a single byte or the
            // wrong byte order would show.
            reinterpret_cast<unsigned short*>(image.getData())[at] = 0x1234;
            break;
        default:
            // Bytes 1, 2, 3 go to the start of the pixel: offset 219 at 24 bits, 292 at 32 bits,
            // where the fourth byte is left alone and must not appear in the text.
            for (int k = 0; k < 3; ++k) image.getData()[at * (c.depth / 8) + k] = static_cast<unsigned char>(k + 1);
        }
        host.show(image);
        ASSERT_FLOAT_EQ(host.canvas().getZoomFactor(), 10.0f);
        // Anywhere inside the displayed pixel.
        sendMouse(host.canvas(), QEvent::MouseMove, QPoint(35, 79), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(host.statusBar->pixelInfo(), c.text);
        // At zoom 10 the point (30, 70) is the top left corner of pixel (3, 7), so the lower
        // border belongs to the pixel just as (35, 79) does.
        sendMouse(host.canvas(), QEvent::MouseMove, QPoint(30, 70), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(host.statusBar->pixelInfo(), c.text);
    }
    // Outside the image, over the background beyond it: empty.
    ImageHost host(QSize(100, 60));
    // Best fit is limited by the height: 60 / 10 gives zoom 6, so the image covers 60 columns and
    // x = 90 lies beyond it. The first move fills the text, which proves that the second one
    // clears it.
    Image image(10, 10, 8);
    host.show(image);
    sendMouse(host.canvas(), QEvent::MouseMove, QPoint(2, 2), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(host.statusBar->pixelInfo().isEmpty());
    sendMouse(host.canvas(), QEvent::MouseMove, QPoint(90, 30), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(host.statusBar->pixelInfo(), QString());
}

TEST(SVXImageWidgetDelegates, RulerMeasuresOneSegment)
{
    ImageHost host(QSize(100, 100));
    auto ramped = ramp(10, 10);
    Image& image = *ramped;
    PixelCalibration calibration;
    calibration.setPixelWidth(0.5f);
    calibration.setPixelHeight(0.5f);
    // Both pixel sides are 0.5, so calibrated lengths are half the pixel lengths.
    host.mediator().setPixelCalibration(calibration);
    host.show(image);
    ASSERT_FLOAT_EQ(host.canvas().getZoomFactor(), 10.0f);
    SVXImageWidgetMediatorRulerDelegate& ruler = *host.mediator().getRulerDelegate();
    SVXImageWidgetCanvas& canvas = host.canvas();

    // Inactive: presses pass on.
    EXPECT_FALSE(sendMouse(canvas, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton));
    sendMouse(canvas, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    host.mediator().rulerAction()->trigger();
    ASSERT_TRUE(ruler.isActive());
    EXPECT_TRUE(sendMouse(canvas, QEvent::MouseButtonPress, QPoint(4, 6), Qt::LeftButton, Qt::LeftButton));
    ASSERT_TRUE(ruler.hasSegment());
    // Canvas positions are cut down to whole image pixels: (4, 6) at zoom 10 is pixel (0, 0), and
    // (35, 45) below is (3, 4).
    EXPECT_EQ(ruler.segmentStart(), QPoint(0, 0));
    EXPECT_TRUE(sendMouse(canvas, QEvent::MouseMove, QPoint(35, 45), Qt::NoButton, Qt::LeftButton));
    EXPECT_EQ(ruler.segmentEnd(), QPoint(3, 4));
    // The offsets 3 and 4 give length 5 in pixels; with calibration they are 1.5 and 2, which
    // gives 2.5.
    EXPECT_FLOAT_EQ(ruler.lineLength(false), 5.0f);
    EXPECT_FLOAT_EQ(ruler.lineLength(true), 2.5f);
    EXPECT_EQ(ruler.buildValueString(true),
              QStringLiteral("2.5 ") + QString::fromStdString(calibration.getLengthUnit().symbol()));
    EXPECT_EQ(ruler.buildValueString(false), QStringLiteral("[5 pixels]"));
    const QImage drawn = host.frame();
    // The line joins pixel centres: (0, 0) is drawn at (5, 5) and (3, 4) at (35, 45), so its
    // middle is at (20, 25).
    EXPECT_TRUE(windowtest::near(drawn, 20, 25, SVXPreferences::getSelectionColor(), 2));
    windowtest::screenshot(host.window, QStringLiteral("views-ruler"));

    // A second press starts a new segment.
    EXPECT_TRUE(sendMouse(canvas, QEvent::MouseButtonPress, QPoint(75, 15), Qt::LeftButton, Qt::LeftButton));
    EXPECT_EQ(ruler.segmentStart(), QPoint(7, 1));
    EXPECT_EQ(ruler.segmentEnd(), QPoint(7, 1));
    // Coinciding ends: drawn without ticks, no failure.
    host.frame();
    // The release ends the measurement.
    EXPECT_TRUE(sendMouse(canvas, QEvent::MouseButtonRelease, QPoint(75, 15), Qt::LeftButton, Qt::NoButton));
    // The release drops the segment and switches the ruler off, so the action must be triggered
    // again for another measurement.
    EXPECT_FALSE(ruler.hasSegment());
    EXPECT_FALSE(ruler.isActive());
    EXPECT_FALSE(sendMouse(canvas, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton));
    EXPECT_FALSE(ruler.hasSegment());
}

TEST(SVXImageWidgetDelegates, PanTakesPrecedenceOverTheRuler)
{
    ZoomedHost host;
    SVXImageWidgetCanvas& canvas = host.canvas();
    SVXImageWidgetMediatorRulerDelegate& ruler = *host.mediator().getRulerDelegate();
    // The ruler is activated before the pan, so the order of activation is not what gives the pan
    // its precedence.
    host.mediator().rulerAction()->trigger();
    ASSERT_TRUE(ruler.isActive());
    ASSERT_TRUE(sendKey(canvas, QEvent::KeyPress, Qt::Key_Space));
    // The press reaches the pan delegate first, which consumes it: no segment.
    EXPECT_TRUE(sendMouse(canvas, QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton));
    EXPECT_FALSE(ruler.hasSegment());
    EXPECT_TRUE(sendMouse(canvas, QEvent::MouseMove, QPoint(40, 50), Qt::NoButton, Qt::LeftButton));
    // Dragging 10 canvas pixels left takes x from 100 to 90, which the ruler positions below build
    // on.
    EXPECT_EQ(canvas.getViewOrigin(), QPoint(90, 100));
    sendMouse(canvas, QEvent::MouseButtonRelease, QPoint(40, 50), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(sendKey(canvas, QEvent::KeyRelease, Qt::Key_Space));
    // Once the space bar is up the ruler measures.
    EXPECT_TRUE(sendMouse(canvas, QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton));
    EXPECT_TRUE(ruler.hasSegment());
    // At zoom 2, canvas point (50, 50) is 25 image pixels into the view, counted from the panned
    // origin (90, 100).
    EXPECT_EQ(ruler.segmentStart(), QPoint(90 + 25, 100 + 25));
    // A delegate process()es an event as the canvas's filter would.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 50), QPointF(50, 50), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // Called directly, process() returns true for a consumed event, and the release ends the
    // measurement as it does through the canvas.
    EXPECT_TRUE(ruler.process(&release));
    EXPECT_FALSE(ruler.isActive());
}

TEST(SVXImageWidgetDelegates, ADisabledCanvasConsumesInput)
{
    ZoomedHost host;
    host.canvas().setEnabled(false);
    SVXImageWidgetMediatorDelegate& pan = *host.mediator().getPanDelegate();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // No space bar was pressed, so the press is consumed because the canvas is disabled and not
    // because a pan is running.
    EXPECT_TRUE(pan.process(&press));
}

} // namespace

}  // namespace svximagewidgetdelegates_test
