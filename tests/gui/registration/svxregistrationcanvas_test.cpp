/*
 * Checks how the registration canvas blends, places, turns and redraws a slice over the one before
 * it. The first two tests ask a bare canvas for its blend formula and angle steps. The fixture's
 * tests mostly open a whole window on a built stack, drive it through panel buttons or mouse
 * events, and read back converters, images or the mediator's working registration; a slice has to
 * be chosen before images or placement can be checked. The last test rebuilds the display with
 * plainComposition from the canvas's own state, so drawImages has to run before the two are
 * compared.
 */
#include <climits>
#include <cmath>
#include <vector>

#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "gui/framework/svximagetransparencymodecombobox.h"
#include "gui/registration/svxregistrationpanel.h"
#include "gui/registration/svxregistrationtoolbar.h"
#include "gui/framework/svxmodetoolbar.h"
#include "stack/model.h"
#include "tests/gui/registration/registrationfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxregistrationcanvas_test {

using namespace registrationtest;

namespace {

struct BlendCase {
    ImageTransparencyMode mode;
    int background;
    int foreground;
    int expected;
};

} // namespace

// Odd sums and large products pin down the rounding: 255 and 0 average to 127, 10 and 21 to 15,
// and 255 * 255 = 65025 shifted right by 8 gives 254, not 255. Subtraction is listed in both
// orders because it is an absolute difference.
TEST(SVXRegistrationCanvasTable, FollowsEachModeFormula)
{
    SVXRegistrationCanvas canvas;
    const BlendCase cases[] = {
        {AdditionMode, 255, 0, 127},      {AdditionMode, 10, 21, 15},      {SubtractionMode, 10, 200, 190},
        {SubtractionMode, 200, 10, 190},  {MultiplicationMode, 255, 255, 254}, {MultiplicationMode, 128, 2, 1},
        {MinimumMode, 40, 30, 30},        {MaximumMode, 40, 30, 40},
    };
    for (const BlendCase& c : cases) {
        canvas.setTransparencyMode(c.mode);
        EXPECT_EQ(canvas.transparency(c.background, c.foreground), c.expected)
            << c.mode << " " << c.background << " " << c.foreground;
    }
    canvas.setTransparencyMode(SubtractionMode);
    for (int b = 0; b < 256; b += 17)
        for (int f = 0; f < 256; f += 13) EXPECT_EQ(canvas.transparency(b, f), canvas.transparency(f, b));
}

// An angle is cut down to a multiple of 0.1, which is delicate in float: a typed tenth may be
// stored slightly below its decimal value, and a bare floor would then drop it a whole step.
// Trying all 3600 steps of the turn catches that, while 1.37 and 359.99 show that a real excess is
// cut, not rounded.
TEST(SVXRegistrationCanvasAngle, CutsToTheStepBelowAndKeepsTypedSteps)
{
    SVXRegistrationCanvas canvas;
    // Every one-decimal angle typed stays at its own step.
    for (int tenth = 0; tenth < 3600; ++tenth) {
        const float typed = static_cast<float>(tenth / 10.0);
        ASSERT_FLOAT_EQ(canvas.actualAngle(typed), static_cast<float>(tenth) * 0.1f) << tenth;
    }
    EXPECT_FLOAT_EQ(canvas.actualAngle(1.37f), 1.3f);
    EXPECT_FLOAT_EQ(canvas.actualAngle(359.99f), 359.9f);
}

class SVXRegistrationCanvasTest : public RegistrationTest
{
};

// Pixels twice as wide as high make the first slice 1024 by 512 units, against 512 by 512 for the
// second. One factor serves both: 1536 / 1024 = 1.5 is smaller than 864 / 512 = 1.6875, so the
// width decides. Fitting each slice on its own would make the second 864 wide and no longer
// comparable.
TEST_F(SVXRegistrationCanvasTest, ShowsBothSlicesAtOnePhysicalScale)
{
    StackBuilder builder;
    builder.add(512, 512, pattern, 2.0f, 1.0f);
    builder.add(512, 512, pattern);
    SVXRegistrationWindow* window = open(builder);
    SVXRegistrationCanvas& canvas = window->canvas();
    EXPECT_EQ(canvas.maxImageSize(), QSize(1536, 864));
    // "First" is the first slice with a predecessor, index 1; slice 0 becomes its background.
    window->panel().button(QStringLiteral("First")).click();
    EXPECT_EQ(canvas.currentSlice(), builder.stack->getSlice(1));
    EXPECT_EQ(canvas.backgroundConverter().getModel(), QRect(0, 0, 1536, 768));
    EXPECT_EQ(canvas.foregroundConverter().getModel(), QRect(0, 0, 768, 768));
    ASSERT_NE(canvas.backgroundImage(), nullptr);
    EXPECT_EQ(canvas.backgroundImage()->getWidth(), 1536);
    EXPECT_EQ(canvas.backgroundImage()->getHeight(), 768);
    EXPECT_EQ(canvas.foregroundImage()->getWidth(), 768);
}

TEST_F(SVXRegistrationCanvasTest, IdenticalSlicesCancelUnderSubtraction)
{
    StackBuilder builder;
    builder.add(2, 300, 200, pattern);
    SVXRegistrationWindow* window = open(builder);
    SVXRegistrationCanvas& canvas = window->canvas();
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is emitted by hand.
    window->panel().transparencyBox().setCurrentIndex(1);
    emit window->panel().transparencyBox().activated(SubtractionMode);
    window->panel().button(QStringLiteral("Last")).click();
    canvas.setScale(30);
    canvas.drawImages();
    const QImage& display = canvas.displayImage();
    const QRect fm = canvas.foregroundConverter().getModel();
    // Top left corner of the foreground on the display, found by laying centre on centre in
    // integer arithmetic: a display 151 wide and a model from 0 to 99 give 75 - 49 = 26. No shift
    // enters because neither slice was given a registration.
    const int px = (display.width() - 1) / 2 - (fm.left() + fm.right()) / 2;
    const int py = (display.height() - 1) / 2 - (fm.top() + fm.bottom()) / 2;
    int black = 0, other = 0;
    for (int y = std::max(0, py); y < std::min(display.height(), py + fm.height()); ++y)
        for (int x = std::max(0, px); x < std::min(display.width(), px + fm.width()); ++x)
            (display.scanLine(y)[x] == 0 ? black : other)++;
    // Guards the next check, which would also pass on an empty overlap.
    EXPECT_GT(black, 1000);
    EXPECT_EQ(other, 0);
    // Outside the images the display stays white.
    EXPECT_EQ(display.scanLine(0)[0], 255);
}

TEST_F(SVXRegistrationCanvasTest, DragsShiftInSlicePixelsAndTurnBySteps)
{
    StackBuilder builder;
    builder.add(2, 512, 512, pattern);
    SVXRegistrationWindow* window = open(builder);
    SVXRegistrationCanvas& canvas = window->canvas();
    SVXRegistrationMediator& mediator = window->mediator();
    window->panel().button(QStringLiteral("First")).click();
    const QRect fm = canvas.foregroundConverter().getModel();
    // Slice pixels per display pixel, taking last column to last column. With a model 864 wide the
    // factor is 511 / 863, about 0.592, so 30 pixels to the right become 17.8, rounded to 18, and
    // 12 upwards become -7.
    const double toSlice = 511.0 / (fm.width() - 1);
    const QPoint centre = canvas.contentsRect().center();

    drag(canvas, Qt::LeftButton, centre, centre + QPoint(30, -12), 3);
    EXPECT_EQ(mediator.workingRegistration().getHorShift(), static_cast<int>(std::floor(30 * toSlice + 0.5)));
    EXPECT_EQ(mediator.workingRegistration().getVerShift(), -static_cast<int>(std::floor(12 * toSlice + 0.5)));
    EXPECT_EQ(window->panel().horShiftField().text().toInt(), mediator.workingRegistration().getHorShift());
    window->panel().button(QStringLiteral("Reset")).click();
    EXPECT_EQ(canvas.displayRegistration(), Registration());

    // A tiny turn far from the centre stays within one step: nothing is sent.
    QSignalSpy spy(&canvas, &SVXRegistrationCanvas::registrationChanged);
    drag(canvas, Qt::RightButton, centre + QPoint(200, 0), centre + QPoint(200, 0) + QPoint(0, 0), 1);
    send(canvas, QEvent::MouseButtonPress, centre + QPoint(300, 0), Qt::RightButton, Qt::RightButton);
    send(canvas, QEvent::MouseMove, centre + QPoint(300, 0), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(spy.count(), 0);

    // Up across the line left of the centre, where atan2 jumps: a small clockwise turn
    // (y grows downwards), each step dropping its overshoot.
    drag(canvas, Qt::RightButton, centre + QPoint(-200, 10), centre + QPoint(-200, -10), 4);
    const float angle = mediator.workingRegistration().getRotationAngle();
    // From 10 below the centre line to 10 above it is twice atan2(10, 200), about 5.72 degrees.
    // Each of the four moves may lose less than a step of 0.1, so the angle falls short by under
    // 0.4, within the 0.5 allowed, and must not run ahead of the pointer.
    const double pointer = 2 * std::atan2(10.0, 200.0) * 180.0 / M_PI;
    EXPECT_GT(angle, pointer - 0.5);
    EXPECT_LE(angle, pointer);
    // Mouse angles are whole steps.
    EXPECT_NEAR(angle * 10.0, std::round(angle * 10.0), 1e-3);
}

TEST_F(SVXRegistrationCanvasTest, ScaleKeepsTheRegistrationInSlicePixels)
{
    StackBuilder builder;
    builder.add(2, 400, 400, pattern);
    SVXRegistrationWindow* window = open(builder);
    SVXRegistrationCanvas& canvas = window->canvas();
    window->panel().button(QStringLiteral("First")).click();
    const Registration r(40, -20, 12.5f);
    canvas.setRegistration(r);
    QSignalSpy spy(&canvas, &SVXRegistrationCanvas::registrationChanged);
    const QRect before = canvas.foregroundConverter().getModel();
    canvas.setScale(40);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_LT(canvas.foregroundConverter().getModel().width(), before.width());
    // The canvas holds the shift in whole display pixels, so the way back may be off by one: with
    // a factor of 431 / 399, 40 becomes 43.2, is kept as 43 and returns as 39.8. The angle does
    // not depend on the scale and must come back unchanged.
    const Registration back = canvas.foregroundConverter().toWorld(canvas.displayRegistration());
    EXPECT_NEAR(back.getHorShift(), 40, 1);
    EXPECT_NEAR(back.getVerShift(), -20, 1);
    EXPECT_FLOAT_EQ(back.getRotationAngle(), 12.5f);
}

TEST_F(SVXRegistrationCanvasTest, ItemsOnlyLoadsNoImageUntilImagesAreShown)
{
    StackBuilder builder;
    builder.add(2, 200, 200, pattern);
    SVXRegistrationWindow* window = open(builder);
    SVXRegistrationCanvas& canvas = window->canvas();
    // Before any slice the mode changes load nothing.
    window->toolBar().modeToolBar().fgClicked();
    EXPECT_EQ(canvas.canvasMode(), ForegroundMode);
    EXPECT_EQ(canvas.foregroundImage(), nullptr);
    window->panel().button(QStringLiteral("First")).click();
    EXPECT_EQ(canvas.foregroundImage(), nullptr);
    EXPECT_EQ(canvas.backgroundImage(), nullptr);
    // Placement does not wait for the image: a square slice is limited by the height, so its model
    // is as wide as the limit is high.
    EXPECT_EQ(canvas.foregroundConverter().getModel().width(), canvas.maxImageSize().height());
    window->toolBar().modeToolBar().bgfgClicked();
    ASSERT_NE(canvas.foregroundImage(), nullptr);
    const Image* loaded = canvas.foregroundImage();
    canvas.setCanvasMode(BackgroundMode);
    // The same pointer shows that a mode change keeps a loaded image instead of reading it again.
    EXPECT_EQ(canvas.foregroundImage(), loaded);
}

TEST_F(SVXRegistrationCanvasTest, ASliceWithoutImageShowsTheErrorAndItsItems)
{
    StackBuilder builder;
    builder.add(200, 200, pattern);
    StackSlice* bare = builder.add(200, 200, pattern);
    SVXRegistrationWindow* window = open(builder);
    // Taken away only once the window is open, so that the failure comes when "First" asks for the
    // slice.
    bare->setImageSource(std::unique_ptr<ImageSource>());
    SVXRegistrationCanvas& canvas = window->canvas();
    window->panel().button(QStringLiteral("First")).click();
    EXPECT_EQ(canvas.currentSlice(), bare);
    EXPECT_FALSE(canvas.isUpdating());
    EXPECT_EQ(canvas.foregroundImage(), nullptr);
    EXPECT_TRUE(window->statusBar().messageArea().currentMessage().contains(QStringLiteral("no image source")))
        << window->statusBar().messageArea().currentMessage().toStdString();
    // The override cursor belongs to the whole application, so one left behind by the failed load
    // would outlast this window and reach later tests.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The automatic registration leaves it alone and says so.
    window->automaticPanel().runButton().click();
    EXPECT_EQ(bare->getRegistration(), Registration());
    EXPECT_TRUE(window->statusBar().messageArea().currentMessage().contains(QStringLiteral("not registered")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    windowtest::screenshot(*window, QStringLiteral("registration-window-missing-image"));
}

TEST_F(SVXRegistrationCanvasTest, ScreenshotsInSubtractionWithFramesAndItemsOnly)
{
    StackBuilder builder;
    builder.add(400, 300, blob(200, 150, 100, 40, 20));
    builder.add(400, 300, blob(210, 140, 100, 40, 30));
    Model* model = stackfixture::addModel(*builder.stack, "cell", Polygon);
    model->getItemProperties().setDefaults();
    stackfixture::addItem(model, builder.stack->getSlice(0), {{100, 100}, {300, 100}, {300, 200}, {100, 200}});
    stackfixture::addItem(model, builder.stack->getSlice(1), {{120, 80}, {320, 110}, {290, 210}, {110, 190}});
    SVXRegistrationWindow* window = open(builder);
    SVXRegistrationCanvas& canvas = window->canvas();
    window->panel().button(QStringLiteral("First")).click();
    window->panel().transparencyBox().setCurrentIndex(1);
    emit window->panel().transparencyBox().activated(SubtractionMode);
    window->panel().framesBox().setChecked(true);
    EXPECT_TRUE(canvas.framesEnabled());
    for (int i = 0; i < 4; ++i) window->panel().button(QStringLiteral("Smaller")).click();
    window->panel().angleField().setValue(8.0);
    EXPECT_FLOAT_EQ(window->mediator().workingRegistration().getRotationAngle(), 8.0f);
    const QImage shot = windowtest::screenshot(*window, QStringLiteral("registration-window-subtraction"));
    const QImage canvasShot = windowtest::screenshot(canvas, QStringLiteral("registration-canvas-subtraction"));
    // Green and blue frame lines are drawn.
    bool green = false, blue = false;
    for (int y = 0; y < canvasShot.height(); ++y)
        for (int x = 0; x < canvasShot.width(); ++x) {
            // Blended images are grey, with equal channels, so they can meet neither colour
            // condition.
            const QColor c = canvasShot.pixelColor(x, y);
            green = green || (c.green() > 200 && c.red() < 50 && c.blue() < 50);
            blue = blue || (c.blue() > 200 && c.red() < 50 && c.green() < 50);
        }
    EXPECT_TRUE(green);
    EXPECT_TRUE(blue);
    canvas.setCanvasMode(ForegroundMode);
    windowtest::screenshot(canvas, QStringLiteral("registration-canvas-items-only"));
}

namespace {

// Halves go up below zero too: -2.5 gives -2, where std::round gives -3. The exact pixel
// comparison depends on this.
int roundHalfUp(double x) { return static_cast<int>(std::floor(x + 0.5)); }

// Written out apart from the canvas, so that the comparison has a second source. A mode not listed
// gives -1, which no display byte equals, so it would show as a difference.
int blend(ImageTransparencyMode mode, int b, int f)
{
    switch (mode) {
    case AdditionMode: return (b + f) >> 1;
    case SubtractionMode: return std::abs(b - f);
    case MultiplicationMode: return (b * f) >> 8;
    case MinimumMode: return std::min(b, f);
    case MaximumMode: return std::max(b, f);
    }
    return -1;
}

// The canvas's display image computed pixel by pixel from its prepared images,
// placement and angle: white, the background at its offset, then every pixel of the
// turned outline's box (margin 2) that maps inside the foreground blended in.
struct Composition {
    std::vector<int> pixels;
    // Foreground pixels that landed on the display; zero means that the foreground lies wholly
    // outside it.
    int blended = 0;
};

// Takes the canvas as it stands, so call it after drawImages and before any further change. Both
// images are dereferenced unchecked and must be loaded. The background goes in first because each
// foreground pixel is blended with what already lies there.
Composition plainComposition(const SVXRegistrationCanvas& canvas)
{
    const int W = canvas.displayImage().width();
    const int H = canvas.displayImage().height();
    const Image& background = *canvas.backgroundImage();
    const Image& foreground = *canvas.foregroundImage();
    const QRect bm = canvas.backgroundConverter().getModel();
    const QRect fm = canvas.foregroundConverter().getModel();
    Composition display{std::vector<int>(static_cast<std::size_t>(W * H), 255)};
    const auto at = [&](int x, int y) -> int& { return display.pixels[static_cast<std::size_t>(y * W + x)]; };
    // The background ignores the registration and stays centred. Its offset is negative when it is
    // larger than the display, hence the bounds check on each pixel.
    const int ox = (W - 1) / 2 - (bm.left() + bm.right()) / 2;
    const int oy = (H - 1) / 2 - (bm.top() + bm.bottom()) / 2;
    for (int y = 0; y < background.getHeight(); ++y)
        for (int x = 0; x < background.getWidth(); ++x)
            if (ox + x >= 0 && ox + x < W && oy + y >= 0 && oy + y < H) at(ox + x, oy + y) = background.getPixels()[y][x];

    const int cx = (fm.left() + fm.right()) / 2;
    const int cy = (fm.top() + fm.bottom()) / 2;
    const int px = (W - 1) / 2 + canvas.displayRegistration().getHorShift() - cx;
    const int py = (H - 1) / 2 + canvas.displayRegistration().getVerShift() - cy;
    const double phi = canvas.actualAngle(static_cast<float>(canvas.keptAngle())) * M_PI / 180.0;
    const double c = std::cos(phi), s = std::sin(phi);
    // Corners lie one past the last pixel, at left + width, whereas QRect's right() is left +
    // width - 1.
    const int cornerX[4] = {fm.left(), fm.left() + fm.width(), fm.left() + fm.width(), fm.left()};
    const int cornerY[4] = {fm.top(), fm.top(), fm.top() + fm.height(), fm.top() + fm.height()};
    int qx1 = INT_MAX, qx2 = INT_MIN, qy1 = INT_MAX, qy2 = INT_MIN;
    for (int i = 0; i < 4; ++i) {
        const double dx = cornerX[i] - cx, dy = cornerY[i] - cy;
        const int x = cx + roundHalfUp(dx * c - dy * s), y = cy + roundHalfUp(dx * s + dy * c);
        qx1 = std::min(qx1, x);
        qx2 = std::max(qx2, x);
        qy1 = std::min(qy1, y);
        qy2 = std::max(qy2, y);
    }
    // The far corners being one past the edge, running to + 1 reaches as far beyond the last pixel
    // as - 2 does before the first. The box only has to be wide enough; the inside test below
    // decides what is blended.
    for (int y = qy1 - 2; y <= qy2 + 1; ++y) {
        if (py + y < 0 || py + y >= H) continue;
        for (int x = qx1 - 2; x <= qx2 + 1; ++x) {
            if (px + x < 0 || px + x >= W) continue;
            const double dx = x - cx, dy = y - cy;
            // The inverse turn, from display pixel back to source pixel, leaves no holes. The two
            // products are rounded separately: 0.4 and 0.4 give 0, while their sum 0.8 would round
            // to 1. Rounding once, or moving the minus sign inside the rounding, could pick
            // another source pixel and break the exact match.
            const int sx = cx + roundHalfUp(s * dy) + roundHalfUp(c * dx);
            const int sy = cy + roundHalfUp(c * dy) - roundHalfUp(s * dx);
            if (sx < fm.left() || sx > fm.right() || sy < fm.top() || sy > fm.bottom()) continue;
            int& b = at(px + x, py + y);
            b = blend(canvas.transparencyMode(), b, foreground.getPixels()[sy][sx]);
            ++display.blended;
        }
    }
    return display;
}

} // namespace

// The composition drawn at every repaint matches the plain per-pixel one exactly, with
// either image partly or wholly outside the display.
TEST_F(SVXRegistrationCanvasTest, CompositionMatchesThePlainPerPixelOne)
{
    StackBuilder builder;
    builder.add(157, 103, pattern);
    builder.add(127, 139, [](int x, int y) { return (x * x + 5 * y + 3 * x * y) % 251; }, 1.3f, 0.9f);
    builder.add(183, 95, [](int x, int y) { return (11 * x + y * y) % 256; });
    builder.finish();
    SVXRegistrationCanvas canvas;
    // Twenty more than the wanted 151 by 97 to cover the canvas's border; the size assertion below
    // stops the test if that no longer fits.
    canvas.resize(151 + 20, 97 + 20);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    ASSERT_EQ(canvas.displayImage().size(), QSize(151, 97));
    canvas.setScale(11);

    const ImageTransparencyMode modes[] = {AdditionMode, SubtractionMode, MultiplicationMode, MinimumMode,
                                           MaximumMode};
    const float angles[] = {0.0f, 7.3f, 90.0f, -33.0f};
    const QPoint shifts[] = {{0, 0}, {-90, 40}, {70, -65}, {3, 80}, {500, 0}};
    // Two slices, five modes, four angles and five shifts make 200 compositions. Slice 2 has slice
    // 1 as its background, so the sizes of both layers change between the rounds.
    for (int slice = 1; slice <= 2; ++slice) {
        canvas.setSlice(*builder.stack->getSlice(slice));
        ASSERT_NE(canvas.foregroundImage(), nullptr);
        for (const ImageTransparencyMode mode : modes)
            for (const float angle : angles)
                for (const QPoint& shift : shifts) {
                    canvas.setTransparencyMode(mode);
                    canvas.setRegistration(Registration(shift.x(), shift.y(), angle));
                    canvas.drawImages();
                    const Composition expected = plainComposition(canvas);
                    const QImage& display = canvas.displayImage();
                    // Counted, so that a bad case gives one message and not one for each pixel.
                    int differing = 0;
                    for (int y = 0; y < display.height(); ++y)
                        for (int x = 0; x < display.width(); ++x) {
                            const int want = expected.pixels[static_cast<std::size_t>(y * display.width() + x)];
                            differing += display.constScanLine(y)[x] != want;
                        }
                    EXPECT_EQ(differing, 0) << "slice " << slice << " mode " << mode << " angle " << angle << " shift "
                                            << shift.x() << "," << shift.y();
                    // Only the shift far to the right leaves nothing to blend.
                    EXPECT_EQ(expected.blended == 0, shift.x() == 500) << angle << " " << shift.x();
                }
    }
}

}  // namespace svxregistrationcanvas_test
