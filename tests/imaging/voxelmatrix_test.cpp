/*
 * Checks the voxel matrix as a container: element access, resizing, copying, swapping, comparison,
 * arithmetic and printing. A volume behaves as a row of slices that are matrices of their own,
 * reachable by index, each with its own pixel calibration beside the calibration of the whole
 * volume. Several tests pin down what follows from that: which of the two calibrations survives an
 * operation, and what happens when a slice is reshaped behind the volume's back. The ramp helper
 * gives i + 2j + 4k in the elements checked, from which the expected numbers are derived.
 */
#include <climits>
#include <cmath>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "tests/common/capture.h"
#include "tests/common/errors.h"
#include "tests/common/vectors.h"
#include "tests/imaging/voxeltypes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace voxelmatrix_test {

namespace {

template <class T>
class VoxelMatrixTyped : public testing::Test
{
};
TYPED_TEST_SUITE(VoxelMatrixTyped, VoxelElementTypes);

// A plain function to hand to apply. Small integer types are added as int, so the sum is converted
// back to T.
template <class T>
T twice(T x)
{
    return static_cast<T>(x + x);
}

}  // namespace

// Covers the ways to name an element. The call operator takes row, column, slice, while indexing
// takes the slice first, so v[3][1][2] and v(1, 2, 3) must be the same object. Dimension numbers
// start at 1, which makes 0 and 4 the nearest invalid ones. A 4 x 5 x 0 volume remembers its rows
// and columns but contains no position.
TYPED_TEST(VoxelMatrixTyped, SizesAccessAndContains)
{
    using T = TypeParam;
    VoxelMatrix<T> empty;
    EXPECT_EQ(empty.getSize(), vectorOf<int>({0, 0, 0}));
    EXPECT_FALSE(empty.contains(0, 0, 0));
    EXPECT_TRUE(empty == VoxelMatrix<T>());
    EXPECT_TRUE(VoxelMatrix<T>(0, 0, 0) == empty);

    VoxelMatrix<T> v = rampVolume<T>(2, 3, 4);
    EXPECT_EQ(v.getSize(), vectorOf<int>({2, 3, 4}));
    EXPECT_EQ(v.getSize(1), 2);
    EXPECT_EQ(v.getSize(2), v.getSize2());
    EXPECT_EQ(v.getSize(3), 4);
    for (int dim : {0, 4})
        expectError<ValueError>([&] { v.getSize(dim); }, "unsigned int VoxelMatrix<T>::getSize(...) const",
                                "Invalid argument value (neither 1, 2 or 3)");
    EXPECT_TRUE(v.contains(0, 0, 0));
    EXPECT_TRUE(v.contains(1, 2, 3));
    EXPECT_FALSE(v.contains(2, 0, 0));
    EXPECT_FALSE(v.contains(0, 3, 0));
    EXPECT_FALSE(v.contains(0, 0, 4));
    EXPECT_FALSE(v.contains(-1, 0, 0));
    EXPECT_FALSE(v.contains(vectorOf<int>({0, -1, 0})));
    const Vector<int> p = vectorOf<int>({1, 2, 3});
    EXPECT_EQ(&v(p), &v(1, 2, 3));
    EXPECT_EQ(&v[3][1][2], &v(1, 2, 3));
    EXPECT_EQ(v(1, 2, 3), static_cast<T>(1 + 4 + 12));

    VoxelMatrix<T> flat;
    flat.setSize(4, 5, 0);
    EXPECT_EQ(flat.getSize(), vectorOf<int>({4, 5, 0}));
    EXPECT_FALSE(flat.contains(0, 0, 0));
}

// Setting the size a volume already has must change nothing: the element's address, its value and
// the slice calibration stay. A different size renews the slices, which lose their pixel
// calibration, while the calibration of the volume survives. Pointers to elements should not be
// kept across such a change.
TYPED_TEST(VoxelMatrixTyped, ResizeKeepsOrRenews)
{
    using T = TypeParam;
    VoxelMatrix<T> v = rampVolume<T>(2, 2, 2);
    PixelCalibration pc;
    pc.setPixelWidth(3);
    v[1].setPixelCalibration(pc);
    v.setVoxelCalibration(calibration(0.5f, 0.25f, 2, -6));
    const T* before = &v(1, 1, 1);
    v.setSize(2, 2, 2);
    EXPECT_EQ(&v(1, 1, 1), before);
    EXPECT_EQ(v(1, 1, 1), static_cast<T>(7));
    EXPECT_EQ(v[1].getPixelCalibration().getPixelWidth(), 3.0f);
    v.setSize(vectorOf<int>({3, 1, 2}));
    EXPECT_EQ(v.getSize(), vectorOf<int>({3, 1, 2}));
    EXPECT_EQ(v[1].getPixelCalibration(), PixelCalibration());
    EXPECT_EQ(v[1].getSize1(), 3);
    EXPECT_EQ(v[1].getSize2(), 1);
    EXPECT_EQ(v.getVoxelCalibration().getVoxelWidth(), 0.25f);
}

// The product is 2 to the 33rd power, and already 65536 * 65536 wraps to 0 in 32 bits, so a check
// done in int would miss it. The refusal comes before any change: size and element are as before.
TEST(VoxelMatrix, RefusesVolumesBeyondIntCounts)
{
    VoxelMatrix<char> v(1, 1, 1);
    v(0, 0, 0) = 5;
    expectError<SizeError>([&] { v.setSize(65536, 65536, 2); },
                           "void VoxelMatrix<T>::setSize(const int, const int, const int)",
                           "Volume has more elements than an int can count");
    EXPECT_EQ(v.getSize(), vectorOf<int>({1, 1, 1}));
    EXPECT_EQ(v(0, 0, 0), 5);
}

// A write to the copy must not reach the original, and self-assignment must keep the elements.
// Swap exchanges size, calibration and storage: the address taken in a is found in c afterwards,
// so pointers to elements follow the data to the other object.
TYPED_TEST(VoxelMatrixTyped, CopiesAreDeepAndSwapIsComplete)
{
    using T = TypeParam;
    VoxelMatrix<T> a = rampVolume<T>(2, 2, 2);
    a.setVoxelCalibration(calibration(1, 2, 3, -3));
    VoxelMatrix<T> b(a);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(b.getVoxelCalibration().getVoxelDepth(), 3.0f);
    b(0, 1, 1) = T(99);
    EXPECT_TRUE(a != b);
    EXPECT_EQ(a(0, 1, 1), static_cast<T>(6));

    const VoxelMatrix<T>& self = a;
    a = self;
    EXPECT_EQ(a(1, 1, 1), static_cast<T>(7));

    VoxelMatrix<T> c = rampVolume<T>(3, 3, 1);
    c.setVoxelCalibration(calibration(9, 9, 9, 0));
    const T* aElement = &a(1, 1, 1);
    a.swap(c);
    EXPECT_EQ(a.getSize(), vectorOf<int>({3, 3, 1}));
    EXPECT_EQ(c.getSize(), vectorOf<int>({2, 2, 2}));
    EXPECT_EQ(&c(1, 1, 1), aElement);
    EXPECT_EQ(a.getVoxelCalibration().getVoxelDepth(), 9.0f);
    EXPECT_EQ(c.getVoxelCalibration().getVoxelDepth(), 3.0f);
    EXPECT_EQ(c.getVoxelCalibration().getLengthUnit().getScale(), -3);

    // Calibrations take no part in equality.
    VoxelMatrix<T> d(c);
    d.setVoxelCalibration(VoxelCalibration());
    EXPECT_TRUE(d == c);
}

// A volume equals itself even with a NaN inside, which element comparison alone would deny; a copy
// is compared by value and differs. By the same comparison 0 and -0 are equal.
TEST(VoxelMatrix, NaNEqualsOnlyItsOwnObject)
{
    VoxelMatrix<float> v(1, 2, 1);
    v.setZeros();
    v(0, 1, 0) = NAN;
    EXPECT_TRUE(v == v);
    const VoxelMatrix<float> copy(v);
    EXPECT_FALSE(v == copy);
    VoxelMatrix<float> zero(1, 1, 1), negZero(1, 1, 1);
    zero(0, 0, 0) = 0.0f;
    negZero(0, 0, 0) = -0.0f;
    EXPECT_TRUE(zero == negZero);
}

TYPED_TEST(VoxelMatrixTyped, FillApplyAndReverse)
{
    using T = TypeParam;
    VoxelMatrix<T> v(2, 3, 3);
    v.fill(T(5));
    EXPECT_EQ(v.range(), vectorOf<T>({5, 5}));
    v.setOnes();
    EXPECT_EQ(v.range(), vectorOf<T>({1, 1}));
    v.setZeros();
    EXPECT_EQ(v.range(), vectorOf<T>({0, 0}));

    v = rampVolume<T>(2, 3, 3);
    v.apply(twice<T>);
    EXPECT_EQ(v(1, 2, 2), static_cast<T>(2 * (1 + 4 + 8)));

    PixelCalibration pc;
    pc.setPixelWidth(7);
    v[0].setPixelCalibration(pc);
    v.reverse();
    // The former last slice comes first: its element (1, 2) was 1 + 4 + 8 = 13 and was doubled to
    // 26. With three slices the middle one keeps its place.
    EXPECT_EQ(v(1, 2, 0), static_cast<T>(2 * (1 + 4 + 8)));
    EXPECT_EQ(v(1, 2, 1), static_cast<T>(2 * (1 + 4 + 4)));
    EXPECT_EQ(v(0, 0, 2), T(0));
    EXPECT_EQ(v[0].getPixelCalibration().getPixelWidth(), 7.0f);  // stays at its position

    VoxelMatrix<T> one = rampVolume<T>(1, 1, 1);
    one.reverse();
    EXPECT_EQ(one(0, 0, 0), T(0));
}

// Results are reduced to the element type. For char, 100 + 100 = 200 becomes 200 - 256 = -56, for
// unsigned char 300 becomes 44, and for short 90000 becomes 90000 - 65536 = 24464. Integer
// division drops the fraction, so -7 / 2 is -3. Floating division by zero gives infinity for 1 and
// NaN for 0 without an error.
TEST(VoxelMatrix, ScalarArithmeticAtTypeLimits)
{
    VoxelMatrix<char> c(1, 1, 1);
    c.fill(100);
    c += 100;
    EXPECT_EQ(c(0, 0, 0), static_cast<char>(-56));
    VoxelMatrix<unsigned char> uc(1, 1, 1);
    uc.fill(200);
    uc += 100;
    EXPECT_EQ(uc(0, 0, 0), 44);
    VoxelMatrix<int> i(1, 1, 1);
    i.fill(-7);
    i /= 2;
    EXPECT_EQ(i(0, 0, 0), -3);
    i.fill(INT_MAX);
    i += 1;
    EXPECT_EQ(i(0, 0, 0), INT_MIN);
    VoxelMatrix<unsigned short> us(1, 1, 1);
    us.fill(0);
    us -= 1;
    EXPECT_EQ(us(0, 0, 0), 65535);
    VoxelMatrix<short> s(1, 1, 1);
    s.fill(300);
    s *= 300;
    EXPECT_EQ(s(0, 0, 0), static_cast<short>(90000 - 131072));
    VoxelMatrix<float> f(1, 2, 1);
    f(0, 0, 0) = 1;
    f(0, 1, 0) = 0;
    f /= 0.0f;
    EXPECT_TRUE(std::isinf(f(0, 0, 0)));
    EXPECT_TRUE(std::isnan(f(0, 1, 0)));
    VoxelMatrix<double> d(1, 1, 1);
    d.fill(1);
    d /= 3.0;
    EXPECT_EQ(d(0, 0, 0), 1.0 / 3.0);
}

// Multiplication works element by element: (1, 0, 1) holds 1 + 4 = 5 and becomes 25. The largest
// value on the way is 2 * 49 = 98, which still fits a signed 8-bit type. A volume with another
// slice count is refused before any element changes.
TYPED_TEST(VoxelMatrixTyped, MatrixArithmetic)
{
    using T = TypeParam;
    VoxelMatrix<T> a = rampVolume<T>(2, 2, 2);
    VoxelMatrix<T> b = rampVolume<T>(2, 2, 2);
    a += b;
    EXPECT_EQ(a(1, 1, 1), static_cast<T>(14));
    a -= b;
    EXPECT_EQ(a(1, 1, 1), static_cast<T>(7));
    a *= b;
    EXPECT_EQ(a(1, 0, 1), static_cast<T>(25));
    a += a;  // with itself: doubles
    EXPECT_EQ(a(1, 0, 1), static_cast<T>(50));

    const VoxelMatrix<T> before(a);
    const VoxelMatrix<T> other = rampVolume<T>(2, 2, 3);
    const char* what = "This matrix and matrix argument differ in size";
    expectError<SizeError>([&] { a += other; }, "void VoxelMatrix<T>::operator+=(const VoxelMatrix&)", what);
    expectError<SizeError>([&] { a -= other; }, "void VoxelMatrix<T>::operator-=(const VoxelMatrix&)", what);
    expectError<SizeError>([&] { a *= other; }, "void VoxelMatrix<T>::operator*=(const VoxelMatrix&)", what);
    EXPECT_TRUE(a == before);
}

// Reshaping a slice through indexing passes the volume's own size check, so the mismatch shows
// only when the slices are added one by one. Slice 0 has been added by then and is not rolled
// back: (1, 1, 0) went from 3 to 6. After this error the left side is partly updated.
TEST(VoxelMatrix, ReshapedSliceStopsAdditionWithMatrixError)
{
    VoxelMatrix<int> a = rampVolume<int>(2, 2, 2);
    VoxelMatrix<int> b = rampVolume<int>(2, 2, 2);
    b[1].setSize(3, 2);
    expectError<SizeError>([&] { a += b; }, "void Matrix<T>::operator+=(const Matrix&)",
                           "The dimensions of the two matrices differ");
    EXPECT_EQ(a(1, 1, 0), 6);  // slice 0 was added first
    EXPECT_FALSE(a == b);
}

TEST(VoxelMatrix, PrintWritesPlanesAfterTheTitle)
{
    VoxelMatrix<int> v = rampVolume<int>(2, 2, 2);
    const std::string out = capturedStdout([&] { v.print("Volume"); });
    std::vector<std::string> lines;
    std::string line;
    // Only text ended by a line break counts as a line. The expected 7 are the title plus a
    // heading and two rows for each of the two planes.
    for (char ch : out) {
        if (ch == '\n') {
            lines.push_back(line);
            line.clear();
        } else
            line += ch;
    }
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Volume");
    EXPECT_EQ(lines[1], "-- Plane 0");
    EXPECT_EQ(lines[4], "-- Plane 1");
    // With no planes and an empty title nothing is written, not even a blank line; a title alone
    // still gets its line break.
    EXPECT_EQ(capturedStdout([] { VoxelMatrix<int>().print(""); }), "");
    EXPECT_EQ(capturedStdout([] { VoxelMatrix<int>().print("T"); }), "T\n");
}

}  // namespace voxelmatrix_test
