/*
 * Exercises the in-memory side of DataSet: typed, named columns, the row count, shared copies,
 * cropping and appending. A typed suite runs the same writes and fills over six element types,
 * taking its sample value and type tag from Cell, and the other tests build small tables by hand.
 * The row count is state of its own, set by the last write that lengthened a column, so the order
 * of writes matters. Loops that fill a column therefore start at the highest row: that write sizes
 * the column, and the later ones land inside it.
 */
#include "numerics/dataset.h"

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace dataset_test {

namespace {

// One row per element type: a sample value and the column type text.
template <class T>
struct Cell;
template <>
struct Cell<std::string>
{
    static std::string value() { return "seven"; }
    static std::string tag() { return "%s"; }
};
template <>
struct Cell<int>
{
    static int value() { return -7; }
    static std::string tag() { return "%d"; }
};
template <>
struct Cell<long>
{
    // Needs more than 32 bits, so a detour through int would change it.
    static long value() { return 5000000000L; }
    static std::string tag() { return "%ld"; }
};
template <>
struct Cell<float>
{
    static float value() { return 0.25f; }
    static std::string tag() { return "%f"; }
};
template <>
struct Cell<double>
{
    static double value() { return -1.5; }
    static std::string tag() { return "%lf"; }
};
template <>
struct Cell<long double>
{
    // 0.1 has no exact binary form, so where long double is wider than double a detour through
    // double would show.
    static long double value() { return 0.1L; }
    static std::string tag() { return "type error"; }
};

// Empty on purpose: the typed suite needs a class template to instantiate, and each test builds
// its own table.
template <class T>
class DataSetCells : public testing::Test
{
};

using CellTypes = testing::Types<std::string, int, long, float, double, long double>;
TYPED_TEST_SUITE(DataSetCells, CellTypes);

TYPED_TEST(DataSetCells, WritingPastTheEndGrowsTheColumnAndSetsTheRowCount)
{
    using T = TypeParam;
    DataSet t;
    // The column does not exist yet. Writing index 5 creates it with cells 0 to 5, hence six rows.
    t.setValue<T>("x", 5, Cell<T>::value());
    EXPECT_EQ(t.data<T>("x").getSize(), 6);
    EXPECT_EQ(t.numRows(), 6);
    EXPECT_EQ(t.getValue<T>("x", 5), Cell<T>::value());
    EXPECT_EQ(t.columnType(0), Cell<T>::tag());
    // Only text has an expectation for the skipped cells 0 to 4, which must be empty strings.
    if constexpr (std::is_same_v<T, std::string>) {
        for (int r = 0; r < 5; ++r) EXPECT_EQ(t.getValue<T>("x", r), "");
    }

    // A write inside the column keeps the row count.
    t.setValue<T>("x", 2, Cell<T>::value());
    EXPECT_EQ(t.numRows(), 6);
    EXPECT_EQ(t.getValue<T>("x", 2), Cell<T>::value());
}

TYPED_TEST(DataSetCells, FillsWriteEveryRowOrEveryElement)
{
    using T = TypeParam;
    DataSet t;
    t.setValues<T>("x", Cell<T>::value());
    EXPECT_TRUE(t.variableNames().empty());  // row count 0: no cell, no column

    Vector<T> v(4);
    for (int i = 0; i < 4; ++i) v[i] = Cell<T>::value();
    // A vector brings its own length, so this sets the row count to 4 and gives the single-value
    // fill of "y" its four cells.
    t.setValues<T>("x", v);
    EXPECT_EQ(t.numRows(), 4);
    EXPECT_EQ(t.data<T>("x").getSize(), 4);

    t.setValues<T>("y", Cell<T>::value());
    ASSERT_EQ(t.data<T>("y").getSize(), 4);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(t.getValue<T>("y", r), Cell<T>::value());

    // An empty vector creates no column, so "x" and "y" stay the only two.
    t.setValues<T>("z", Vector<T>());
    EXPECT_EQ(t.size()[1], 2);

    // A view can report any negative size, the smallest included: no row is written.
    T cell = Cell<T>::value();
    // INT_MIN has no positive counterpart in int, so size arithmetic that negates it would
    // overflow.
    t.setValues<T>("w", Vector<T>::view(&cell, INT_MIN));
    EXPECT_EQ(t.size()[1], 2);
}

TEST(DataSet, NewTableIsEmptyWithTabSeparator)
{
    DataSet t;
    const Vector<int> s = t.size();
    ASSERT_EQ(s.getSize(), 2);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(t.getFieldSeparator(), '\t');
    EXPECT_EQ(t.columnTypes(), "");
}

// Growing "b" from nothing to one cell sets the count to 1, although "a" still holds ten. The
// count is therefore not the longest column.
TEST(DataSet, RowCountFollowsTheLastGrowthEvenDownwards)
{
    DataSet t;
    t.setValue<int>("a", 9, 1);
    EXPECT_EQ(t.numRows(), 10);
    t.setValue<int>("b", 0, 2);
    EXPECT_EQ(t.numRows(), 1);
    EXPECT_EQ(t.data<int>("a").getSize(), 10);
}

TEST(DataSet, SizeAndColumnTypes)
{
    DataSet t;
    t.setValue<std::string>("name", 6, "x");
    t.setValue<int>("count", 6, 1);
    t.setValue<double>("mean", 6, 1.0);
    const Vector<int> s = t.size();
    EXPECT_EQ(s[0], 7);
    EXPECT_EQ(s[1], 3);
    EXPECT_EQ(t.columnTypes(), "%s%d%lf");
    ASSERT_EQ(t.variableNames().size(), 3u);
    EXPECT_EQ(t.variableNames()[0], "name");
    EXPECT_EQ(t.variableNames()[2], "mean");
}

// Cropping and reading one cell report the same signature as getValues, so the origin in the error
// does not tell which of the three was called.
TEST(DataSet, MissingNamesRaiseNameErrorAndCreateNothing)
{
    DataSet t;
    t.setValue<int>("a", 0, 1);
    for (int op = 0; op < 3; ++op) {
        try {
            if (op == 0) t.getValues<int>("b");
            if (op == 1) t.crop<int>("b", 1);
            if (op == 2) t.getValue<int>("b", 0);
            FAIL() << "no error from operation " << op;
        } catch (const NameError& e) {
            EXPECT_EQ(e.getWhat(), "Variable name not found");
            EXPECT_EQ(e.getWhere(), "const Vector<T>& DataSet::getValues(const string &) const");
        }
    }
    EXPECT_EQ(t.size()[1], 1);
    EXPECT_EQ(t.numRows(), 1);
    // Names are compared exactly.
    EXPECT_THROW(t.getValues<int>("A"), NameError);
}

// The refused calls must also leave the table as it was, which the closing row and column counts
// check.
TEST(DataSet, GuardedAccessesRaise)
{
    DataSet t;
    t.setValue<int>("a", 2, 1);
    EXPECT_THROW(t.data<float>("a"), TypeError);
    EXPECT_THROW(t.setValue<std::string>("a", 0, "x"), TypeError);
    EXPECT_THROW(t.setValue<int>("a", -1, 1), RangeError);
    EXPECT_THROW(t.getValue<int>("a", 3), RangeError);
    EXPECT_THROW(t.getValue<int>("a", -1), RangeError);
    EXPECT_THROW(t.columnType(1), RangeError);
    EXPECT_EQ(t.numRows(), 3);
    EXPECT_EQ(t.size()[1], 1);
}

// Copies hold the same column storage, but the column list, row count and separator belong to each
// table. After b writes row 4, a sees five cells in "n" while its own count stays 3.
TEST(DataSet, CopiesShareColumnStorage)
{
    DataSet a;
    a.setValue<int>("n", 2, 30);
    DataSet b(a);
    b.setValue<int>("n", 0, 10);
    EXPECT_EQ(a.getValue<int>("n", 0), 10);

    // Growth through one table is seen through the other; new columns are not.
    b.setValue<int>("n", 4, 50);
    EXPECT_EQ(a.data<int>("n").getSize(), 5);
    EXPECT_EQ(a.numRows(), 3);
    b.setValue<double>("d", 0, 1.0);
    EXPECT_EQ(a.size()[1], 1);

    DataSet c;
    c = a;
    // Both forms of self-assignment run before the clear, and a is read afterwards, so none of the
    // three may destroy the storage c shares with a.
    c = c;
    c.assign(c);
    c.clear();
    EXPECT_EQ(c.size()[1], 0);
    EXPECT_EQ(a.getValue<int>("n", 4), 50);  // clearing a copy keeps the storage
    {
        // d is destroyed at the end of this block, and a must still read its cells afterwards.
        DataSet d;
        d.assign(a);
        d.setFieldSeparator(',');
        EXPECT_EQ(d.numRows(), 3);
        EXPECT_EQ(d.getValue<int>("n", 2), 30);
    }
    EXPECT_EQ(a.getValue<int>("n", 2), 30);
    EXPECT_EQ(a.getFieldSeparator(), '\t');
}

TEST(DataSet, SwapExchangesEverything)
{
    DataSet a, b;
    a.setValue<int>("a", 1, 1);
    b.setValue<std::string>("b", 3, "x");
    b.setFieldSeparator(';');
    a.swap(b);
    EXPECT_EQ(a.numRows(), 4);
    EXPECT_EQ(a.getFieldSeparator(), ';');
    EXPECT_EQ(a.getValue<std::string>("b", 3), "x");
    EXPECT_EQ(b.numRows(), 2);
    EXPECT_EQ(b.getFieldSeparator(), '\t');
    EXPECT_EQ(b.columnTypes(), "%d");
}

// Five rows with a key column, a text, a long and a long double column.
DataSet fiveRows()
{
    DataSet t;
    const int key[5] = {0, 1, 0, 1, 2};
    for (int r = 4; r >= 0; --r) {
        t.setValue<int>("key", r, key[r]);
        t.setValue<std::string>("label", r, "r" + std::to_string(r));
        t.setValue<long>("big", r, 10000000000L + r);
        t.setValue<long double>("precise", r, r);
    }
    return t;
}

TEST(DataSet, CropKeepsMatchingRowsInOrder)
{
    DataSet t = fiveRows();
    t.setFieldSeparator(',');
    // The keys are 0, 1, 0, 1, 2, so rows 1 and 3 stay and become rows 0 and 1.
    t.crop<int>("key", 1);
    EXPECT_EQ(t.numRows(), 2);
    EXPECT_EQ(t.columnTypes(), "%d%s%ld");  // the long double column is gone
    EXPECT_EQ(t.getValue<std::string>("label", 0), "r1");
    EXPECT_EQ(t.getValue<std::string>("label", 1), "r3");
    EXPECT_EQ(t.getValue<long>("big", 1), 10000000003L);
    EXPECT_EQ(t.data<int>("key").getSize(), 2);
    // The comma set before the crop is replaced by the default.
    EXPECT_EQ(t.getFieldSeparator(), '\t');

    DataSet u = fiveRows();
    u.crop<std::string>("label", "r4");
    EXPECT_EQ(u.numRows(), 1);
    EXPECT_EQ(u.getValue<int>("key", 0), 2);

    DataSet none = fiveRows();
    // No key is 7. With no row kept, the columns go as well, not just their cells.
    none.crop<int>("key", 7);
    EXPECT_EQ(none.numRows(), 0);
    EXPECT_EQ(none.size()[1], 0);
}

// NaN is unequal to itself, so not even row 0, which holds it, is kept. The copy shares the
// storage of t, so crop has to put its result in new columns instead of shrinking the old ones.
TEST(DataSet, CropNeverMatchesNaNAndLeavesCopiesAlone)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    DataSet t;
    t.setValue<double>("x", 1, 2.0);
    t.setValue<double>("x", 0, nan);
    DataSet copy(t);
    t.crop<double>("x", nan);
    EXPECT_EQ(t.numRows(), 0);
    EXPECT_EQ(copy.numRows(), 2);
    EXPECT_EQ(copy.getValue<double>("x", 1), 2.0);
    copy.crop<double>("x", 2.0);
    EXPECT_EQ(copy.numRows(), 1);
}

TEST(DataSet, CropDoesNotReadPastAShortColumn)
{
    DataSet t;
    t.setValue<int>("short", 1, 5);  // rows 0 and 1
    const int key[4] = {0, 1, 0, 1};
    for (int r = 3; r >= 0; --r) t.setValue<int>("key", r, key[r]);  // row count 4
    t.crop<int>("key", 1);  // kept rows 1 and 3
    EXPECT_EQ(t.numRows(), 2);
    EXPECT_EQ(t.columnTypes(), "%d%d");
    EXPECT_EQ(t.variableNames()[0], "short");
    // Of the kept rows 1 and 3, "short" has only row 1, so it ends with one cell in a table of two
    // rows.
    ASSERT_EQ(t.data<int>("short").getSize(), 1);
    EXPECT_EQ(t.getValue<int>("short", 0), 5);
}

TEST(DataSet, AppendAddsRowsBelowMatchingByName)
{
    DataSet a, b;
    for (int r = 2; r >= 0; --r) {
        a.setValue<int>("n", r, r);
        a.setValue<std::string>("s", r, "a" + std::to_string(r));
    }
    // This write leaves b with one row; the write of "s" at row 1 then raises the count to 2.
    b.setValue<float>("f", 0, 0.5f);  // one cell, shorter than b's rows
    for (int r = 1; r >= 0; --r) {
        b.setValue<std::string>("s", r, "b" + std::to_string(r));
        b.setValue<int>("n", r, 10 + r);
        b.setValue<long double>("q", r, 1);
    }
    // Columns are paired by name, since b holds them in another order. Rows of b start at row 3 of
    // a, so the single cell of "f" lands there and the new column has four cells, while the row
    // count is 3 + 2 = 5.
    a.append(b);
    EXPECT_EQ(a.numRows(), 5);
    EXPECT_EQ(a.getValue<int>("n", 3), 10);
    EXPECT_EQ(a.getValue<int>("n", 4), 11);
    EXPECT_EQ(a.getValue<std::string>("s", 4), "b1");
    EXPECT_EQ(a.getValue<std::string>("s", 2), "a2");
    EXPECT_EQ(a.columnTypes(), "%d%s%f");  // no long double column
    ASSERT_EQ(a.data<float>("f").getSize(), 4);
    EXPECT_EQ(a.getValue<float>("f", 3), 0.5f);
    EXPECT_EQ(b.numRows(), 2);
}

}  // namespace

}  // namespace dataset_test
