/*
 * Drives a canvas that draws a list of painters with OpenGL and checks its fit, matrices, colours
 * and pixels. A typical case adds painters, calls initializeGL to fit the view to their boxes,
 * shows the canvas at a fixed size and draws a frame; a probe then holds the viewport, matrices
 * and lights it was drawn with. Expected numbers follow from the view radius R, 0.6 times the
 * diagonal of the painters' common box. Background settings pass from one canvas to the next
 * through QSettings, so the fixture removes them around its cases.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>

#include "tests/gui/windowtest.h"
#include "geometry/trimesh.h"
#include "geometry/vertices.h"
#include "render/trimeshpaintergl.h"
#include "render/verticespaintergl.h"
#include "viewerfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace viewercanvasgl_test {

using namespace viewerfixture;

namespace {

// A cube of edge a has the diagonal a * sqrt3, the length the view radius is derived from.
const double sqrt3 = std::sqrt(3.0);

// An unlit red square [-1, 1]^2 in the plane z = 0.
class SquarePainter : public PainterGL<float>
{
public:
    // The box is a cube although the square is flat: its diagonal 2 * sqrt3 gives the view radius
    // 0.6 * 3.46, about 2.08.
    BoundingBox<float> boundingBox() const override { return cube(-1.0f, 1.0f); }
    void glDraw() const override
    {
        // Unlit pixels get exactly (255, 0, 0), which the snapshot case compares with tolerance 0.
        // Lighting goes back on at the end for whatever the frame draws next.
        glDisable(GL_LIGHTING);
        glColor3ub(255, 0, 0);
        glBegin(GL_QUADS);
        glVertex3f(-1, -1, 0);
        glVertex3f(1, -1, 0);
        glVertex3f(1, 1, 0);
        glVertex3f(-1, 1, 0);
        glEnd();
        glEnable(GL_LIGHTING);
    }
};

BackgroundGL background(int r, int g, int b, bool gradient)
{
    BackgroundGL bg;
    bg.setColor(vec<int>({r, g, b}));
    bg.setGradientEnabled(gradient);
    return bg;
}

void expectBox(const BoundingBox<float>& box, float low, float high)
{
    // An invalid box ends the helper before its corners are read. The calling case goes on, since
    // ASSERT returns only from the function it stands in.
    ASSERT_TRUE(box.isValid());
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(box.getVertex1()[i], low, 1e-4) << i;
        EXPECT_NEAR(box.getVertex2()[i], high, 1e-4) << i;
    }
}

// Takes over the removal of stored keys from ViewerTest. Without it, a colour stored by one case
// would be the start colour of canvases in the next.
class ViewerCanvas : public ViewerTest
{
};

} // namespace

TEST(BackgroundGLValue, DefaultsAndColourCopy)
{
    BackgroundGL bg;
    EXPECT_EQ(bg.getColor(), vec<int>({85, 170, 255, 255}));
    EXPECT_TRUE(bg.isGradientEnabled());
    // Three components keep the alpha; four replace it.
    bg.setColor(vec<int>({1, 2, 3}));
    EXPECT_EQ(bg.getColor(), vec<int>({1, 2, 3, 255}));
    bg.setColor(vec<int>({4, 5, 6, 7}));
    EXPECT_EQ(bg.getColor(), vec<int>({4, 5, 6, 7}));

    ProjectionGL p;
    EXPECT_TRUE(p.isPerspective());
    EXPECT_FLOAT_EQ(p.getPerspectiveStrength(), 1.0f);
    p.setOrthographic();
    EXPECT_TRUE(p.isOrthographic());
    EXPECT_FALSE(p.isPerspective());
}

// The viewport is a square with the longer side as its edge, centred on the widget, so the scene
// keeps its proportions and is cut off along the shorter side. For 400 x 300 the lower offset is
// (300 - 400) / 2 = -50; for 301 x 300 the half pixel is cut to 0.
TEST_F(ViewerCanvas, SquareViewportIsSetInEveryFrame)
{
    struct Case {
        int w, h;
        std::array<GLint, 4> viewport;
    };
    for (const Case& c : {Case{400, 300, {0, -50, 400, 400}}, Case{300, 400, {-50, 0, 400, 400}},
                          Case{301, 300, {0, 0, 301, 301}}, Case{200, 200, {0, 0, 200, 200}}}) {
        ViewerCanvasGL canvas;
        ProbePainter probe;
        canvas.addPainter(probe);
        showCanvas(canvas, c.w, c.h);
        frame(canvas);
        ASSERT_GT(probe.draws, 0);
        EXPECT_EQ(probe.viewport, c.viewport) << c.w << " x " << c.h;
    }
}

// The common box runs from 0 to 30, so the centre is 15 although neither painter covers it. The
// scaling's excess over 100 percent is taken of the full edge and added on both sides: the default
// 110 adds 3 and gives -3 to 33, 150 adds 15 and gives -15 to 45.
TEST_F(ViewerCanvas, FitCentresOnTheUnionOfTheBoxes)
{
    ViewerCanvasGL canvas;
    ProbePainter a(1, true, cube(0, 10)), b(2, true, cube(20, 30));
    canvas.addPainter(a);
    canvas.addPainter(b);
    // Counts the refits: two by initializeGL and one by each of the two scalings make the final 4.
    QSignalSpy fitted(&canvas, &ViewerCanvasGL::boundingBoxChanged);
    canvas.initializeGL();
    ASSERT_EQ(fitted.count(), 1);
    EXPECT_EQ(canvas.getCenter(), vec<float>({15, 15, 15}));
    EXPECT_NEAR(canvas.getViewRadius(), 0.6 * 30 * sqrt3, 1e-4);
    EXPECT_NEAR(canvas.getViewRadius(), 31.17691, 1e-4);
    expectBox(canvas.getBoundingBoxPainter().getBoundingBox(), -3, 33);
    expectBox(fitted.at(0).at(0).value<BoundingBox<float>>(), -3, 33);

    // The scaling refits at once; radius and centre stay.
    canvas.setBoundingBoxScaling(100);
    EXPECT_EQ(fitted.count(), 2);
    expectBox(canvas.getBoundingBoxPainter().getBoundingBox(), 0, 30);
    EXPECT_NEAR(canvas.getViewRadius(), 31.17691, 1e-4);
    EXPECT_EQ(canvas.getCenter(), vec<float>({15, 15, 15}));
    canvas.setBoundingBoxScaling(150);
    expectBox(canvas.getBoundingBoxPainter().getBoundingBox(), -15, 45);

    // Without painters the view stays where it was and the box is empty.
    canvas.removePainters();
    canvas.initializeGL();
    EXPECT_EQ(fitted.count(), 4);
    EXPECT_FALSE(canvas.getBoundingBoxPainter().getBoundingBox().isValid());
    EXPECT_EQ(canvas.getCenter(), vec<float>({15, 15, 15}));
    EXPECT_NEAR(canvas.getViewRadius(), 31.17691, 1e-4);
}

// initializeGL fits to the painters as they are at that moment, so the case calls it again after
// each change and before it reads the box.
TEST_F(ViewerCanvas, RefitTakesInAddedShapesAndShapesSetAgain)
{
    ViewerCanvasGL canvas;
    Vertices<float> first(3, 2, 0, 0), second(3, 1, 0, 0);
    first[0] = vec<float>({0, 0, 0}), first[1] = vec<float>({10, 10, 10});
    second[0] = vec<float>({30, 30, 30});
    VerticesPainterGL<float> a, b;
    a.setShape(first);
    b.setShape(second);
    // At 100 percent the drawn box equals the union, so the expected corners are the vertices
    // themselves.
    canvas.setBoundingBoxScaling(100);
    canvas.addPainter(a);
    canvas.initializeGL();
    expectBox(canvas.getBoundingBoxPainter().getBoundingBox(), 0, 10);
    EXPECT_EQ(canvas.getCenter(), vec<float>({5, 5, 5}));

    canvas.addPainter(b);
    canvas.initializeGL();
    expectBox(canvas.getBoundingBoxPainter().getBoundingBox(), 0, 30);
    EXPECT_EQ(canvas.getCenter(), vec<float>({15, 15, 15}));

    // The first shape grows below the origin and is set again.
    first[0] = vec<float>({-10, -10, -10});
    a.setShape(first);
    canvas.initializeGL();
    expectBox(canvas.getBoundingBoxPainter().getBoundingBox(), -10, 30);
    EXPECT_NEAR(canvas.getViewRadius(), 0.6 * 40 * sqrt3, 1e-4);

    canvas.removePainter(b);
    canvas.initializeGL();
    expectBox(canvas.getBoundingBoxPainter().getBoundingBox(), -10, 10);
}

// A scene without extent has radius 0, which would give a projection window of no width. The
// matrices are then built as if the radius were 1, while getViewRadius still returns 0.
TEST_F(ViewerCanvas, SceneWithoutExtentStillProjects)
{
    struct Case {
        const char* name;
        BoundingBox<float> box;
        Vector<float> centre;
    };
    const BoundingBox<float> point(vec<float>({2, 3, 4}), vec<float>({2, 3, 4}));
    for (const Case& c : {Case{"empty boxes", BoundingBox<float>(), vec<float>({0, 0, 0})},
                          Case{"one point", point, vec<float>({2, 3, 4})}}) {
        ViewerCanvasGL canvas;
        ProbePainter probe(0, true, c.box);
        canvas.addPainter(probe);
        canvas.initializeGL();
        EXPECT_EQ(canvas.getViewRadius(), 0.0f) << c.name;
        EXPECT_EQ(canvas.getCenter(), c.centre) << c.name;
        ProjectionGL ortho;
        ortho.setOrthographic();
        canvas.setProjection(ortho);
        showCanvas(canvas, 200, 200);
        frame(canvas);
        // The window of radius 1: x and y from -1 to 1, depth -1 to 1.
        EXPECT_DOUBLE_EQ(probe.projection[0], 1.0) << c.name;
        EXPECT_DOUBLE_EQ(probe.projection[5], 1.0) << c.name;
        EXPECT_DOUBLE_EQ(probe.projection[10], -1.0) << c.name;
        ProjectionGL perspective;
        perspective.setPerspectiveStrength(1);
        canvas.setProjection(perspective);
        frame(canvas);
        // With radius 1 and strength 1 the near plane is at 5 and the camera at 6: 5 over a half
        // width of 1 gives 5, and for the point with z = 4 the translation is -6 - 4 = -10.
        EXPECT_DOUBLE_EQ(probe.projection[0], 5.0) << c.name;
        EXPECT_DOUBLE_EQ(probe.modelview[14], -6.0 - c.centre[2]) << c.name;
    }
}

// OpenGL returns matrices in column order, so indices 12 to 14 of the model-view matrix are the
// translation, and 10 and 14 of the projection hold the depth terms. The box 0 to 10 gives R of
// about 10.39.
TEST_F(ViewerCanvas, ProjectionMatrices)
{
    ViewerCanvasGL canvas;
    ProbePainter probe(0, true, cube(0, 10));
    canvas.addPainter(probe);
    canvas.initializeGL();
    const double r = canvas.getViewRadius();
    showCanvas(canvas, 200, 200);

    // Orthographic, zoom 2: x and y from -R/2 to R/2, depth -R to R.
    ProjectionGL ortho;
    ortho.setOrthographic();
    canvas.setProjection(ortho);
    canvas.setZoom(200);
    frame(canvas);
    // At zoom 2 the half width is R / 2, hence 2 / r on the diagonal. The depth of 2 R gives -2 /
    // (2 R) = -1 / r.
    const std::array<double, 16> expectedOrtho = {2 / r, 0, 0, 0, 0, 2 / r, 0, 0, 0, 0, -1 / r, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(probe.projection[i], expectedOrtho[i], 1e-6) << i;
    // The model-view matrix moves the centre (5, 5, 5) to the origin.
    EXPECT_NEAR(probe.modelview[12], -5, 1e-5);
    EXPECT_NEAR(probe.modelview[14], -5, 1e-5);

    // Perspective: near (6 - s) R, far (8 - s) R, camera at (7 - s) R.
    canvas.setZoom(100);
    struct Case {
        float s;
        // At zoom 1 the half width is R, so m0 is (6 - s) R / R = 6 - s. The camera value is its
        // distance from the scene's centre.
        double m0, m10, m14, camera;
    };
    // Strength 1 gives near 5 R and far 7 R, so the depth terms are -(7 + 5) / (7 - 5) = -6 and -2
    // * 7 * 5 * R / (7 - 5) = -35 R. Strength 3 stands last because the zoom loop below goes on
    // with it.
    for (const Case& c : {Case{1, 5, -6, -35 * r, 6 * r}, Case{5, 1, -2, -3 * r, 2 * r}, Case{3, 3, -4, -15 * r, 4 * r}}) {
        ProjectionGL p;
        p.setPerspectiveStrength(c.s);
        canvas.setProjection(p);
        frame(canvas);
        EXPECT_NEAR(probe.projection[0], c.m0, 1e-9) << c.s;
        EXPECT_NEAR(probe.projection[5], c.m0, 1e-9) << c.s;
        EXPECT_NEAR(probe.projection[10], c.m10, 1e-6) << c.s;
        EXPECT_NEAR(probe.projection[11], -1, 1e-12) << c.s;
        EXPECT_NEAR(probe.projection[14], c.m14, 1e-4) << c.s;
        EXPECT_EQ(probe.projection[15], 0) << c.s;
        EXPECT_NEAR(probe.modelview[14], -c.camera - 5, 1e-4) << c.s;
    }

    // A zoom of 0 % or below is taken as 1 %: the window stays finite.
    for (int percent : {0, -50}) {
        canvas.setZoom(percent);
        frame(canvas);
        EXPECT_FLOAT_EQ(canvas.getZoom(), 0.01f);
        EXPECT_TRUE(std::isfinite(probe.projection[0]));
        // Strength 3: near 3R over a window of half width R / 0.01.
        EXPECT_NEAR(probe.projection[0], 3 * 0.01, 1e-7);
    }
}

// Levels arrive as fractions of 255 in the colours of GL_LIGHT0, so 51 becomes 0.2 and 255 becomes
// 1.
TEST_F(ViewerCanvas, LightLevelsReachTheLight)
{
    ViewerCanvasGL canvas;
    ProbePainter probe;
    canvas.addPainter(probe);
    showCanvas(canvas, 100, 100);
    canvas.setAmbientLight(80);
    canvas.setDiffuseLight(255);
    canvas.setSpecularLight(51);
    frame(canvas);
    EXPECT_FLOAT_EQ(probe.ambient[0], 80.0f / 255.0f);
    EXPECT_FLOAT_EQ(probe.ambient[3], 1.0f);
    EXPECT_FLOAT_EQ(probe.diffuse[1], 1.0f);
    EXPECT_FLOAT_EQ(probe.specular[2], 0.2f);
}

// The gradient runs from the set colour in the top row to a third of it in the bottom row. Halfway
// down a channel is the mean of both, (85 + 28) / 2 = 56 for red.
TEST_F(ViewerCanvas, BackgroundGradientAndPlainColour)
{
    ViewerCanvasGL canvas;
    showCanvas(canvas, 300, 300);
    QImage frame = canvas.grabFramebuffer();
    EXPECT_TRUE(windowtest::near(frame, 150, 0, QColor(85, 170, 255), 2));
    EXPECT_TRUE(windowtest::near(frame, 150, 299, QColor(28, 56, 85), 2));
    EXPECT_TRUE(windowtest::near(frame, 10, 150, QColor((85 + 28) / 2, (170 + 56) / 2, (255 + 85) / 2), 3));

    canvas.setBackground(background(10, 20, 30, false));
    frame = canvas.grabFramebuffer();
    for (QPoint p : {QPoint(0, 0), QPoint(299, 299), QPoint(150, 150)})
        EXPECT_EQ(frame.pixelColor(p), QColor(10, 20, 30)) << p.x() << ", " << p.y();
}

// The largest channel decides the box colour: from 127 on the box is black, below that white. So
// (0, 0, 127) gives black, while (126, 126, 126) gives white despite its larger sum.
TEST_F(ViewerCanvas, BoxColourFollowsTheBackgroundAndIsStored)
{
    ViewerCanvasGL canvas;
    // Without a stored colour the box starts white although the default background has a channel
    // of 255. The colour rule comes in with setBackground or with a stored colour.
    EXPECT_EQ(canvas.getBoundingBoxPainter().getColor(), vec<int>({255, 255, 255}));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("viewerCanvas/background/color")));
    struct Case {
        int r, g, b;
        int box;
    };
    for (const Case& c : {Case{255, 255, 0, 0}, Case{0, 0, 100, 255}, Case{127, 0, 0, 0}, Case{0, 0, 127, 0},
                          Case{126, 126, 126, 255}}) {
        canvas.setBackground(background(c.r, c.g, c.b, false));
        EXPECT_EQ(canvas.getBoundingBoxPainter().getColor(), vec<int>({c.box, c.box, c.box})) << c.r << c.g << c.b;
        EXPECT_EQ(canvas.getScaleBarPainter().getColor(), vec<int>({255, 255, 255}));
        const QSettings settings;
        EXPECT_EQ(settings.value(QStringLiteral("viewerCanvas/background/color")).value<QColor>(),
                  QColor(c.r, c.g, c.b, 255));
        EXPECT_FALSE(settings.value(QStringLiteral("viewerCanvas/background/gradient")).toBool());
    }

    // A new canvas starts from the stored background.
    canvas.setBackground(background(200, 100, 50, true));
    ViewerCanvasGL next;
    EXPECT_EQ(next.getBackground().getColor(), vec<int>({200, 100, 50, 255}));
    EXPECT_TRUE(next.getBackground().isGradientEnabled());
    EXPECT_EQ(next.getBoundingBoxPainter().getColor(), vec<int>({0, 0, 0}));

    // A stored value that is no colour turns into black, written back.
    QSettings().setValue(QStringLiteral("viewerCanvas/background/color"), QStringLiteral("no colour"));
    ViewerCanvasGL dark;
    EXPECT_EQ(dark.getBackground().getColor(), vec<int>({0, 0, 0, 255}));
    EXPECT_EQ(dark.getBoundingBoxPainter().getColor(), vec<int>({255, 255, 255}));
    // An invalid QColor also reads as (0, 0, 0) but does not equal a valid black, so this fails
    // unless a real colour has replaced the text.
    EXPECT_EQ(QSettings().value(QStringLiteral("viewerCanvas/background/color")).value<QColor>(), QColor(0, 0, 0));
}

// Transparent painters blend with what is already in the frame, so the opaque ones come first and
// fill the depth buffer. The transparent pass leaves that buffer unwritten, so one transparent
// surface does not block another drawn later behind it. Within each group the list order holds.
TEST_F(ViewerCanvas, OpaquePaintersBeforeTransparentOnesInListOrder)
{
    std::vector<Draw> log;
    ProbePainter t1(1, false, {}, &log), o2(2, true, {}, &log), t3(3, false, {}, &log), o4(4, true, {}, &log);
    ViewerCanvasGL canvas;
    canvas.setPainters({&t1, &o2, &t3, &o4});
    showCanvas(canvas, 100, 100);
    // Showing the canvas may already have drawn frames, whose entries would come before those
    // under test.
    log.clear();
    frame(canvas);
    ASSERT_EQ(log.size(), 4u);
    const int order[] = {2, 4, 1, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(log[i].id, order[i]);
        const bool transparent = i >= 2;
        EXPECT_EQ(log[i].blend, transparent) << log[i].id;
        EXPECT_EQ(log[i].depthMask, !transparent) << log[i].id;
    }

    // One painter twice is drawn twice; removing it takes out both entries.
    canvas.setPainters({&o2, &o2, &t1, &o2});
    log.clear();
    frame(canvas);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].id, 2);
    EXPECT_EQ(log[1].id, 2);
    EXPECT_EQ(log[2].id, 2);
    EXPECT_EQ(log[3].id, 1);
    canvas.removePainter(o2);
    ASSERT_EQ(canvas.getPainters().size(), 1u);
    EXPECT_EQ(canvas.getPainters()[0], &t1);
    canvas.addPainter(o4);
    canvas.addPainter(o4);
    canvas.removePainter(o4);
    EXPECT_EQ(canvas.getPainters().size(), 1u);
}

// The pixel at (0, 0) is the reference, and the image shrinks to the smallest rectangle around the
// pixels that differ from it. In the block case these span columns 4 to 9 and rows 2 to 6, which
// makes {4, 2, 6, 5}. If none differ, the image stays whole.
TEST(ViewerCanvasCrop, CutsToWhatDiffersFromTheCornerPixel)
{
    struct Case {
        const char* name;
        QSize size;
        std::vector<QPoint> others;
        QRect expected;
    };
    // The right edge case shows that the last row and column are searched too. In the last case
    // the painted pixel is the reference itself, so the other 47 differ and span the whole 8 x 6
    // image.
    const Case cases[] = {
        {"column 0", {20, 10}, {{0, 3}, {0, 7}}, {0, 3, 1, 5}},
        {"uniform", {20, 10}, {}, {0, 0, 20, 10}},
        {"block", {20, 10}, {{4, 2}, {9, 6}, {6, 4}}, {4, 2, 6, 5}},
        {"right edge", {20, 10}, {{19, 9}}, {19, 9, 1, 1}},
        {"one row", {20, 10}, {{2, 5}, {17, 5}}, {2, 5, 16, 1}},
        {"corner differs", {8, 6}, {{0, 0}}, {0, 0, 8, 6}},
    };
    ViewerCanvasGL canvas;
    for (const Case& c : cases) {
        QImage image(c.size, QImage::Format_RGB32);
        image.fill(QColor(30, 40, 50));
        for (QPoint p : c.others) image.setPixelColor(p, QColor(200, 10, 10));
        // The first case's corner pixel is the odd one out: everything else differs.
        const QImage before = image;
        canvas.cropImage(image);
        EXPECT_EQ(image.size(), c.expected.size()) << c.name;
        EXPECT_EQ(image, before.copy(c.expected)) << c.name;
    }
    // A null image has no corner pixel to read and has to come back null.
    QImage empty;
    canvas.cropImage(empty);
    EXPECT_TRUE(empty.isNull());
}

// Saves one view whole and cropped. The square is seen from 6 R with a projection factor of 5, so
// it covers about 5 / (6 * 2.08) = 0.4 of the 240 pixel viewport, roughly 96 pixels, and leaves a
// black margin to cut.
TEST_F(ViewerCanvas, SnapshotsWholeAndCropped)
{
    QTemporaryDir dir;
    ViewerCanvasGL canvas;
    SquarePainter square;
    canvas.addPainter(square);
    canvas.initializeGL();
    // Box lines would widen the cropped picture, and a gradient would make whole rows differ from
    // the corner pixel, so both are switched off.
    canvas.toggleBoundingBox(false);
    canvas.setBackground(background(0, 0, 0, false));
    showCanvas(canvas, 240, 200);

    // Has to run before the snapshot call, which blocks while its dialog is open. The name is
    // captured by value because the reply runs after this function has returned.
    const auto answer = [](const QString& name) {
        windowtest::answerModal<QFileDialog>([name](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Enter output filename");
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(dialog.nameFilters(), QStringList{"Portable Network Graphics (*.png)"});
            windowtest::chooseFile(dialog, name);
            // accept is protected in QFileDialog but public in QDialog; the call through the base
            // still reaches the file dialog's override.
            static_cast<QDialog&>(dialog).accept();
        });
    };

    // No extension: ".png" is added to the name typed.
    answer(dir.filePath(QStringLiteral("whole")));
    canvas.uncroppedSnapshot();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("whole"))));
    const QString whole = dir.filePath(QStringLiteral("whole.png"));
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    const QImage frame(whole, "PNG");
    EXPECT_EQ(frame.size(), QSize(240, 200));
    EXPECT_TRUE(windowtest::near(frame, 120, 100, QColor(255, 0, 0), 0));
    EXPECT_EQ(frame.pixelColor(0, 0), QColor(0, 0, 0));

    const QString cut = dir.filePath(QStringLiteral("cut.png"));
    answer(cut);
    canvas.croppedSnapshot();
    const QImage cropped(cut, "PNG");
    ASSERT_FALSE(cropped.isNull());
    EXPECT_LT(cropped.width(), 240);
    EXPECT_LT(cropped.height(), 200);
    // Tight: every edge row and column holds a part of the square.
    const auto hasRed = [&](QRect line) {
        for (int y = line.top(); y <= line.bottom(); ++y)
            for (int x = line.left(); x <= line.right(); ++x)
                if (cropped.pixelColor(x, y).red() > 128) return true;
        return false;
    };
    const int w = cropped.width(), h = cropped.height();
    EXPECT_TRUE(hasRed({0, 0, w, 1}));
    EXPECT_TRUE(hasRed({0, h - 1, w, 1}));
    EXPECT_TRUE(hasRed({0, 0, 1, h}));
    EXPECT_TRUE(hasRed({w - 1, 0, 1, h}));
    QImage expected = frame.convertToFormat(QImage::Format_RGB32);
    canvas.cropImage(expected);
    EXPECT_EQ(cropped.size(), expected.size());

    // A cancelled dialog writes nothing.
    windowtest::answerModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    canvas.uncroppedSnapshot();
    // These are whole.png and cut.png.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// The folder "missing" is not created, so the file cannot be opened and a message box follows the
// file dialog. Both open within one call, so both replies are set up beforehand.
TEST_F(ViewerCanvas, SnapshotThatCannotBeWrittenIsReported)
{
    QTemporaryDir dir;
    ViewerCanvasGL canvas;
    showCanvas(canvas, 100, 100);
    const QString name = dir.filePath(QStringLiteral("missing/frame <1>.png"));
    windowtest::answerModal<QFileDialog>([name](QFileDialog& dialog) {
        windowtest::chooseFile(dialog, name);
        static_cast<QDialog&>(dialog).accept();
    });
    // The expected title is empty, so a different start value shows whether the reply ran at all.
    QString title = QStringLiteral("unset"), text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    int buttons = 0;
    QString buttonText;
    windowtest::answerModal<QMessageBox>([&](QMessageBox& box) {
        title = box.windowTitle();
        text = box.text();
        icon = box.icon();
        format = box.textFormat();
        buttons = static_cast<int>(box.buttons().size());
        if (box.button(QMessageBox::Ok)) buttonText = box.button(QMessageBox::Ok)->text();
        windowtest::screenshot(box, QStringLiteral("viewer-snapshot-write-error"));
        box.accept();
    });
    canvas.uncroppedSnapshot();
    EXPECT_EQ(title, QString());
    EXPECT_EQ(text, QStringLiteral("Could not write file\n\n") + name);
    EXPECT_EQ(icon, QMessageBox::Critical);
    // Automatic format detection could take the angle brackets in the name for markup.
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(buttonText.remove(QLatin1Char('&')), QStringLiteral("OK"));
    EXPECT_FALSE(QFile::exists(name));
}

// Draws 27 spheres on a 3 x 3 x 3 grid. Point 13 is (10, 10, 10), the centre of the box, and stays
// in the middle of the frame under the rotation, because the scene turns about that centre.
TEST_F(ViewerCanvas, ScreenshotOfSymbols)
{
    Vertices<float> points(3, 27, 0, 0);
    // The index is read in base 3, with x as the lowest digit: i = 14 is 2, 1, 1 and gives (20,
    // 10, 10).
    for (int i = 0; i < 27; ++i) points[i] = vec<float>({i % 3 * 10.0f, i / 3 % 3 * 10.0f, i / 9 * 10.0f});
    VerticesPainterGL<float> symbols;
    ShapePainterAttributesGL a = symbols.getAttributes();
    a.setColor(vec<int>({230, 120, 40}));
    a.setVertexSymbol(SymbolSphere);
    a.setSymbolSize(2.5f);
    symbols.setAttributes(a);
    symbols.setShape(points);
    ViewerCanvasGL canvas;
    canvas.addPainter(symbols);
    canvas.initializeGL();
    showCanvas(canvas, 400, 300);
    canvas.setAmbientLight(60);
    canvas.setDiffuseLight(220);
    canvas.setRotation(vec<float>({20, -30, 0}));
    const QImage shot = windowtest::screenshot(canvas, QStringLiteral("viewer-canvas-symbols"), 20);
    // The middle sphere is lit in the symbols' colour. The top row lies 50 pixels
    // into the square viewport of 400: 7/8 of the way up the gradient.
    const QColor middle = shot.pixelColor(200, 150);
    // The symbols have red 230 and blue 40 while the background has more blue than red, so the gap
    // tells a sphere from the gradient.
    EXPECT_GT(middle.red(), middle.blue() + 60);
    EXPECT_TRUE(windowtest::near(shot, 0, 0, QColor(78, 156, 234), 3));
}

// Draws an octahedron around the origin, so the centre pixel has to show the mesh, with green
// above blue, and not the background, where blue is above green.
TEST_F(ViewerCanvas, ScreenshotOfALitMeshInItsBox)
{
    TriMesh<float> mesh(3, 6, 0, 0);
    const float c[6][3] = {{1.5f, 0, 0}, {-1.5f, 0, 0}, {0, 1.5f, 0}, {0, -1.5f, 0}, {0, 0, 1.5f}, {0, 0, -1.5f}};
    for (int i = 0; i < 6; ++i) mesh.vertex(i) = vec<float>({c[i][0], c[i][1], c[i][2]});
    // Corners run counter-clockwise as seen from outside, so the cross product of a face's edges
    // points outwards: for the first face along (1, 1, 1).
    const unsigned int faces[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                      {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    std::vector<Vector<unsigned int>> list;
    for (const auto& f : faces) list.push_back(vec<unsigned int>({f[0], f[1], f[2]}));
    mesh.setTriangles(list);
    mesh.computeNormals();
    TriMeshPainterGL<float> painter;
    ShapePainterAttributesGL a = painter.getAttributes();
    a.setColor(vec<int>({120, 200, 90}));
    painter.setAttributes(a);
    painter.setShape(mesh);

    ViewerCanvasGL canvas;
    canvas.addPainter(painter);
    canvas.initializeGL();
    showCanvas(canvas, 400, 400);
    Pose pose;
    pose.setRotation(vec<float>({25, 35, 0}));
    pose.setZoom(150);
    pose.setAmbientLight(50);
    pose.setDiffuseLight(230);
    pose.setSpecularLight(120);
    canvas.setPose(pose);
    const QImage shot = windowtest::screenshot(canvas, QStringLiteral("viewer-canvas-mesh"), 20);
    const QColor centre = shot.pixelColor(200, 200);
    EXPECT_GT(centre.green(), centre.blue() + 40);
    // The box is drawn in white over the blue background: some pixels are near white.
    int white = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (windowtest::near(shot, x, y, QColor(255, 255, 255), 30)) ++white;
    // The box is white because the fixture leaves no stored background and this case sets none.
    EXPECT_GT(white, 200);
}

}  // namespace viewercanvasgl_test
