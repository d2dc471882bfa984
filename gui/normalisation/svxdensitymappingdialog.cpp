/*
 * Lets the user pick point sets, optional limiting surfaces, a name and a mapping method with its
 * grid, then returns them as one set of settings. Painters are sorted into two tables by shape
 * type; selecting points merges their boxes and hands the result to the settings editor, whose
 * signals drive the OK button and are passed on as this dialog's box signal. The caller fills the
 * tables and adds existing settings before running the dialog, and reads the settings after it is
 * accepted.
 */
#include "gui/normalisation/svxdensitymappingdialog.h"

#include <QtCore/QPoint>
#include <QtCore/QSettings>
#include <QtCore/QSize>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "geometry/shape.h"
#include "gui/normalisation/svxdensitymappingconfigeditor.h"
#include "gui/normalisation/svxdensitymappinggrideditor.h"
#include "gui/normalisation/svxfusionshapeviewerpaintergl.h"
#include "gui/normalisation/svxfusionwindowshapetable.h"
#include "render/shapepaintergl.h"

namespace {

const QString posKey = QStringLiteral("densityMappingDialog/pos");
const QString sizeKey = QStringLiteral("densityMappingDialog/size");

// A painter without a proxy counts as having no shape, so callers test a single null.
const Shape<float>* shapeOf(const SVXFusionShapeViewerPainterGL& painter)
{
    return painter.getProxy() ? painter.getProxy()->getShape() : nullptr;
}

// The tables show the run's shapes read-only; the estimators take them as the run's.
std::vector<Shape<float>*> runShapes(const std::vector<const Shape<float>*>& shapes)
{
    std::vector<Shape<float>*> list;
    for (const Shape<float>* shape : shapes) list.push_back(const_cast<Shape<float>*>(shape));
    return list;
}

} // namespace

SVXDensityMappingDialog::SVXDensityMappingDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Density mapping"));
    points_ = new SVXFusionWindowShapeTable(this);
    masks_ = new SVXFusionWindowShapeTable(this);
    name_ = new QLineEdit(QStringLiteral("densityMap"), this);
    editor_ = new SVXDensityMappingConfigEditor(this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    // Nothing is selected yet, so OK waits for the first selection or grid change to be checked.
    ok_->setEnabled(false);
    ok_->setDefault(true);

    auto* tables = new QGridLayout;
    tables->addWidget(new QLabel(QStringLiteral("Points to map"), this), 0, 0);
    tables->addWidget(new QLabel(QStringLiteral("Limit map to"), this), 0, 1);
    tables->addWidget(points_, 1, 0);
    tables->addWidget(masks_, 1, 1);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Name"), this));
    nameRow->addWidget(name_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(5);
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(ok_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    layout->addLayout(tables);
    layout->addLayout(nameRow);
    layout->addWidget(editor_);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(points_, &QTableWidget::itemSelectionChanged, this, &SVXDensityMappingDialog::shapeSelectionChange);
    // Signal to signal: the editor's box goes straight to whoever listens to this dialog.
    connect(editor_, &SVXDensityMappingConfigEditor::boundingBoxChanged, this,
            &SVXDensityMappingDialog::boundingBoxChanged);
    connect(editor_, &SVXDensityMappingConfigEditor::gridChanged, this, &SVXDensityMappingDialog::updateOKButton);

    const QSettings store;
    if (store.contains(posKey)) move(store.value(posKey).toPoint());
    if (store.contains(sizeKey)) resize(store.value(sizeKey).toSize());
}

SVXDensityMappingDialog::~SVXDensityMappingDialog() = default;

void SVXDensityMappingDialog::setPainters(const std::vector<SVXFusionShapeViewerPainterGL*>& painters)
{
    for (SVXFusionShapeViewerPainterGL* painter : painters) {
        const Shape<float>* shape = painter ? shapeOf(*painter) : nullptr;
        if (!shape) continue;
        const int type = shape->getShapeType();
        // Shapes of other types go in neither table.
        if (type == 6 || type == 7)
            points_->addPainter(*painter);
        else if (type == 4)
            masks_->addPainter(*painter);
    }
    // Sorting is turned on after the rows are in, because a sorted QTableWidget may move a row
    // while its cells are still being set.
    for (SVXFusionWindowShapeTable* table : {points_, masks_}) {
        table->setSortingEnabled(true);
        table->resizeColumnsToContents();
    }
}

void SVXDensityMappingDialog::addExistingConfig(const SVXDensityMappingConfig& config)
{
    editor_->addExistingConfig(config);
    // The proposed name stays unique among the existing maps: "densityMap", then
    // "densityMap 2", "densityMap 3", ...
    existingNames_.insert(config.getName());
    // With "densityMap" and "densityMap 2" taken, k = 2 fails and k = 3 gives "densityMap 3"; the
    // search restarts at each call, so a gap in the numbers is filled.
    QString proposal = QStringLiteral("densityMap");
    for (int k = 2; existingNames_.contains(proposal); ++k) proposal = QStringLiteral("densityMap %1").arg(k);
    name_->setText(proposal);
}

SVXDensityMappingConfig SVXDensityMappingDialog::config() const
{
    // The editor supplies the method and grid settings, so the name and the selected shapes are
    // added here; an empty mask selection gives an empty list.
    SVXDensityMappingConfig config = editor_->getConfig();
    config.setName(name_->text());
    config.setShapes(runShapes(points_->selectedShapes()));
    config.setMaskShapes(runShapes(masks_->selectedShapes()));
    return config;
}

void SVXDensityMappingDialog::shapeSelectionChange()
{
    BoundingBox<float> box;
    for (const Shape<float>* shape : points_->selectedShapes()) box = box.merge(shape->boundingBox());
    // When the merge gives no valid box, a zero-size box at the origin takes its place, so the
    // editor still gets a three-axis box.
    if (!box.isValid()) {
        Vector<float> origin(3);
        origin.setZeros();
        box = BoundingBox<float>(origin, origin);
    }
    editor_->setMinimumBoundingBox(box);
    // The button depends on the selection too, not just on the grid, so it is checked here
    // directly.
    updateOKButton();
}

void SVXDensityMappingDialog::updateOKButton()
{
    ok_->setEnabled(!points_->selectedShapes().empty() &&
                    SVXDensityMappingConfig::hasCells(editor_->gridEditor().getGrid()));
}

void SVXDensityMappingDialog::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // Stored on each move, so the position is kept whether the dialog is accepted or cancelled.
    QSettings().setValue(posKey, pos());
}

void SVXDensityMappingDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    QSettings().setValue(sizeKey, size());
}
