#include "gui/analysis/svxmeasurementtext.h"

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
    QTableWidgetItem* cell = table.item(row, column);
    cell->setForeground(QColor(170, 0, 0));
    cell->setToolTip(crossings.join(QLatin1Char('\n')));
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
    table.clear();
    table.setRowCount(0);
    table.setColumnCount(0);
}

SVXMeasurementText::Filling::Filling(QTableWidget& table)
    : table_(table), updates_(table.updatesEnabled()), sorting_(table.isSortingEnabled())
{
    table_.setUpdatesEnabled(false);
    table_.setSortingEnabled(false);
}

SVXMeasurementText::Filling::~Filling()
{
    table_.setSortingEnabled(sorting_);
    table_.setUpdatesEnabled(updates_);
    // A marked value is read whole, with its reasons.
    for (int column = 0; column < table_.columnCount(); ++column)
        for (int row = 0; row < table_.rowCount(); ++row)
            if (const QTableWidgetItem* cell = table_.item(row, column); cell && !cell->toolTip().isEmpty()) {
                table_.resizeColumnToContents(column);
                break;
            }
}
