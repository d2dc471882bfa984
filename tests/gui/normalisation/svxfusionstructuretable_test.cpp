/*
 * Checks a table that shows and edits the reference flag, the resampling sizes and the resampling
 * error of structures, and a panel that wraps it with a button. Typed or clicked changes go into
 * the caller's structure and are announced by one signal that carries its address, while changes
 * made in code show up only after updateStructure and must stay silent. An error of -1 stands for
 * an unknown one and is shown as an empty cell. Signal spies tell the two directions apart
 * throughout.
 */
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>

#include "gui/normalisation/svxfusionconfigdialogstructurepanel.h"
#include "gui/normalisation/svxfusionstructuretable.h"
#include "tests/gui/normalisation/configdialogtest.h"
#include "tests/gui/normalisation/fusionfixture.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxfusionstructuretable_test {

using configdialogtest::StructureSpy;
using configdialogtest::text;
using configdialogtest::typeInto;
using Structure = SVXFusionSurfaceStructure<float>;

namespace {

// Column numbers, in the order the table shows them. The enum is unscoped so that they convert to
// the int indices that the item functions take.
enum { Name = 0, Height = 1, Width = 2, Error = 3 };

// A table of two structures, "A" 4 x 16 with no error and "B" 6 x 20 with error 0.25,
// and spies on its three signals.
struct TableFixture {
    // The spies are connected before the rows are added, so a test can also tell that adding them
    // emitted nothing.
    TableFixture()
        : a(fusionfixture::structure("A", false, 4, 16)),
          b(fusionfixture::structure("B", true, 6, 20)),
          table(nullptr),
          flags(&table, &SVXFusionStructureTable::referenceFlagChanged),
          values(&table, &SVXFusionStructureTable::resamplingValuesChanged),
          errors(&table, &SVXFusionStructureTable::resamplingErrorChanged)
    {
        // Set before the row is added, so that the first display already has it. A quarter is
        // exact in binary, which allows exact comparisons and the text "0.25".
        b.setResamplingError(0.25f);
        table.appendStructure(a);
        table.appendStructure(b);
        table.resize(500, 200);
        table.show();
    }
    // The order of the members matters. The table refers to the structures by address, so they are
    // declared first and destroyed last, and the spies need a finished table to connect to.
    Structure a;
    Structure b;
    SVXFusionStructureTable table;
    StructureSpy flags;
    StructureSpy values;
    StructureSpy errors;
};

} // namespace

TEST(SVXFusionStructureTableTest, ColumnsRowsAndCellsShowTheStructures)
{
    TableFixture f;
    SVXFusionStructureTable& t = f.table;
    ASSERT_EQ(t.columnCount(), 4);
    EXPECT_EQ(t.horizontalHeaderItem(Name)->text(), "Name");
    EXPECT_EQ(t.horizontalHeaderItem(Height)->text(), "Height");
    EXPECT_EQ(t.horizontalHeaderItem(Width)->text(), "Width");
    EXPECT_EQ(t.horizontalHeaderItem(Error)->text(), "Error");
    EXPECT_TRUE(t.horizontalHeader()->stretchLastSection());
    EXPECT_TRUE(t.verticalHeader()->isHidden());
    // Whole rows are selected, and the extended mode lets a Ctrl click add further rows, on which
    // the panel's test below relies.
    EXPECT_EQ(t.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(t.selectionMode(), QAbstractItemView::ExtendedSelection);

    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(text(t, 0, Name), "A");
    EXPECT_EQ(t.item(0, Name)->checkState(), Qt::Unchecked);
    EXPECT_EQ(text(t, 0, Height), "4");
    EXPECT_EQ(text(t, 0, Width), "16");
    EXPECT_EQ(text(t, 0, Error), "");
    EXPECT_EQ(t.item(1, Name)->checkState(), Qt::Checked);
    EXPECT_EQ(text(t, 1, Error), "0.25");
    // The name is not editable, only its check box.
    EXPECT_FALSE(t.item(0, Name)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(t.item(0, Name)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(t.item(0, Height)->flags() & Qt::ItemIsEditable);
    // The addresses are compared, not the contents: the table works on the caller's objects, so an
    // edit in a cell reaches them directly.
    EXPECT_EQ(t.structureAt(0), &f.a);
    EXPECT_EQ(t.structureAt(1), &f.b);
    // Adding rows emitted nothing.
    EXPECT_EQ(f.flags.count() + f.values.count() + f.errors.count(), 0);
    windowtest::screenshot(t, QStringLiteral("fusionStructureTable"));
}

// Types one value into row B for each case and checks the cells, the structure and the signals
// together.
TEST(SVXFusionStructureTableTest, TypedSizesOutsideTheLimitsGiveWayToTheCurrentValue)
{
    struct Case {
        int column;
        const char* typed;
        bool kept;
    };
    // Both sides of each limit are tried: heights run from 2 to 1000 and widths from 3 to 1000, so
    // "2" is kept as a height but not as a width. Text that is not entirely a number is refused,
    // as is an empty cell.
    const Case cases[] = {
        {Height, "1", false},    {Height, "1001", false}, {Height, "2", true},  {Height, "1000", true},
        {Height, "abc", false},  {Height, "7x", false},   {Width, "2", false},  {Width, "3", true},
        {Width, "1000", true},   {Width, "1001", false},  {Width, "ten", false}, {Width, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column == Height ? "height " : "width ") + c.typed);
        TableFixture f;
        // Row B has a known error, which a kept size clears.
        typeInto(f.table, 1, c.column, QString::fromLatin1(c.typed));
        // Gives 0 for text that is not a number, which does no harm because the value is used only
        // for kept sizes.
        const int typed = QString::fromLatin1(c.typed).toInt();
        if (c.kept) {
            EXPECT_EQ(text(f.table, 1, c.column), QString::number(typed));
            EXPECT_EQ(c.column == Height ? f.b.getResamplingHeight() : f.b.getResamplingWidth(), typed);
            // The size that was not typed must keep its old value: width 20 after a height edit,
            // height 6 after a width edit.
            EXPECT_EQ(c.column == Height ? f.b.getResamplingWidth() : f.b.getResamplingHeight(),
                      c.column == Height ? 20 : 6);
            // The 0.25 belonged to the old size, so it is dropped to -1 and its cell is emptied.
            EXPECT_EQ(f.b.getResamplingError(), -1.0f);
            EXPECT_EQ(text(f.table, 1, Error), "");
            ASSERT_EQ(f.values.count(), 1);
            EXPECT_EQ(f.values.at(0), &f.b);
        } else {
            // A refused value restores the cell and leaves the structure alone. The error stays
            // known, since the size it belongs to has not changed.
            EXPECT_EQ(text(f.table, 1, Height), "6");
            EXPECT_EQ(text(f.table, 1, Width), "20");
            EXPECT_EQ(text(f.table, 1, Error), "0.25");
            EXPECT_EQ(f.b.getResamplingHeight(), 6);
            EXPECT_EQ(f.b.getResamplingWidth(), 20);
            EXPECT_EQ(f.b.getResamplingError(), 0.25f);
            EXPECT_EQ(f.values.count(), 0);
        }
        // A kept size also empties the error cell, and that rewrite must not be taken for an error
        // typed by the user.
        EXPECT_EQ(f.errors.count() + f.flags.count(), 0);
        // The other row is untouched.
        EXPECT_EQ(text(f.table, 0, Height), "4");
        EXPECT_EQ(text(f.table, 0, Width), "16");
    }
}

// An accepted error asks for sizes that reach it, and the table shows a waiting text until they
// are supplied. A refused one puts back what the cell showed before.
TEST(SVXFusionStructureTableTest, TypedErrorsAbove0StartASearchOthersGiveWay)
{
    struct Case {
        int row;
        const char* typed;
        const char* restored;  // null when the search starts
    };
    // Row 0 has no error and goes back to an empty cell, row 1 goes back to 0.25. The "nan" case
    // matters because it converts to a float without failing, yet it is not above 0, so a test for
    // values of 0 or less would let it through.
    const Case cases[] = {
        {0, "0", ""},       {0, "-1", ""},       {0, "abc", ""},  {1, "0", "0.25"},
        {1, "-0.5", "0.25"}, {1, "nan", "0.25"}, {0, "0.5", nullptr}, {1, "1e-3", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("row ") + std::to_string(c.row) + " " + c.typed);
        TableFixture f;
        Structure& s = c.row == 0 ? f.a : f.b;
        // A copy from before the typing. The reference s sees every change the table makes, so it
        // could not serve for comparison.
        const Structure before = s;
        typeInto(f.table, c.row, Error, QString::fromLatin1(c.typed));
        if (c.restored) {
            EXPECT_EQ(text(f.table, c.row, Error), QString::fromLatin1(c.restored));
            EXPECT_EQ(s.getResamplingError(), before.getResamplingError());
            EXPECT_EQ(s.getResamplingHeight(), before.getResamplingHeight());
            EXPECT_EQ(f.errors.count(), 0);
        } else {
            // Both sizes wait for the search, which nobody answers here.
            EXPECT_EQ(text(f.table, c.row, Height), "Wait...");
            EXPECT_EQ(text(f.table, c.row, Width), "Wait...");
            // The structure itself holds -1 for both sizes during the wait, not just the cells, so
            // the old sizes cannot be read as current.
            EXPECT_EQ(s.getResamplingHeight(), -1);
            EXPECT_EQ(s.getResamplingWidth(), -1);
            // Expects the result of the same text-to-float conversion, because 1e-3 has no exact
            // float value.
            EXPECT_EQ(s.getResamplingError(), QString::fromLatin1(c.typed).toFloat());
            ASSERT_EQ(f.errors.count(), 1);
            EXPECT_EQ(f.errors.at(0), &s);
            // Until the sizes arrive.
            s.setResamplingHeight(9);
            s.setResamplingWidth(33);
            s.setResamplingError(0.375f);
            f.table.updateStructure(s);
            EXPECT_EQ(text(f.table, c.row, Height), "9");
            EXPECT_EQ(text(f.table, c.row, Width), "33");
            EXPECT_EQ(text(f.table, c.row, Error), "0.375");
        }
        // Neither the waiting text nor the later update counts as a size edit.
        EXPECT_EQ(f.values.count() + f.flags.count(), 0);
    }
}

// Toggles the box of row A twice, from unchecked to checked and back, with one signal each time.
TEST(SVXFusionStructureTableTest, TheCheckBoxFlipsTheReferenceFlagOnly)
{
    TableFixture f;
    configdialogtest::toggleCheck(f.table, 0);
    EXPECT_TRUE(f.a.isReference());
    EXPECT_EQ(f.table.item(0, Name)->checkState(), Qt::Checked);
    ASSERT_EQ(f.flags.count(), 1);
    EXPECT_EQ(f.flags.at(0), &f.a);
    configdialogtest::toggleCheck(f.table, 0);
    EXPECT_FALSE(f.a.isReference());
    EXPECT_EQ(f.flags.count(), 2);
    // Nothing else of the row or the structure changed.
    EXPECT_EQ(text(f.table, 0, Height), "4");
    EXPECT_EQ(text(f.table, 0, Width), "16");
    EXPECT_EQ(text(f.table, 0, Error), "");
    EXPECT_EQ(f.a.getResamplingHeight(), 4);
    EXPECT_EQ(f.a.getResamplingWidth(), 16);
    EXPECT_EQ(f.a.getResamplingError(), -1.0f);
    // B was a reference from the start and must still be one, so the toggles reached only their
    // own row.
    EXPECT_TRUE(f.b.isReference());
    EXPECT_EQ(f.values.count() + f.errors.count(), 0);
}

TEST(SVXFusionStructureTableTest, UpdatesRewriteTheRowSilentlyAndClearingEmptiesTheTable)
{
    TableFixture f;
    // The widget's own signal for changed cells is watched as well. If it were sent during an
    // update, the rewritten cells could be handled like user input.
    QSignalSpy changed(&f.table, &QTableWidget::cellChanged);
    f.a.setReference(true);
    f.a.setResamplingHeight(12);
    f.a.setResamplingWidth(40);
    f.a.setResamplingError(1.5e-7f);
    f.table.updateStructure(f.a);
    EXPECT_EQ(f.table.item(0, Name)->checkState(), Qt::Checked);
    EXPECT_EQ(text(f.table, 0, Height), "12");
    EXPECT_EQ(text(f.table, 0, Width), "40");
    // The error is shown with six significant digits, which hides the noise from widening the
    // float: 1.5e-7 appears as 1.5e-07.
    EXPECT_EQ(text(f.table, 0, Error), QString::number(static_cast<double>(1.5e-7f), 'g', 6));
    EXPECT_EQ(changed.count() + f.flags.count() + f.values.count() + f.errors.count(), 0);

    // A structure that has no row changes nothing.
    Structure other = fusionfixture::structure("C", false, 3, 3);
    f.table.updateStructure(other);
    EXPECT_EQ(f.table.rowCount(), 2);

    f.table.clearStructures();
    EXPECT_EQ(f.table.rowCount(), 0);
    EXPECT_TRUE(f.table.selectedStructures().empty());
    // The structure still exists but has lost its row, so updating it must not bring the row back.
    f.table.updateStructure(f.a);
    EXPECT_EQ(f.table.rowCount(), 0);
}

// The button is on exactly when a selected row has no known error. The steps build on each other:
// selections first, then edits to the selected row C, then updates from code.
TEST(SVXFusionConfigDialogStructurePanelTest, TheButtonFollowsSelectionAndEdits)
{
    Structure a = fusionfixture::structure("A", false, 4, 16);
    Structure b = fusionfixture::structure("B", false, 6, 20);
    b.setResamplingError(0.25f);
    Structure c = fusionfixture::structure("C", false, 5, 8);
    c.setResamplingError(0.5f);
    SVXFusionConfigDialogStructurePanel panel(nullptr);
    EXPECT_EQ(panel.title(), "Reference structures and resampling");
    EXPECT_EQ(panel.errorButton().text(), "Compute resampling error");
    EXPECT_FALSE(panel.errorButton().isEnabled());
    // These spies listen to the panel, not to its table, so they show that the panel passes the
    // table's signals on.
    StructureSpy flags(&panel, &SVXFusionConfigDialogStructurePanel::referenceFlagChanged);
    StructureSpy values(&panel, &SVXFusionConfigDialogStructurePanel::resamplingValuesChanged);
    StructureSpy errors(&panel, &SVXFusionConfigDialogStructurePanel::resamplingErrorChanged);
    QSignalSpy clicked(&panel, &SVXFusionConfigDialogStructurePanel::errorButtonClicked);
    panel.appendStructure(a);
    panel.appendStructure(b);
    panel.appendStructure(c);
    panel.resize(500, 300);
    panel.show();
    SVXFusionStructureTable& table = panel.table();

    // Known errors only: off; a row without error among them: on.
    configdialogtest::clickRow(table, 1);
    EXPECT_FALSE(panel.errorButton().isEnabled());
    configdialogtest::clickRow(table, 2, Qt::ControlModifier);
    EXPECT_FALSE(panel.errorButton().isEnabled());
    // A has no error, so adding it turns the button on although B and C, still selected, have
    // theirs.
    configdialogtest::clickRow(table, 0, Qt::ControlModifier);
    EXPECT_TRUE(panel.errorButton().isEnabled());
    // Selected cells in the table's order, one structure per row.
    const std::vector<Structure*> selected = panel.selectedStructures();
    // The size check rules out a structure listed once for each of its cells, which the sets below
    // would hide. The sets in turn leave the order open.
    ASSERT_EQ(selected.size(), 3u);
    EXPECT_EQ(std::set<Structure*>(selected.begin(), selected.end()), (std::set<Structure*>{&a, &b, &c}));
    // A click without Ctrl replaces the selection with C alone, whose error of 0.5 is known.
    configdialogtest::clickRow(table, 2);
    EXPECT_FALSE(panel.errorButton().isEnabled());

    // A size edit turns it on and is relayed; an error edit turns it off.
    typeInto(table, 2, Height, QStringLiteral("7"));
    EXPECT_TRUE(panel.errorButton().isEnabled());
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.at(0), &c);
    typeInto(table, 2, Error, QStringLiteral("0.5"));
    EXPECT_FALSE(panel.errorButton().isEnabled());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0), &c);
    // The rewrite of the row re-reads the selection: the selected row has its error.
    c.setResamplingHeight(9);
    c.setResamplingWidth(12);
    c.setResamplingError(0.4f);
    panel.updateStructure(c);
    EXPECT_FALSE(panel.errorButton().isEnabled());
    // The same update with the error taken away must turn the button on again, so its state
    // follows the structure's current values, not the last edit.
    c.setResamplingError(-1.0f);
    panel.updateStructure(c);
    EXPECT_TRUE(panel.errorButton().isEnabled());

    // A disabled button would ignore the click, so this relies on the update above having left it
    // enabled.
    QTest::mouseClick(&panel.errorButton(), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    configdialogtest::toggleCheck(table, 1);
    ASSERT_EQ(flags.count(), 1);
    EXPECT_EQ(flags.at(0), &b);
    windowtest::screenshot(panel, QStringLiteral("fusionStructurePanel"));

    panel.clear();
    EXPECT_EQ(table.rowCount(), 0);
}

}  // namespace svxfusionstructuretable_test
