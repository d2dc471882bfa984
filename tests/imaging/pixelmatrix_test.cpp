/*
 * Checks what a pixel matrix adds to a plain matrix: a calibration, bounds tests, border and
 * random filling, and a histogram restricted by a mask. Small matrices are filled, changed and
 * then compared by counting equal elements or reading single ones. Random filling is compared with
 * a second generator of the same seed, which ties the test to the order in which elements are
 * drawn. Several cases fix how values and bin edges wrap in narrow element types.
 */
#include <climits>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "imaging/pixelmatrix.h"
#include "numerics/randomgenerator.h"
#include "tests/common/errors.h"
#include "tests/common/matrices.h"
#include "tests/common/vectors.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace pixelmatrix_test {

namespace {

template <class T>
class PixelMatrixTyped : public testing::Test
{
};
TYPED_TEST_SUITE(PixelMatrixTyped, VorlaElementTypes);

// Each comparison adds 0 or 1. The count proves how many elements were written, and the tests read
// single elements where the position matters too.
template <class T>
int countEqual(const PixelMatrix<T>& m, T v)
{
    int n = 0;
    for (int i = 0; i < m.getSize1(); ++i)
        for (int j = 0; j < m.getSize2(); ++j) n += m[i][j] == v;
    return n;
}

}  // namespace

TYPED_TEST(PixelMatrixTyped, ConstructionContainsAndCopies)
{
    using T = TypeParam;
    PixelMatrix<T> empty;
    EXPECT_EQ(empty.getSize1(), 0);
    EXPECT_EQ(empty.getSize2(), 0);
    EXPECT_EQ(empty.getPixelCalibration(), PixelCalibration());
    EXPECT_FALSE(empty.contains(0, 0));

    PixelMatrix<T> m(2, 3);
    m.fill(T(1));
    EXPECT_TRUE(m.contains(0, 0));
    EXPECT_TRUE(m.contains(1, 2));
    EXPECT_FALSE(m.contains(-1, 0));
    EXPECT_FALSE(m.contains(2, 0));
    EXPECT_FALSE(m.contains(0, 3));
    // Only the first two components are used as row and column, so the 99 does not matter. A
    // vector with a single component is never contained.
    EXPECT_TRUE(m.contains(vectorOf<int>({1, 2, 99})));
    EXPECT_FALSE(m.contains(vectorOf<int>({0, -1})));
    EXPECT_FALSE(m.contains(vectorOf<int>({0})));

    PixelCalibration c;
    c.setPixelWidth(4);
    m.setPixelCalibration(c);
    // The copy has its own elements and its own calibration: changing either must leave m as it
    // was.
    PixelMatrix<T> copy = m;
    copy[0][0] = T(0);
    PixelCalibration d;
    d.setPixelWidth(9);
    copy.setPixelCalibration(d);
    EXPECT_EQ(m[0][0], T(1));
    EXPECT_EQ(m.getPixelCalibration().getPixelWidth(), 4.0f);
    EXPECT_EQ(copy.getPixelCalibration().getPixelWidth(), 9.0f);

    // The cast selects construction from a plain matrix, which takes over the elements but starts
    // with a default calibration.
    const PixelMatrix<T> fromMatrix(static_cast<const Matrix<T>&>(m));
    EXPECT_EQ(fromMatrix.getPixelCalibration(), PixelCalibration());
    EXPECT_EQ(fromMatrix[1][2], T(1));
}

TYPED_TEST(PixelMatrixTyped, BorderFilling)
{
    using T = TypeParam;
    PixelMatrix<T> m(4, 5);
    m.setZeros();
    m.fillBorder(T(1));
    // Of the 4 x 5 = 20 elements, the 2 x 3 interior is left out, which gives 14.
    EXPECT_EQ(countEqual(m, T(1)), 14);
    for (int i = 1; i < 3; ++i)
        for (int j = 1; j < 4; ++j) EXPECT_EQ(m[i][j], T(0));

    PixelMatrix<T> w(5, 6);
    w.setZeros();
    // A border of width 0 writes nothing, so all 30 elements stay zero.
    w.fillBorder(0, T(1));
    EXPECT_EQ(countEqual(w, T(0)), 30);
    // Width 2 takes four of the 5 rows and four of the 6 columns, which leaves 1 x 2 elements, at
    // row 2 and columns 2 and 3.
    w.fillBorder(2, T(1));
    EXPECT_EQ(countEqual(w, T(0)), 2);
    EXPECT_EQ(w[2][2], T(0));
    EXPECT_EQ(w[2][3], T(0));

    PixelMatrix<T> one(1, 1);
    one.setZeros();
    one.fillBorder(T(1));
    EXPECT_EQ(one[0][0], T(1));
    // Wider than the matrix: clipped, every element written.
    w.setZeros();
    w.fillBorder(9, T(1));
    EXPECT_EQ(countEqual(w, T(1)), 30);
}

TYPED_TEST(PixelMatrixTyped, RandomFillingIsReproducibleAndInRange)
{
    using T = TypeParam;
    PixelMatrix<T> a(3, 4), b(3, 4);
    // The generators are separate but equally seeded, so equal matrices mean that the result
    // depends on the generator passed in and nothing else.
    RandomGenerator g1, g2;
    g1.init(17);
    g2.init(17);
    a.randomise(0, 255, g1);
    b.randomise(0, 255, g2);
    EXPECT_TRUE(a == b);
    // With both bounds equal, the only possible draw is 3, or true for bool.
    a.randomise(3, 3, g1);
    EXPECT_EQ(countEqual(a, T(3)), 12);
    // The drawn values are exactly the integers, reduced to T.
    RandomGenerator g3, g4;
    g3.init(5);
    g4.init(5);
    b.randomise(0, 255, g3);
    // The loops draw row by row with one draw for each element; filling in another order would
    // break the comparison.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            const long x = g4.uniformL(0, 255);
            if constexpr (std::is_same_v<T, bool>)
                EXPECT_EQ(b[i][j], x != 0);
            else
                EXPECT_EQ(b[i][j], static_cast<T>(x));
        }
}

TEST(PixelMatrix, RandomValuesWrapInNarrowTypes)
{
    PixelMatrix<char> c(2, 2);
    RandomGenerator g;
    g.init(1);
    // 200 does not fit a signed 8-bit char and becomes 200 - 256 = -56.
    c.randomise(200, 200, g);
    EXPECT_EQ(c[1][1], static_cast<char>(-56));
    PixelMatrix<float> f(8, 8);
    // Without arguments the values are whole numbers from 0 to 255; comparing with floor detects a
    // fractional part.
    f.randomise();
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            EXPECT_EQ(f[i][j], std::floor(f[i][j]));
            EXPECT_GE(f[i][j], 0.0f);
            EXPECT_LE(f[i][j], 255.0f);
        }
}

TEST(PixelMatrix, MaskedHistogram)
{
    // The arguments give a start of 0, a bin width of 10 and 3 bins. The outer bins are open: -5,
    // 0 and 9 count in the first, 10 in the second, 25 and 100 in the last.
    PixelMatrix<double> m(matrixOf<double>({{-5, 0, 9}, {10, 25, 100}}));
    PixelMatrix<double> mask(2, 3);
    mask.setOnes();
    EXPECT_EQ(m.histogram(0.0, 10.0, 3u, mask), vectorOf<unsigned int>({3, 1, 2}));
    // This masks out the 100, so the last bin drops from 2 to 1.
    mask[1][2] = 0;
    EXPECT_EQ(m.histogram(0.0, 10.0, 3u, mask), vectorOf<unsigned int>({3, 1, 1}));
    mask[0][0] = NAN;  // counts as non-zero
    EXPECT_EQ(m.histogram(0.0, 10.0, 3u, mask), vectorOf<unsigned int>({3, 1, 1}));

    // The mask must have the same size as the matrix; three rows against two are refused.
    PixelMatrix<double> tall(3, 3);
    tall.setOnes();
    expectError<SizeError>([&] { m.histogram(0.0, 10.0, 3u, tall); }, "Vectorui PixelMatrix<T>::histogram(...)",
                           "Incompatible mask size");

    // Edges computed in the element type wrap for 8-bit types.
    PixelMatrix<unsigned char> bytes(matrixOf<unsigned char>({{0, 100, 200, 255}}));
    PixelMatrix<unsigned char> all(1, 4);
    all.setOnes();
    // With three bins the edges are 0, 100 and 200, which all fit a byte, so nothing wraps yet.
    EXPECT_EQ(bytes.histogram(0, 100, 3u, all), vectorOf<unsigned int>({1, 1, 2}));
    // The edge 3 x 100 is 44 in unsigned char, below 200 and 255.
    EXPECT_EQ(bytes.histogram(0, 100, 4u, all), vectorOf<unsigned int>({1, 1, 0, 2}));
}

}  // namespace pixelmatrix_test
