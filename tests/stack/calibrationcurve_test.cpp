#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/boundingbox.h"
#include "stack/calibrationcurve.h"
#include "stack/stack.h"
#include "stack/standardimage.h"
#include "stack/standardsample.h"
#include "tests/common/errors.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace calibrationcurve_test {

namespace {

StandardSample* sample(double grayLevel, double value)
{
    StandardSample* s = new StandardSample;
    s->grayLevel = grayLevel;
    s->value = value;
    return s;
}

// The value error that the curve raises keeps its default texts.
template <class F>
void expectDefaultValueError(F&& f)
{
    expectError<ValueError>(f, "<unknown>", "Undocumented value error");
}

// What fn() writes to the standard error, captured at the descriptor level.
template <class Fn>
std::string capturedStderr(Fn fn)
{
    std::fflush(stderr);
    testing::internal::CaptureStderr();
    fn();
    std::fflush(stderr);
    return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(StandardSample, Defaults)
{
    const StandardSample s;
    EXPECT_EQ(s.name, "<?>");
    EXPECT_EQ(s.grayLevel, 0.0);
    EXPECT_EQ(s.value, 0.0);
    EXPECT_EQ(s.coordinates.getVertex1().getSize(), 0);
    EXPECT_EQ(s.coordinates.getVertex2().getSize(), 0);
}

TEST(CalibrationCurve, Defaults)
{
    const StandardImage image;
    CalibrationCurve c(image);
    EXPECT_EQ(c.getName(), "");
    EXPECT_EQ(c.getFitKind(), 0);
    EXPECT_EQ(&c.getStandardImage(), &image);
    EXPECT_TRUE(c.getSamples().empty());
    c.setName("Density");
    EXPECT_EQ(c.getName(), "Density");
    StandardSample* a = sample(1, 2);
    StandardSample* b = sample(3, 4);
    c.addSample(a);
    c.addSample(b);
    EXPECT_EQ(c.getSamples(), (std::vector<StandardSample*>{a, b}));
    c.computeSampleGrayLevels();
    EXPECT_EQ(a->grayLevel, 1.0);
    EXPECT_EQ(b->grayLevel, 3.0);
}

TEST(CalibrationCurve, LinearFitExtrapolatesWithoutClamping)
{
    const StandardImage image;
    CalibrationCurve c(image);
    c.addSample(sample(0, 1));
    c.addSample(sample(10, 21));
    // The line 2 g + 1 through both samples.
    EXPECT_NEAR(c.eval(5.0), 11.0, 1e-12);
    EXPECT_NEAR(c.eval(20.0), 41.0, 1e-12);
    EXPECT_NEAR(c.eval(-1.0), -1.0, 1e-12);
    EXPECT_NEAR(c.eval(255.0), 511.0, 1e-10);
    EXPECT_NEAR(c.eval(0.0), 1.0, 1e-12);
}

TEST(CalibrationCurve, GrayLevelsAboveTheBoundAreRefusedBeforeAnyFit)
{
    const StandardImage image;
    CalibrationCurve c(image);
    // Without samples a fit would fail: the bound is tested first, with the same error.
    expectDefaultValueError([&] { c.eval(255.0001); });
    expectDefaultValueError([&] { c.eval(1e300); });
    expectDefaultValueError([&] { c.eval(INFINITY); });
    c.addSample(sample(0, 0));
    c.addSample(sample(1, 1));
    expectDefaultValueError([&] { c.eval(256.0); });
    // The refused call did not fit: a third sample added now still takes part. The
    // least-squares line through (0, 0), (1, 1), (2, 4) is 2 g - 1 / 3.
    c.addSample(sample(2, 4));
    EXPECT_NEAR(c.eval(255.0), 510.0 - 1.0 / 3.0, 1e-9);
    EXPECT_NEAR(c.eval(-3.0), -6.0 - 1.0 / 3.0, 1e-12);
    expectDefaultValueError([&] { c.eval(std::nextafter(255.0, 256.0)); });
}

TEST(CalibrationCurve, TooFewSamplesRaiseOnEveryEvaluationUntilThereAreEnough)
{
    const StandardImage image;
    CalibrationCurve empty(image);
    expectDefaultValueError([&] { empty.eval(10.0); });

    CalibrationCurve c(image);
    c.addSample(sample(0, 1));
    expectDefaultValueError([&] { c.eval(10.0); });
    expectDefaultValueError([&] { c.eval(10.0); });
    c.addSample(sample(10, 21));
    EXPECT_NEAR(c.eval(10.0), 21.0, 1e-12);
}

// Each fit kind refuses one sample fewer than its degree needs, and reproduces a
// polynomial of its degree exactly from the fewest samples.
struct FitKindCase {
    int kind;
    std::function<double(double)> f;
};

TEST(CalibrationCurve, FitKindsAndTheirFewestSamples)
{
    const FitKindCase cases[] = {
        {0, [](double g) { return 3.0 - 0.5 * g; }},
        {1, [](double g) { return 2.0 + g - 0.25 * g * g; }},
        {2, [](double g) { return 1.0 - g + 0.5 * g * g + 0.125 * g * g * g; }},
    };
    const StandardImage image;
    for (const FitKindCase& k : cases) {
        SCOPED_TRACE(k.kind);
        CalibrationCurve c(image);
        c.setFitKind(k.kind);
        EXPECT_EQ(c.getFitKind(), k.kind);
        const int fewest = k.kind + 2;
        for (int i = 0; i + 1 < fewest; ++i) c.addSample(sample(2.0 * i, k.f(2.0 * i)));
        expectDefaultValueError([&] { c.eval(1.0); });
        c.addSample(sample(2.0 * (fewest - 1), k.f(2.0 * (fewest - 1))));
        for (double g : {-4.0, 0.0, 1.0, 3.5, 7.0, 20.0}) EXPECT_NEAR(c.eval(g), k.f(g), 1e-9 * (1 + std::abs(k.f(g)))) << g;
    }
}

TEST(CalibrationCurve, UnknownFitKindsAreRefused)
{
    const StandardImage image;
    for (int kind : {-1, 3, 100}) {
        CalibrationCurve c(image);
        for (int i = 0; i < 6; ++i) c.addSample(sample(i, i));
        c.setFitKind(kind);
        expectError<ValueError>([&] { c.eval(1.0); }, "double CalibrationCurve::eval(double) const", "Unknown fit kind");
    }
}

TEST(CalibrationCurve, FittedOnceUntilTheFitKindIsSetAgain)
{
    const StandardImage image;
    CalibrationCurve c(image);
    c.addSample(sample(0, 1));
    c.addSample(sample(10, 21));
    EXPECT_NEAR(c.eval(5.0), 11.0, 1e-12);
    // A new sample off the line leaves the fitted polynomial in force.
    c.addSample(sample(5, 0));
    EXPECT_NEAR(c.eval(5.0), 11.0, 1e-12);
    // Setting the fit kind refits with all three: the least-squares line through
    // (0, 1), (5, 0), (10, 21) is 2 g - 8 / 3.
    c.setFitKind(0);
    EXPECT_NEAR(c.eval(5.0), 22.0 / 3.0, 1e-12);
    EXPECT_NEAR(c.eval(0.0), -8.0 / 3.0, 1e-12);
}

TEST(CalibrationCurve, EqualGrayLevelsFitTheirMeanWithAWarning)
{
    const StandardImage image;
    CalibrationCurve c(image);
    c.addSample(sample(5, 1));
    c.addSample(sample(5, 3));
    double v = 0.0;
    const std::string warning = capturedStderr([&] { v = c.eval(5.0); });
    EXPECT_NE(warning.find("discarded"), std::string::npos) << warning;
    // The grey level cannot be told apart: the constant that fits best is the mean.
    EXPECT_NEAR(v, 2.0, 1e-12);
    EXPECT_EQ(capturedStderr([&] { v = c.eval(100.0); }), "");
    EXPECT_NEAR(v, 2.0, 1e-12);
}

TEST(StandardImage, CurveAndStack)
{
    StandardImage image;
    EXPECT_EQ(image.getName(), "<slice>");
    EXPECT_TRUE(image.isEmpty());
    EXPECT_EQ(image.getCalibrationCurve(), nullptr);
    EXPECT_EQ(image.getStack(), nullptr);
    image.deleteCalibrationCurve();
    EXPECT_EQ(image.getCalibrationCurve(), nullptr);

    Stack stack;
    image.setStack(stack);
    EXPECT_EQ(image.getStack(), &stack);
    EXPECT_EQ(static_cast<const StandardImage&>(image).getStack(), &stack);

    CalibrationCurve* curve = new CalibrationCurve(image);
    curve->addSample(sample(0, 1));
    image.setCalibrationCurve(curve);
    EXPECT_EQ(image.getCalibrationCurve(), curve);
    EXPECT_EQ(static_cast<const StandardImage&>(image).getCalibrationCurve(), curve);
    image.deleteCalibrationCurve();
    EXPECT_EQ(image.getCalibrationCurve(), nullptr);

    // The image deletes the curve it still has, with its samples (the sanitizer
    // build reports a leak otherwise).
    CalibrationCurve* second = new CalibrationCurve(image);
    second->addSample(sample(1, 2));
    second->addSample(sample(3, 4));
    image.setCalibrationCurve(second);
}

TEST(StandardImage, DestroyingTheImageDeletesItsCurve)
{
    StandardImage* image = new StandardImage;
    CalibrationCurve* curve = new CalibrationCurve(*image);
    for (int i = 0; i < 3; ++i) curve->addSample(sample(i, i));
    image->setCalibrationCurve(curve);
    delete image;
}

}  // namespace calibrationcurve_test
