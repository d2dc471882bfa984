/*
 * Adds shading, clipboard copy and file export to a table widget. Copying and saving share one
 * text builder and differ only in the rectangle they pass: the first selected range or the whole
 * table. The text is reduced to Latin-1 in that builder, so the clipboard and the file hold the
 * same characters.
 */
#include "gui/framework/svxtablewidget.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtGui/QBrush>
#include <QtGui/QClipboard>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QMessageBox>

#include "foundation/atomicfile.h"
#include "foundation/exception.h"
#include "gui/framework/savefilename.h"

SVXTableWidget::SVXTableWidget(QWidget* parent) : QTableWidget(parent)
{
    // Blocks editing by the user; code can still set items and their texts.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

SVXTableWidget::~SVXTableWidget() = default;

void SVXTableWidget::setAlternateBackgroundColor()
{
    // The previous state is restored at the end, so a caller that had already switched updates off
    // keeps them off.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    const QBrush grey(QColor(245, 245, 245));
    for (int row = 0; row < rowCount(); row += 2) {
        for (int column = 0; column < columnCount(); ++column) {
            // Positions without an item have nothing to colour, so the table has to be filled
            // before the shading.
            if (QTableWidgetItem* cell = item(row, column)) cell->setBackground(grey);
        }
    }
    setUpdatesEnabled(updates);
}

QTableWidgetSelectionRange SVXTableWidget::selectedRange() const
{
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    return ranges.isEmpty() ? QTableWidgetSelectionRange() : ranges.first();
}

// Columns a and b with one row 1, 2 give "a", tab, "b", line feed, 1, tab, 2, without a final line
// feed. An empty range enters neither loop and gives an empty string.
QString SVXTableWidget::selectionText(const QTableWidgetSelectionRange& range) const
{
    QString text;
    for (int column = range.leftColumn(); column <= range.rightColumn(); ++column) {
        if (column > range.leftColumn()) text += QLatin1Char('\t');
        const QTableWidgetItem* header = horizontalHeaderItem(column);
        QString title = header ? header->text() : QString();
        // A title broken over several lines would otherwise split the title line of the output.
        title.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text += QLatin1Char('"') + title + QLatin1Char('"');
    }
    for (int row = range.topRow(); row <= range.bottomRow(); ++row) {
        text += QLatin1Char('\n');
        for (int column = range.leftColumn(); column <= range.rightColumn(); ++column) {
            if (column > range.leftColumn()) text += QLatin1Char('\t');
            // A missing item leaves an empty field; its tab is already written, so later columns
            // stay aligned.
            if (const QTableWidgetItem* cell = item(row, column)) text += cell->text();
        }
    }
    // One Latin-1 byte per character, a question mark for those outside it.
    return QString::fromLatin1(text.toLatin1());
}

void SVXTableWidget::copySelection() const
{
    QGuiApplication::clipboard()->setText(selectionText(selectedRange()));
}

void SVXTableWidget::save() const
{
    // The dialogs need a non-const parent; the table's contents are not changed.
    QWidget* parent = const_cast<SVXTableWidget*>(this);
    // Tab-separated text.
    const QString fileName = chooseSaveFileName(parent, QStringLiteral("Save table"), QString(), QString(),
                                                QStringLiteral("tsv"));
    // An empty name means that no file was chosen.
    if (fileName.isEmpty()) return;
    // The range includes its last row and column, hence the - 1. Without rows the bottom is -1 and
    // only the titles are written.
    const QByteArray bytes =
        selectionText(QTableWidgetSelectionRange(0, 0, rowCount() - 1, columnCount() - 1)).toLatin1();
    // Everything is caught here because this is a slot, and an exception must not travel through
    // Qt's event dispatch.
    try {
        AtomicFile file(QFile::encodeName(fileName).toStdString(), "void SVXTableWidget::save() const");
        file.stream().write(bytes.constData(), bytes.size());
        // Has to follow the complete write, as this is the step that replaces the file.
        file.commit();
    } catch (...) {
        // Any failure of the write: the previous file is left as it was.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Write error"),
                        QStringLiteral("Cannot write ") + fileName, QMessageBox::Ok, parent);
        // Keeps characters such as < in a file name from being read as markup.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}
