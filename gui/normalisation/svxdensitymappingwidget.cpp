/*
 * Manages a tree of density maps and their views: top-level entries carry maps, child entries
 * carry the painters drawn on the canvas. New runs a dialog, computes a voxel matrix with the
 * chosen estimator and adds an entry; View turns a map into a voxel painter or an isosurface, and
 * Save writes a map with its surfaces. The tree items hold raw pointers, so deletion takes
 * painters off the canvas before destroying them, then refreshes the buttons by hand because the
 * tree's signals are blocked. Replacing the run's painters drops the maps, whose settings point at
 * the run's shapes.
 */
#include "gui/normalisation/svxdensitymappingwidget.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include "analysis/gaussiankernelestimator.h"
#include "analysis/histogramdensityestimator.h"
#include "analysis/poissondensityestimator.h"
#include "foundation/atomicfileset.h"
#include "foundation/exception.h"
#include "foundation/fileinfo.h"
#include "foundation/progresssubject.h"
#include "geometry/grid.h"
#include "geometry/trimesh.h"
#include "gui/framework/savefilename.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxprogressdialog.h"
#include "gui/framework/svxwaitcursor.h"
#include "gui/normalisation/svxdensitymap.h"
#include "gui/normalisation/svxdensitymappingconfig.h"
#include "gui/normalisation/svxdensitymappingdialog.h"
#include "gui/normalisation/svxdensitymapviewattributeseditor.h"
#include "gui/normalisation/svxdensitymapviewdialog.h"
#include "gui/normalisation/svxfusionshapeviewerpaintergl.h"
#include "imaging/marchingcubes.h"
#include "imaging/voxelcalibration.h"
#include "numerics/randomgenerator.h"
#include "render/boundingboxpaintergl.h"
#include "render/shapepainterattributesgl.h"
#include "render/trimeshpaintergl.h"
#include "render/viewercanvasgl.h"
#include "render/voxelmatrixpaintergl.h"

// Lets tree items carry these pointers in a QVariant, which copies the address and does not own
// the object.
Q_DECLARE_METATYPE(SVXDensityMap*)
Q_DECLARE_METATYPE(PainterGL<float>*)

namespace {

// The painter of a view that draws a shape (a surface view), or null.
ShapePainterGL<float>* shapePainter(PainterGL<float>* view)
{
    return dynamic_cast<ShapePainterGL<float>*>(view);
}

} // namespace

SVXDensityMappingWidget::SVXDensityMappingWidget(QWidget* parent)
    : QWidget(parent), colours_(std::make_unique<RandomGenerator>())
{
    maps_ = new QTreeWidget(this);
    maps_->setColumnCount(1);
    maps_->setHeaderLabels({QStringLiteral("Density maps")});
    maps_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    attributes_ = new SVXDensityMapViewAttributesEditor(this);
    attributes_->setImmediate(true);
    new_ = new QPushButton(QStringLiteral("New"), this);
    delete_ = new QPushButton(QStringLiteral("Delete"), this);
    info_ = new QPushButton(QStringLiteral("Info"), this);
    view_ = new QPushButton(QStringLiteral("View"), this);
    save_ = new QPushButton(QStringLiteral("Save"), this);
    for (QPushButton* button : {delete_, info_, view_, save_}) button->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {new_, delete_, info_, view_, save_}) buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(maps_, 1);
    layout->addWidget(attributes_);
    layout->addLayout(buttons);

    connect(new_, &QPushButton::clicked, this, &SVXDensityMappingWidget::newButtonClick);
    connect(delete_, &QPushButton::clicked, this, &SVXDensityMappingWidget::deleteButtonClick);
    connect(info_, &QPushButton::clicked, this, &SVXDensityMappingWidget::infoButtonClick);
    connect(view_, &QPushButton::clicked, this, &SVXDensityMappingWidget::viewButtonClick);
    connect(save_, &QPushButton::clicked, this, &SVXDensityMappingWidget::saveButtonClick);
    connect(maps_, &QTreeWidget::itemSelectionChanged, this, &SVXDensityMappingWidget::mapSelectionChange);
    connect(attributes_, &ShapeViewerAttributesEditor::attributesChanged, this,
            &SVXDensityMappingWidget::viewAttributesChange);
}

SVXDensityMappingWidget::~SVXDensityMappingWidget()
{
    // The canvas must let go of the grid box before the unique_ptr destroys it after this body.
    if (canvas_ && gridBox_) canvas_->removePainter(*gridBox_);
    dropMaps();
}

void SVXDensityMappingWidget::setCanvas(ViewerCanvasGL& canvas)
{
    // The canvas may stay unset: the other methods test it for null before using it.
    canvas_ = &canvas;
}

void SVXDensityMappingWidget::setPainters(const std::vector<SVXFusionShapeViewerPainterGL*>& painters)
{
    painters_ = painters;
    if (maps_->topLevelItemCount() == 0) return;
    // The maps' settings hold pointers to shapes of the earlier painters, which a percentile view
    // reads again later, so the maps cannot outlive the change.
    dropMaps();
    refitCanvas();
    repaintCanvas();
    // dropMaps blocks the tree's signals, so the buttons are updated by hand.
    mapSelectionChange();
}

SVXDensityMap* SVXDensityMappingWidget::mapOf(const QTreeWidgetItem& item)
{
    // The parent test decides which pointer type the item holds: a map entry has no parent, a view
    // entry has one. Asking for the wrong kind gives null.
    return item.parent() ? nullptr : item.data(0, Qt::UserRole).value<SVXDensityMap*>();
}

PainterGL<float>* SVXDensityMappingWidget::viewOf(const QTreeWidgetItem& item)
{
    return item.parent() ? item.data(0, Qt::UserRole).value<PainterGL<float>*>() : nullptr;
}

// A copy of the entry pointers, so a caller can delete entries while looping without shifting the
// indexes.
std::vector<QTreeWidgetItem*> SVXDensityMappingWidget::mapEntries() const
{
    std::vector<QTreeWidgetItem*> entries;
    for (int i = 0; i < maps_->topLevelItemCount(); ++i) entries.push_back(maps_->topLevelItem(i));
    return entries;
}

void SVXDensityMappingWidget::refitCanvas()
{
    if (canvas_) canvas_->initializeGL();
}

void SVXDensityMappingWidget::repaintCanvas()
{
    if (canvas_) canvas_->update();
}

void SVXDensityMappingWidget::newButtonClick()
{
    SVXGuard::run(this, [this] {
        auto dialog = std::make_unique<SVXDensityMappingDialog>(this);
        // Connected before the dialog is filled, so a grid box signalled during set-up reaches the
        // canvas too.
        connect(dialog.get(), &SVXDensityMappingDialog::boundingBoxChanged, this,
                &SVXDensityMappingWidget::boundingBoxChange);
        dialog->setPainters(painters_);
        for (QTreeWidgetItem* entry : mapEntries()) dialog->addExistingConfig(mapOf(*entry)->getConfig());
        // The grid's box leaves the canvas however the dialog ends, failures included.
        struct BoxRemoval {
            SVXDensityMappingWidget& widget;
            ~BoxRemoval() { widget.boundingBoxChange(BoundingBox<float>()); }
        } removal{*this};
        // The box stays drawn while the map is computed, since removal goes out of scope only
        // after computeMap returns.
        if (dialog->exec() == QDialog::Accepted) computeMap(dialog->config());
    });
}

void SVXDensityMappingWidget::computeMap(const SVXDensityMappingConfig& config)
{
    const Grid<float>& grid = config.getGrid();
    if (!SVXDensityMappingConfig::hasCells(grid)) return;
    const Vector<int>& n = grid.getSize();
    const BoundingBox<float>& box = grid.getBoundingBox();
    VoxelMatrix<float> matrix(n[0], n[1], n[2]);
    // Index 0 runs along x, 1 along y, 2 along z: the voxel's height, width and depth.
    VoxelCalibration calibration;
    calibration.setLengthUnit(lengthUnit_);
    calibration.setVoxelSize(grid.resolutions());
    matrix.setVoxelCalibration(calibration);
    // The estimate reports through a progress dialog whose Cancel stops it: a
    // cancelled map is not added.
    SVXProgressDialog progress;
    progress.setWindowTitle(tr("Density map"));
    progress.setLabelText(tr("Computing density map..."));
    progress.show();
    // Gives the dialog a chance to appear before the estimate takes over this thread.
    QApplication::processEvents();
    bool canceled = false;
    // Cancel reaches the estimator whenever it is pressed, not only while it reports.
    ProgressSubject* running = nullptr;
    connect(&progress, &QProgressDialog::canceled, &progress, [&running] {
        if (running) running->cancel();
    });
    switch (config.getMethod()) {
    case DensityMappingKernel: {
        GaussianKernelEstimator<float> estimator;
        running = &estimator;
        estimator.addMonitor(*this);
        estimator.addMonitor(progress);
        estimator.setShapes(config.getShapes());
        estimator.setMaskShapes(config.getMaskShapes());
        // The kernel gets the same bandwidth on the three axes: 2.5 becomes (2.5, 2.5, 2.5).
        Vector<float> bandwidth(3);
        bandwidth.fill(config.getBandwidth());
        estimator.setBandwidth(bandwidth);
        estimator.compute(matrix, box);
        canceled = estimator.isCanceled();
        // Cleared while the estimator still exists; a later cancel would otherwise call a
        // destroyed object.
        running = nullptr;
        break;
    }
    case DensityMappingPoisson: {
        PoissonDensityEstimator<float> estimator;
        running = &estimator;
        estimator.addMonitor(*this);
        estimator.addMonitor(progress);
        estimator.setShapes(config.getShapes());
        estimator.setMaskShapes(config.getMaskShapes());
        estimator.setNeighbourRank(config.getNeighbourRank());
        estimator.compute(matrix, box);
        canceled = estimator.isCanceled();
        running = nullptr;
        break;
    }
    default: {
        // Masks never apply to a histogram.
        HistogramDensityEstimator<float> estimator;
        // No monitors are attached and running stays null, so Cancel cannot stop this estimate
        // midway; the wasCanceled test below can still discard its result.
        estimator.setShapes(config.getShapes());
        estimator.compute(matrix, box);
        break;
    }
    }
    // Read before the dialog goes: closing it counts as a cancel.
    canceled = canceled || progress.wasCanceled();
    progress.hide();
    if (canceled) return;
    auto map = std::make_unique<SVXDensityMap>();
    map->setVoxelMatrix(matrix);
    map->setConfig(config);
    auto* entry = new QTreeWidgetItem(QStringList{config.getName()});
    // The unique_ptr gives the map up to the entry; from here deleteButtonClick or dropMaps
    // deletes it.
    entry->setData(0, Qt::UserRole, QVariant::fromValue(map.release()));
    maps_->addTopLevelItem(entry);
}

void SVXDensityMappingWidget::boundingBoxChange(BoundingBox<float> box)
{
    // A valid three-axis box is shown or moved; anything else, such as the default box sent when
    // the dialog ends, takes the painter away.
    if (box.isValid() && box.getVertex1().getSize() == 3) {
        if (!gridBox_) {
            gridBox_ = std::make_unique<BoundingBoxPainterGL<float>>();
            Vector<int> yellow(3);
            yellow[0] = 255;
            yellow[1] = 255;
            yellow[2] = 0;
            gridBox_->setColor(yellow);
            if (canvas_) canvas_->addPainter(*gridBox_);
        }
        gridBox_->setBoundingBox(box);
        refitCanvas();
        repaintCanvas();
        return;
    }
    if (!gridBox_) return;
    // Taken off the canvas before reset destroys it, so the canvas is not left with a dead
    // painter.
    if (canvas_) canvas_->removePainter(*gridBox_);
    refitCanvas();
    repaintCanvas();
    gridBox_.reset();
}

void SVXDensityMappingWidget::mapSelectionChange()
{
    const QList<QTreeWidgetItem*> selected = maps_->selectedItems();
    ShapePainterAttributesGL merged;
    bool surfaces = false;
    for (QTreeWidgetItem* entry : selected) {
        if (ShapePainterGL<float>* painter = shapePainter(viewOf(*entry))) {
            // The editor shows one set of attributes for the selection, built by updating it with
            // each selected surface in turn; surfaces stays false if there is none.
            merged.update(painter->getAttributes());
            surfaces = true;
        }
    }
    // View and Save work on exactly one map. A map selected along with one of its views gives two
    // items and disables both.
    const bool oneMap = selected.size() == 1 && !selected.front()->parent();
    delete_->setEnabled(!selected.isEmpty());
    attributes_->setEnabled(surfaces);
    attributes_->setAttributes(merged);
    view_->setEnabled(oneMap);
    save_->setEnabled(oneMap);
}

void SVXDensityMappingWidget::viewAttributesChange()
{
    const ShapePainterAttributesGL edited = attributes_->getAttributes();
    for (QTreeWidgetItem* entry : maps_->selectedItems()) {
        ShapePainterGL<float>* painter = shapePainter(viewOf(*entry));
        if (!painter) continue;
        // Starts from the painter's own attributes and applies the editor's through update,
        // instead of handing over the editor's set whole.
        ShapePainterAttributesGL attributes = painter->getAttributes();
        attributes.update(edited);
        painter->setAttributes(attributes);
    }
    repaintCanvas();
}

void SVXDensityMappingWidget::deleteButtonClick()
{
    // The list reports its selection once, at the end.
    const QSignalBlocker blocker(maps_);
    // Views go first, because deleting a map's entry also deletes its child entries. With a map
    // and one of its views selected, the reverse order would leave this list pointing at a deleted
    // view entry.
    for (QTreeWidgetItem* entry : maps_->selectedItems()) {
        if (!entry->parent()) continue;
        PainterGL<float>* view = viewOf(*entry);
        // The map and the canvas both forget the painter before it is destroyed.
        if (SVXDensityMap* map = mapOf(*entry->parent())) map->removeView(view);
        if (view && canvas_) canvas_->removePainter(*view);
        SVXDensityMap::destroyView(view);
        delete entry;
    }
    // The selection is read again, as the view entries in the first list are gone.
    for (QTreeWidgetItem* entry : maps_->selectedItems()) {
        if (entry->parent()) continue;
        SVXDensityMap* map = mapOf(*entry);
        if (map && canvas_)
            for (PainterGL<float>* view : map->getViews()) canvas_->removePainter(*view);
        delete map;
        delete entry;
    }
    refitCanvas();
    repaintCanvas();
    mapSelectionChange();
}

void SVXDensityMappingWidget::dropMaps()
{
    // Blocked so that mapSelectionChange does not run on a half-emptied tree, or while the widget
    // is being destroyed.
    const QSignalBlocker blocker(maps_);
    for (QTreeWidgetItem* entry : mapEntries()) {
        SVXDensityMap* map = mapOf(*entry);
        if (map && canvas_)
            for (PainterGL<float>* view : map->getViews()) canvas_->removePainter(*view);
        delete map;
        delete entry;
    }
}

void SVXDensityMappingWidget::infoButtonClick() {}

void SVXDensityMappingWidget::viewButtonClick()
{
    const QList<QTreeWidgetItem*> selected = maps_->selectedItems();
    if (selected.size() != 1 || selected.front()->parent()) return;
    QTreeWidgetItem& entry = *selected.front();
    SVXGuard::run(this, [&] {
        const SVXDensityMap& map = *mapOf(entry);
        SVXDensityMapViewDialog dialog;
        dialog.setConfig(viewConfig_);
        dialog.setDensityRange(map.getVoxelMatrix().range());
        if (dialog.exec() != QDialog::Accepted) return;
        // Kept for the next dialog before the view is built, so the choices survive a failure in
        // addView.
        viewConfig_ = dialog.getConfig();
        addView(entry, viewConfig_);
    });
}

void SVXDensityMappingWidget::addView(QTreeWidgetItem& mapEntry, const SVXDensityMapViewConfig& config)
{
    SVXDensityMap& map = *mapOf(mapEntry);
    const VoxelMatrix<float>& matrix = map.getVoxelMatrix();
    const Grid<float>& grid = map.getConfig().getGrid();
    Vector<int> colour(3);
    for (int c = 0; c < 3; ++c) colour[c] = static_cast<int>(colours_->uniformL(255));

    std::unique_ptr<PainterGL<float>> view;
    if (config.getViewType() == SVXDensityMapViewConfig::viewTypeCounts) {
        auto counts = std::make_unique<VoxelMatrixPainterGL<float>>();
        ShapePainterAttributesGL attributes = counts->getAttributes();
        attributes.setColor(colour);
        counts->setAttributes(attributes);
        counts->setVoxelMatrix(matrix);
        counts->setBoundingBox(grid.getBoundingBox());
        view = std::move(counts);
    } else {
        // The threshold serves as the level directly; a percentile is first turned into a density
        // level, using the matrix, the grid and the map's own shapes, whichever method computed
        // the map.
        float level = config.getThreshold();
        if (config.getViewType() == SVXDensityMapViewConfig::viewTypePercentile) {
            const SVXWaitCursor wait;
            PoissonDensityEstimator<float> estimator;
            estimator.setShapes(map.getConfig().getShapes());
            level = estimator.percentile(matrix, grid, config.getPercentile());
        }
        std::unique_ptr<TriMesh<float>> mesh;
        {
            const SVXWaitCursor wait;
            mesh = buildSurface(matrix, grid.getBoundingBox(), level);
        }
        auto surface = std::make_unique<TriMeshPainterGL<float>>();
        ShapePainterAttributesGL attributes = surface->getAttributes();
        attributes.setColor(colour);
        surface->setAttributes(attributes);
        surface->setShape(*mesh);
        // Released only after setShape has returned, so the mesh is still freed if that call
        // throws.
        mesh.release();
        view = std::move(surface);
    }

    PainterGL<float>* painter = view.release();
    map.addView(painter);
    auto* entry = new QTreeWidgetItem(QStringList{config.getName()});
    entry->setData(0, Qt::UserRole, QVariant::fromValue(painter));
    mapEntry.addChild(entry);
    mapEntry.setExpanded(true);
    if (canvas_) canvas_->addPainter(*painter);
    refitCanvas();
    repaintCanvas();
}

std::unique_ptr<TriMesh<float>> SVXDensityMappingWidget::buildSurface(const VoxelMatrix<float>& map,
                                                                      const BoundingBox<float>& box, float level)
{
    // Vertices come out in voxel indexes and are moved into the box in place: index 0 lands on the
    // box's minimum and index n - 1 on its maximum.
    MarchingCubes<float> cubes;
    auto mesh = std::make_unique<TriMesh<float>>(cubes.buildMesh(map, level, true));
    float scale[3], shift[3];
    bool flat = false;
    for (int a = 0; a < 3; ++a) {
        // The matrix numbers its axes from 1, the box from 0.
        const int n = map.getSize(a + 1);
        const float m = box.min(a), w = box.width(a);
        if (n > 1) {
            // With n = 5, a minimum of 10 and a width of 8, the scale is 8 / 4 = 2, so index 1.5
            // maps to 1.5 * 2 + 10 = 13.
            scale[a] = w / static_cast<float>(n - 1);
            shift[a] = m;
        } else {
            // A single voxel: the surface lies flat at the cell's centre.
            scale[a] = 0.0f;
            shift[a] = m + w / 2.0f;
            flat = true;
        }
    }
    // Equal scales leave normal directions unchanged, so they are kept. A flat axis has scale 0,
    // which the division below could not take, so the normals are recomputed at the end instead.
    const bool uniform = scale[0] == scale[1] && scale[1] == scale[2];
    const bool tilt = !uniform && !flat && mesh->getNumNormals() == mesh->getNumVertices();
    Vector<float> normal(3);
    const int count = mesh->getNumVertices();
    for (int v = 0; v < count; ++v) {
        Vector<float>& x = mesh->vertex(v);
        for (int a = 0; a < 3; ++a) x[a] = x[a] * scale[a] + shift[a];
        if (!tilt) continue;
        // Normals follow the inverse scaling.
        const Vector<float>& old = mesh->getNormal(static_cast<unsigned int>(v));
        float length = 0.0f;
        for (int a = 0; a < 3; ++a) {
            // For scales (1, 1, 2), the normal (0, 0.6, 0.8) becomes (0, 0.6, 0.4); dividing by
            // its length of about 0.721 gives (0, 0.832, 0.555).
            normal[a] = old[a] / scale[a];
            length += normal[a] * normal[a];
        }
        // A zero normal has no direction and stays zero, which avoids dividing by 0.
        if (length > 0.0f) {
            length = std::sqrt(length);
            for (int a = 0; a < 3; ++a) normal[a] /= length;
        }
        mesh->setNormal(v, normal);
    }
    if (flat) mesh->computeNormals();
    return mesh;
}

void SVXDensityMappingWidget::saveButtonClick()
{
    const QList<QTreeWidgetItem*> selected = maps_->selectedItems();
    if (selected.size() != 1 || selected.front()->parent()) return;
    const SVXDensityMap& map = *mapOf(*selected.front());
    const QString fileName = chooseSaveFileName(this, QStringLiteral("Save density map"), QDir::currentPath(),
                                                QStringLiteral("Voxel matrices (*.vm)"), QStringLiteral("vm"));
    if (fileName.isEmpty()) return;
    // The text is kept outside the handlers so that both kinds of exception share one message box.
    QString error;
    try {
        saveMap(map, fileName);
        return;
    } catch (const Exception& e) {
        error = SVXGuard::errorText(e);
    } catch (const std::exception& e) {
        error = SVXGuard::errorText(e);
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Write error"), error, QMessageBox::Ok, this);
    // Plain text keeps a message that holds < or & from being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void SVXDensityMappingWidget::saveMap(const SVXDensityMap& map, const QString& fileName)
{
    const char* where = "void SVXDensityMappingWidget::saveMap(const SVXDensityMap&,const QString&)";
    const std::string name = QFile::encodeName(fileName).toStdString();
    // The answer to replacing the map covers its surface files: all are written first
    // and replace the earlier ones together, or none does.
    // Without an earlier map nobody was asked, so no surface file already there is replaced.
    const bool replacing = FileInfo::fileExists(name);
    const std::vector<PainterGL<float>*>& views = map.getViews();
    std::vector<std::pair<std::string, const ShapePainterGL<float>*>> surfaces;
    // The number is the view's position among all the map's views, so skipped ones leave gaps: if
    // the first of three views has no shape, a.vm gets a.vm-01.tm and a.vm-02.tm.
    for (std::size_t i = 0; i < views.size(); ++i) {
        const ShapePainterGL<float>* painter = shapePainter(views[i]);
        if (!painter || !painter->getShape()) continue;
        char position[16];
        std::snprintf(position, sizeof position, "-%02d", static_cast<int>(i));
        // The name ends in the position, so the mesh files' extension always follows.
        surfaces.emplace_back(name + position + ".tm", painter);
        // Checked before the file set is created, so a clash is reported with nothing written.
        if (!replacing && FileInfo::fileExists(surfaces.back().first))
            raiseFile<FileWriteError>(where, "File already exists", surfaces.back().first);
    }
    AtomicFileSet files(where);
    const auto add = [&files](const std::string& file, const auto& write) {
        try {
            write(files.add(file));
        } catch (FileError& e) {
            // An error that names no file gets the one being written, so the message can say which
            // of the files failed.
            if (e.getFile().empty()) e.setFile(file);
            throw;
        }
    };
    add(name, [&map](std::ofstream& out) { map.getVoxelMatrix().saveUnderFormat1(out); });
    // The lambda copies painter through an initialiser, because capturing a structured binding by
    // its bare name is not accepted everywhere.
    for (const auto& [file, painter] : surfaces)
        add(file, [painter = painter](std::ofstream& out) { painter->getShape()->write(out); });
    // Reached only if no write threw; until here the files of an earlier save are left in place.
    files.commit();
}
