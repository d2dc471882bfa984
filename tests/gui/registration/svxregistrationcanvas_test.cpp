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

using namespace registrationtest;

namespace {

struct BlendCase {
    ImageTransparencyMode mode;
    int background;
    int foreground;
    int expected;
};

} // namespace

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

TEST_F(SVXRegistrationCanvasTest, ShowsBothSlicesAtOnePhysicalScale)
{
    StackBuilder builder;
    builder.add(512, 512, pattern, 2.0f, 1.0f);
    builder.add(512, 512, pattern);
    SVXRegistrationWindow* window = open(builder);
    SVXRegistrationCanvas& canvas = window->canvas();
    EXPECT_EQ(canvas.maxImageSize(), QSize(1536, 864));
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
    window->panel().transparencyBox().setCurrentIndex(1);
    emit window->panel().transparencyBox().activated(SubtractionMode);
    window->panel().button(QStringLiteral("Last")).click();
    canvas.setScale(30);
    canvas.drawImages();
    const QImage& display = canvas.displayImage();
    const QRect fm = canvas.foregroundConverter().getModel();
    const int px = (display.width() - 1) / 2 - (fm.left() + fm.right()) / 2;
    const int py = (display.height() - 1) / 2 - (fm.top() + fm.bottom()) / 2;
    int black = 0, other = 0;
    for (int y = std::max(0, py); y < std::min(display.height(), py + fm.height()); ++y)
        for (int x = std::max(0, px); x < std::min(display.width(), px + fm.width()); ++x)
            (display.scanLine(y)[x] == 0 ? black : other)++;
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
    EXPECT_EQ(canvas.foregroundConverter().getModel().width(), canvas.maxImageSize().height());
    window->toolBar().modeToolBar().bgfgClicked();
    ASSERT_NE(canvas.foregroundImage(), nullptr);
    const Image* loaded = canvas.foregroundImage();
    canvas.setCanvasMode(BackgroundMode);
    EXPECT_EQ(canvas.foregroundImage(), loaded);
}

TEST_F(SVXRegistrationCanvasTest, ASliceWithoutImageShowsTheErrorAndItsItems)
{
    StackBuilder builder;
    builder.add(200, 200, pattern);
    StackSlice* bare = builder.add(200, 200, pattern);
    SVXRegistrationWindow* window = open(builder);
    bare->setImageSource(std::unique_ptr<ImageSource>());
    SVXRegistrationCanvas& canvas = window->canvas();
    window->panel().button(QStringLiteral("First")).click();
    EXPECT_EQ(canvas.currentSlice(), bare);
    EXPECT_FALSE(canvas.isUpdating());
    EXPECT_EQ(canvas.foregroundImage(), nullptr);
    EXPECT_TRUE(window->statusBar().messageArea().currentMessage().contains(QStringLiteral("no image source")))
        << window->statusBar().messageArea().currentMessage().toStdString();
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
            const QColor c = canvasShot.pixelColor(x, y);
            green = green || (c.green() > 200 && c.red() < 50 && c.blue() < 50);
            blue = blue || (c.blue() > 200 && c.red() < 50 && c.green() < 50);
        }
    EXPECT_TRUE(green);
    EXPECT_TRUE(blue);
    canvas.setCanvasMode(ForegroundMode);
    windowtest::screenshot(canvas, QStringLiteral("registration-canvas-items-only"));
}
