/*
 * Checks the viewer's timed motions, which change a rotation step by step, and its animation,
 * which shows a moving window of a painter list. Most tests leave the timers alone and invoke the
 * step slots by name, so every step runs at a known moment and can be compared with a value worked
 * out by hand. Signal spies record what a step publishes, and random steps are checked against a
 * second generator started from the same seed. Only two tests wait for a real timer tick.
 */
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>

#include "geometry/vertices.h"
#include "linalg/maths.h"
#include "linalg/vorlamatrix.h"
#include "numerics/randomgenerator.h"
#include "render/shapeviewerpaintergl.h"
#include "render/vieweranimation.h"
#include "render/viewerrandommotion.h"
#include "render/viewerspinningmotion.h"
#include "render/verticespaintergl.h"
#include "stack/pose.h"
#include "viewerfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace viewermotion_test {

using namespace viewerfixture;

namespace {

// Looks the slot up by name in the meta-object, so the slot needs no public access. The direct
// connection runs it before invokeMethod returns, and callers can check the results at once. A
// failed assertion leaves only this helper, not the calling test.
void step(QObject& object, const char* slot)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(&object, slot, Qt::DirectConnection)) << slot;
}

// Relies on the object having its timer as a QObject child, since findChild searches the tree of
// children. The timer stays owned by the object.
QTimer& timerOf(QObject& object)
{
    auto* timer = object.findChild<QTimer*>();
    EXPECT_NE(timer, nullptr);
    return *timer;
}

// Builds the matrix that three angles in degrees stand for, with x leftmost, so a column vector is
// turned about z first. Tests compare such matrices because different angle triples can describe
// the same orientation.
Matrix<float> rotation(float x, float y, float z)
{
    return Maths::xRotationMatrix3D(Maths::toRadians(x)) * Maths::yRotationMatrix3D(Maths::toRadians(y)) *
           Maths::zRotationMatrix3D(Maths::toRadians(z));
}

// Ten shape viewer painters over point painters, all visible.
struct ShapeList {
    Vertices<float> points{3, 1, 0, 0};
    std::vector<std::unique_ptr<VerticesPainterGL<float>>> proxies;
    // Declared after the proxies and so destroyed before them, because each viewer is given only a
    // raw pointer to its proxy.
    std::vector<std::unique_ptr<ShapeViewerPainterGL>> viewers;
    // Borrowed pointers in the order of the proxies, so index i means the same shape in both
    // lists.
    std::vector<PainterGL<float>*> painters;

    explicit ShapeList(int n)
    {
        points[0] = vec<float>({1, 2, 3});
        for (int i = 0; i < n; ++i) {
            // Each painter lives on the heap, so the raw pointers handed out here stay valid when
            // the vectors grow.
            proxies.push_back(std::make_unique<VerticesPainterGL<float>>());
            proxies.back()->setShape(points);
            viewers.push_back(std::make_unique<ShapeViewerPainterGL>());
            viewers.back()->setProxy(proxies.back().get());
            painters.push_back(viewers.back().get());
        }
    }
    // The indexes of the visible proxies.
    std::vector<int> visible() const
    {
        // Asks the proxies, not the viewers, so the result also proves that a change of visibility
        // reached the painter behind the viewer.
        std::vector<int> v;
        for (std::size_t i = 0; i < proxies.size(); ++i)
            if (proxies[i]->isVisible()) v.push_back(static_cast<int>(i));
        return v;
    }
};

// Returns all that the spy has recorded since it was made or last cleared, not just the indexes of
// these steps. Expected lists therefore begin with the index published by toggle when the spy was
// there before the start.
std::vector<int> run(ViewerAnimation& animation, QSignalSpy& spy, int steps)
{
    for (int i = 0; i < steps; ++i) step(animation, "makeOneStep");
    std::vector<int> indexes;
    for (const QList<QVariant>& args : spy) indexes.push_back(args.at(0).toInt());
    return indexes;
}

} // namespace

TEST(ViewerRandomMotion, StepsByTheAngleAndWraps)
{
    ViewerRandomMotion motion;
    EXPECT_EQ(motion.getAngle(), 1);
    EXPECT_EQ(motion.getTimeout(), 50);
    EXPECT_FALSE(motion.isActive());
    EXPECT_EQ(motion.getDirections(), vec<int>({1, 1, 1}));
    // A seed whose first three draws reverse nothing.
    RandomGenerator reference;
    long seed = 1;
    for (;; ++seed) {
        // Each candidate seed restarts the generator, so the values tested are the first draws of
        // that seed, one for each axis. A draw below 0.001 would reverse an axis and spoil the
        // expected step of +1.
        reference.init(seed);
        if (reference.uniformLF() >= 0.001 && reference.uniformLF() >= 0.001 && reference.uniformLF() >= 0.001) break;
    }
    motion.setSeed(seed);
    // x is set just below the limit: 179.5 + 1 = 180.5 exceeds 180, so one turn is taken off and
    // -179.5 remains.
    motion.setRotation(vec<float>({179.5, 0, 0}));
    // Made after setRotation, so the count covers the steps alone: one here, then five more with
    // angle 0 to make six.
    QSignalSpy published(&motion, &ViewerMotion::rotationChanged);
    step(motion, "step");
    ASSERT_EQ(published.count(), 1);
    EXPECT_EQ(published.at(0).at(0).value<Vector<float>>(), vec<float>({-179.5, 1, 1}));

    // Angle 0 changes nothing but still publishes.
    motion.setAngle(0);
    for (int i = 0; i < 5; ++i) step(motion, "step");
    EXPECT_EQ(published.count(), 6);
    EXPECT_EQ(motion.getRotation(), vec<float>({-179.5, 1, 1}));

    // From a pose.
    Pose pose;
    pose.setRotation(vec<float>({1, 2, 3}));
    motion.setRotation(pose);
    EXPECT_EQ(motion.getRotation(), vec<float>({1, 2, 3}));
}

TEST(ViewerRandomMotion, SeededDirectionsReverseOnRareDraws)
{
    const long seed = 12345;
    ViewerRandomMotion motion;
    motion.setSeed(seed);
    motion.setAngle(3);
    RandomGenerator reference;
    reference.init(seed);
    std::array<int, 3> direction = {1, 1, 1};
    std::array<float, 3> angle = {0, 0, 0};
    int reversals = 0;
    // 6000 steps with three draws each give 18000 draws, so about 18 reversals are expected. The
    // bounds below are wide around that number, and the fixed seed makes the outcome repeatable.
    for (int s = 0; s < 6000; ++s) {
        // The reference must draw exactly as the motion does, one number per axis in the order x,
        // y, z. One draw more or less would shift all later comparisons.
        for (int i = 0; i < 3; ++i)
            if (reference.uniformLF() < 0.001) direction[i] = -direction[i], ++reversals;
        step(motion, "step");
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(motion.getDirections()[i], direction[i]) << s;
            // The reversed direction already counts in the step that drew it. The angles remain
            // multiples of 3, which float holds exactly, so they can be compared for equality.
            float expected = angle[i] + 3.0f * direction[i];
            // The limits themselves are kept: 177 + 3 stays 180, and only the next step, 183,
            // becomes -177.
            if (expected > 180) expected -= 360;
            if (expected < -180) expected += 360;
            ASSERT_EQ(motion.getRotation()[i], expected) << s;
            ASSERT_LE(std::fabs(expected), 180.0f);
            angle[i] = expected;
        }
    }
    // About one reversal per thousand draws of each axis.
    EXPECT_GT(reversals, 4);
    EXPECT_LT(reversals, 45);
}

TEST(ViewerSpinningMotion, TurnsAboutTheScreensVerticalAxis)
{
    ViewerSpinningMotion motion;
    motion.setAngle(90);
    QSignalSpy published(&motion, &ViewerMotion::rotationChanged);
    step(motion, "step");
    ASSERT_EQ(published.count(), 1);
    // With y at 90 degrees, the x and z turns act about the same axis and only their sum is
    // determined. The test expects the solution with both at 0.
    const Vector<float> r = motion.getRotation();
    EXPECT_NEAR(r[0], 0, 1e-4);
    EXPECT_NEAR(r[1], 90, 1e-4);
    EXPECT_NEAR(r[2], 0, 1e-4);

    // From (90, 0, 0): the angles stand for Ry(90) Rx(90).
    motion.setRotation(vec<float>({90, 0, 0}));
    step(motion, "step");
    const Vector<float> a = motion.getRotation();
    // The result is compared as a matrix because the angles need not resemble the start. One
    // triple for this orientation is (90, 0, -90).
    const Matrix<float> got = rotation(a[0], a[1], a[2]);
    const Matrix<float> want = Maths::yRotationMatrix3D(Maths::toRadians(90.0f)) * Maths::xRotationMatrix3D(Maths::toRadians(90.0f));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(got(i, j), want(i, j), 1e-5) << i << j;

    // Any orientation: the turn stands on the left, the angles unrounded.
    motion.setAngle(7);
    motion.setRotation(vec<float>({10, 20, 30}));
    step(motion, "step");
    const Vector<float> b = motion.getRotation();
    const Matrix<float> turned = rotation(b[0], b[1], b[2]);
    const Matrix<float> expected = Maths::yRotationMatrix3D(Maths::toRadians(7.0f)) * rotation(10, 20, 30);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(turned(i, j), expected(i, j), 1e-5);
}

TEST(ViewerMotion, TimerActivationAndTimeout)
{
    ViewerSpinningMotion motion;
    QTimer& timer = timerOf(motion);
    motion.setTimeout(200);
    // Setting the interval of a stopped timer must not start it.
    EXPECT_FALSE(timer.isActive());
    motion.toggle();
    EXPECT_TRUE(motion.isActive());
    EXPECT_EQ(timer.interval(), 200);
    // On a running timer the new interval holds at once.
    motion.setTimeout(70);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 70);
    EXPECT_EQ(motion.getTimeout(), 70);
    // Activating a motion that is already running must leave its interval alone.
    motion.setActive(true);
    EXPECT_EQ(timer.interval(), 70);
    motion.toggle();
    EXPECT_FALSE(motion.isActive());
    // A stopped timer takes it when started.
    motion.setTimeout(30);
    motion.setActive(true);
    EXPECT_EQ(timer.interval(), 30);
    motion.setActive(false);
    EXPECT_FALSE(timer.isActive());

    // Ticks step the motion.
    motion.setTimeout(1);
    QSignalSpy published(&motion, &ViewerMotion::rotationChanged);
    motion.setActive(true);
    // wait runs the event loop and returns at the first signal, so the 5000 ms are only the limit
    // for a failure.
    EXPECT_TRUE(published.wait(5000));
    motion.setActive(false);
}

TEST(ViewerAnimation, CircularWindowsRoundTheList)
{
    ShapeList list(10);
    ViewerAnimation animation;
    EXPECT_EQ(animation.getStepSize(), 2);
    EXPECT_FALSE(animation.isCircular());
    EXPECT_EQ(animation.getTimeout(), 50);
    animation.setPainters(list.painters);
    animation.setCircular(true);
    animation.setStepSize(3);
    QSignalSpy spy(&animation, &ViewerAnimation::currentIndexChanged);
    // Starting shows the first window and publishes index 0 by itself, before any step. The spy
    // has to exist by now to record it.
    animation.toggle();
    EXPECT_TRUE(animation.isRunning());
    EXPECT_EQ(list.visible(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(run(animation, spy, 3), (std::vector<int>{0, 3, 6, 9}));
    // The window [9, 12) is cut off at the end of the list and does not go on with painters 0 and
    // 1. The next index, 12, is past the end, so the round starts again at 0.
    EXPECT_EQ(list.visible(), (std::vector<int>{9}));
    EXPECT_EQ(run(animation, spy, 2), (std::vector<int>{0, 3, 6, 9, 0, 3}));
    EXPECT_EQ(list.visible(), (std::vector<int>{3, 4, 5}));
    // Stopping leaves the last window.
    animation.toggle();
    EXPECT_FALSE(animation.isRunning());
    EXPECT_EQ(list.visible(), (std::vector<int>{3, 4, 5}));
}

TEST(ViewerAnimation, BackAndForthWhenNotCircular)
{
    ShapeList list(10);
    ViewerAnimation animation;
    animation.setPainters(list.painters);
    animation.setStepSize(3);
    QSignalSpy spy(&animation, &ViewerAnimation::currentIndexChanged);
    animation.toggle();
    // Going forward, 9 + 3 = 12 is past the end, so the way back starts at 10 - 2 = 8. It goes on
    // with 5 and 2, and since 2 - 3 is below 0, the index becomes 0 and the direction turns
    // forward.
    EXPECT_EQ(run(animation, spy, 8), (std::vector<int>{0, 3, 6, 9, 8, 5, 2, 0, 3}));
    EXPECT_EQ(list.visible(), (std::vector<int>{3, 4, 5}));
    // A restart goes forward from 0 again.
    animation.toggle();
    animation.toggle();
    // Drops the 0 published by the restart. The first step then gives 3, whereas going on from the
    // old index 3 would have given 6.
    spy.clear();
    EXPECT_EQ(run(animation, spy, 5), (std::vector<int>{3, 6, 9, 8, 5}));
}

TEST(ViewerAnimation, OtherPaintersKeepTheirPlaceAndOddSizes)
{
    // A plain painter at index 1 is skipped but counted.
    ShapeList list(4);
    ProbePainter plain;
    std::vector<PainterGL<float>*> painters = {list.painters[0], &plain, list.painters[1], list.painters[2],
                                               list.painters[3]};
    // A viewer painter without a proxy must be tolerated in the list, although there is nothing
    // behind it to show or hide.
    ShapeViewerPainterGL noProxy;
    painters.push_back(&noProxy);
    ViewerAnimation animation;
    animation.setPainters(painters);
    animation.toggle();
    // Window [0, 2): painter 0 only among the viewers (index 1 is the plain one).
    EXPECT_EQ(list.visible(), (std::vector<int>{0}));
    step(animation, "makeOneStep");
    // Window [2, 4): the viewers at 2 and 3 of the list, proxies 1 and 2.
    EXPECT_EQ(list.visible(), (std::vector<int>{1, 2}));

    // Step size 0 or below shows none.
    for (int size : {0, -2}) {
        // The animation is running when each pass begins, so the first toggle stops it and the
        // second restarts it with the new size. The pass ends running, as the next one needs.
        animation.toggle();
        animation.setStepSize(size);
        animation.toggle();
        EXPECT_TRUE(list.visible().empty()) << size;
        step(animation, "makeOneStep");
        EXPECT_TRUE(list.visible().empty()) << size;
    }

    // An empty list reports index 0 at every step.
    std::vector<PainterGL<float>*> none;
    ViewerAnimation empty;
    empty.setPainters(none);
    QSignalSpy spy(&empty, &ViewerAnimation::currentIndexChanged);
    empty.toggle();
    // One 0 comes from the start and three from the steps. With no painters, neither the wrap nor
    // the turn at the end may produce another index, such as n - 2 = -2.
    EXPECT_EQ(run(empty, spy, 3), (std::vector<int>{0, 0, 0, 0}));
    empty.setCircular(true);
    spy.clear();
    EXPECT_EQ(run(empty, spy, 2), (std::vector<int>{0, 0}));
}

TEST(ViewerAnimation, TimeoutOfARunningTimer)
{
    ShapeList list(3);
    ViewerAnimation animation;
    animation.setPainters(list.painters);
    QTimer& timer = timerOf(animation);
    animation.toggle();
    EXPECT_EQ(timer.interval(), 50);
    animation.setTimeout(200);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 200);
    animation.setTimeout(200);
    EXPECT_EQ(timer.interval(), 200);
    // Stopped first, so that the short interval is taken over by the start and not by a running
    // timer.
    animation.toggle();
    animation.setTimeout(1);
    animation.toggle();
    // Made after the start, whose own signal would otherwise satisfy the check. What ends the wait
    // is therefore a real tick.
    QSignalSpy spy(&animation, &ViewerAnimation::currentIndexChanged);
    EXPECT_TRUE(spy.wait(5000));
    animation.toggle();
}

TEST(ShapeViewerPainterGL, ForwardsToItsProxy)
{
    ShapeViewerPainterGL painter;
    EXPECT_FALSE(painter.isSelected());
    EXPECT_EQ(painter.getNameCounter(), 1);
    EXPECT_EQ(painter.getDescription(), "");
    EXPECT_EQ(painter.getProxy(), nullptr);

    Vertices<float> points(3, 2, 0, 0);
    // The points are chosen so that neither is the lower corner in all coordinates: y runs from 2
    // to 5 against the order of x and z. The box must take minimum and maximum for each coordinate
    // separately.
    points[0] = vec<float>({1, 5, -2});
    points[1] = vec<float>({4, 2, 3});
    VerticesPainterGL<float> proxy;
    proxy.setShape(points);
    painter.setProxy(&proxy);
    painter.setSelected(true);
    painter.setNameCounter(3);
    painter.setDescription("left");
    EXPECT_TRUE(painter.isSelected());
    EXPECT_EQ(painter.getNameCounter(), 3);
    EXPECT_EQ(painter.getDescription(), "left");
    const BoundingBox<float> box = painter.boundingBox();
    EXPECT_EQ(box.getVertex1(), vec<float>({1, 2, -2}));
    EXPECT_EQ(box.getVertex2(), vec<float>({4, 5, 3}));
    EXPECT_EQ(painter.isOpaque(), proxy.isOpaque());
}

TEST(ViewerRandomMotion, ExtremeAnglesStayDefined)
{
    // A seed whose first draw reverses x.
    RandomGenerator reference;
    long seed = 1;
    for (;; ++seed) {
        reference.init(seed);
        if (reference.uniformLF() < 0.001) break;
    }
    ViewerRandomMotion motion;
    motion.setSeed(seed);
    // INT_MIN has no positive counterpart in int, so the reversed step must be formed in float: -1
    // times -2^31 is 2^31. Only one turn is taken off, and the angle stays far above 180.
    motion.setAngle(INT_MIN);
    step(motion, "step");
    EXPECT_EQ(motion.getDirections()[0], -1);
    // 2^31 degrees, less one turn, in float.
    EXPECT_EQ(motion.getRotation()[0], 2147483648.0f - 360.0f);
}

TEST(ViewerAnimation, HugeStepSizes)
{
    ShapeList list(4);
    ViewerAnimation animation;
    animation.setPainters(list.painters);
    // Adding this size to a nonzero index exceeds int, as with the window that starts at 2. Window
    // ends and next indexes must be computed without overflow.
    animation.setStepSize(INT_MAX);
    QSignalSpy spy(&animation, &ViewerAnimation::currentIndexChanged);
    animation.toggle();
    EXPECT_EQ(list.visible(), (std::vector<int>{0, 1, 2, 3}));
    // Past the end: back from n - 2; then below 0: forward from 0.
    EXPECT_EQ(run(animation, spy, 2), (std::vector<int>{0, 2, 0}));
    // Changed while running, so it takes effect at the next step: 0 plus a negative size is below
    // 0 and gives index 0 again, with an empty window.
    animation.setStepSize(INT_MIN);
    spy.clear();
    EXPECT_EQ(run(animation, spy, 1), (std::vector<int>{0}));
    EXPECT_TRUE(list.visible().empty());
}

}  // namespace viewermotion_test
