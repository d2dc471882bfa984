/*
 * Checks Grid, a bounding box cut into a number of cells per axis, for three floating-point types.
 * The tests set a box and then the counts, or let adjustToResolution derive the counts from a cell
 * width, and read back validity, widths and cell centres. Expected numbers are long double lists:
 * they are converted to the tested type on the way in, and results are widened again for
 * comparison. Refused calls are matched by exception type, and mostly by signature and message
 * too.
 */
#include "geometry/grid.h"

#include <limits>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "tests/common/errors.h"
#include "tests/common/vectors.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace grid_test {

namespace {

// The length of the lists sets the number of axes, so both corners must be given equally many
// coordinates.
template <class T>
BoundingBox<T> boxOf(std::initializer_list<long double> low, std::initializer_list<long double> high)
{
    BoundingBox<T> box;
    box.setVertex1(vectorOf<T>(low));
    box.setVertex2(vectorOf<T>(high));
    return box;
}

// Widening to long double loses nothing for the tested types, so the comparisons are exact and one
// list of expected numbers serves them all.
template <class T>
std::vector<long double> values(const Vector<T>& v)
{
    std::vector<long double> r;
    for (int i = 0; i < v.getSize(); ++i) r.push_back(static_cast<long double>(v[i]));
    return r;
}

using Values = std::vector<long double>;

} // namespace

template <class T>
class GridTest : public testing::Test
{
};
using GridTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(GridTest, GridTypes);

TYPED_TEST(GridTest, ValidOnlyWithACountPerAxis)
{
    using T = TypeParam;
    Grid<T> grid;
    EXPECT_FALSE(grid.isValid());
    EXPECT_FALSE(grid.getBoundingBox().isValid());
    EXPECT_EQ(grid.getSize().getSize(), 0);
    grid.setBoundingBox(boxOf<T>({0, 0, 0}, {1, 2, 3}));
    EXPECT_FALSE(grid.isValid());
    // Two counts for a box of three axes leave the grid invalid; it becomes valid once the third
    // is there.
    grid.setSize(vectorOf<int>({4, 4}));
    EXPECT_FALSE(grid.isValid());
    grid.setSize(vectorOf<int>({4, 4, 4}));
    EXPECT_TRUE(grid.isValid());
    // Handing the grid its own counts and box must change nothing, even if a setter receives a
    // reference to the member it is about to overwrite.
    grid.setSize(grid.getSize());
    grid.setBoundingBox(grid.getBoundingBox());
    EXPECT_TRUE(grid.isValid());
    EXPECT_EQ(values(grid.getBoundingBox().getVertex2()), (Values{1, 2, 3}));
}

TYPED_TEST(GridTest, ResolutionsAndCentresOfCells)
{
    using T = TypeParam;
    Grid<T> grid;
    grid.setBoundingBox(boxOf<T>({0, -1}, {10, 2}));
    grid.setSize(vectorOf<int>({4, 3}));
    // A width is extent over count: (10 - 0) / 4 = 2.5 and (2 - -1) / 3 = 1. Centre k lies at low
    // + (k + 0.5) * width, so axis 0 starts at 1.25 and axis 1 at -0.5.
    EXPECT_EQ(static_cast<long double>(grid.resolution(0)), 2.5L);
    EXPECT_EQ(static_cast<long double>(grid.resolution(1)), 1.0L);
    EXPECT_EQ(values(grid.resolutions()), (Values{2.5, 1}));
    EXPECT_EQ(values(grid.centers(0)), (Values{1.25, 3.75, 6.25, 8.75}));
    EXPECT_EQ(values(grid.centers(1)), (Values{-0.5, 0.5, 1.5}));

    // The list is fitted to the number of axes: five entries shrink to two here, and the empty
    // list below grows to two.
    std::vector<Vector<T>> list(5);
    grid.centers(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(values(list[1]), (Values{-0.5, 0.5, 1.5}));
    std::vector<Vector<T>> few;
    grid.centers(few);
    ASSERT_EQ(few.size(), 2u);
    EXPECT_EQ(values(few[0]), (Values{1.25, 3.75, 6.25, 8.75}));
}

TYPED_TEST(GridTest, CentresOfThirdsRoundOnceFromTheWideQuotient)
{
    using T = TypeParam;
    using W = std::conditional_t<std::is_same_v<T, long double>, long double, double>;
    Grid<T> grid;
    grid.setBoundingBox(boxOf<T>({0}, {1}));
    grid.setSize(vectorOf<int>({3}));
    const Vector<T> c = grid.centers(0);
    ASSERT_EQ(c.getSize(), 3);
    // For float the quotient is formed in double and rounded once by the cast; a division in float
    // may round differently.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(c[k], static_cast<T>((k + W(0.5)) / W(3)));
}

TYPED_TEST(GridTest, AdjustToResolutionGrowsToWholeCells)
{
    using T = TypeParam;
    Grid<T> grid;
    grid.setBoundingBox(boxOf<T>({0, 0, 5}, {10, 10, 5}));
    // An extent of 10 needs four cells of width 3, which span 12; the extra 2 is split evenly, so
    // 0..10 becomes -1..11. The third axis has no extent and gets 0 cells, yet the grid is still
    // valid.
    grid.adjustToResolution(T(3));
    EXPECT_EQ(values(grid.getSize().template toType<double>()), (Values{4, 4, 0}));
    EXPECT_EQ(values(grid.getBoundingBox().getVertex1()), (Values{-1, -1, 5}));
    EXPECT_EQ(values(grid.getBoundingBox().getVertex2()), (Values{11, 11, 5}));
    EXPECT_TRUE(grid.isValid());
    EXPECT_EQ(values(grid.centers(0)), (Values{0.5, 3.5, 6.5, 9.5}));
    EXPECT_EQ(grid.centers(2).getSize(), 0);

    // Here 10 / 2.5 is exactly 4, so no cell is added and the corners stay where they were.
    grid.setBoundingBox(boxOf<T>({0}, {10}));
    grid.adjustToResolution(T(2.5));
    EXPECT_EQ(values(grid.getSize().template toType<double>()), (Values{4}));
    EXPECT_EQ(values(grid.getBoundingBox().getVertex1()), (Values{0}));
    EXPECT_EQ(values(grid.getBoundingBox().getVertex2()), (Values{10}));
}

TYPED_TEST(GridTest, BadAxesAndWidthsAreRefused)
{
    using T = TypeParam;
    Grid<T> grid;
    grid.setBoundingBox(boxOf<T>({0, 0, 0}, {1, 1, 1}));
    // The box has three axes but only two have counts, so axis 2 is refused although the box knows
    // it.
    grid.setSize(vectorOf<int>({2, 2}));
    expectError<RangeError>([&] { (void)grid.resolution(2); }, "T Grid<T>::resolution(int) const",
                            "Axis outside the grid");
    expectError<RangeError>([&] { (void)grid.centers(-1); }, "Vector<T> Grid<T>::centers(int) const",
                            "Axis outside the grid");
    expectError<RangeError>([&] { (void)grid.centers(3); }, "Vector<T> Grid<T>::centers(int) const",
                            "Axis outside the grid");
    EXPECT_THROW((void)grid.resolutions(), SizeError);
    std::vector<Vector<T>> list;
    EXPECT_THROW(grid.centers(list), RangeError);
    // NaN is listed because r <= 0 is false for it, so a check in that form would let it pass.
    for (T r : {T(0), T(-1), std::numeric_limits<T>::quiet_NaN()})
        expectError<ValueError>([&] { grid.adjustToResolution(r); },
                                "Vector<int> BoundingBox<T>::adjustToResolution(T)", "The resolution must be positive");
    // The refused widths left the two counts in place.
    EXPECT_EQ(grid.getSize().getSize(), 2);

    // A negative count passes setSize and gives an empty list of centres, not an error.
    grid.setSize(vectorOf<int>({-3, 1, 1}));
    EXPECT_EQ(grid.centers(0).getSize(), 0);
}

}  // namespace grid_test
