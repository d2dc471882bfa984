#include "gui/analysis/svxmeasurementtext.h"

#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtWidgets/QTableWidget>

#include "foundation/lengthunit.h"
#include "stack/stack.h"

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
}
