/*
 * Turns a bounding box and a cell width into a grid and shows its size and widened box. A change
 * of the width field or of the minimum box runs the same recomputation, which replaces the grid,
 * refreshes the labels and then signals both the grid and its box. A grid can also be set from
 * outside, in which case the width field is adjusted to it first.
 */
#include "gui/normalisation/svxdensitymappinggrideditor.h"

#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

#include "gui/framework/svxguard.h"

namespace {

QString widthsText(const BoundingBox<float>& box)
{
    return QString::asprintf("%.1f x %.1f x %.1f", static_cast<double>(box.width(0)), static_cast<double>(box.width(1)),
                             static_cast<double>(box.width(2)));
}

} // namespace

SVXDensityMappingGridEditor::SVXDensityMappingGridEditor(QWidget* parent) : QWidget(parent)
{
    resolution_ = new QDoubleSpinBox(this);
    resolution_->setDecimals(2);
    resolution_->setSingleStep(0.1);
    resolution_->setRange(0.1, 1000000.0);
    resolution_->setValue(1.0);
    gridSize_ = new QLabel(this);
    boundingBox_ = new QLabel(this);
    corrected_ = new QLabel(this);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    const QString titles[] = {QStringLiteral("Resolution"), QStringLiteral("Grid size"), QStringLiteral("Bounding box"),
                              QStringLiteral("Corrected")};
    QWidget* fields[] = {resolution_, gridSize_, boundingBox_, corrected_};
    for (int row = 0; row < 4; ++row) {
        layout->addWidget(new QLabel(titles[row], this), row, 0);
        layout->addWidget(fields[row], row, 1);
    }
    // Connected after the initial value is set, so building the widget does not start a
    // recomputation.
    connect(resolution_, &QDoubleSpinBox::valueChanged, this, &SVXDensityMappingGridEditor::updateGrid);
}

SVXDensityMappingGridEditor::~SVXDensityMappingGridEditor() = default;

float SVXDensityMappingGridEditor::getResolution() const
{
    return static_cast<float>(resolution_->value());
}

void SVXDensityMappingGridEditor::setResolution(float resolution)
{
    resolution_->setValue(static_cast<double>(resolution));
}

void SVXDensityMappingGridEditor::setMinimumBoundingBox(const BoundingBox<float>& box)
{
    minimumBox_ = box;
    boundingBox_->setText(minimumBox_.isValid() ? widthsText(minimumBox_) : QString());
    updateGrid();
}

void SVXDensityMappingGridEditor::updateGrid()
{
    // Cleared first, so a missing box or a failed adjustment leaves an empty grid rather than the
    // previous one.
    grid_ = Grid<float>();
    if (minimumBox_.isValid()) {
        Grid<float> grid;
        grid.setBoundingBox(minimumBox_);
        // A box too wide for the cell width gives no grid.
        if (SVXGuard::run(this, [&] { grid.adjustToResolution(getResolution()); })) grid_ = grid;
    }
    updateGridDisplay();
    emit gridChanged();
    emit boundingBoxChanged(grid_.getBoundingBox());
}

void SVXDensityMappingGridEditor::updateGridDisplay()
{
    if (!grid_.isValid() || grid_.getSize().getSize() != 3) {
        gridSize_->clear();
        corrected_->clear();
        return;
    }
    const Vector<int>& n = grid_.getSize();
    // The product needs more than a 32-bit int: 2000 x 2000 x 2000 nodes is 8,000,000,000.
    long long nodes = 1;
    for (int a = 0; a < n.getSize(); ++a) nodes *= n[a];
    gridSize_->setText(QString::asprintf("%d x %d x %d (%lld nodes)", n[0], n[1], n[2], nodes));
    corrected_->setText(widthsText(grid_.getBoundingBox()));
}

void SVXDensityMappingGridEditor::setGrid(const Grid<float>& grid)
{
    const bool cells = grid.isValid() && grid.getSize()[0] > 0;
    // A changed value runs updateGrid at once, so the given grid is stored after it or the
    // recomputed one would win. The field rounds to two decimals, 2.346 showing as 2.35, while the
    // stored grid keeps its own width.
    resolution_->setValue(cells ? static_cast<double>(grid.resolution(0)) : 10.0);
    grid_ = grid;
    updateGridDisplay();
    emit gridChanged();
}
