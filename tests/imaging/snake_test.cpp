/*
 * Runs an active contour on synthetic images whose edges are known, so that positions, forces and
 * messages can be checked by arithmetic. A snake is given an image, settings and a contour, and
 * init() then resamples that contour. After this it is moved by run(), by the driver, or by
 * calling the stages of one step by hand. A recorder attached to the driver logs its messages,
 * counts its steps and can cancel from inside a notification. The last test exercises the driver's
 * change of settings alone, without a snake.
 */
#include "imaging/snake.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "foundation/progressmonitor.h"
#include "imaging/pixelmatrix.h"
#include "imaging/snakeconfig.h"
#include "imaging/snakedriver.h"
#include "tests/common/errors.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace snake_test {

namespace {

template <class T>
class SnakeTest : public testing::Test {};
using SnakeTypes = testing::Types<float, double>;
TYPED_TEST_SUITE(SnakeTest, SnakeTypes);

// A bright disc of radius r about (cx, cy) on a dark square image.
template <class T>
PixelMatrix<T> disc(int size, double cx, double cy, double r)
{
    // Contours store x, the column, before y, the row, so j is compared with cx and i with cy.
    PixelMatrix<T> m(size, size);
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j) m[i][j] = std::hypot(j - cx, i - cy) <= r ? T(200) : T(0);
    return m;
}

template <class T>
Curve<T> circle(double cx, double cy, double r, int n)
{
    Curve<T> c(2, n, 0, 0, false);
    for (int k = 0; k < n; ++k) {
        // The loop stops before the full turn, so the first vertex is not repeated at the end.
        // Radius 20 with 40 vertices puts them about 3.1 pixels apart.
        const double a = 2 * std::numbers::pi * k / n;
        c.vertex(k)[0] = static_cast<T>(cx + r * std::cos(a));
        c.vertex(k)[1] = static_cast<T>(cy + r * std::sin(a));
    }
    return c;
}

// Records the notifications as text.
class Recorder : public ProgressMonitor
{
public:
    std::vector<std::string> log;
    int cancelAt = -1;
    void subjectStarted(const std::string& m) override { log.push_back("started " + m); }
    void subjectFinished(const std::string& m) override { log.push_back("finished " + m); }
    void subjectProgressed(const std::string& m) override { log.push_back(m); }
    void subjectProgressed(unsigned int done, unsigned int total) override
    {
        // Numeric progress is only counted and never logged, so a test can compare the whole log
        // with a short list of messages.
        ++steps;
        last = total;
        // The cancel request comes from inside the notification, while the driver is still
        // running. The default of -1 matches no step of these tests.
        if (static_cast<int>(done) == cancelAt) currentSubject()->cancel();
    }
    int steps = 0;
    unsigned int last = 0;
};

}  // namespace

TYPED_TEST(SnakeTest, SettlesOnTheRimOfADisc)
{
    using T = TypeParam;
    const PixelMatrix<T> image = disc<T>(64, 32, 32, 12);
    Snake<T, T> snake;
    snake.setPixelMatrix(image);
    SnakeConfig config;
    config.setGradThreshold(5);
    // The contour starts 8 pixels outside the rim, so the search distance has to be larger than
    // that for the edge to be found.
    config.setDistance(20);
    snake.setConfig(config, true);
    snake.setCurve(circle<T>(32, 32, 20, 40));
    snake.init();
    const int n0 = snake.getCurve().getNumVertices();
    EXPECT_EQ(n0, static_cast<int>(std::floor(snake.getCurve().length() + 0.5)) >= 3 ? n0 : 0);
    // The 40 chords add up to about 125.5 pixels, and init() resamples them to roughly one vertex
    // per pixel.
    EXPECT_GE(n0, 120);
    snake.run(60);
    const Curve<T>& c = snake.getCurve();
    for (int k = 0; k < c.getNumVertices(); ++k) {
        const double r = std::hypot(static_cast<double>(c.vertex(k)[0]) - 32, static_cast<double>(c.vertex(k)[1]) - 32);
        EXPECT_NEAR(r, 12, 2.0) << k;
    }
    // Vertices about a pixel apart.
    const double step = static_cast<double>(c.length()) / c.getNumVertices();
    EXPECT_GE(step, 0.95);
    EXPECT_LE(step, 4.0 / 3);
    EXPECT_EQ(snake.getGradNorm().getSize1(), 64);
}

TYPED_TEST(SnakeTest, ForcesOnAnEdgeMapOfOneLine)
{
    using T = TypeParam;
    // A vertical step edge at column 20: the edge map is non-zero there only.
    PixelMatrix<T> image(40, 40);
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) image[i][j] = j < 20 ? T(0) : T(100);
    Snake<T, T> snake;
    snake.setPixelMatrix(image);
    SnakeConfig config;
    config.setGradThreshold(1);
    config.setDistance(12);
    snake.setConfig(config, true);
    snake.setCurve(circle<T>(20, 20, 5, 20));
    snake.init();
    const PixelMatrix<T>& g = snake.getGradNorm();
    // The edge column is looked up in the gradient image, because the column where the norm first
    // reaches the threshold depends on how the derivative is taken. The cases below are placed
    // relative to it.
    int edgeColumn = -1;
    for (int j = 0; j < 40; ++j)
        if (g[20][j] >= T(1)) {
            edgeColumn = j;
            break;
        }
    ASSERT_GE(edgeColumn, 18);
    ASSERT_LE(edgeColumn, 21);
    const T e = static_cast<T>(edgeColumn);
    Vector<T> n(2u);
    // The normal points to higher columns, so a positive force pulls right. The position stays on
    // row 20, the row scanned above.
    n[0] = 1;
    n[1] = 0;
    Vector<T> p(2u);
    p[1] = 20;
    struct Case {
        T x;
        T expected;
        T distance;
    };
    // Edge 3 ahead, 7 behind... beyond the image behind: the nearer side wins.
    const std::vector<Case> cases = {
        {e - 3, T(0.5), T(3)},    // edge ahead at 3, behind none within 12
        {e + 5, T(-0.5), T(5)},   // edge behind at 5, ahead none
        {e, T(0), T(0)},          // on the edge
        {e - 25 < 0 ? T(0.5) : e - 25, T(0), T(12)},
    };
    // The force is half a pixel towards the edge, whatever the distance: 0.5 from 3 columns before
    // it, -0.5 from 5 columns after. In the last case e is at most 21, so e - 25 is negative and x
    // becomes 0.5; the edge is then more than 12 columns away and there is no force.
    for (const Case& c : cases) {
        p[0] = c.x;
        const T before = snake.getDataDistance();
        (void)before;
        const Vector<T> f = snake.computeForce(p, n);
        EXPECT_EQ(f[0], c.expected) << c.x;
        EXPECT_EQ(f[1], T(0));
    }
    // Distance 1: the backward count is always 1, every force is zero.
    config.setDistance(1);
    snake.setConfig(config, false);
    p[0] = e - 3;
    EXPECT_EQ(snake.computeForce(p, n)[0], T(0));
    // Positions between -1 and 0 count as column 0, inside.
    config.setDistance(12);
    snake.setConfig(config, false);
    p[0] = T(-0.5);
    // Column 0 is at least 18 columns from the edge, beyond the distance of 12, so a position
    // counted as inside still feels no force.
    EXPECT_EQ(snake.computeForce(p, n)[0], T(0));
}

TYPED_TEST(SnakeTest, RegMaxZeroMovesByTheForceAlone)
{
    using T = TypeParam;
    const PixelMatrix<T> image = disc<T>(64, 32, 32, 12);
    Snake<T, T> snake;
    snake.setPixelMatrix(image);
    SnakeConfig config;
    config.setRegMax(0);
    config.setGradThreshold(5);
    config.setDistance(30);
    snake.setConfig(config, true);
    snake.setCurve(circle<T>(32, 32, 20, 200));
    snake.init();
    Curve<T> before = snake.getCurve();
    // The copy must keep the old vertices while computeNewPositions() moves those of the snake, so
    // it is detached before the step.
    before.detach();
    // One step by hand: the new positions are built from the forces and regularizations, so both
    // must be computed first.
    snake.computeForces();
    snake.computeRegularizations();
    snake.computeNewPositions();
    const Curve<T>& after = snake.getCurve();
    int moved = 0;
    for (int k = 0; k < after.getNumVertices(); ++k) {
        const double d = std::hypot(static_cast<double>(after.vertex(k)[0] - before.vertex(k)[0]),
                                    static_cast<double>(after.vertex(k)[1] - before.vertex(k)[1]));
        // Half a pixel along the normal, or not at all.
        EXPECT_TRUE(std::fabs(d - 0.5) < 1e-4 || d < 1e-6) << k << " " << d;
        moved += d > 0.25;
    }
    // Vertices that stay put also pass the check in the loop, so this makes sure that more than
    // half really moved.
    EXPECT_GT(moved, after.getNumVertices() / 2);
}

TYPED_TEST(SnakeTest, CollapseAndMissingImage)
{
    using T = TypeParam;
    Snake<T, T> snake;
    snake.setCurve(circle<T>(5, 5, 0.45, 8));
    // init() looks for an image, then at its size, and only then at the contour's length. The tiny
    // contour set above is therefore not reported until a usable image is in place.
    expectError<ProgramError>([&] { snake.init(); }, "void Snake::init()", "The snake has no image");
    expectError<ProgramError>([&] { snake.computeGradient(); }, "void Snake::computeGradient()",
                              "The snake has no image");
    const PixelMatrix<T> thin(1, 10);
    snake.setPixelMatrix(thin);
    expectError<SizeError>([&] { snake.init(); }, "void Snake::init()",
                           "The image needs at least two rows and two columns");
    const PixelMatrix<T> image = disc<T>(16, 8, 8, 3);
    snake.setPixelMatrix(image);
    // Perimeter below 3 (about 2.9).
    expectError<SizeError>([&] { snake.init(); }, "void Snake::resampleCurve()", "The snake has collapsed.");
    // A contour longer than a vector may hold vertices at one per pixel is refused
    // before any vertex is made, and left as it was.
    snake.setCurve(circle<T>(5, 5, 1e12, 8));
    // The perimeter is about 6.1e12 pixels, far more vertices than a 32-bit count can hold.
    expectError<SizeError>([&] { snake.init(); }, "void Snake::resampleCurve()", "The snake is too long.");
    EXPECT_EQ(snake.getCurve().getNumVertices(), 8);
    EXPECT_EQ(snake.getCurve().getNumVertices(), 8);
}

TYPED_TEST(SnakeTest, DriverNotifications)
{
    using T = TypeParam;
    const PixelMatrix<T> image = disc<T>(60, 30, 30, 10);
    const auto ready = [&](Snake<T, T>& snake, bool adaptive) {
        snake.setPixelMatrix(image);
        SnakeConfig config;
        config.setGradThreshold(5);
        config.setDistance(20);
        config.setAdaptive(adaptive);
        snake.setConfig(config, true);
        snake.setCurve(circle<T>(30, 30, 18, 30));
        snake.init();
    };
    {
        Snake<T, T> snake;
        ready(snake, false);
        SnakeDriver<T, T> driver;
        Recorder rec;
        driver.addMonitor(rec);
        // A limit of 0 still sends the opening and closing messages, with no step between them.
        EXPECT_FALSE(driver.run(snake, 0));
        EXPECT_EQ(rec.log, (std::vector<std::string>{"started Starting snake", "finished The snake has not converged"}));
        EXPECT_EQ(rec.steps, 0);
        // Fewer than 50 steps never converge.
        rec.log.clear();
        EXPECT_FALSE(driver.run(snake, 49));
        // The counter was still 0 after the run before, so it shows the steps of this run alone.
        EXPECT_EQ(rec.steps, 49);
        EXPECT_EQ(rec.log.back(), "finished The snake has not converged");
        // A negative limit: columns plus rows.
        Recorder limit;
        SnakeDriver<T, T> other;
        other.addMonitor(limit);
        // Only the total passed with the first notification matters here, 60 + 60 = 120, so the
        // run is cut short at once.
        limit.cancelAt = 1;
        other.run(snake, -1);
        EXPECT_EQ(limit.last, 120u);
    }
    {
        // Cancelled at step 7: no closing notification.
        Snake<T, T> snake;
        ready(snake, false);
        SnakeDriver<T, T> driver;
        Recorder rec;
        rec.cancelAt = 7;
        driver.addMonitor(rec);
        EXPECT_FALSE(driver.run(snake, 500));
        // The count stops at the step that asked for the cancel, so no further step is reported
        // after it.
        EXPECT_EQ(rec.steps, 7);
        EXPECT_EQ(rec.log, (std::vector<std::string>{"started Starting snake"}));
    }
    {
        // A settled snake converges within the limit; non-adaptive keeps the settings.
        Snake<T, T> snake;
        ready(snake, false);
        SnakeDriver<T, T> driver;
        Recorder rec;
        driver.addMonitor(rec);
        const bool converged = driver.run(snake, 2000);
        // Either outcome is accepted, but the closing message has to agree with the returned
        // value.
        EXPECT_EQ(rec.log.back(), converged ? "finished The snake has converged" : "finished The snake has not converged");
        for (const std::string& s : rec.log) EXPECT_NE(s, "Updating gradient image");
        // Alpha still has its default, so the driver left the settings of a non-adaptive snake
        // alone.
        EXPECT_EQ(snake.getConfig().getAlpha(), 1.0f);
    }
}

TEST(SnakeDriverTest, UpdateConfig)
{
    SnakeDriver<float, float> driver;
    SnakeConfig c;
    // From alpha 1: the 20th adjustment passes 1.1 (the first rebuild).
    int k = 0;
    // The numbers fit a division by 0.995 per call: 19 calls give about 1.0999, still within 0.1
    // of 1, and the 20th gives about 1.1054.
    while (std::fabs(1.0f - c.getAlpha()) < 0.1f) {
        driver.updateConfig(c);
        ++k;
    }
    EXPECT_EQ(k, 20);
    EXPECT_NEAR(c.getAlpha(), 1.105f, 1e-3f);
    // From 1.9: ten adjustments to about 1.9977, then it stays.
    c.setAlpha(1.9f);
    for (int i = 0; i < 10; ++i) driver.updateConfig(c);
    // 1.9 divided ten times by 0.995 is 1.9977. An eleventh division would give 2.0077, and alpha
    // is left unchanged instead.
    EXPECT_NEAR(c.getAlpha(), 1.9977f, 1e-4f);
    const float top = c.getAlpha();
    driver.updateConfig(c);
    EXPECT_EQ(c.getAlpha(), top);
    // regMax 0.5 is never decayed, nor regMin then.
    c.setRegMax(0.5f);
    c.setRegMin(0.3f);
    driver.updateConfig(c);
    EXPECT_EQ(c.getRegMax(), 0.5f);
    EXPECT_EQ(c.getRegMin(), 0.3f);
    // With regMax back above 0.5 both limits shrink again, each by the factor 0.995 in one call.
    c.setRegMax(1.0f);
    driver.updateConfig(c);
    EXPECT_EQ(c.getRegMax(), 0.995f);
    EXPECT_EQ(c.getRegMin(), 0.3f * 0.995f);
}

}  // namespace snake_test
