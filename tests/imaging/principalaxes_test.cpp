/*
 * Feeds small matrices to the principal-axes analysis, treating pixel values as weights and
 * indexes as coordinates, and compares the centre, inertia matrix and angle with values worked out
 * by hand. The typed tests run for float, double and long double. One analysis object usually
 * takes several images in turn, so the tests also pin how a later image replaces earlier results
 * and what remains after a refused one.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "imaging/matrixprincipalaxesanalysis.h"
#include "imaging/pixelmatrix.h"
#include "tests/common/errors.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace principalaxes_test {

namespace {

template <class T>
class PrincipalAxesTyped : public testing::Test
{
};
using RealTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(PrincipalAxesTyped, RealTypes);

template <class T>
PixelMatrix<T> filled(int rows, int columns, T v)
{
    PixelMatrix<T> m(rows, columns);
    m.fill(v);
    return m;
}

// Float carries about seven significant digits, hence the looser bound for it.
template <class T>
T tolerance()
{
    return std::is_same_v<T, float> ? T(1e-5) : T(1e-12);
}

}  // namespace

TYPED_TEST(PrincipalAxesTyped, GettersRefuseBeforeAnalysis)
{
    using T = TypeParam;
    MatrixPrincipalAxesAnalysis<T> a;
    const char* what = "No image was analyzed yet";
    expectError<UsageError>([&] { a.getInertiaCenter(); },
                            "const Vector<T>& MatrixPrincipalAxesAnalysis<T>::getInertiaCenter() const", what);
    expectError<UsageError>([&] { a.getInertiaMatrix(); },
                            "const SquareMatrix<T>& MatrixPrincipalAxesAnalysis<T>::getInertiaMatrix() const", what);
    expectError<UsageError>([&] { a.getAngle(); }, "T MatrixPrincipalAxesAnalysis<T>::getAngle() const", what);
}

TYPED_TEST(PrincipalAxesTyped, UniformRectanglesAndSinglePixels)
{
    using T = TypeParam;
    const T eps = tolerance<T>();
    MatrixPrincipalAxesAnalysis<T> a;
    // Row indexes 0 to 2 average to 1 and column indexes 0 to 4 to 2, so component 0 is the row
    // and component 1 the column. The uniform weight 2 cancels out.
    a.apply(filled<T>(3, 5, T(2)));
    EXPECT_NEAR(a.getInertiaCenter()[0], T(1), eps);
    EXPECT_NEAR(a.getInertiaCenter()[1], T(2), eps);
    // Variances of uniform indexes: (n^2 - 1) / 12.
    EXPECT_NEAR(a.getInertiaMatrix()[0][0], T(2) / T(3), eps);
    // Five columns give (25 - 1) / 12 = 2, three rows (9 - 1) / 12 = 2/3.
    EXPECT_NEAR(a.getInertiaMatrix()[1][1], T(2), eps);
    EXPECT_NEAR(a.getInertiaMatrix()[0][1], T(0), eps);
    // Exact on purpose: the two off-diagonal entries must agree even in their rounding error.
    EXPECT_EQ(a.getInertiaMatrix()[1][0], a.getInertiaMatrix()[0][1]);
    // The double constant of pi/2, rounded to float or widened.
    EXPECT_EQ(a.getAngle(), static_cast<T>(1.5707963267948966));
    // With more rows than columns the larger spread lies along the rows, which is angle 0; the 3 x
    // 5 image above gave pi/2.
    a.apply(filled<T>(5, 3, T(2)));
    EXPECT_EQ(a.getAngle(), T(0));

    // A single weighted pixel has no spread, so no axis is preferred and the angle is 0. The
    // centre 2 * 3 / 3 = 2 involves no rounding, which allows exact comparison.
    PixelMatrix<T> dot = filled<T>(4, 6, T(0));
    dot[2][5] = T(3);
    a.apply(dot);
    EXPECT_EQ(a.getInertiaCenter()[0], T(2));
    EXPECT_EQ(a.getInertiaCenter()[1], T(5));
    EXPECT_EQ(a.getInertiaMatrix()[0][0], T(0));
    EXPECT_EQ(a.getInertiaMatrix()[1][1], T(0));
    EXPECT_EQ(a.getAngle(), T(0));

    // Negative values give the same results as their magnitudes.
    a.apply(filled<T>(3, 5, T(-2)));
    EXPECT_NEAR(a.getInertiaCenter()[1], T(2), eps);
    EXPECT_NEAR(a.getAngle(), T(M_PI / 2), eps);
}

TYPED_TEST(PrincipalAxesTyped, DiagonalsAndAThinTiltedBar)
{
    using T = TypeParam;
    MatrixPrincipalAxesAnalysis<T> a;
    PixelMatrix<T> diag = filled<T>(5, 5, T(0)), anti = filled<T>(5, 5, T(0));
    for (int i = 0; i < 5; ++i) {
        diag[i][i] = T(1);
        anti[i][4 - i] = T(1);
    }
    a.apply(diag);
    EXPECT_NEAR(a.getAngle(), T(M_PI / 4), tolerance<T>());
    // Both variances are 2, as for diag, but the off-diagonal moment is -2. With equal variances
    // the expected angle is pi/4 for either sign.
    a.apply(anti);
    EXPECT_LT(a.getInertiaMatrix()[0][1], T(0));
    EXPECT_NEAR(a.getAngle(), T(M_PI / 4), tolerance<T>());

    // A one-pixel bar along the direction (cos t, sin t) in (row, column)
    // coordinates, t = 0.3: the larger axis of its moments lies along the bar.
    const double t = 0.3;
    // The steps stay inside the matrix: 38 cos(0.3) is about 36.3 and 38 sin(0.3) about 11.2,
    // giving rows 4 to 76 and columns 29 to 51.
    PixelMatrix<T> bar = filled<T>(81, 81, T(0));
    for (int s = -38; s <= 38; ++s) {
        const int i = static_cast<int>(std::lround(40 + s * std::cos(t)));
        const int j = static_cast<int>(std::lround(40 + s * std::sin(t)));
        // Assigned rather than added, so steps that round to the same pixel do not double its
        // weight.
        bar[i][j] = T(1);
    }
    a.apply(bar);
    EXPECT_GT(a.getInertiaMatrix()[0][1], T(0));
    // Rounding the bar to whole pixels shifts its moments slightly, hence the wide tolerance.
    EXPECT_NEAR(static_cast<double>(a.getAngle()), t, 0.01);
    EXPECT_NEAR(static_cast<double>(a.getInertiaCenter()[0]), 40.0, 0.05);
    // tan(2 angle) = 2 I01 / (I00 - I11).
    const SquareMatrix<T>& I = a.getInertiaMatrix();
    EXPECT_NEAR(std::tan(2.0 * static_cast<double>(a.getAngle())),
                2.0 * static_cast<double>(I[0][1]) / static_cast<double>(I[0][0] - I[1][1]), 1e-4);

    // Analysing another image replaces everything.
    MatrixPrincipalAxesAnalysis<T> fresh;
    fresh.apply(diag);
    a.apply(diag);
    EXPECT_EQ(a.getAngle(), fresh.getAngle());
    EXPECT_EQ(a.getInertiaCenter(), fresh.getInertiaCenter());
}

TYPED_TEST(PrincipalAxesTyped, EmptyAndZeroSumImagesAreRefused)
{
    using T = TypeParam;
    MatrixPrincipalAxesAnalysis<T> a;
    // A valid analysis comes first, so that what survives a refused image can be seen.
    a.apply(filled<T>(3, 5, T(1)));
    const T angle = a.getAngle();
    // The error comes from summing an empty vector. The failed call is not rolled back: centre and
    // matrix read zero afterwards, while the angle keeps its earlier value.
    expectError<SizeError>([&] { a.apply(PixelMatrix<T>()); }, "T Vector<T>::sum() const", "This vector is empty.");
    EXPECT_EQ(a.getInertiaCenter()[0], T(0));
    EXPECT_EQ(a.getInertiaMatrix()[1][1], T(0));
    EXPECT_EQ(a.getAngle(), angle);

    // Nonzero values can cancel too: 1 + (-1) = 0 leaves no total weight to divide by.
    PixelMatrix<T> balanced = filled<T>(2, 2, T(0));
    balanced[0][0] = T(1);
    balanced[1][1] = T(-1);
    for (const PixelMatrix<T>& m : {filled<T>(4, 4, T(0)), balanced})
        expectError<MathError>([&] { a.apply(m); },
                               "void MatrixPrincipalAxesAnalysis<T>::apply(const PixelMatrix<T>&)",
                               "The image values sum to zero");
    EXPECT_EQ(a.getAngle(), angle);
}

}  // namespace principalaxes_test
