/*
 * Checks that a registration by principal axes finds the rotation and shift that carry a source
 * image onto a target image. Small builders draw images whose centre and axis are known
 * beforehand, a test sets source and target, calls run(), and compares the results with values
 * worked out in long double. What the shift means depends on setImageCenteredRotation: by default
 * the turn is about half the row and column counts, otherwise about the source's centre of
 * inertia. mapped() applies a stored pair in either sense, so that the two can be compared as
 * maps. Both images must be set before run().
 */
#include "registration/principalaxesimageregistration.h"

#include <cmath>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "imaging/pixelmatrix.h"
#include "tests/common/errors.h"
#include "tests/common/rigidtransforms.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace principalaxesimageregistration_test {

namespace {

// Held in long double so that the expected values are not first rounded to the element type under
// test.
constexpr long double kPi = 3.14159265358979323846264338327950288L;

long double radians(long double degrees)
{
    return degrees * kPi / 180.0L;
}

// An elongated Gaussian whose major axis has direction (cos a, sin a) in (row,
// column) coordinates; well inside the image, so that its sampled moments are the
// continuous ones to far below the precision of any element type.
template <class T>
PixelMatrix<T> bar(int rows, int columns, long double r0, long double c0, long double degrees)
{
    // The axis is a line without a sign, so degrees and degrees + 180 draw the same image.
    const long double a = radians(degrees);
    const long double major = 8.0L, minor = 2.5L;
    PixelMatrix<T> m(rows, columns);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            // r0 and c0 may be fractional, which puts the centre between pixels.
            const long double dr = i - r0, dc = j - c0;
            // u runs along the major axis and v across it. Eight pixels from the centre the value
            // is exp(-0.5) = 0.61 along the axis but exp(-5.12) = 0.006 across it, which makes the
            // axis direction distinct.
            const long double u = dr * std::cos(a) + dc * std::sin(a);
            const long double v = -dr * std::sin(a) + dc * std::cos(a);
            m[i][j] = static_cast<T>(std::exp(-0.5L * (u * u / (major * major) + v * v / (minor * minor))));
        }
    return m;
}

// A block of ones in a zero image.
template <class T>
PixelMatrix<T> block(int rows, int columns, int r0, int c0, int height, int width)
{
    PixelMatrix<T> m(rows, columns);
    // Pixels outside the block must be zero, as they would otherwise pull the centre and axes away
    // from those of the ones.
    m.setZeros();
    // The ranges are half open and unchecked: the caller keeps r0 + height and c0 + width within
    // the image.
    for (int i = r0; i < r0 + height; ++i)
        for (int j = c0; j < c0 + width; ++j) m[i][j] = T(1);
    return m;
}

// Ones at the listed (row, column) positions, zeros elsewhere. Positions must lie inside the
// image; one listed twice still counts once, and an empty list gives a zero image.
template <class T>
PixelMatrix<T> pixels(int rows, int columns, const std::vector<std::pair<int, int>>& on)
{
    PixelMatrix<T> m(rows, columns);
    m.setZeros();
    for (const auto& [i, j] : on) m[i][j] = T(1);
    return m;
}

// The angle of a 2 x 2 rotation acting on (row, column) vectors.
long double angleOf(const Matrix<double>& R)
{
    // The first column of a rotation is (cos, sin), so atan2 gives the signed angle between -pi
    // and pi. The second column is not read.
    return std::atan2(static_cast<long double>(R[1][0]), static_cast<long double>(R[0][0]));
}

// Where the stored pair sends a source point: about the image centre c or about the
// source's inertia centre s.
Point mapped(const Matrix<double>& R, const Vector<double>& T, const Point& about, const Point& p)
{
    // Computes R (p - about) + T + about. The caller must pass the point that matches the flag
    // used for the run, or the same pair describes another map.
    const Point d = {p[0] - about[0], p[1] - about[1]};
    const Point q = affine(rowsOf(R), d, pointOf(T));
    return {q[0] + about[0], q[1] + about[1]};
}

// Empty fixture that only carries the element type, so that the typed tests run once for each type
// in RealTypes.
template <class T>
class PrincipalAxesImageRegistrationTest : public testing::Test
{
};

TYPED_TEST_SUITE(PrincipalAxesImageRegistrationTest, RealTypes);

TYPED_TEST(PrincipalAxesImageRegistrationTest, StartsEmptyAndRefusesToRunWithoutBothImages)
{
    using T = TypeParam;
    PrincipalAxesImageRegistration<T> registration;
    EXPECT_EQ(registration.translation().getSize(), 0);
    EXPECT_EQ(registration.rotation().getSize1(), 0);
    EXPECT_EQ(registration.rotation().getSize2(), 0);

    const PixelMatrix<T> image = block<T>(8, 8, 2, 2, 3, 4);
    // The expected location holds a literal <T>, so one string serves for whichever element type
    // is tested.
    const char* where = "void PrincipalAxesImageRegistration<T>::run()";
    // With both images missing, the source is the one reported.
    expectError<UsageError>([&] { registration.run(); }, where, "No source image was set");
    registration.setSource(image);
    expectError<UsageError>([&] { registration.run(); }, where, "No target image was set");

    PrincipalAxesImageRegistration<T> targetOnly;
    targetOnly.setTarget(image);
    expectError<UsageError>([&] { targetOnly.run(); }, where, "No source image was set");
    // A refused run leaves the result empty.
    EXPECT_EQ(targetOnly.translation().getSize(), 0);
}

TYPED_TEST(PrincipalAxesImageRegistrationTest, IdenticalImagesGiveTheIdentity)
{
    using T = TypeParam;
    // A tilted bar with its centre off the image's, so that neither the axes nor the two centres
    // coincide by symmetry.
    const PixelMatrix<T> image = bar<T>(64, 72, 30.25L, 37.5L, 33.0L);
    for (bool centred : {true, false}) {
        PrincipalAxesImageRegistration<T> registration;
        registration.setSource(image);
        registration.setTarget(image);
        registration.setImageCenteredRotation(centred);
        registration.run();
        // The bound does not depend on the element type: both images are the same object, so
        // rounding affects both analyses alike.
        expectNear(registration.rotation(), identityRows(2), 1e-12L);
        expectNear(registration.translation(), {0.0L, 0.0L}, 1e-9L);
    }
}

TYPED_TEST(PrincipalAxesImageRegistrationTest, ShiftedBlockGivesTheShift)
{
    using T = TypeParam;
    const PixelMatrix<T> source = block<T>(24, 28, 6, 9, 5, 7);
    // Three rows down and five columns to the left. The sides 5 and 7 differ, so the block has two
    // distinct axes.
    const PixelMatrix<T> target = block<T>(24, 28, 6 + 3, 9 - 5, 5, 7);
    for (bool centred : {true, false}) {
        PrincipalAxesImageRegistration<T> registration;
        // The target is set first here, as the order of the two setters must not matter.
        registration.setTarget(target);
        registration.setSource(source);
        registration.setImageCenteredRotation(centred);
        registration.run();
        expectNear(registration.rotation(), identityRows(2), tolerance<T>());
        // Without a turn, R (c - s) + t - c reduces to t - s, so (3, -5) is expected with either
        // flag.
        expectNear(registration.translation(), {3.0L, -5.0L}, 20 * tolerance<T>());
    }
}

// Source: pixels (0, 0) and (1, 1) of a 4 x 6 image, centre s = (0.5, 0.5), axis at
// 45 degrees; target: pixels (0, 0) and (0, 1), centre t = (0, 0.5), axis at 90
// degrees. The rotation is R(45 degrees); about the image centre c = (2, 3) the
// shift is R (c - s) + t - c, about s it is t - s.
TYPED_TEST(PrincipalAxesImageRegistrationTest, TurnsAboutHalfTheRowAndColumnCounts)
{
    using T = TypeParam;
    const PixelMatrix<T> source = pixels<T>(4, 6, {{0, 0}, {1, 1}});
    const PixelMatrix<T> target = pixels<T>(4, 6, {{0, 0}, {0, 1}});
    const Rows R = rotation2(kPi / 4);
    // The centre is (4 / 2, 6 / 2), not the middle of the pixel indices. R (1.5, 2.5) = (-0.7071,
    // 2.8284), and adding t - c = (-2, -2.5) gives the shift (-2.7071, 0.3284). A centre at (1.5,
    // 2.5) would give (-2.2071, 0.1213) instead.
    const Point s = {0.5L, 0.5L}, t = {0.0L, 0.5L}, c = {2.0L, 3.0L};
    const Point Rd = affine(R, {c[0] - s[0], c[1] - s[1]}, {});

    PrincipalAxesImageRegistration<T> registration;
    registration.setSource(source);
    registration.setTarget(target);
    // The flag has not been touched, so this run also pins its default, the turn about the image
    // centre.
    registration.run();
    expectNear(registration.rotation(), R, tolerance<T>());
    expectNear(registration.translation(), {Rd[0] + t[0] - c[0], Rd[1] + t[1] - c[1]}, tolerance<T>());

    // The images stay set between runs; only the flag changes, and the shift becomes t - s =
    // (-0.5, 0).
    registration.setImageCenteredRotation(false);
    registration.run();
    expectNear(registration.rotation(), R, tolerance<T>());
    expectNear(registration.translation(), {t[0] - s[0], t[1] - s[1]}, tolerance<T>());
}

TYPED_TEST(PrincipalAxesImageRegistrationTest, TheFlagChangesTheShiftButNotTheMap)
{
    using T = TypeParam;
    const PixelMatrix<T> source = bar<T>(128, 136, 62.0L, 65.5L, 20.0L);
    const PixelMatrix<T> target = bar<T>(128, 136, 67.5L, 71.0L, 55.0L);
    PrincipalAxesImageRegistration<T> registration;
    registration.setSource(source);
    registration.setTarget(target);
    registration.run();
    // Kept as separate objects, since the second run replaces the registration's results.
    const Matrix<double> R1 = registration.rotation();
    const Vector<double> T1 = registration.translation();
    registration.setImageCenteredRotation(false);
    registration.run();
    const Matrix<double> R2 = registration.rotation();
    const Vector<double> T2 = registration.translation();

    expectNear(R2, rowsOf(R1), tolerance<T>());
    // Guards against a flag without effect. Here T1 is about (3.70, 6.20) and T2 is t - s = (5.5,
    // 5.5), so the sum is about 2.49.
    EXPECT_GT(std::fabs(T1[0] - T2[0]) + std::fabs(T1[1] - T2[1]), 1.0);
    expectNear(R1, rotation2(radians(35.0L)), 10 * tolerance<T>());

    const Point c = {64.0L, 68.0L}, s = {62.0L, 65.5L}, t = {67.5L, 71.0L};
    // Three points not on one line fix an affine map, so agreement at these four means the maps
    // agree everywhere; those near the border also magnify an error in the angle.
    for (const Point& p : {Point{0, 0}, Point{10, 130}, s, Point{127, 5}}) {
        const Point a = mapped(R1, T1, c, p);
        const Point b = mapped(R2, T2, s, p);
        EXPECT_NEAR(double(a[0]), double(b[0]), double(100 * tolerance<T>()));
        EXPECT_NEAR(double(a[1]), double(b[1]), double(100 * tolerance<T>()));
    }
    // The source's centre goes onto the target's.
    const Point q = mapped(R1, T1, c, s);
    EXPECT_NEAR(double(q[0]), double(t[0]), double(100 * tolerance<T>()));
    EXPECT_NEAR(double(q[1]), double(t[1]), double(100 * tolerance<T>()));
}

// Axes on either side of 0 or 90 degrees: the analysis names the major axis of one
// image and the minor axis of the other, and the turn must still be the small one.
TYPED_TEST(PrincipalAxesImageRegistrationTest, TurnsTheMajorAxisOntoTheMajorAxis)
{
    using T = TypeParam;
    struct Case {
        long double source, target, turn;
    };
    // Angles are in degrees. An axis at -80 is the same line as one at 100, so from 80 the small
    // turn is 20, not -160.
    const Case cases[] = {{1, -1, -2}, {-1, 1, 2},   {89, 91, 2},   {30, 40, 10},
                          {10, -20, -30}, {-30, -50, -20}, {80, -80, 20}, {0, 0, 0}};
    const long double tol = std::is_same_v<T, float> ? 1e-4L : 1e-9L;
    for (const Case& k : cases) {
        const PixelMatrix<T> source = bar<T>(128, 128, 63.0L, 64.5L, k.source);
        const PixelMatrix<T> target = bar<T>(128, 128, 66.0L, 60.5L, k.target);
        for (bool centred : {true, false}) {
            PrincipalAxesImageRegistration<T> registration;
            registration.setSource(source);
            registration.setTarget(target);
            registration.setImageCenteredRotation(centred);
            registration.run();
            // Plain subtraction of angles is enough, because the expected turns stay within 30
            // degrees of zero, far from the jump of atan2 at 180.
            EXPECT_NEAR(double(angleOf(registration.rotation())), double(radians(k.turn)), double(tol))
                << k.source << " onto " << k.target;
            // The turning point follows the flag: half of 128 x 128, or the source's own centre.
            const Point about = centred ? Point{64.0L, 64.0L} : Point{63.0L, 64.5L};
            const Point q = mapped(registration.rotation(), registration.translation(), about, {63.0L, 64.5L});
            // The source's centre must land on the target's as well: an angle alone would not show
            // a shift computed for the wrong one of two half turns.
            EXPECT_NEAR(double(q[0]), 66.0, double(1e3 * tol));
            EXPECT_NEAR(double(q[1]), 60.5, double(1e3 * tol));
        }
    }
}

TYPED_TEST(PrincipalAxesImageRegistrationTest, ImagesThatSumToZeroRaiseTheAnalysisError)
{
    using T = TypeParam;
    // With a pixel sum of zero the centre of inertia is a division by zero, so no axes exist.
    PixelMatrix<T> empty(6, 6);
    empty.setZeros();
    const PixelMatrix<T> image = block<T>(6, 6, 1, 1, 2, 3);
    PrincipalAxesImageRegistration<T> registration;
    registration.setSource(image);
    registration.setTarget(empty);
    EXPECT_THROW(registration.run(), MathError);
    // The failed first run leaves no translation behind.
    EXPECT_EQ(registration.translation().getSize(), 0);
}

// Each run reads the images as they are at that moment.
TYPED_TEST(PrincipalAxesImageRegistrationTest, EveryRunReadsTheImagesAgain)
{
    using T = TypeParam;
    const PixelMatrix<T> source = block<T>(20, 20, 4, 4, 3, 5);
    PixelMatrix<T> target = block<T>(20, 20, 4, 4, 3, 5);
    PrincipalAxesImageRegistration<T> registration;
    registration.setSource(source);
    registration.setTarget(target);
    registration.run();
    expectNear(registration.translation(), {0.0L, 0.0L}, tolerance<T>());
    // The same object gets new content and setTarget is not called again. The registration must
    // therefore look at the caller's image during run(), so the image has to outlive the runs. The
    // block moves from (4, 4) to (6, 10), hence the shift (2, 6).
    target = block<T>(20, 20, 6, 10, 3, 5);
    registration.run();
    expectNear(registration.translation(), {2.0L, 6.0L}, 20 * tolerance<T>());
}

TEST(PrincipalAxesImageRegistrationPrecision, FloatAgreesWithDoubleToSinglePrecision)
{
    const PixelMatrix<double> sourceD = bar<double>(128, 120, 60.0L, 57.0L, 12.0L);
    const PixelMatrix<double> targetD = bar<double>(128, 120, 65.5L, 63.0L, -31.0L);
    // Filled by rounding the double images rather than drawn anew, so that both registrations see
    // the same picture and differ only in precision.
    PixelMatrix<float> sourceF(128, 120), targetF(128, 120);
    for (int i = 0; i < 128; ++i)
        for (int j = 0; j < 120; ++j) {
            sourceF[i][j] = static_cast<float>(sourceD[i][j]);
            targetF[i][j] = static_cast<float>(targetD[i][j]);
        }
    for (bool centred : {true, false}) {
        PrincipalAxesImageRegistration<double> d;
        d.setSource(sourceD);
        d.setTarget(targetD);
        d.setImageCenteredRotation(centred);
        d.run();
        PrincipalAxesImageRegistration<float> f;
        f.setSource(sourceF);
        f.setTarget(targetF);
        f.setImageCenteredRotation(centred);
        f.run();
        // The double result serves as the reference; the turn itself is -31 - 12 = -43 degrees.
        expectNear(f.rotation(), rowsOf(d.rotation()), 1e-5L);
        // Shifts of tens of pixels, to single precision.
        expectNear(f.translation(), pointOf(d.translation()), 1e-3L);
    }
}

} // namespace

}  // namespace principalaxesimageregistration_test
