/*
 * Turns a data set into table cells. The headers go first because they set the column count; then
 * each column's type tag picks the template instance that reads its values, and an overload of
 * cellText formats them. The cells are copies as text, so a later change to the data set shows
 * only after another update.
 */
#include "gui/framework/svxdatasetwidget.h"

#include <string>
#include <vector>

#include <QtCore/QStringList>

#include "linalg/vorlavector.h"
#include "numerics/dataset.h"

namespace {

// Latin-1 maps each byte to one character, so no byte is rejected, and the explicit size keeps
// embedded null characters.
QString cellText(const std::string& value) { return QString::fromLatin1(value.data(), qsizetype(value.size())); }

QString cellText(int value) { return QString::number(value); }

QString cellText(long value) { return QString::number(value); }

QString cellText(float value) { return QString::number(static_cast<double>(value), 'g', 6); }

// Six significant digits, with an exponent for large or tiny values: 1234567.0 shows as
// 1.23457e+06.
QString cellText(double value) { return QString::number(value, 'g', 6); }

template <class T>
void fillColumn(QTableWidget& table, const DataSet& data, const std::string& name, int column)
{
    const Vector<T>& values = data.getValues<T>(name);
    const int rows = data.numRows();
    for (int row = 0; row < rows; ++row) {
        // A column shorter than the table leaves its last cells empty.
        const bool held = row < values.getSize();
        // The table takes ownership of the new item and deletes the one it replaces.
        table.setItem(row, column, held ? new QTableWidgetItem(cellText(values[row])) : new QTableWidgetItem());
    }
}

} // namespace

SVXDataSetWidget::SVXDataSetWidget(QWidget* parent) : SVXTableWidget(parent) {}

SVXDataSetWidget::~SVXDataSetWidget() = default;

void SVXDataSetWidget::setDataSet(const DataSet& data)
{
    updateHeaders(data);
    updateContents(data);
}

void SVXDataSetWidget::updateHeaders(const DataSet& data)
{
    const std::vector<std::string>& names = data.variableNames();
    QStringList labels;
    labels.reserve(qsizetype(names.size()));
    for (const std::string& name : names) labels << QString::fromLatin1(name.data(), qsizetype(name.size()));
    // The count comes before the labels because labels beyond the last column are ignored.
    setColumnCount(int(labels.size()));
    setHorizontalHeaderLabels(labels);
}

void SVXDataSetWidget::updateContents(const DataSet& data)
{
    // The earlier state is restored at the end, so that a caller that had already switched updates
    // off keeps them off.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    const int rows = data.numRows();
    setRowCount(rows);
    const std::vector<std::string>& names = data.variableNames();
    for (int column = 0; column < int(names.size()); ++column) {
        const std::string type = data.columnType(column);
        const std::string& name = names[std::size_t(column)];
        // The tags must match exactly. A column with another tag gets empty items, which also
        // replace the texts of a data set shown before.
        if (type == "%s")
            fillColumn<std::string>(*this, data, name, column);
        else if (type == "%d")
            fillColumn<int>(*this, data, name, column);
        else if (type == "%ld")
            fillColumn<long>(*this, data, name, column);
        else if (type == "%f")
            fillColumn<float>(*this, data, name, column);
        else if (type == "%lf")
            fillColumn<double>(*this, data, name, column);
        else
            for (int row = 0; row < rows; ++row) setItem(row, column, new QTableWidgetItem());
    }
    setUpdatesEnabled(updates);
}

void SVXDataSetWidget::erase()
{
    // QTableWidget::clear() removes items and headers but keeps the dimensions, so both counts are
    // set to zero after it.
    clear();
    setRowCount(0);
    setColumnCount(0);
    viewport()->update();
}
