/*
 * Lists the painters of a normalisation window, one row each, with the shape's name and colour
 * swatch in the first column and its stack in the second. The first cell also carries the
 * painter's pointer, through which selections and colour updates find their way back to it. The
 * table does not own the painters, so its rows must be removed before they are deleted. Sorting is
 * switched off while rows are added or changed.
 */
#include "gui/normalisation/svxfusionwindowshapetable.h"

#include <algorithm>

#include <QtGui/QColor>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QHeaderView>

#include "gui/normalisation/svxfusionshapeviewerpaintergl.h"
#include "render/shapepaintergl.h"
#include "geometry/shape.h"

namespace {

// Keeps a component within what QColor accepts: 300 becomes 255 and -5 becomes 0.
int channel(const Vector<int>& color, int i) { return std::clamp(color[i], 0, 255); }

// Without the editable flag, so names cannot be changed by typing in a cell.
const Qt::ItemFlags rowFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

} // namespace

SVXFusionWindowShapeTable::SVXFusionWindowShapeTable(QWidget* parent) : QTableWidget(parent)
{
    qRegisterMetaType<SVXFusionShapeViewerPainterGL*>("SVXFusionShapeViewerPainterGL*");
    setColumnCount(2);
    setHorizontalHeaderLabels({QStringLiteral("Shapes"), QStringLiteral("Stacks")});
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSortingEnabled(true);

    QPixmap probe(1, 1);
    QPainter painter(&probe);
    // The swatch fits within a line of text: a spacing of 17 gives 13 pixels. The lower bound
    // keeps the pixmap from being empty with a tiny font.
    swatchSize_ = std::max(1, painter.fontMetrics().lineSpacing() - 4);
}

void SVXFusionWindowShapeTable::setSorting(bool on)
{
    // Enabling sorting makes Qt sort at once, even if it was already on, so an unchanged setting
    // is not passed on.
    if (isSortingEnabled() != on) setSortingEnabled(on);
}

QPixmap SVXFusionWindowShapeTable::buildTableItemPixmap(int size, const Vector<int>& color)
{
    QPixmap pixmap(size, size);
    pixmap.fill(QColor(channel(color, 0), channel(color, 1), channel(color, 2)));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the given width, hence size - 1 to keep the
    // right and bottom edges inside the pixmap.
    painter.drawRect(0, 0, size - 1, size - 1);
    return pixmap;
}

QIcon SVXFusionWindowShapeTable::swatch(const SVXFusionShapeViewerPainterGL& painter)
{
    const ShapePainterGL<float>* proxy = painter.getProxy();
    if (!proxy || !proxy->getAttributes().useColor()) return QIcon();
    const Vector<int>& color = proxy->getAttributes().getColor();
    if (color.getSize() < 3) return QIcon();
    // Icons are cached by the clamped colour, so shapes of one colour share an icon and it is
    // drawn once.
    const quint32 key = qRgb(channel(color, 0), channel(color, 1), channel(color, 2));
    auto found = swatches_.constFind(key);
    if (found != swatches_.constEnd()) return *found;
    const QIcon icon(buildTableItemPixmap(swatchSize_, color));
    swatches_.insert(key, icon);
    return icon;
}

// Sorting must be off. Otherwise setting the first cell could move the new row, and the stack name
// would land in another one.
void SVXFusionWindowShapeTable::appendRow(SVXFusionShapeViewerPainterGL& painter)
{
    const ShapePainterGL<float>* proxy = painter.getProxy();
    const ::Shape<float>* shape = proxy ? proxy->getShape() : nullptr;
    auto* name = new QTableWidgetItem(shape ? QString::fromStdString(shape->getName()) : QString());
    name->setIcon(swatch(painter));
    name->setData(Qt::UserRole, QVariant::fromValue(&painter));
    name->setFlags(rowFlags);
    auto* stack = new QTableWidgetItem(QString::fromStdString(painter.getStackName()));
    stack->setFlags(rowFlags);
    const int row = rowCount();
    setRowCount(row + 1);
    setItem(row, 0, name);
    setItem(row, 1, stack);
}

// Leaves sorting off, so that many painters can be added in a row. The caller turns it on again at
// the end.
void SVXFusionWindowShapeTable::addPainter(SVXFusionShapeViewerPainterGL& painter)
{
    setSorting(false);
    appendRow(painter);
}

void SVXFusionWindowShapeTable::setPainters(const std::vector<SVXFusionShapeViewerPainterGL*>& painters)
{
    setSorting(false);
    setRowCount(0);
    for (SVXFusionShapeViewerPainterGL* painter : painters)
        if (painter) appendRow(*painter);
    setSorting(true);
    resizeColumnsToContents();
    setMinimumSize(minimumSizeHint());
}

void SVXFusionWindowShapeTable::removePainters() { setRowCount(0); }

SVXFusionShapeViewerPainterGL* SVXFusionWindowShapeTable::painterOf(const QTableWidgetItem& item)
{
    // The stack cell carries no painter, so callers must expect null for it.
    if (item.column() != 0) return nullptr;
    return item.data(Qt::UserRole).value<SVXFusionShapeViewerPainterGL*>();
}

std::vector<QTableWidgetItem*> SVXFusionWindowShapeTable::selectedPainterItems() const
{
    std::vector<QTableWidgetItem*> items;
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    // Selecting a row yields an index for each of its columns. Keeping column 0 returns each row
    // once.
    for (const QModelIndex& index : indexes)
        if (index.column() == 0)
            if (QTableWidgetItem* cell = item(index.row(), 0); cell && painterOf(*cell)) items.push_back(cell);
    return items;
}

std::vector<const ::Shape<float>*> SVXFusionWindowShapeTable::selectedShapes() const
{
    std::vector<const ::Shape<float>*> shapes;
    for (QTableWidgetItem* cell : selectedPainterItems()) {
        const ShapePainterGL<float>* proxy = painterOf(*cell)->getProxy();
        if (proxy && proxy->getShape()) shapes.push_back(proxy->getShape());
    }
    return shapes;
}

void SVXFusionWindowShapeTable::updateColorSample(QTableWidgetItem& item)
{
    setSorting(false);
    // An item of another table or of the stack column is left alone.
    if (item.tableWidget() == this && item.column() == 0)
        if (SVXFusionShapeViewerPainterGL* painter = painterOf(item)) {
            item.setIcon(swatch(*painter));
            item.setSelected(true);
        }
    setSorting(true);
}

void SVXFusionWindowShapeTable::updateColorSamples()
{
    setSorting(false);
    // The cells are collected before the loop, and sorting stays off until all icons are replaced,
    // so the rows are sorted once.
    for (QTableWidgetItem* cell : selectedPainterItems()) {
        cell->setIcon(swatch(*painterOf(*cell)));
        cell->setSelected(true);
    }
    setSorting(true);
}
