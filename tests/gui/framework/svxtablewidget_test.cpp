/*
 * Checks a table widget whose cells cannot be edited and whose contents go out as tab-separated
 * text, to a file or to the clipboard, and whose alternate rows are coloured. The tests fill a
 * table, call the widget and compare the resulting bytes, clipboard text or pixels. Saving opens
 * modal dialogs that block the caller, so the answers to them are set up before save() is called.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>

#include "gui/framework/svxtablewidget.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/tempdir.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxtablewidget_test {

namespace {

// A table of the given titles (null for a column without header item) and rows.
void fill(QTableWidget& table, const std::vector<const char*>& titles, const std::vector<std::vector<QString>>& rows)
{
    // The counts come first because setItem() ignores a cell outside the table. A row shorter than
    // the titles leaves its last cells as they were, without an item in a cleared table. The table
    // owns the items it takes.
    table.setColumnCount(int(titles.size()));
    table.setRowCount(int(rows.size()));
    for (int c = 0; c < int(titles.size()); ++c)
        if (titles[std::size_t(c)]) table.setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(titles[std::size_t(c)])));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[std::size_t(r)].size()); ++c)
            table.setItem(r, c, new QTableWidgetItem(rows[std::size_t(r)][std::size_t(c)]));
}

std::string readFile(const std::string& name)
{
    // Binary mode keeps line feeds and bytes exactly as written. A file that cannot be opened
    // reads as an empty string.
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& name, const std::string& bytes)
{
    // Opening truncates an existing file, and the stream is closed on return, so the bytes are in
    // place before a save that follows.
    std::ofstream out(name, std::ios::binary);
    out << bytes;
}

// Answers the save dialog with the file; an overwrite question is answered yes.
void answerSaveDialog(const std::string& file)
{
    // The name is captured by value: the handler runs inside save(), after this function has
    // returned, when a temporary string passed by the caller is gone.
    windowtest::answerModal<QFileDialog>([file](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Save table");
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        // Accepting the dialog on an existing name raises the overwrite question, so its answer
        // must be waiting before accept() is called below.
        if (std::filesystem::exists(file)) {
            windowtest::answerModal<QMessageBox>([](QMessageBox& question) {
                question.button(QMessageBox::Yes)->click();
            });
        }
        windowtest::chooseFile(dialog, QFile::decodeName(file.c_str()));
        // QFileDialog::accept() is protected. The call through QDialog, where it is public and
        // virtual, still reaches the file dialog's own version.
        static_cast<QDialog&>(dialog).accept();
    });
}

// What the message boxes shown during a call said, each closed when shown.
struct ShownBox {
    QString title;
    QString text;
    // The defaults differ from what the failed save expects, so a box that never appeared cannot
    // pass the comparison.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
};

// Records and closes the "Write error" box once shown, leaving other boxes to
// their own answers; the limit is lifted before the screenshot is written.
void answerWriteError(ShownBox& shown, std::optional<FileSizeLimit>& limit)
{
    windowtest::answerModal<QMessageBox>([&shown, &limit](QMessageBox& box) {
        if (box.windowTitle() != "Write error") {
            // A box with another title, such as the overwrite question, has used up this answer,
            // so it is set up again for the next box. Both references must outlive the call that
            // shows the boxes.
            answerWriteError(shown, limit);
            return;
        }
        limit.reset();
        shown = {box.windowTitle(), box.text(), box.icon(), box.textFormat()};
        windowtest::screenshot(box, QStringLiteral("svxtablewidget-writeerror"));
        box.accept();
    });
}

} // namespace

TEST(SVXTableWidget, CellsCannotBeEdited)
{
    SVXTableWidget table;
    fill(table, {"Area"}, {{"12.5"}});
    EXPECT_EQ(table.editTriggers(), QAbstractItemView::NoEditTriggers);
    table.show();
    const QRect cell = table.visualItemRect(table.item(0, 0));
    // Double-click and F2 are the usual ways to open a cell editor. The events go to the viewport
    // because visualItemRect() is in its coordinates.
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::keyClick(table.viewport(), Qt::Key_F2);
    // No cell editor was opened.
    for (const QLineEdit* editor : table.viewport()->findChildren<QLineEdit*>()) EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(table.item(0, 0)->text(), "12.5");
}

TEST(SVXTableWidget, SelectionTextIsTheSavedTableFormat)
{
    SVXTableWidget table;
    const struct {
        const char* name;
        std::vector<const char*> titles;
        std::vector<std::vector<QString>> rows;
        std::string text;
    } cases[] = {
        {"two columns, one row", {"Area", "Count"}, {{"12.5", "3"}}, "\"Area\"\t\"Count\"\n12.5\t3"},
        {"titles alone", {"Area", "Count"}, {}, "\"Area\"\t\"Count\""},
        {"empty table", {}, {}, ""},
        {"line feed in a title", {"Mean\narea", "N"}, {{"1", "2"}}, "\"Mean area\"\t\"N\"\n1\t2"},
        {"quotes and tabs kept", {"a\"b", "c\td"}, {{"x\"y", "z"}}, "\"a\"b\"\t\"c\td\"\nx\"y\tz"},
        {"column without header", {"A", nullptr}, {{"1", "2"}}, "\"A\"\t\"\"\n1\t2"},
        {"cell without item", {"A", "B"}, {{"1"}, {"2", "3"}}, "\"A\"\t\"B\"\n1\t\n2\t3"},
        {"outside Latin-1", {"\xc2\xb5m\xc2\xb2", "\xce\x94x"}, {{QString::fromUtf8("\xe2\x89\xa4" "5"), "7"}},
         "\"\xb5m\xb2\"\t\"?x\"\n?5\t7"},
    };
    for (const auto& k : cases) {
        // Without this, items of the case before would show through: the column without header
        // would keep the title "c\td", and the cell without item would keep its "2".
        table.clear();
        fill(table, k.titles, k.rows);
        // With titles alone there are 0 rows, so the bottom row is -1 and the range has no rows
        // but two columns. The empty table gives -1 for both ends.
        const QTableWidgetSelectionRange all(0, 0, table.rowCount() - 1, table.columnCount() - 1);
        // Compared as Latin-1 bytes: the micro sign is the one byte b5, and the Greek delta, which
        // Latin-1 lacks, is expected as a question mark.
        EXPECT_EQ(table.selectionText(all).toLatin1().toStdString(), k.text) << k.name;
    }
}

TEST(SVXTableWidget, SavedFileHoldsTheWholeTableInLatin1)
{
    TempDir dir;
    SVXTableWidget table;
    table.show();
    const struct {
        const char* name;
        std::vector<const char*> titles;
        std::vector<std::vector<QString>> rows;
        std::string bytes;
    } cases[] = {
        // The two lines of the example, no line feed after the last.
        {"example.txt", {"Area", "Count"}, {{"12.5", "3"}}, "\"Area\"\t\"Count\"\n12.5\t3"},
        {"empty.txt", {}, {}, ""},
        {"feed.txt", {"Mean\narea"}, {{"4"}, {"5"}}, "\"Mean area\"\n4\n5"},
        {"latin.txt", {"\xc3\xa9t\xc3\xa9", "\xe2\x82\xac"}, {{"1", "2"}}, "\"\xe9t\xe9\"\t\"?\"\n1\t2"},
    };
    for (const auto& k : cases) {
        table.clear();
        fill(table, k.titles, k.rows);
        // The selection does not matter.
        table.setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        const std::string file = dir.file(k.name);
        answerSaveDialog(file);
        table.save();
        // The accented e must reach the file as the single byte e9, not as its two UTF-8 bytes,
        // and the euro sign as a question mark.
        EXPECT_EQ(readFile(file), k.bytes) << k.name;
    }
    // A file that exists is replaced.
    writeFile(dir.file("example.txt"), "an older and longer table\n\n\n");
    fill(table, {"N"}, {{"1"}});
    answerSaveDialog(dir.file("example.txt"));
    table.save();
    // The new table takes 5 bytes and the old content 28, so a remnant of the old file would show.
    EXPECT_EQ(readFile(dir.file("example.txt")), "\"N\"\n1");
}

// A name typed without a suffix is saved with ".tsv" (the dialog asks about replacing
// that file); a name with a suffix keeps it.
TEST(SVXTableWidget, ANameWithoutSuffixGetsTsv)
{
    TempDir dir;
    SVXTableWidget table;
    table.show();
    fill(table, {"N"}, {{"1"}});
    const struct {
        const char* typed;
        const char* saved;
    } cases[] = {{"sheet", "sheet.tsv"}, {"sheet.txt", "sheet.txt"}, {"sheet", "sheet.tsv"}, {"s.v1.tsv", "s.v1.tsv"}};
    for (const auto& k : cases) {
        const std::string saved = dir.file(k.saved);
        // "sheet" is typed twice: the first time sheet.tsv does not exist and no question is due,
        // the second time it does and the question must come.
        const bool replaced = std::filesystem::exists(saved);
        bool asked = false;
        const QString typed = QFile::decodeName(dir.file(k.typed).c_str());
        windowtest::answerModal<QFileDialog>([&asked, replaced, typed](QFileDialog& dialog) {
            if (replaced)
                windowtest::answerModal<QMessageBox>([&asked](QMessageBox& question) {
                    asked = true;
                    question.button(QMessageBox::Yes)->click();
                });
            windowtest::chooseFile(dialog, typed);
            static_cast<QDialog&>(dialog).accept();
        });
        // The table is the same in each round, so the file of an earlier round would match even if
        // nothing were saved. Other content rules that out.
        if (replaced) writeFile(saved, "an older table");
        table.save();
        EXPECT_EQ(readFile(saved), "\"N\"\n1") << k.typed;
        EXPECT_EQ(asked, replaced) << k.typed;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("sheet")));
}

TEST(SVXTableWidget, CancelledSaveWritesNothing)
{
    TempDir dir;
    SVXTableWidget table;
    fill(table, {"Area"}, {{"1"}});
    windowtest::answerModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    table.save();
    // An empty directory shows that neither the table nor a temporary file was created.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(SVXTableWidget, FailedSaveShowsWriteErrorAndKeepsThePreviousFile)
{
    TempDir dir;
    const std::string file = dir.file("table <1>.txt");
    writeFile(file, "old");
    SVXTableWidget table;
    // Each row adds 20 bytes with its tab and line feed, so the 200 rows and the 14 bytes of
    // titles make 4014, far more than the limit set below lets through.
    std::vector<std::vector<QString>> rows(200, {"123456789", "987654321"});
    fill(table, {"Area", "Count"}, rows);

    ShownBox shown;
    answerSaveDialog(file);
    std::optional<FileSizeLimit> limit;
    answerWriteError(shown, limit);
    // Set last, right before save(), because the limit would also hit other files written
    // meanwhile.
    limit.emplace(64);
    table.save();
    // Lifts the limit if no error box did so; on an empty optional this does nothing.
    limit.reset();
    EXPECT_EQ(shown.title, "Write error");
    EXPECT_EQ(shown.text, QStringLiteral("Cannot write ") + QFile::decodeName(file.c_str()));
    EXPECT_EQ(shown.icon, QMessageBox::Critical);
    EXPECT_EQ(shown.format, Qt::PlainText);
    EXPECT_EQ(readFile(file), "old");
    // No temporary file left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(SVXTableWidget, CopyPutsTheSelectedRangeOnTheClipboard)
{
    SVXTableWidget table;
    std::vector<std::vector<QString>> rows;
    for (int r = 0; r < 8; ++r) {
        rows.emplace_back();
        for (int c = 0; c < 5; ++c) rows.back().push_back(QStringLiteral("r%1c%2").arg(r).arg(c));
    }
    fill(table, {"C0", "C1", "C2", "C3", "C4"}, rows);
    // The clicks below aim at cells by their place on screen, so the table must be shown and large
    // enough for row 6 and column 3 to be visible.
    table.resize(700, 400);
    table.show();
    QClipboard* clipboard = QGuiApplication::clipboard();

    // Nothing selected: an empty text.
    clipboard->setText(QStringLiteral("before"));
    // The clipboard holds "before" at this point, so the empty text found later can only come from
    // the copy.
    table.clearSelection();
    EXPECT_EQ(table.selectedRange().rowCount(), 0);
    EXPECT_EQ(table.selectedRange().columnCount(), 0);
    table.copySelection();
    EXPECT_EQ(clipboard->text(), "");

    // Columns 2 to 3, rows 5 to 6, selected by a click and a shift-click.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier,
                      table.visualItemRect(table.item(5, 2)).center());
    // The shift-click extends the selection from the cell clicked first, (5,2), to (6,3), which
    // makes two rows by two columns.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      table.visualItemRect(table.item(6, 3)).center());
    const QTableWidgetSelectionRange range = table.selectedRange();
    EXPECT_EQ(range.topRow(), 5);
    EXPECT_EQ(range.bottomRow(), 6);
    EXPECT_EQ(range.leftColumn(), 2);
    EXPECT_EQ(range.rightColumn(), 3);
    table.copySelection();
    // The titles are those of the selected columns, not of the first ones, and each cell text
    // names its own row and column.
    EXPECT_EQ(clipboard->text(), "\"C2\"\t\"C3\"\nr5c2\tr5c3\nr6c2\tr6c3");
    windowtest::screenshot(table, QStringLiteral("svxtablewidget-selection"));
}

TEST(SVXTableWidget, AlternateRowsAreLightGrey)
{
    SVXTableWidget table;
    std::vector<std::vector<QString>> rows(5, {"a", "b", "c"});
    rows[2] = {"a"}; // two cells without item on row 2
    fill(table, {"A", "B", "C"}, rows);
    table.setAlternateBackgroundColor();
    const QBrush grey(QColor(245, 245, 245));
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 3; ++c) {
            const QTableWidgetItem* cell = table.item(r, c);
            // Cells without item are passed over, and they may occur on row 2 only.
            if (!cell) {
                EXPECT_EQ(r, 2);
                continue;
            }
            if (r % 2 == 0)
                EXPECT_EQ(cell->background(), grey) << r << ' ' << c;
            else
                EXPECT_EQ(cell->background().style(), Qt::NoBrush) << r << ' ' << c;
        }
    }
    // Colouring must not create items for the empty cells.
    EXPECT_EQ(table.item(2, 1), nullptr);
    EXPECT_TRUE(table.updatesEnabled());

    table.resize(400, 250);
    const QImage shot = windowtest::screenshot(table, QStringLiteral("svxtablewidget"));
    const QPoint origin = table.viewport()->mapTo(&table, QPoint(0, 0));
    // The screenshot covers the whole widget while cell rectangles are relative to the viewport,
    // hence the offset. The point lies 3 pixels inside the right edge, clear of the short
    // left-aligned text and of the grid line.
    const auto pixel = [&](int row, int column) {
        const QRect cell = table.visualRect(table.model()->index(row, column));
        return shot.pixelColor(origin + QPoint(cell.right() - 3, cell.center().y()));
    };
    EXPECT_EQ(pixel(0, 0), QColor(245, 245, 245));
    EXPECT_EQ(pixel(4, 2), QColor(245, 245, 245));
    EXPECT_NE(pixel(1, 0), QColor(245, 245, 245));
    EXPECT_EQ(pixel(1, 0), pixel(3, 2));
}

}  // namespace svxtablewidget_test
