/*
 * Keeps a grid of editable cells in step with structures that are owned elsewhere. Each name cell
 * carries the pointer to its structure, which is how a row leads back to the object it edits,
 * while rows_ maps the other way as a shortcut. An edit by the user reaches cellChange through
 * cellChanged; there it is checked, stored in the structure and announced by one of the three
 * signals. The table's own writes block its signals, so they do not come back as edits.
 */
#include "gui/normalisation/svxfusionstructuretable.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>

namespace {

// The order matches the header labels and the column count of 4 in the constructor.
enum Column { NameColumn = 0, HeightColumn = 1, WidthColumn = 2, ErrorColumn = 3 };

constexpr int smallestHeight = 2;
constexpr int smallestWidth = 3;
constexpr int largestSize = 1000;

// A negative error means not computed and gives an empty cell. Others show six significant digits,
// so 0.12345678 reads 0.123457.
QString errorText(float error)
{
    return error < 0.0f ? QString() : QString::number(static_cast<double>(error), 'g', 6);
}

Qt::CheckState checkState(bool reference)
{
    return reference ? Qt::Checked : Qt::Unchecked;
}

} // namespace

SVXFusionStructureTable::SVXFusionStructureTable(QWidget* parent) : QTableWidget(0, 4, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Height"), QStringLiteral("Width"),
                               QStringLiteral("Error")});
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Wide enough for the four columns side by side.
    setMinimumWidth(columnCount() * horizontalHeader()->defaultSectionSize() + 2 * frameWidth() +
                    verticalScrollBar()->sizeHint().width());
    // cellChanged fires for changes made by code as well as by typing, hence the signal blockers
    // in the methods that fill cells.
    connect(this, &QTableWidget::cellChanged, this, &SVXFusionStructureTable::cellChange);
}

void SVXFusionStructureTable::appendStructure(Structure& structure)
{
    // Unblocked, setting the height cell would run cellChange, which reads the width cell before
    // it exists.
    const QSignalBlocker blocker(this);
    const int row = rowCount();
    insertRow(row);
    const std::string& name = structure.getName();
    auto* nameCell = new QTableWidgetItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    // The editable flag is left out, so the user can change the check box but not the name.
    nameCell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    nameCell->setCheckState(checkState(structure.isReference()));
    nameCell->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(&structure)));
    setItem(row, NameColumn, nameCell);
    setItem(row, HeightColumn, new QTableWidgetItem(QString::number(structure.getResamplingHeight())));
    setItem(row, WidthColumn, new QTableWidgetItem(QString::number(structure.getResamplingWidth())));
    setItem(row, ErrorColumn, new QTableWidgetItem(errorText(structure.getResamplingError())));
    rows_[&structure] = row;
}

void SVXFusionStructureTable::updateStructure(Structure& structure)
{
    const int row = rowOf(structure);
    if (row >= 0) writeRow(row, structure);
}

void SVXFusionStructureTable::clearStructures()
{
    const QSignalBlocker blocker(this);
    clearContents();
    setRowCount(0);
    // Cached rows must go with the cells: their keys are pointers to structures that the owner may
    // delete once no row shows them.
    rows_.clear();
}

std::vector<SVXFusionStructureTable::Structure*> SVXFusionStructureTable::selectedStructures() const
{
    std::vector<Structure*> structures;
    for (const QTableWidgetItem* cell : selectedItems()) {
        // Whole rows are selected, so one row reports several cells; taking only the name cell
        // lists its structure once.
        if (cell->column() != NameColumn) continue;
        if (Structure* s = structureAt(cell->row())) structures.push_back(s);
    }
    return structures;
}

SVXFusionStructureTable::Structure* SVXFusionStructureTable::structureAt(int row) const
{
    const QTableWidgetItem* cell = item(row, NameColumn);
    return cell ? static_cast<Structure*>(cell->data(Qt::UserRole).value<void*>()) : nullptr;
}

void SVXFusionStructureTable::cellChange(int row, int column)
{
    Structure* structure = structureAt(row);
    if (!structure) return;
    switch (column) {
    case NameColumn:
        structure->setReference(item(row, NameColumn)->checkState() == Qt::Checked);
        emit referenceFlagChanged(*structure);
        break;
    case HeightColumn:
    case WidthColumn: {
        // Text that is not a decimal integer reads 0, which no limit admits.
        const int height = item(row, HeightColumn)->text().toInt(nullptr, 10);
        const int width = item(row, WidthColumn)->text().toInt(nullptr, 10);
        // Both cells are read whichever was edited, so sizes reach the structure only as a valid
        // pair. With the height still at -1, a typed width of 50 stays in its cell, and it is
        // stored when a height such as 20 follows.
        if (height < smallestHeight || height > largestSize) {
            write(row, HeightColumn, QString::number(structure->getResamplingHeight()));
        } else if (width < smallestWidth || width > largestSize) {
            write(row, WidthColumn, QString::number(structure->getResamplingWidth()));
        } else {
            write(row, ErrorColumn, QString());
            structure->setResamplingHeight(height);
            structure->setResamplingWidth(width);
            // The old error belonged to the old sizes, so it returns to not computed, matching the
            // emptied cell.
            structure->setResamplingError(-1.0f);
            emit resamplingValuesChanged(*structure);
        }
        break;
    }
    case ErrorColumn: {
        const float error = item(row, ErrorColumn)->text().toFloat();
        // Text that is not a number reads 0 and is turned down together with zero and negative
        // values.
        if (error > 0.0f) {
            write(row, HeightColumn, QStringLiteral("Wait..."));
            write(row, WidthColumn, QStringLiteral("Wait..."));
            structure->setResamplingHeight(-1);
            structure->setResamplingWidth(-1);
            structure->setResamplingError(error);
            // Shown while the search that follows runs.
            viewport()->repaint();
            // No sizes are computed here: the receiver gets a structure with sizes of -1 and the
            // typed error, and updateStructure replaces the wait texts once new sizes are set.
            emit resamplingErrorChanged(*structure);
        } else {
            write(row, ErrorColumn, errorText(structure->getResamplingError()));
        }
        break;
    }
    default:
        break;
    }
}

int SVXFusionStructureTable::rowOf(const Structure& structure) const
{
    // The cached row is checked against its name cell because removing a row shifts those below.
    // If row 1 of rows 0 to 2 goes, the structure cached at 2 fails the check and the scan finds
    // it at 1.
    const auto found = rows_.find(&structure);
    if (found != rows_.end() && structureAt(found->second) == &structure) return found->second;
    // Rows removed by the base class's own operations.
    for (int row = 0; row < rowCount(); ++row)
        if (structureAt(row) == &structure) return row;
    return -1;
}

void SVXFusionStructureTable::write(int row, int column, const QString& text)
{
    // Without the blocker, emptying the error cell after a size edit would enter the ErrorColumn
    // case, which reads 0 and puts the old error back.
    const QSignalBlocker blocker(this);
    if (QTableWidgetItem* cell = item(row, column)) cell->setText(text);
}

void SVXFusionStructureTable::writeRow(int row, const Structure& structure)
{
    const QSignalBlocker blocker(this);
    // The name cell is used without a null check, so the row must be one that rowOf found, since
    // it matches only rows with a name cell.
    item(row, NameColumn)->setCheckState(checkState(structure.isReference()));
    write(row, HeightColumn, QString::number(structure.getResamplingHeight()));
    write(row, WidthColumn, QString::number(structure.getResamplingWidth()));
    write(row, ErrorColumn, errorText(structure.getResamplingError()));
}
