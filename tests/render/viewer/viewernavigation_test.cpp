/*
 * Sends mouse and wheel events to a shown canvas and checks how they change its rotation, zoom,
 * translation and lights. Results are read from the canvas, from the poses it emits, and from the
 * matrices and lights that a probe painter holds after a frame is drawn. The same state appears in
 * two scales: the canvas getters give floats, such as zoom 1, while a Pose holds whole percents,
 * such as 100. User input is expected to emit poseChanged, while setting a pose from code is not.
 */
#include <cmath>

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "stack/pose.h"
#include "viewerfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace viewernavigation_test {

using namespace viewerfixture;

namespace {

// Gives each test a fresh canvas with one probe painter. The size of 300 by 200 matters, because
// translations are expected as fractions of the width and height.
class ViewerNavigation : public ViewerTest
{
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        canvas.addPainter(probe);
        canvas.initializeGL();
        showCanvas(canvas, 300, 200);
    }
    ViewerCanvasGL canvas;
    ProbePainter probe{0, true, cube(0, 10)};
};

// The tolerance is absolute, in degrees. Tests pass a larger one where the angles come from a less
// well conditioned orientation.
void expectRotation(const Vector<float>& r, float x, float y, float z, float tolerance = 1e-4f)
{
    EXPECT_NEAR(r[0], x, tolerance);
    EXPECT_NEAR(r[1], y, tolerance);
    EXPECT_NEAR(r[2], z, tolerance);
}

} // namespace

TEST_F(ViewerNavigation, LeftDragsByModifier)
{
    struct Case {
        const char* name;
        QPoint to;
        Qt::KeyboardModifiers modifiers;
        std::array<float, 3> rotation;
        float zoom;
        // Translations as the canvas stores them, with x opposite to the drag: 30 pixels right of
        // 300 give -0.1, and 20 down of 200 give +0.1.
        float tx, ty;
    };
    const QPoint from(150, 100);
    // A plain drag turns by a quarter degree per pixel and a Shift drag by one degree about z. A
    // Ctrl drag adds 0.01 zoom per pixel: 100 pixels give 1 + 1 = 2, while 400 left would give -3
    // and 1000 right 11, which are held at 0.01 and 5.
    const Case cases[] = {
        {"8 right", {158, 100}, Qt::NoModifier, {0, 2, 0}, 1, 0, 0},
        {"8 down", {150, 108}, Qt::NoModifier, {2, 0, 0}, 1, 0, 0},
        {"1 right", {151, 100}, Qt::NoModifier, {0, 0.25f, 0}, 1, 0, 0},
        {"shift 30 right", {180, 100}, Qt::ShiftModifier, {0, 0, 30}, 1, 0, 0},
        {"ctrl 100 right", {250, 100}, Qt::ControlModifier, {0, 0, 0}, 2, 0, 0},
        {"ctrl 400 left", {-250, 100}, Qt::ControlModifier, {0, 0, 0}, 0.01f, 0, 0},
        {"ctrl 1000 right", {1150, 100}, Qt::ControlModifier, {0, 0, 0}, 5, 0, 0},
        {"alt 30 right 20 down", {180, 120}, Qt::AltModifier, {0, 0, 0}, 1, -0.1f, 0.1f},
    };
    for (const Case& c : cases) {
        canvas.resetPose();
        // Made after resetPose, so that only signals of the drag are counted.
        QSignalSpy poses(&canvas, &ViewerCanvasGL::poseChanged);
        drag(canvas, from, c.to, c.modifiers);
        expectRotation(canvas.getRotation(), c.rotation[0], c.rotation[1], c.rotation[2]);
        EXPECT_NEAR(canvas.getZoom(), c.zoom, 1e-6) << c.name;
        EXPECT_NEAR(canvas.getTranslationX(), c.tx, 1e-6) << c.name;
        EXPECT_NEAR(canvas.getTranslationY(), c.ty, 1e-6) << c.name;
        // Must hold before the pose is read from the list, hence an assertion that ends the test.
        ASSERT_EQ(poses.count(), 1) << c.name;
        const Pose pose = poses.at(0).at(0).value<Pose>();
        EXPECT_EQ(pose.getZoom(), canvas.getPose().getZoom()) << c.name;
        EXPECT_EQ(pose.getRotation(), canvas.getRotation()) << c.name;
    }
}

TEST_F(ViewerNavigation, QuarterDegreeGridOfMouseTurns)
{
    // A still move turns by nothing, then rounds the angles to quarter degrees.
    struct Case {
        float start, stored;
    };
    // The values lie on both sides of the rounding point: 10.1 is 40.4 quarters and goes down to
    // 40, 10.13 is 40.52 quarters and goes up to 41. A negative angle rounds as its positive
    // mirror does.
    for (const Case& c : {Case{10.1f, 10.0f}, Case{10.13f, 10.25f}, Case{-10.13f, -10.25f}, Case{45.2f, 45.25f}}) {
        canvas.setRotation(vec<float>({c.start, 0, 0}));
        // setRotation keeps the angle unrounded; only the mouse move puts it on the grid.
        EXPECT_EQ(canvas.getRotation()[0], c.start);
        drag(canvas, {100, 100}, {100, 100});
        EXPECT_FLOAT_EQ(canvas.getRotation()[0], c.stored) << c.start;
    }
    // A quarter degree per pixel accumulates exactly.
    canvas.resetPose();
    // Separate drags make each pixel pass through the rounding. Quarters are exact in binary, so
    // five of them give 1.25 without drift.
    for (int i = 0; i < 5; ++i) drag(canvas, {100, 100}, {101, 100});
    EXPECT_FLOAT_EQ(canvas.getRotation()[1], 1.25f);
    // The turn acts about the screen's axes: after 90 degrees about y, a drag down
    // turns about the screen's x axis, Rx(10) Ry(90) = Ry(90) Rz(10).
    canvas.setRotation(vec<float>({0, 90, 0}));
    // 40 pixels make 10 degrees. At y = 90, the triples (10, 90, 0) and (0, 90, 10) describe the
    // same orientation, and the expected one has x at 0.
    drag(canvas, {100, 100}, {100, 140});
    expectRotation(canvas.getRotation(), 0, 90, 10, 1e-3f);
}

TEST_F(ViewerNavigation, OtherButtonsAndModifierPairsOnlyRepaint)
{
    canvas.setRotation(vec<float>({5, 6, 7}));
    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        Qt::MouseButton button;
    };
    for (const Case& c : {Case{"ctrl+shift", Qt::ControlModifier | Qt::ShiftModifier, Qt::LeftButton},
                          Case{"right button", Qt::NoModifier, Qt::RightButton},
                          Case{"middle with alt", Qt::AltModifier, Qt::MiddleButton},
                          Case{"meta", Qt::MetaModifier, Qt::LeftButton}}) {
        PaintCounter paints(canvas);
        QSignalSpy poses(&canvas, &ViewerCanvasGL::poseChanged);
        // The drag is long in both directions, so if any of these combinations were treated as a
        // turn, zoom or shift, the pose would visibly change.
        drag(canvas, {100, 100}, {160, 130}, c.modifiers, c.button);
        // Repaints requested by update are delivered by the event loop, and Qt may merge several
        // into one. The count is therefore checked only for at least one.
        QApplication::processEvents();
        EXPECT_EQ(poses.count(), 0) << c.name;
        EXPECT_GE(paints.count, 1) << c.name;
        EXPECT_EQ(canvas.getRotation(), vec<float>({5, 6, 7})) << c.name;
        EXPECT_FLOAT_EQ(canvas.getZoom(), 1.0f);
        EXPECT_EQ(canvas.getTranslationX(), 0.0f);
    }
    // A release without a move does not repaint.
    QApplication::processEvents();
    // The counter starts after the pending events have been handled, so a repaint left over from
    // the drags is not charged to the click.
    PaintCounter paints(canvas);
    QTest::mouseClick(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QApplication::processEvents();
    EXPECT_EQ(paints.count, 0);
}

TEST_F(ViewerNavigation, WheelZoomsWithinLimits)
{
    QSignalSpy poses(&canvas, &ViewerCanvasGL::poseChanged);
    wheel(canvas, 1);
    wheel(canvas, 1);
    wheel(canvas, 1);
    // Each positive wheel step takes 0.15 off the zoom: 1 - 3 * 0.15 = 0.55.
    EXPECT_NEAR(canvas.getZoom(), 0.55, 1e-6);
    EXPECT_EQ(poses.count(), 3);
    EXPECT_EQ(poses.at(2).at(0).value<Pose>().getZoom(), 55);
    // One step from a limit: 4.9 + 0.15 would be 5.05 and is held at 5. Further down, 0.05 - 0.15
    // would be negative and is held at 0.01.
    canvas.setZoom(490);
    wheel(canvas, -1);
    EXPECT_FLOAT_EQ(canvas.getZoom(), 5.0f);
    canvas.setZoom(5);
    wheel(canvas, 1);
    EXPECT_FLOAT_EQ(canvas.getZoom(), 0.01f);
    // Zooms beyond the limits are accepted from setZoom, and the next wheel step
    // brings them back.
    canvas.setZoom(1000);
    EXPECT_FLOAT_EQ(canvas.getZoom(), 10.0f);
    wheel(canvas, 1);
    EXPECT_FLOAT_EQ(canvas.getZoom(), 5.0f);
    // The window follows: orthographic half width R / zoom.
    ProjectionGL ortho;
    ortho.setOrthographic();
    canvas.setProjection(ortho);
    frame(canvas);
    // The first matrix element is 2 / (right - left). With a width of 2R / 5 at zoom 5, that makes
    // 5 / R.
    EXPECT_NEAR(probe.projection[0], 5.0 / canvas.getViewRadius(), 1e-6);
}

TEST_F(ViewerNavigation, DoubleClickResetsAllButTheLights)
{
    // Every part of the pose gets a value other than its reset value, so a part that was left out
    // of the reset would show.
    canvas.setPose([] {
        Pose p;
        p.setRotation(vec<float>({10, 20, 30}));
        p.setTranslation(vec<int>({40, -20}));
        p.setZoom(250);
        p.setAmbientLight(70);
        p.setDiffuseLight(90);
        p.setSpecularLight(110);
        return p;
    }());
    QSignalSpy poses(&canvas, &ViewerCanvasGL::poseChanged);
    QTest::mouseDClick(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    // QTest sends presses and releases along with the double click, so only the last emitted pose
    // is examined and the number is left open.
    ASSERT_GE(poses.count(), 1);
    const Pose p = poses.last().at(0).value<Pose>();
    EXPECT_EQ(p.getRotation(), vec<float>({0, 0, 0}));
    EXPECT_EQ(p.getTranslation(), vec<int>({0, 0}));
    EXPECT_EQ(p.getZoom(), 100);
    EXPECT_EQ(p.getAmbientLight(), 70);
    EXPECT_EQ(p.getDiffuseLight(), 90);
    EXPECT_EQ(p.getSpecularLight(), 110);
    frame(canvas);
    // Lights are whole numbers up to 255 in a pose and fractions of 255 in the painter.
    EXPECT_FLOAT_EQ(probe.ambient[0], 70.0f / 255.0f);
}

TEST_F(ViewerNavigation, PoseConversions)
{
    // Translation -0.2 at zoom 1 (an Alt-drag of 60 pixels on 300) is 10 % (k = 2).
    drag(canvas, {100, 100}, {160, 100}, Qt::AltModifier);
    EXPECT_FLOAT_EQ(canvas.getTranslationX(), -0.2f);
    // Percent and stored value are linked by -k / 100 with k = 1 + 1 / zoom. At zoom 1, k is 2, so
    // -0.2 stands for 0.2 / 2 = 10 %.
    EXPECT_EQ(canvas.getPose().getTranslation(), vec<int>({10, 0}));
    canvas.resetPose();
    canvas.setTranslation(vec<int>({10, 0}));
    EXPECT_FLOAT_EQ(canvas.getTranslationX(), -0.2f);

    // Zoom 200 and 50 %: k = 1.5, so -0.75, and back to 50.
    Pose p;
    p.setZoom(200);
    p.setTranslation(vec<int>({50, 0}));
    // Sets a zoom that differs from the pose's. setPose must convert the translation with the new
    // zoom: k from the old one would be 2 and give -1 instead of -0.75.
    canvas.setZoom(100);
    canvas.setPose(p);
    EXPECT_FLOAT_EQ(canvas.getTranslationX(), -0.75f);
    EXPECT_EQ(canvas.getPose().getTranslation(), vec<int>({50, 0}));

    // +100 % at zoom 1 moves the window by -(R + R / zoom) = -2R: the orthographic
    // window [-3R, -R] just misses the sphere of radius R about the centre.
    ProjectionGL ortho;
    ortho.setOrthographic();
    canvas.setProjection(ortho);
    Pose right;
    right.setTranslation(vec<int>({100, 0}));
    canvas.setPose(right);
    frame(canvas);
    const double r = canvas.getViewRadius();
    // m[12] = -(left + right) / (right - left) = 4R / 2R.
    EXPECT_NEAR(probe.projection[12], 2.0, 1e-5);
    // The translation shifts the window without changing its width, so the scale is still that of
    // zoom 1.
    EXPECT_NEAR(probe.projection[0], 1.0 / r, 1e-6);

    canvas.setAmbientLight(80);
    EXPECT_EQ(canvas.getPose().getAmbientLight(), 80);
}

TEST_F(ViewerNavigation, PosesRoundTripWithoutEmitting)
{
    struct Case {
        std::array<float, 3> rotation;
        int tx, ty, zoom, ambient, diffuse, specular;
    };
    // The cases mix signs, fractional angles, the ends of the light range and a zoom of 1000,
    // above the limit for mouse and wheel. Zooms such as 37 make k inexact in float, so the way
    // back must round to the nearest percent, not cut off.
    const Case cases[] = {
        {{0, 0, 0}, 0, 0, 100, 0, 0, 0},
        {{10.1f, -33.3f, 179.9f}, 25, -60, 300, 12, 200, 255},
        {{-90, 45.5f, 0.3f}, -100, 100, 5, 255, 1, 128},
        {{1, 2, 3}, 7, 3, 1000, 80, 81, 82},
        {{0, 0, 0}, 13, -17, 37, 5, 6, 7},
    };
    QSignalSpy poses(&canvas, &ViewerCanvasGL::poseChanged);
    for (const Case& c : cases) {
        Pose p;
        p.setName("named");
        p.setRotation(vec<float>({c.rotation[0], c.rotation[1], c.rotation[2]}));
        p.setTranslation(vec<int>({c.tx, c.ty}));
        p.setZoom(c.zoom);
        p.setAmbientLight(c.ambient);
        p.setDiffuseLight(c.diffuse);
        p.setSpecularLight(c.specular);
        canvas.setPose(p);
        const Pose q = canvas.getPose();
        // The canvas does not carry the name over; a pose read back has an empty one.
        EXPECT_EQ(q.getName(), "");
        EXPECT_EQ(q.getRotation(), p.getRotation());
        EXPECT_EQ(q.getTranslation(), p.getTranslation()) << c.zoom;
        EXPECT_EQ(q.getZoom(), c.zoom);
        EXPECT_EQ(q.getAmbientLight(), c.ambient);
        EXPECT_EQ(q.getDiffuseLight(), c.diffuse);
        EXPECT_EQ(q.getSpecularLight(), c.specular);
    }
    // Setting poses from code stays silent, however many were set.
    EXPECT_EQ(poses.count(), 0);

    // A pose of zoom 0 (as a file may hold) gives the least zoom, finite translations.
    Pose zero;
    zero.setZoom(0);
    zero.setTranslation(vec<int>({50, 50}));
    canvas.setPose(zero);
    // The zoom has to be raised before k is formed, since 1 / 0 would make the translation
    // infinite. With 0.01, k is 101, and 50 % becomes a finite -50.5.
    EXPECT_FLOAT_EQ(canvas.getZoom(), 0.01f);
    EXPECT_TRUE(std::isfinite(canvas.getTranslationX()));
    EXPECT_EQ(canvas.getPose().getZoom(), 1);
    EXPECT_EQ(canvas.getPose().getTranslation(), vec<int>({50, 50}));
}

TEST_F(ViewerNavigation, StandardPosesTakeTheirLights)
{
    using Slot = void (ViewerCanvasGL::*)();
    // Holds a pointer to the canvas method, so one loop can run the same checks on all the
    // standard views.
    struct Case {
        Slot slot;
        std::array<float, 3> rotation;
    };
    const Case cases[] = {
        {&ViewerCanvasGL::setStandardPose1, {0, 180, 0}},   {&ViewerCanvasGL::setStandardPose2, {0, 90, 0}},
        {&ViewerCanvasGL::setStandardPose3, {90, 0, 0}},    {&ViewerCanvasGL::setRevStandardPose1, {0, 0, 0}},
        {&ViewerCanvasGL::setRevStandardPose2, {0, -90, 0}}, {&ViewerCanvasGL::setRevStandardPose3, {-90, 0, 0}},
    };
    for (const Case& c : cases) {
        // Light, zoom and translation are disturbed before each call, because leftovers of the
        // previous pass would already be at the expected values.
        canvas.setAmbientLight(100);
        canvas.setZoom(300);
        canvas.setTranslation(vec<int>({20, 20}));
        (canvas.*c.slot)();
        // The probe sees the new light only when a frame is drawn; the canvas getters need no
        // frame.
        frame(canvas);
        EXPECT_EQ(canvas.getRotation(), vec<float>({c.rotation[0], c.rotation[1], c.rotation[2]}));
        EXPECT_FLOAT_EQ(canvas.getZoom(), 1.0f);
        EXPECT_EQ(canvas.getTranslationX(), 0.0f);
        EXPECT_EQ(canvas.getAmbientLight(), 0.0f);
        EXPECT_EQ(probe.ambient[0], 0.0f);
    }
}

}  // namespace viewernavigation_test
