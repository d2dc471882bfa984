/*
 * Drives an image view through its mediator's actions and checks the resulting zoom, view origin,
 * scroll bars, status texts and drawn pixels. A host from the view fixture shows a test image,
 * which starts in best-fit mode. Many tests then set an in-between zoom on the canvas and trigger
 * a zoom action, which leaves best fit at a known round zoom; later steps rely on that order.
 * Scrolling and coordinate checks work in image pixels from the view origin, while frame checks
 * compare canvas pixels with values computed from the image.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>

#include "foundation/exception.h"
#include "gui/framework/svxpreferences.h"
#include "imaging/colormap.h"
#include "imaging/pixelcalibration.h"
#include "tests/gui/views/viewfixture.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svximagewidget_test {

namespace {

using namespace viewfixture;

TEST(SVXImageWidget, WithoutImageTheCommandsAreOffAndTheTextsEmpty)
{
    ImageHost host;
    SVXImageWidgetMediator& m = host.mediator();
    for (QAction* action : {m.zoomInAction(), m.zoomOutAction(), m.bestFitAction(), m.pageUpAction(),
                            m.pageDownAction(), m.pageRightAction(), m.pageLeftAction(), m.rulerAction()})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_EQ(host.statusBar->imageTypeInfo(), QString());
    EXPECT_EQ(host.statusBar->imageSizeInfo(), QString());
    EXPECT_EQ(host.statusBar->zoomInfo(), QString());
    // Asking for a server that was not set is reported as a program error, with the method's
    // signature as part of what is checked.
    expectProgramError([&] { m.getImageServer(); }, "SVXImageServer& SVXImageWidgetMediator::getImageServer()",
                       "This mediator has no image server");
    // The tool bar's entries in their order.
    QStringList texts;
    for (QAction* action : host.toolBar->actions()) texts << action->text();
    EXPECT_EQ(texts, QStringList({"Zoom in", "Zoom out", "Best fit", "Scroll up", "Scroll right", "Scroll down",
                                  "Scroll left", "Ruler"}));
    EXPECT_EQ(m.rulerAction()->toolTip(), QStringLiteral("Ruler\nPerforms interactive distance measurements"));
    EXPECT_EQ(host.canvas().actions().size(), 12);
}

// The second side is rounded to whole pixels first and the zoom then derived from it. For 300x200
// in 400x300 the width fills 400, the height 266.67 becomes 267, and 267 / 200 = 1.335 shows as
// 134%, where an unrounded fit would give 133%.
TEST(SVXImageWidget, BestFitFillsOneSideWithAWholeNumberOfPixels)
{
    // (image, canvas, zoom): the zoom fills one canvas side, the other side is r pixels.
    const struct {
        QSize image;
        QSize canvas;
        float zoom;
        QString text;
    } cases[] = {
        {{1000, 500}, {400, 400}, 200.0f / 500.0f, QStringLiteral(" 40%")},
        {{500, 1000}, {400, 400}, 200.0f / 500.0f, QStringLiteral(" 40%")},
        {{300, 200}, {400, 300}, 267.0f / 200.0f, QStringLiteral("134%")},
        {{64, 64}, {400, 300}, 300.0f / 64.0f, QStringLiteral("469%")},
    };
    for (const auto& c : cases) {
        ImageHost host(c.canvas);
        auto image = ramp(c.image.width(), c.image.height());
        host.show(*image);
        EXPECT_TRUE(host.canvas().isBestFitMode());
        EXPECT_FLOAT_EQ(host.canvas().getZoomFactor(), c.zoom) << c.image.width();
        EXPECT_EQ(host.canvas().computeMaxViewSize(), c.image);
        // Best fit shows the entire image, so there is nowhere to scroll to.
        EXPECT_EQ(host.canvas().computeMaxViewOrigin(), QPoint(0, 0));
        EXPECT_EQ(host.statusBar->zoomInfo(), c.text);
        EXPECT_FALSE(host.mediator().bestFitAction()->isEnabled());
    }
}

TEST(SVXImageWidget, PixelAspectRatioNarrowsTheShorterSide)
{
    ImageHost host;
    PixelCalibration calibration;
    calibration.setAspectRatio(2.0f);
    host.mediator().setPixelCalibration(calibration);
    // An aspect ratio of 2 is applied by halving the width (1 / 2) and leaving the height at 1,
    // not by doubling the height.
    EXPECT_FLOAT_EQ(host.canvas().betaWidth(), 0.5f);
    EXPECT_FLOAT_EQ(host.canvas().betaHeight(), 1.0f);
    // One pixel wide at aspect 2: the fitted width counts as one pixel, not zero.
    auto image = ramp(1, 100);
    host.show(*image);
    EXPECT_TRUE(std::isfinite(host.canvas().getZoomFactor()));
    // The height decides here: 400 canvas pixels / 100 image rows = 4.
    EXPECT_FLOAT_EQ(host.canvas().getZoomFactor(), 4.0f);
}

// Below 1 the ladder's steps are powers of two, above 1 whole numbers. Leaving best fit goes to
// the next step in the chosen direction: from 0.3 in to 0.5 or out to 0.25, from 2.6 in to 3 or
// out to 2.
TEST(SVXImageWidget, LeavingBestFitSnapsToTheLadder)
{
    const struct {
        float fitted;
        float in;
        float out;
    } cases[] = {{0.3f, 0.5f, 0.25f}, {0.7f, 1.0f, 0.5f}, {1.3f, 2.0f, 1.0f}, {2.6f, 3.0f, 2.0f}};
    for (const auto& c : cases) {
        for (bool in : {true, false}) {
            // A new host for each direction, because the first zoom action ends best-fit mode and
            // only that first action snaps.
            ImageHost host;
            auto image = ramp(1000, 500);
            host.show(*image);
            host.canvas().setZoomFactor(c.fitted);
            QAction* action = in ? host.mediator().zoomInAction() : host.mediator().zoomOutAction();
            action->trigger();
            EXPECT_FALSE(host.canvas().isBestFitMode());
            EXPECT_FLOAT_EQ(host.canvas().getZoomFactor(), in ? c.in : c.out) << c.fitted;
            // The bar shows outside best fit even when nothing is cut off: at 0.25 the 1000 pixel
            // wide image takes 250 of the canvas's 400.
            EXPECT_TRUE(host.view->getHorizontalScrollBar().isVisible());
            EXPECT_TRUE(host.mediator().bestFitAction()->isEnabled());
        }
    }
}

TEST(SVXImageWidget, ZoomLadderAndItsLimits)
{
    ImageHost host;
    auto image = ramp(1000, 500);
    host.show(*image);
    SVXImageWidgetMediator& m = host.mediator();
    // This first step leaves best fit. From then on a zoom in no longer snaps but moves relative
    // to the current value: below 1 it doubles, 0.75 to 1.5, and above 1 it adds one, 1.5 to 2.5.
    m.zoomInAction()->trigger();
    host.canvas().setZoomFactor(0.75f);
    m.zoomInAction()->trigger();
    EXPECT_FLOAT_EQ(host.canvas().getZoomFactor(), 1.5f);
    m.zoomInAction()->trigger();
    EXPECT_FLOAT_EQ(host.canvas().getZoomFactor(), 2.5f);
    EXPECT_EQ(host.statusBar->zoomInfo(), QStringLiteral("250%"));

    // One step below the upper limit of 64, where the zoom-in action must go off.
    host.canvas().setZoomFactor(63.0f);
    m.zoomInAction()->trigger();
    EXPECT_FLOAT_EQ(host.canvas().getZoomFactor(), 64.0f);
    EXPECT_FALSE(m.zoomInAction()->isEnabled());
    EXPECT_EQ(host.statusBar->zoomInfo(), QStringLiteral("6400%"));

    host.canvas().setZoomFactor(1.0f);
    // Zooming out from 1 halves five times down to 1/32, the lower limit. The action has to be
    // enabled before each step, since a disabled action ignores the trigger.
    for (float expected : {0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f}) {
        ASSERT_TRUE(m.zoomOutAction()->isEnabled());
        m.zoomOutAction()->trigger();
        EXPECT_FLOAT_EQ(host.canvas().getZoomFactor(), expected);
    }
    EXPECT_FALSE(m.zoomOutAction()->isEnabled());
    EXPECT_TRUE(m.zoomInAction()->isEnabled());

    // Back to best fit: bars hidden, zoom fitted again.
    m.bestFitAction()->trigger();
    EXPECT_TRUE(host.canvas().isBestFitMode());
    EXPECT_FLOAT_EQ(host.canvas().getZoomFactor(), 0.4f);
    EXPECT_FALSE(host.view->getHorizontalScrollBar().isVisible());
    EXPECT_EQ(host.statusBar->zoomInfo(), QStringLiteral(" 40%"));
}

// The size is width x height x bytes per pixel, divided by 1024 or 1024 x 1024, though the larger
// unit is already in use at 1000 and at 1,000,000 bytes. So 1000 bytes read "0 Kb" and 1,000,000
// bytes "0.954 Mb". Kb values are cut, not rounded: 20000 / 1024 = 19.5 gives 19. Mb values keep
// three significant digits.
TEST(SVXImageWidget, TypeAndSizeTexts)
{
    Colormap grey(256);
    grey.makeGrayscale();
    Colormap flag = Colormap::flag();
    const struct {
        int width, height, depth;
        const Colormap* map;
        QString type, size;
    } cases[] = {
        {512, 512, 8, nullptr, "8 bits", "512x512 [256 Kb]"},
        {2000, 2000, 24, nullptr, "RGB 24 bits", "2000x2000 [11.4 Mb]"},
        {999, 1, 8, nullptr, "8 bits", "999x1 [999 bytes]"},
        {1000, 1, 8, nullptr, "8 bits", "1000x1 [0 Kb]"},
        {1000, 1000, 8, nullptr, "8 bits", "1000x1000 [0.954 Mb]"},
        {100, 100, 16, nullptr, "16 bits", "100x100 [19 Kb]"},
        {10, 10, 32, nullptr, "RGB 32 bits", "10x10 [400 bytes]"},
        {16, 16, 8, &flag, "8 bits, indexed", "16x16 [256 bytes]"},
    };
    for (const auto& c : cases) {
        ImageHost host;
        Image image(c.width, c.height, c.depth);
        if (c.map) image.setColormap(*c.map);
        host.show(image);
        EXPECT_EQ(host.statusBar->imageTypeInfo(), c.type);
        EXPECT_EQ(host.statusBar->imageSizeInfo(), c.size);
    }
}

TEST(SVXImageWidget, PageScrollsStopAtTheEdges)
{
    ImageHost host;
    auto image = ramp(1000, 500);
    host.show(*image);
    SVXImageWidgetMediator& m = host.mediator();
    host.canvas().setZoomFactor(1.3f);
    m.zoomInAction()->trigger();
    ASSERT_FLOAT_EQ(host.canvas().getZoomFactor(), 2.0f);
    // 400 / 2 = 200 image pixels visible, centred on (500, 250).
    EXPECT_EQ(host.canvas().computeMaxViewSize(), QSize(200, 200));
    // Half of the 200 visible pixels lies on either side of the centre: 500 - 100 = 400 and 250 -
    // 100 = 150. The scroll maxima are image size minus visible size, 500 - 200 and 1000 - 200.
    EXPECT_EQ(host.canvas().getViewOrigin(), QPoint(400, 150));
    EXPECT_EQ(host.view->getVerticalScrollBar().maximum(), 300);
    EXPECT_EQ(host.view->getHorizontalScrollBar().maximum(), 800);

    QSignalSpy views(host.view, &SVXImageWidget::viewChanged);
    m.pageDownAction()->trigger();
    // A page is a third of the visible side, cut to whole pixels: 200 / 3 = 66, so 150 becomes
    // 216. Two more pages would reach 348 and stop at the maximum of 300.
    EXPECT_EQ(host.canvas().getViewOrigin(), QPoint(400, 216));
    EXPECT_EQ(host.view->getVerticalScrollBar().value(), 216);
    m.pageDownAction()->trigger();
    m.pageDownAction()->trigger();
    EXPECT_EQ(host.canvas().getViewOrigin(), QPoint(400, 300));
    EXPECT_FALSE(m.pageDownAction()->isEnabled());
    EXPECT_TRUE(m.pageUpAction()->isEnabled());
    ASSERT_FALSE(views.isEmpty());
    EXPECT_EQ(views.last().at(0).toRect(), QRect(400, 300, 200, 200));

    // Setting the origin directly on the canvas leaves the scroll bars and actions to be updated
    // by hand.
    host.canvas().setViewOrigin(QPoint(0, 0));
    m.updateScrollBars();
    m.updateActions();
    EXPECT_FALSE(m.pageUpAction()->isEnabled());
    EXPECT_FALSE(m.pageLeftAction()->isEnabled());
    // Repaints still pending from the move are delivered before counting starts, or they would be
    // counted against the scroll below.
    QApplication::processEvents();
    PaintCounter paints(host.canvas());
    views.clear();
    // Called directly because the action is disabled at the top edge. A scroll that cannot move
    // repaints nothing, yet still emits viewChanged once.
    m.pageScrollUp();
    QApplication::processEvents();
    EXPECT_EQ(host.canvas().getViewOrigin(), QPoint(0, 0));
    EXPECT_EQ(host.view->getVerticalScrollBar().value(), 0);
    EXPECT_EQ(paints.count, 0);
    EXPECT_EQ(views.size(), 1);

    m.pageRightAction()->trigger();
    EXPECT_EQ(host.canvas().getViewOrigin(), QPoint(66, 0));
    // A step is one image pixel, whatever the zoom: 66 - 1 = 65 across and 0 + 1 = 1 down.
    m.stepScrollLeft();
    m.stepScrollDown();
    EXPECT_EQ(host.canvas().getViewOrigin(), QPoint(65, 1));
    QApplication::processEvents();
    EXPECT_GT(paints.count, 0);
}

TEST(SVXImageWidget, ACanvasLargerThanTheImageShowsItWhole)
{
    ImageHost host;
    auto image = ramp(100, 50);
    host.show(*image);
    host.canvas().setZoomFactor(2.6f);
    host.mediator().zoomOutAction()->trigger();
    ASSERT_FLOAT_EQ(host.canvas().getZoomFactor(), 2.0f);
    // At zoom 2 the canvas could hold 200x200 image pixels, but the view size is limited to the
    // image's own 100x50.
    EXPECT_EQ(host.canvas().computeMaxViewSize(), QSize(100, 50));
    EXPECT_EQ(host.canvas().computeMaxViewOrigin(), QPoint(0, 0));
}

TEST(SVXImageWidget, ConversionsBetweenCanvasAndImage)
{
    ImageHost host;
    auto image = ramp(1000, 500);
    host.show(*image);
    host.canvas().setZoomFactor(2.6f);
    host.mediator().zoomInAction()->trigger();
    ASSERT_FLOAT_EQ(host.canvas().getZoomFactor(), 3.0f);
    host.mediator().setViewOrigin(QPoint(10, 20));
    SVXImageWidgetCanvas& c = host.canvas();
    EXPECT_EQ(c.convertToImagePosition(QPoint(0, 0)), QPoint(10, 20));
    // Whole-number division by the zoom: 10 + 8 / 3 = 12 and 20 + 9 / 3 = 23. The way back gives
    // the first canvas pixel of the 3x3 block, so (8, 9) returns as (6, 9).
    EXPECT_EQ(c.convertToImagePosition(QPoint(8, 9)), QPoint(12, 23));
    EXPECT_EQ(c.convertToCanvasPosition(QPoint(12, 23)), QPoint(6, 9));
    // 400 / 3 = 133.3, so a 134th column and row are partly visible and count as part of the view.
    // QRect's corners are inclusive, hence the + 133, and the centre lies half of 134 further on.
    EXPECT_EQ(c.currentView(), QRect(QPoint(10, 20), QPoint(10 + 133, 20 + 133)));
    EXPECT_EQ(c.viewCenter(), QPoint(10 + 67, 20 + 67));
    const Vector<int> v = SVXImageWidgetCanvas::convertToVectori(QPoint(4, -2));
    EXPECT_EQ(v[0], 4);
    EXPECT_EQ(v[1], -2);
}

// The frame against a rendering on the CPU of the pixel-zoom mapping: canvas pixel
// (u, v) shows image pixel (origin + floor(u / z), origin + floor(v / z)) at the levels.
TEST(SVXImageWidget, FramesShowThePixelZoomAtTheLevels)
{
    ImageHost host(QSize(120, 90));
    auto image = ramp(200, 100);
    host.show(*image);
    host.canvas().setZoomFactor(2.6f);
    host.mediator().zoomInAction()->trigger();
    ASSERT_FLOAT_EQ(host.canvas().getZoomFactor(), 3.0f);
    host.mediator().setViewOrigin(QPoint(17, 9));
    const float black = 0.25f;
    const float white = 0.75f;
    host.canvas().setBlackAndWhite(black, white);
    const QImage frame = host.frame();
    ASSERT_EQ(frame.size(), QSize(120, 90));
    int wrong = 0;
    // Starting at 1 in steps of 3 samples the middle of each 3x3 block, away from the borders
    // between image pixels.
    for (int v = 1; v < 90; v += 3) {
        for (int u = 1; u < 120; u += 3) {
            const int x = 17 + u / 3;
            const int y = 9 + v / 3;
            // The ramp's sample at (x, y). The view covers samples 44 to 170, so both values below
            // the black level, drawn as 0, and graded ones are compared.
            const float value = static_cast<float>((x + 3 * y) % 256) / 255.0f;
            const float mapped = std::clamp((value - black) / (white - black), 0.0f, 1.0f);
            const int expected = static_cast<int>(std::lround(mapped * 255.0f));
            // Mismatches are counted and checked once, as 1200 separate failures would be
            // unreadable.
            if (!windowtest::near(frame, u, v, QColor(expected, expected, expected), 2)) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);

    // A canvas beyond the image keeps the background.
    ImageHost small(QSize(120, 90));
    auto little = ramp(20, 10);
    small.show(*little);
    small.canvas().setZoomFactor(1.3f);
    small.mediator().zoomOutAction()->trigger();
    const QImage rest = small.frame();
    // At zoom 1 the image covers only the top-left 20x10 canvas pixels. (100, 80) lies outside it,
    // while (3, 0) shows the ramp's sample 3.
    EXPECT_TRUE(windowtest::near(rest, 100, 80, SVXPreferences::getImageCanvasBackgroundColor(), 1));
    EXPECT_TRUE(windowtest::near(rest, 3, 0, QColor(3, 3, 3), 1));
}

TEST(SVXImageWidget, SixteenBitAndIndexedFrames)
{
    ImageHost host(QSize(64, 64));
    Image deep(64, 64, 16);
    auto* samples = reinterpret_cast<unsigned short*>(deep.getData());
    for (int i = 0; i < 64 * 64; ++i) samples[i] = static_cast<unsigned short>(i % 64 * 1024);
    host.show(deep);
    // Image and canvas have the same size, so best fit is exactly 1 and canvas columns match image
    // columns in the checks below.
    ASSERT_FLOAT_EQ(host.canvas().getZoomFactor(), 1.0f);
    host.canvas().setBlackAndWhite(0.0f, 0.5f);
    const QImage frame = host.frame();
    // 1024 x / 65535 doubled: column 16 is half bright, beyond column 32 white.
    EXPECT_TRUE(windowtest::near(frame, 16, 5, QColor(128, 128, 128), 2));
    EXPECT_TRUE(windowtest::near(frame, 40, 5, QColor(255, 255, 255), 1));

    ImageHost indexed(QSize(64, 64));
    Image mapped(64, 64, 8);
    Colormap map(3);
    const unsigned char r[] = {10, 200, 0}, g[] = {20, 0, 0}, b[] = {30, 50, 255};
    for (int i = 0; i < 3; ++i) {
        map.getRed()[i] = r[i];
        map.getGreen()[i] = g[i];
        map.getBlue()[i] = b[i];
    }
    mapped.setColormap(map);
    // Columns 0 to 21 get index 0, 22 to 43 index 1 and 44 to 63 index 2, which stays within the
    // three map entries. The columns 5, 30 and 60 checked below fall in one band each.
    for (int i = 0; i < 64 * 64; ++i) mapped.getData()[i] = static_cast<unsigned char>(i % 64 / 22);
    indexed.show(mapped);
    const QImage colours = indexed.frame();
    EXPECT_TRUE(windowtest::near(colours, 5, 5, QColor(10, 20, 30), 2));
    EXPECT_TRUE(windowtest::near(colours, 30, 5, QColor(200, 0, 50), 2));
    EXPECT_TRUE(windowtest::near(colours, 60, 5, QColor(0, 0, 255), 2));
}

TEST(SVXImageWidget, ClearKeepsZoomAndModeAndEmptiesTheTexts)
{
    ImageHost host;
    auto image = ramp(1000, 500);
    host.show(*image);
    host.canvas().setZoomFactor(1.3f);
    host.mediator().zoomInAction()->trigger();
    // Created after the zoom step, so that the single signal expected is the one from clear, which
    // carries a null rectangle.
    QSignalSpy views(host.view, &SVXImageWidget::viewChanged);
    host.view->clear();
    EXPECT_FLOAT_EQ(host.canvas().getZoomFactor(), 2.0f);
    EXPECT_FALSE(host.canvas().isBestFitMode());
    EXPECT_EQ(host.canvas().getViewOrigin(), QPoint(0, 0));
    EXPECT_EQ(host.statusBar->zoomInfo(), QString());
    EXPECT_EQ(host.statusBar->imageSizeInfo(), QString());
    EXPECT_FALSE(host.mediator().zoomInAction()->isEnabled());
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views.first().at(0).toRect(), QRect());
}

TEST(SVXImageWidget, ScreenshotOfAnImageView)
{
    ImageHost host(QSize(300, 200));
    auto image = ramp(256, 128);
    host.show(*image);
    windowtest::screenshot(host.window, QStringLiteral("views-image"));
    host.canvas().setZoomFactor(1.3f);
    host.mediator().zoomInAction()->trigger();
    windowtest::screenshot(host.window, QStringLiteral("views-image-zoomed"));
}

std::unique_ptr<Image> uniform(int width, int height, unsigned char value)
{
    // One value throughout lets a single pixel tell which image a view has drawn.
    auto image = std::make_unique<Image>(width, height, 8);
    std::fill(image->getData(), image->getData() + image->dataLength(), value);
    return image;
}

// The views of one window share their GL resources: each still shows its own image, the
// last one after the first (whose context made the shared program) is gone, and a view
// of another window draws as well.
TEST(SVXImageWidget, ViewsOfOneWindowDrawTheirOwnImages)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    SVXImageWidget* views[2];
    // By reference, so that the new views are stored in the array. The window is their parent and
    // deletes those still alive at the end; deleting one earlier takes it out of the window.
    for (SVXImageWidget*& view : views) {
        view = new SVXImageWidget(&window);
        view->initialize();
        view->getCanvas().setFixedSize(QSize(60, 40));
        layout->addWidget(view);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto show = [](SVXImageWidget& view, Image& image) {
        SVXImageProxy& proxy = view.getCanvas().getImageProxy();
        proxy.setOriginalImageSize(QSize(image.getWidth(), image.getHeight()));
        proxy.setImage(image);
        QApplication::processEvents();
    };
    const auto frame = [](SVXImageWidget& view) {
        QApplication::processEvents();
        return view.getCanvas().grabFramebuffer();
    };
    auto dark = uniform(30, 20, 60);
    auto light = uniform(30, 20, 200);
    show(*views[0], *dark);
    show(*views[1], *light);
    // The 30x20 image fills the 60x40 canvas at zoom 2, and (30, 20) is its middle.
    EXPECT_TRUE(windowtest::near(frame(*views[0]), 30, 20, QColor(60, 60, 60), 2));
    EXPECT_TRUE(windowtest::near(frame(*views[1]), 30, 20, QColor(200, 200, 200), 2));

    delete views[0];
    // 200 / 255 = 0.78 lies above the white level of 0.5 and must turn white. The changed levels
    // show that the remaining view really draws again instead of returning its earlier picture.
    views[1]->getCanvas().setBlackAndWhite(0.0f, 0.5f);
    EXPECT_TRUE(windowtest::near(frame(*views[1]), 30, 20, QColor(255, 255, 255), 1));
    views[1]->getCanvas().setBlackAndWhite(0.0f, 1.0f);
    EXPECT_TRUE(windowtest::near(frame(*views[1]), 30, 20, QColor(200, 200, 200), 2));

    ImageHost other(QSize(60, 40));
    // The image is owned by the test, not by the deleted view, so it can be shown again.
    other.show(*dark);
    EXPECT_TRUE(windowtest::near(other.frame(), 30, 20, QColor(60, 60, 60), 2));
}

} // namespace

}  // namespace svximagewidget_test
