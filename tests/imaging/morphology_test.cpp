/*
 * Checks grey-level erosion and dilatation of volumes with a structuring element that holds
 * values, not just a shape. A direct reference subtracts or adds the element at each offset and
 * keeps the minimum or maximum, wrapping integers as the filters must. Typed tests compare the
 * filters with it over several element sizes. Hand-worked cases then fix the offset direction, the
 * border value, the wrap, the treatment of NaN and the progress events. The filters work in place
 * and need an element set before they are applied.
 */
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "tests/common/errors.h"
#include "foundation/exception.h"
#include "foundation/progressmonitor.h"
#include "tests/imaging/filtertesting.h"
#include "imaging/voxelmatrixdilatation.h"
#include "imaging/voxelmatrixerosion.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace morphology_test {

namespace {

// Start and finish are appended as letters, so a log of "SF" proves both their number and their
// order. Progress only keeps a count and the last pair of figures.
class Events : public ProgressMonitor
{
public:
    void subjectStarted(const std::string&) override { log += "S"; }
    void subjectFinished(const std::string&) override { log += "F"; }
    void subjectProgressed(unsigned int done, unsigned int total) override
    {
        ++count;
        lastDone = done;
        lastTotal = total;
    }
    std::string log;
    unsigned int count = 0, lastDone = 0, lastTotal = 0;
};

// Brute force straight from the definition, with the wrap of T's arithmetic.
template <class T>
T wrapped(long double x)
{
    // A floating value outside the range of an integer type has no defined conversion, so the
    // value goes through long long first and is then reduced modulo the width of T. For unsigned
    // short, -1 becomes 65535.
    if constexpr (std::is_integral_v<T>) {
        const long long n = static_cast<long long>(x);
        return static_cast<T>(static_cast<unsigned long long>(n));
    } else
        return static_cast<T>(x);
}

template <class T>
VoxelMatrix<T> bruteForce(const VoxelMatrix<T>& v, const VoxelMatrix<T>& e, bool erode)
{
    // Positions outside the volume take the value that cannot win by itself: the maximum for an
    // erosion, the lowest value for a dilatation. The running result starts from the same value.
    const T border = erode ? std::numeric_limits<T>::max() : std::numeric_limits<T>::lowest();
    // Sizes are odd, so halving them centres the element: size 3 gives 1 and offsets -1, 0 and 1.
    const int r1 = e.getSize1() / 2, r2 = e.getSize2() / 2, r3 = e.getSize3() / 2;
    // Results go to a copy because later windows still need the unfiltered voxels of v.
    VoxelMatrix<T> out(v);
    for (int k = 0; k < v.getSize3(); ++k)
        for (int i = 0; i < v.getSize1(); ++i)
            for (int j = 0; j < v.getSize2(); ++j) {
                T m = border;
                for (int a = 0; a < e.getSize1(); ++a)
                    for (int b = 0; b < e.getSize2(); ++b)
                        for (int c = 0; c < e.getSize3(); ++c) {
                            // Both operations use the same sign for the offset, so the dilatation
                            // does not mirror its element.
                            const int p = i + a - r1, q = j + b - r2, s = k + c - r3;
                            // The element value is applied to the border value too, so for
                            // integers a position outside the volume can wrap round and win after
                            // all.
                            const T f = v.contains(p, q, s) ? v(p, q, s) : border;
                            const long double lf = f, le = e(a, b, c);
                            const T x = wrapped<T>(erode ? lf - le : lf + le);
                            // Any comparison with NaN is false, so NaN never replaces m.
                            if (erode ? x < m : x > m) m = x;
                        }
                out(i, j, k) = m;
            }
    return out;
}

template <class T>
class Morphology : public testing::Test
{
};
TYPED_TEST_SUITE(Morphology, FilterElementTypes);

TYPED_TEST(Morphology, MatchesBruteForceForElementSizes)
{
    using T = TypeParam;
    std::mt19937 g(3);
    // The list covers the single voxel, a line along each axis, a flat square, the cube and
    // elements with unequal sides, which would reveal swapped axes.
    const int sizes[][3] = {{1, 1, 1}, {3, 1, 1}, {1, 3, 1}, {1, 1, 3}, {3, 3, 1}, {3, 3, 3}, {5, 3, 3}, {1, 5, 3}};
    for (auto& s : sizes) {
        // Voxels start at 0 and element values reach 5, so an erosion can go below zero, which
        // wraps in unsigned types.
        VoxelMatrix<T> v = randomVoxels<T>(7, 9, 5, 0, 60, g);
        VoxelMatrix<T> e = randomVoxels<T>(s[0], s[1], s[2], 0, 5, g);
        VoxelMatrixErosion<T> ero;
        VoxelMatrixDilatation<T> dil;
        ero.setStructElt(e);
        dil.setStructElt(e);
        VoxelMatrix<T> a(v), b(v);
        ero.apply(a);
        dil.apply(b);
        const std::string what = std::to_string(s[0]) + "x" + std::to_string(s[1]) + "x" + std::to_string(s[2]);
        expectSameVolume(a, bruteForce(v, e, true), "erosion " + what);
        expectSameVolume(b, bruteForce(v, e, false), "dilatation " + what);
    }
}

TYPED_TEST(Morphology, ConstantVolumesAtTheEndsOfTheRange)
{
    using T = TypeParam;
    VoxelMatrix<T> zero(3, 3, 3);
    zero.fill(T(0));
    // With an element of zeros a constant volume must stay as it is, also where windows reach over
    // the edge. The two ends of the range are the cases in which the data equals a border value.
    for (T c : {std::numeric_limits<T>::lowest(), T(0), T(7), std::numeric_limits<T>::max()}) {
        VoxelMatrix<T> v(4, 5, 3);
        v.fill(c);
        VoxelMatrix<T> a(v), b(v);
        VoxelMatrixErosion<T> ero;
        VoxelMatrixDilatation<T> dil;
        ero.setStructElt(zero);
        dil.setStructElt(zero);
        ero.apply(a);
        dil.apply(b);
        expectSameVolume(a, v, "erosion");
        expectSameVolume(b, v, "dilatation");
    }
}

TYPED_TEST(Morphology, ElementChecksAndApplyWithoutElement)
{
    using T = TypeParam;
    VoxelMatrixErosion<T> ero;
    VoxelMatrixDilatation<T> dil;
    VoxelMatrix<T> v(2, 2, 2);
    v.fill(T(1));
    expectError<ProgramError>([&] { ero.apply(v); }, "void VoxelMatrixErosion<T>::apply(VoxelMatrix<T>&)",
                              "No structuring element set");
    expectError<ProgramError>([&] { dil.apply(v); }, "void VoxelMatrixDilatation<T>::apply(VoxelMatrix<T>&)",
                              "No structuring element set");
    VoxelMatrix<T> one(1, 1, 1);
    one.fill(T(2));
    ero.setStructElt(one);
    dil.setStructElt(one);
    // Changing the matrix after it was handed over must not alter the filter: the stored element
    // still reads 2.
    one.fill(T(3));
    EXPECT_EQ(ero.getStructElt()(0, 0, 0), T(2));
    // An element with first size 0 is reported as empty. In the second case the 0 is only in the
    // middle, and it is reported as an even size like the 2 of the third.
    const int bad[][3] = {{0, 0, 0}, {3, 0, 3}, {3, 2, 3}};
    for (auto& s : bad) {
        VoxelMatrix<T> e(s[0], s[1], s[2]);
        const std::string what = s[0] == 0 ? "Empty structuring element" : "Structuring element with even size(s)";
        expectError<SizeError>([&] { ero.setStructElt(e); }, "void VoxelMatrixErosion<T>::setStructElt(...)", what);
        expectError<SizeError>([&] { dil.setStructElt(e); }, "void VoxelMatrixDilatation<T>::setStructElt(...)", what);
    }
    // The rejected elements have not replaced the earlier one, which the filters go on using
    // below.
    EXPECT_EQ(dil.getStructElt().getSize1(), 1);
    // A 1 x 1 x 1 element of value v subtracts or adds v.
    VoxelMatrix<T> a(v), b(v);
    v.fill(T(5));
    a = v;
    b = v;
    ero.apply(a);
    dil.apply(b);
    // The stored element is 2, so 5 - 2 = 3 and 5 + 2 = 7.
    EXPECT_EQ(a(1, 1, 1), T(3));
    EXPECT_EQ(b(1, 1, 1), T(7));
}

}  // namespace

TEST(MorphologyCases, OffsetDirectionOfTheDilatation)
{
    // The values 0, -100, -100 belong to the offsets -1, 0 and 1, so in effect each voxel takes
    // the value of its predecessor along the first axis.
    VoxelMatrix<double> e(3, 1, 1);
    e(0, 0, 0) = 0.0, e(1, 0, 0) = -100.0, e(2, 0, 0) = -100.0;
    VoxelMatrix<double> v(8, 3, 2);
    v.fill(0.0);
    v(4, 1, 1) = 1.0;
    VoxelMatrixDilatation<double> dil;
    dil.setStructElt(e);
    dil.apply(v);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 3; ++j) {
                // The 1 at index 4 therefore moves to 5. At index 0 the predecessor is outside and
                // counts as the lowest double, so the best remaining candidate is 0 - 100 = -100.
                const double want = i == 0 ? -100.0 : (i == 5 && j == 1 && k == 1) ? 1.0 : 0.0;
                EXPECT_EQ(v(i, j, k), want) << i << "," << j << "," << k;
            }
}

TEST(MorphologyCases, CubeAroundOneVoxelAndCentreMaximum)
{
    VoxelMatrix<double> zero(3, 3, 3);
    zero.fill(0.0);
    VoxelMatrix<double> v(6, 6, 6);
    v.fill(0.0);
    v(2, 3, 3) = 1.0;
    VoxelMatrix<double> a(v), b(v);
    VoxelMatrixErosion<double> ero;
    VoxelMatrixDilatation<double> dil;
    ero.setStructElt(zero);
    dil.setStructElt(zero);
    ero.apply(a);
    dil.apply(b);
    for (int k = 0; k < 6; ++k)
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                // Every window that contains the single 1 also contains zeros, so the erosion
                // removes it.
                EXPECT_EQ(a(i, j, k), 0.0);
                // The dilatation spreads the voxel over the 3 x 3 x 3 cube centred on it.
                const bool inside = std::abs(i - 2) <= 1 && std::abs(j - 3) <= 1 && std::abs(k - 3) <= 1;
                EXPECT_EQ(b(i, j, k), inside ? 1.0 : 0.0);
            }
    VoxelMatrix<double> ball(3, 3, 3);
    // Subtracting -2 raises the neighbours to 12, while the centre gives 10 - 1.5 = 8.5 and is the
    // minimum. In the corner checked here the positions outside stay at the huge border value and
    // do not interfere.
    ball.fill(-2.0);
    ball(1, 1, 1) = 1.5;
    v.fill(10.0);
    ero.setStructElt(ball);
    ero.apply(v);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(v(0, 0, k), 8.5);
}

TEST(MorphologyCases, WrapOfIntegerTypesAndNaN)
{
    // int: the border value minus a negative element wraps like the unsigned types.
    VoxelMatrix<int> e(3, 1, 1);
    // At index 0 the offset -1 falls outside the volume. The maximum int plus 1 wraps to the
    // minimum, which beats the 0 + 1 = 1 of the voxels inside.
    e.fill(-1);
    VoxelMatrix<int> v(3, 1, 1);
    v.fill(0);
    VoxelMatrixErosion<int> ero;
    ero.setStructElt(e);
    ero.apply(v);
    EXPECT_EQ(v(0, 0, 0), std::numeric_limits<int>::min());
    VoxelMatrix<unsigned short> eu(1, 1, 1);
    eu.fill(1);
    VoxelMatrix<unsigned short> vu(2, 1, 1);
    // The erosion computes 0 - 1, which wraps to 65535, and the dilatation computes 65535 + 1,
    // which wraps to 0.
    vu(0, 0, 0) = 0, vu(1, 0, 0) = 65535;
    VoxelMatrixErosion<unsigned short> erou;
    VoxelMatrixDilatation<unsigned short> dilu;
    erou.setStructElt(eu);
    dilu.setStructElt(eu);
    VoxelMatrix<unsigned short> a(vu), b(vu);
    erou.apply(a);
    dilu.apply(b);
    EXPECT_EQ(a(0, 0, 0), 65535);
    EXPECT_EQ(b(1, 0, 0), 0);
    // A window of NaN only yields the border value.
    VoxelMatrix<double> n(1, 1, 1);
    n.fill(std::nan(""));
    VoxelMatrix<double> z(1, 1, 1);
    z.fill(0.0);
    VoxelMatrixDilatation<double> dil;
    dil.setStructElt(z);
    dil.apply(n);
    EXPECT_EQ(n(0, 0, 0), std::numeric_limits<double>::lowest());
}

TEST(MorphologyCases, ProgressAndEmptyVolumes)
{
    VoxelMatrix<float> z(3, 3, 1);
    z.fill(0.0f);
    VoxelMatrixErosion<float> ero;
    ero.setStructElt(z);
    Events e;
    ero.addMonitor(e);
    VoxelMatrix<float> v(4, 5, 3);
    v.fill(1.0f);
    ero.apply(v);
    EXPECT_EQ(e.log, "SF");
    // Progress counts 4 x 5 = 20 steps; the three slices do not enter into the total.
    EXPECT_EQ(e.count, 20u);
    EXPECT_EQ(e.lastDone, 20u);
    EXPECT_EQ(e.lastTotal, 20u);
    Events f;
    VoxelMatrixDilatation<float> dil;
    dil.setStructElt(z);
    dil.addMonitor(f);
    // An empty volume still reports start and finish, with no step between them.
    VoxelMatrix<float> none;
    dil.apply(none);
    EXPECT_EQ(f.log, "SF");
    EXPECT_EQ(f.count, 0u);
}

}  // namespace morphology_test
