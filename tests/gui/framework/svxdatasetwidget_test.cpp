/*
 * Fills a table widget from data sets with columns of several types and compares the visible texts
 * cell by cell. Setting a data set does two things that can also be called apart: the headers give
 * the columns, and the contents give the rows. The tests check how numbers are written, how
 * columns of unequal length are padded, and that nothing of an earlier data set remains after a
 * new one or after erasing.
 */
#include <string>

#include <gtest/gtest.h>

#include "gui/framework/svxdatasetwidget.h"
#include "numerics/dataset.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxdatasetwidget_test {

namespace {

QStringList headers(const QTableWidget& table)
{
    QStringList labels;
    for (int c = 0; c < table.columnCount(); ++c) {
        const QTableWidgetItem* header = table.horizontalHeaderItem(c);
        labels << (header ? header->text() : QStringLiteral("<none>"));
    }
    return labels;
}

// Tells a missing cell item from an empty one in the same way as headers().
QStringList column(const QTableWidget& table, int c)
{
    QStringList texts;
    for (int r = 0; r < table.rowCount(); ++r) {
        const QTableWidgetItem* cell = table.item(r, c);
        texts << (cell ? cell->text() : QStringLiteral("<none>"));
    }
    return texts;
}

} // namespace

TEST(SVXDataSetWidget, CellTextsFollowTheColumnTypes)
{
    DataSet data;
    const std::string names[] = {"name", "count", "big", "ratio", "mean", "wide"};
    const char* const text[] = {"cell", "\xe9t\xe9", ""};
    const int counts[] = {0, -42, 2147483647};
    // The first value does not fit into 32 bits, so a cut to int on the way to the cell would
    // show.
    const long bigs[] = {-9000000000L, 12L, 0L};
    const float ratios[] = {3.14159274f, 0.5f, 1e-5f};
    const double means[] = {1234567.0, 0.0001, -2.5e-7};
    for (int r = 0; r < 3; ++r) {
        data.setValue(names[0], r, std::string(text[r]));
        data.setValue(names[1], r, counts[r]);
        data.setValue(names[2], r, bigs[r]);
        data.setValue(names[3], r, ratios[r]);
        data.setValue(names[4], r, means[r]);
        // A long double is a type the data set does not name, which gives the widget a column it
        // cannot format.
        data.setValue(names[5], r, static_cast<long double>(r));
    }
    // Makes sure that the sixth column really is of such a type; otherwise the check of its empty
    // cells would prove nothing.
    ASSERT_EQ(data.columnType(5), "type error");

    SVXDataSetWidget widget;
    widget.setDataSet(data);
    EXPECT_EQ(widget.rowCount(), 3);
    EXPECT_EQ(headers(widget), QStringList({"name", "count", "big", "ratio", "mean", "wide"}));
    // Bytes as Latin-1 characters.
    EXPECT_EQ(column(widget, 0), QStringList({"cell", QStringLiteral("\u00e9t\u00e9"), ""}));
    EXPECT_EQ(column(widget, 1), QStringList({"0", "-42", "2147483647"}));
    EXPECT_EQ(column(widget, 2), QStringList({"-9000000000", "12", "0"}));
    // Six significant digits, fixed or exponent notation whichever is shorter (%g).
    EXPECT_EQ(column(widget, 3), QStringList({"3.14159", "0.5", "1e-05"}));
    // With six digits, 1234567 has exponent 6 and takes the exponent form, while 0.0001 with
    // exponent -4 is still written out. The 1e-5 of the float column lies just beyond that limit.
    EXPECT_EQ(column(widget, 4), QStringList({"1.23457e+06", "0.0001", "-2.5e-07"}));
    // A column of another type: empty cell items.
    EXPECT_EQ(column(widget, 5), QStringList({"", "", ""}));
    EXPECT_EQ(widget.editTriggers(), QAbstractItemView::NoEditTriggers);
    // Updates must not stay switched off after filling, or the table would no longer repaint.
    EXPECT_TRUE(widget.updatesEnabled());

    widget.resize(640, 200);
    windowtest::screenshot(widget, QStringLiteral("svxdatasetwidget"));
}

TEST(SVXDataSetWidget, ShortColumnsLeaveEmptyCells)
{
    // Rows written to one column only: the other column stays shorter.
    DataSet data;
    // Column "a" gets rows 0 and 2, so its skipped row 1 reads as 0. Column "b" ends after row 0,
    // and its other two cells are empty items and not zeros.
    data.setValue("a", 0, 1);
    data.setValue("b", 0, 2.0);
    data.setValue("a", 2, 3);
    ASSERT_EQ(data.numRows(), 3);
    SVXDataSetWidget widget;
    widget.setDataSet(data);
    EXPECT_EQ(column(widget, 0), QStringList({"1", "0", "3"}));
    EXPECT_EQ(column(widget, 1), QStringList({"2", "", ""}));
}

// The second set has fewer columns and fewer rows than the first, so anything left over would
// show.
TEST(SVXDataSetWidget, NewDataSetReplacesHeadersAndRows)
{
    DataSet first;
    for (int r = 0; r < 4; ++r) {
        first.setValue("x", r, r);
        first.setValue("y", r, r * 2);
        first.setValue("z", r, r * 3);
    }
    DataSet second;
    second.setValue("label", 0, std::string("only"));
    SVXDataSetWidget widget;
    widget.setDataSet(first);
    EXPECT_EQ(widget.columnCount(), 3);
    EXPECT_EQ(widget.rowCount(), 4);
    widget.setDataSet(second);
    EXPECT_EQ(headers(widget), QStringList({"label"}));
    EXPECT_EQ(column(widget, 0), QStringList({"only"}));

    // Only the headers: the rows stay until the contents are updated.
    widget.updateHeaders(first);
    EXPECT_EQ(headers(widget), QStringList({"x", "y", "z"}));
    // Three headers now stand above the single row of the second set, until updateContents brings
    // the four rows of the first.
    EXPECT_EQ(widget.rowCount(), 1);
    widget.updateContents(first);
    // Column "z" holds three times the row number.
    EXPECT_EQ(column(widget, 2), QStringList({"0", "3", "6", "9"}));
}

TEST(SVXDataSetWidget, EraseLeavesNothing)
{
    DataSet data;
    data.setValue("x", 1, 5.0f);
    SVXDataSetWidget widget;
    widget.setDataSet(data);
    widget.erase();
    EXPECT_EQ(widget.rowCount(), 0);
    EXPECT_EQ(widget.columnCount(), 0);
    EXPECT_EQ(widget.horizontalHeaderItem(0), nullptr);
    // A later data set starts from nothing: no old title remains.
    widget.setColumnCount(1);
    EXPECT_EQ(widget.horizontalHeaderItem(0), nullptr);
    // A range whose bottom row -1 lies above its top row 0 holds no cells, and its text is just
    // the pair of quotes.
    EXPECT_EQ(widget.selectionText(QTableWidgetSelectionRange(0, 0, -1, 0)).toStdString(), "\"\"");
}

}  // namespace svxdatasetwidget_test
