/*
 * Formats measured values and writes them into table widgets, marking those that rest on contours
 * crossing themselves. A Filling object brackets the writing: it switches sorting and updates off,
 * and its destructor restores both and widens the marked columns. setCell() reports those columns
 * through a dynamic property of the table, so the caller has no list to pass along.
 */
#include "gui/analysis/svxmeasurementtext.h"

#include <QtCore/QList>
#include <QtCore/QVariant>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtWidgets/QTableWidget>

#include "foundation/lengthunit.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stack.h"
#include "stack/stackexporter.h"
#include "stack/stackslice.h"

namespace {

// The table's property listing the columns given a marked cell since its filling began.
const char* const markedColumns = "markedColumns";

} // namespace

QString SVXMeasurementText::unit(const Stack& stack, const char* power)
{
    return QStringLiteral("[") + QString::fromStdString(stack.getLengthUnit().symbol()) + QLatin1String(power) +
           QStringLiteral("]");
}

void SVXMeasurementText::setCell(QTableWidget& table, int row, int column, const QString& text)
{
    static const QBrush grey(QColor(245, 245, 245));
    auto* cell = new QTableWidgetItem(text);
    if (row % 2 == 0) cell->setBackground(grey);
    // The table takes ownership of the cell. Row and column counts must be set beforehand, as a
    // cell outside them is not stored.
    table.setItem(row, column, cell);
}

void SVXMeasurementText::setCell(QTableWidget& table, int row, int column, const QString& text,
                                 const QStringList& crossings)
{
    if (crossings.isEmpty()) {
        setCell(table, row, column, text);
        return;
    }
    setCell(table, row, column, text + QStringLiteral(" (") + crossings.join(QStringLiteral("; ")) + QStringLiteral(")"));
    // Reading the cell back from the same place relies on sorting being off; a sorted table could
    // already have moved the row.
    QTableWidgetItem* cell = table.item(row, column);
    cell->setForeground(QColor(170, 0, 0));
    cell->setToolTip(crossings.join(QLatin1Char('\n')));
    // Filling widens the column when it ends.
    QList<int> marked = table.property(markedColumns).value<QList<int>>();
    // Each column is listed once, so ten marked cells in a column lead to one resize.
    if (!marked.contains(column)) {
        marked << column;
        table.setProperty(markedColumns, QVariant::fromValue(marked));
    }
}

QStringList SVXMeasurementText::crossing(const ModelItem& item, const StackReconstruction<float>& reconstruction)
{
    const Model* model = item.getModel();
    if (!model || model->getProperties().getGeometry() != Polygon) return {};
    const std::string reason = StackExporter::crossing(item, reconstruction);
    if (reason.empty()) return {};
    return {QString::fromStdString(reason)};
}

QStringList SVXMeasurementText::crossings(const Stack& stack, const Model& model,
                                          const StackReconstruction<float>& reconstruction)
{
    QStringList reasons;
    // crossing() would turn down each item of such a model anyway; returning here saves the walk
    // through all slices.
    if (model.getProperties().getGeometry() != Polygon) return reasons;
    for (int s = 0; s < stack.getNumSlices(); ++s) {
        const StackSlice& slice = *stack.getSlice(s);
        for (int i = 0; i < slice.getNumItems(); ++i)
            if (slice.getItem(i)->getModel() == &model) reasons << crossing(*slice.getItem(i), reconstruction);
    }
    return reasons;
}

void SVXMeasurementText::empty(QTableWidget& table)
{
    // clear() removes cells and titles but keeps the table's dimensions, so these are set to zero
    // separately.
    table.clear();
    table.setRowCount(0);
    table.setColumnCount(0);
}

SVXMeasurementText::Filling::Filling(QTableWidget& table)
    : table_(table), updates_(table.updatesEnabled()), sorting_(table.isSortingEnabled())
{
    table_.setUpdatesEnabled(false);
    // With sorting on, writing a cell in the sorted column could move its row, and the next cells
    // would land in another one.
    table_.setSortingEnabled(false);
    table_.setProperty(markedColumns, QVariant());
}

SVXMeasurementText::Filling::~Filling()
{
    // Switching sorting back on can reorder the rows at once, so it comes first, while updates are
    // still off.
    table_.setSortingEnabled(sorting_);
    table_.setUpdatesEnabled(updates_);
    // A marked value is read whole, with its reasons.
    const QList<int> marked = table_.property(markedColumns).value<QList<int>>();
    table_.setProperty(markedColumns, QVariant());
    for (const int column : marked)
        if (column < table_.columnCount()) table_.resizeColumnToContents(column);
}
