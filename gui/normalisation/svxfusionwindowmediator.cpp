/*
 * Drives one normalisation window from the configuration dialog to the export of the results.
 * newFusion reads the stacks on the graphical thread, startThread then hands the worker to a
 * thread of its own, and the worker's queued signals bring control back to fusionComplete or
 * fusionFailed. On completion each non-empty shape gets a pair of painters, the outer one for the
 * shape table and its proxy for the canvas, both kept through painters_. The painters point at
 * shapes held by the worker, so worker_ stays alive while results are displayed, and clearFusion
 * drops the painters before it. running_ tells a live run from a signal that arrives too late.
 */
#include "gui/normalisation/svxfusionwindowmediator.h"

#include <memory>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtGui/QAction>
#include <QtGui/QKeySequence>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include "foundation/exception.h"
#include "foundation/fileinfo.h"
#include "geometry/curve.h"
#include "geometry/curvestack.h"
#include "geometry/quadmesh.h"
#include "geometry/shapeset.h"
#include "geometry/trimesh.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "gui/framework/svxguard.h"
#include "gui/normalisation/svxdensitymappingwidget.h"
#include "gui/framework/svxsettings.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstatusbar.h"
#include "gui/normalisation/svxfusion.h"
#include "gui/normalisation/svxfusionconfigdialog.h"
#include "gui/normalisation/svxfusionshapeviewerpaintergl.h"
#include "gui/normalisation/svxfusionsummarydialog.h"
#include "gui/normalisation/svxfusionwindow.h"
#include "gui/normalisation/svxfusionwindowshapetable.h"
#include "imaging/colormap.h"
#include "render/curvepaintergl.h"
#include "render/curvestackpaintergl.h"
#include "render/quadmeshpaintergl.h"
#include "render/shapeviewerattributeseditor.h"
#include "render/trimeshpaintergl.h"
#include "render/vertexstackpaintergl.h"
#include "render/verticespaintergl.h"
#include "render/viewercanvasgl.h"
#include "render/viewerposepanel.h"
#include "stack/model.h"

std::int32_t SVXFusionWindowMediator::numFusions_ = 0;

namespace {

// The painter of the shape's kind, given the shape.
std::unique_ptr<ShapePainterGL<float>> newShapePainter(const Shape<float>& shape)
{
    // The painter stays in its unique_ptr while setShape runs, so an exception there cannot leak
    // it. Only then is the pointer handed over as one to the base type.
    auto make = [&shape](auto painter, const auto& typed) -> std::unique_ptr<ShapePainterGL<float>> {
        painter->setShape(typed);
        return std::unique_ptr<ShapePainterGL<float>>(painter.release());
    };
    if (const auto* curve = dynamic_cast<const Curve<float>*>(&shape))
        return make(std::make_unique<CurvePainterGL<float>>(), *curve);
    // The mesh goes back to a Shape reference here, and again for the quad mesh below, so that
    // setShape is called with the base type and not with the mesh type.
    if (const auto* mesh = dynamic_cast<const TriMesh<float>*>(&shape))
        return make(std::make_unique<TriMeshPainterGL<float>>(), static_cast<const Shape<float>&>(*mesh));
    if (const auto* points = dynamic_cast<const Vertices<float>*>(&shape))
        return make(std::make_unique<VerticesPainterGL<float>>(), *points);
    if (const auto* mesh = dynamic_cast<const QuadMesh<float>*>(&shape))
        return make(std::make_unique<QuadMeshPainterGL<float>>(), static_cast<const Shape<float>&>(*mesh));
    if (const auto* curves = dynamic_cast<const CurveStack<float>*>(&shape))
        return make(std::make_unique<CurveStackPainterGL<float>>(), *curves);
    if (const auto* stack = dynamic_cast<const VertexStack<float>*>(&shape))
        return make(std::make_unique<VertexStackPainterGL<float>>(), *stack);
    // Reached when no cast matched. addShape calls this function first, so an unsupported shape
    // leaves painters_, the table and the canvas untouched.
    raise<TypeError>("void SVXFusionWindowMediator::addShape(...)", "Unsupported shape type");
}

const Colormap& flagTable()
{
    // Built at the first call and kept for the life of the program, which is why a reference can
    // be returned.
    static const Colormap table = Colormap::flag();
    return table;
}

// Entry (k mod (s - 2)) + 2 of the flag table, entries 0 and 1 never used.
Vector<int> flagColor(std::size_t k)
{
    const Colormap& table = flagTable();
    // The table must have more than two entries, as this is the divisor of the next line. With 6
    // entries the cycle is 4: k = 0 gives entry 2, k = 3 gives entry 5 and k = 4 starts again at
    // entry 2.
    const std::size_t cycle = static_cast<std::size_t>(table.getSize()) - 2;
    const auto entry = static_cast<int>(k % cycle) + 2;
    Vector<int> color(3);
    color[0] = table.getRed()[entry];
    color[1] = table.getGreen()[entry];
    color[2] = table.getBlue()[entry];
    return color;
}

bool colorsDiffer(const Vector<int>& a, const Vector<int>& b)
{
    // Unequal sizes count as a change and also keep the loop below within both vectors.
    if (a.getSize() != b.getSize()) return true;
    for (int i = 0; i < a.getSize(); ++i)
        if (a[i] != b[i]) return true;
    return false;
}

// The extension the shape file writer gives a type code, without its dot.
const char* shapeFileExtension(int type)
{
    // Indexed by the type code: 5 gives "qm" and 8 gives "tm". A code outside 0 to 8 gives null,
    // and exportPainterShape then leaves the file name without an added extension.
    static const char* const extensions[] = {"cv", "cv", "cs", "cs", "qm", "qm", "vx", "vs", "tm"};
    return type >= 0 && type <= 8 ? extensions[type] : nullptr;
}

} // namespace

// The four widgets may still be missing after construction, as the window hands them over later,
// so the methods test these pointers before use. The connection to aboutToQuit ends a run before
// the application object goes away, even if the window is still open.
SVXFusionWindowMediator::SVXFusionWindowMediator(SVXFusionWindow& window)
    : ViewerMediator(&window), attributeEditor_(nullptr), shapeTable_(nullptr), densityMappingWidget_(nullptr), statusBar_(nullptr),
      worker_(nullptr),
      running_(false), editorCleared_(false)
{
    createFusionActions();
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &SVXFusionWindowMediator::stopRun);
}

SVXFusionWindowMediator::~SVXFusionWindowMediator()
{
    releaseRun();
    // The table and the canvas hold plain pointers, so both must let go of the painters before
    // deletePainters frees them.
    if (shapeTable_) shapeTable_->removePainters();
    if (ViewerCanvasGL* canvas = getCanvas()) canvas->removePainters();
    deletePainters();
}

// The cast relies on the constructor having passed an SVXFusionWindow as parent. Giving the
// mediator another kind of parent would break it.
SVXFusionWindow& SVXFusionWindowMediator::window() const { return *static_cast<SVXFusionWindow*>(parentWidget()); }

void SVXFusionWindowMediator::createFusionActions()
{
    auto make = [this](const QString& text, void (SVXFusionWindowMediator::*slot)()) {
        auto* action = new QAction(text, this);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    fusionAction_ = make(QStringLiteral("Normalization..."), &SVXFusionWindowMediator::newFusion);
    summaryAction_ = make(QStringLiteral("Summary"), &SVXFusionWindowMediator::fusionSummary);
    newWindowAction_ = make(QStringLiteral("New window"), &SVXFusionWindowMediator::newWindow);
    closeWindowAction_ = new QAction(QStringLiteral("Close window"), this);
    closeWindowAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
    connect(closeWindowAction_, &QAction::triggered, this, [this] { window().close(); });
    exportAction_ = new QAction(QStringLiteral("Export results..."), this);
    // There are two slots of this name. qOverload<>() picks the one without arguments, which asks
    // for the directory and then calls the other.
    connect(exportAction_, &QAction::triggered, this, qOverload<>(&SVXFusionWindowMediator::exportResults));
}

void SVXFusionWindowMediator::setAttributeEditor(ShapeViewerAttributesEditor& editor)
{
    attributeEditor_ = &editor;
    connect(&editor, &ShapeViewerAttributesEditor::attributesChanged, this,
            &SVXFusionWindowMediator::processAttributesChange);
}

void SVXFusionWindowMediator::setShapeTable(SVXFusionWindowShapeTable& table)
{
    shapeTable_ = &table;
    connect(&table, &QTableWidget::itemSelectionChanged, this, &SVXFusionWindowMediator::processSelectionChange);
}

void SVXFusionWindowMediator::setDensityMappingWidget(SVXDensityMappingWidget& widget)
{
    densityMappingWidget_ = &widget;
    widget.addMonitor(progressRelay_);
}

void SVXFusionWindowMediator::setStatusBar(SVXStatusBar& bar) { statusBar_ = &bar; }

void SVXFusionWindowMediator::initialize()
{
    ViewerMediator::initialize();
    if (densityMappingWidget_ && getCanvas()) densityMappingWidget_->setCanvas(*getCanvas());
    setStatusReady();
}

void SVXFusionWindowMediator::populateFusionMenu(QMenu& menu)
{
    menu.addAction(fusionAction_);
    menu.addAction(summaryAction_);
    menu.addAction(exportAction_);
    populateFileMenu(menu);
    menu.addSeparator();
    menu.addAction(newWindowAction_);
    menu.addAction(closeWindowAction_);
}

void SVXFusionWindowMediator::setFusionConfig(const SVXFusionConfig<float>& config) { config_ = config; }

// -- states ------------------------------------------------------------------------

void SVXFusionWindowMediator::showState(bool panels, bool fusion, bool results)
{
    // The casts give the three pointers one type for the list. Missing widgets are skipped, so a
    // state can be set before the window has handed over its parts.
    for (QWidget* part :
         {static_cast<QWidget*>(shapeTable_), static_cast<QWidget*>(getCanvas()), static_cast<QWidget*>(getPosePanel())})
        if (part) part->setEnabled(panels);
    fusionAction_->setEnabled(fusion);
    summaryAction_->setEnabled(results);
    exportAction_->setEnabled(results);
}

void SVXFusionWindowMediator::setStatusReady()
{
    showState(false, true, false);
    if (attributeEditor_) attributeEditor_->setEnabled(false);
    window().setWindowTitle(QStringLiteral("Serivo - Normalization"));
}

void SVXFusionWindowMediator::setStatusRunning()
{
    // With the normalization action disabled, a second run cannot be started from the menu while
    // this one works.
    showState(false, false, false);
    if (attributeEditor_) attributeEditor_->setEnabled(false);
    // The run's name stays in the title while the results are displayed, since setStatusDisplaying
    // leaves the title alone. setStatusReady replaces it.
    window().setWindowTitle(config_.getName());
}

void SVXFusionWindowMediator::setStatusDisplaying()
{
    showState(true, true, true);
    // The editor follows the selection: enabled while a row is selected.
    processSelectionChange();
}

// -- runs --------------------------------------------------------------------------

void SVXFusionWindowMediator::newWindow()
{
    auto* other = new SVXFusionWindow;
    other->setFusionConfig(config_);
    other->show();
}

void SVXFusionWindowMediator::newFusion()
{
    // A shown run stays until a new one is accepted: a cancelled dialog keeps it.
    if (!worker_) clearFusion();
    {
        SVXFusionConfigDialog dialog(nullptr);
        SVXFusionConfig<float> proposed = config_;
        // The proposed name counts the runs of all windows: after two runs it is "normalization3".
        // The counter moves only once a dialog is accepted, so a cancelled one leaves its number
        // to the next.
        proposed.setName(QStringLiteral("normalization") + QString::number(numFusions_ + 1));
        dialog.setConfig(proposed);
        if (dialog.exec() != QDialog::Accepted) return;
        // The old run goes only now that the new one is accepted. This also leaves worker_,
        // thread_ and painters_ empty for the steps below.
        clearFusion();
        config_ = dialog.fusionConfig();
    }

    // Created without a parent, because Qt refuses to move an object with a parent to another
    // thread. releaseRun deletes it.
    worker_ = new SVXFusion;
    worker_->setConfig(config_);
    worker_->addMonitor(progressRelay_);
    if (statusBar_) progressRelay_.ProgressProxy::addMonitor(*statusBar_);
    // Both signals can be emitted in the run's thread, while their slots touch widgets. The queued
    // connection makes the slots run later in the graphical thread's event loop.
    connect(worker_, &SVXFusion::completed, this, &SVXFusionWindowMediator::fusionComplete, Qt::QueuedConnection);
    connect(worker_, &SVXFusion::failed, this, &SVXFusionWindowMediator::fusionFailed, Qt::QueuedConnection);

    // Counted before the sets are built, so a run that fails to build uses up its number too.
    ++numFusions_;
    running_ = true;
    setStatusRunning();

    // The stacks are read here, on the graphical thread: the run then needs only the sets.
    const bool built = SVXGuard::run(&window(), [this] {
        worker_->initLog();
        worker_->buildShapeSets();
        // Needs the sets just built, since the properties are looked up by the names of their
        // shapes.
        itemProperties_ = itemPropertiesOf(*worker_);
        // The shapes are in the stacks' coordinates, those of the first stack's unit.
        const std::vector<SVXStack*>& stacks = config_.getStacks();
        lengthUnit_ = stacks.empty() ? LengthUnit() : stacks.front()->getLengthUnit();
    });
    // No thread has been started yet, so releaseRun merely deletes the worker and clears what was
    // read. No painters can point to its shapes, as clearFusion has removed the earlier ones.
    if (!built) {
        running_ = false;
        releaseRun();
        setStatusReady();
        return;
    }
    startThread();
}

// Set i is paired with stack i, and the shorter list ends the loop. The result keeps the positions
// of the sets: if the second of three shapes matches no model, its entry stays empty and the third
// is still found at index 2, where showShapes looks for it.
std::vector<std::vector<ModelItemProperties>> SVXFusionWindowMediator::itemPropertiesOf(const SVXFusion& worker)
{
    std::vector<std::vector<ModelItemProperties>> out;
    const std::vector<SVXStack*>& stacks = worker.getConfig().getStacks();
    const std::vector<ShapeSet<float>*>& sets = worker.getShapeSets();
    for (std::size_t i = 0; i < sets.size() && i < stacks.size(); ++i) {
        const ShapeSet<float>& set = *sets[i];
        std::vector<ModelItemProperties> properties(static_cast<std::size_t>(set.getSize()));
        for (int j = 0; j < set.getSize(); ++j) {
            // An empty slot keeps its default entry instead of being left out, which would shift
            // the entries after it.
            if (!set[j]) continue;
            const int model = stacks[i]->findModel(set[j]->getName());
            if (model >= 0) properties[static_cast<std::size_t>(j)] = stacks[i]->getModel(model)->getItemProperties();
        }
        out.push_back(std::move(properties));
    }
    return out;
}

void SVXFusionWindowMediator::startThread()
{
    auto* thread = new QThread;
    SVXFusion* worker = worker_;
    // The thread in which the QThread object itself was created, that is the graphical one, and
    // not the thread it is about to start.
    QThread* home = thread->thread();
    worker->moveToThread(thread);
    // Slots connected to one signal are called in the order of connection, so run() comes first
    // and the lambda connected next follows it in the same thread.
    connect(thread, &QThread::started, worker, &SVXFusion::run);
    // Once run() has returned, in the run's thread: the worker goes back to the
    // graphical thread, which deletes it, and the thread ends.
    connect(thread, &QThread::started, worker, [worker, thread, home] {
        // Qt lets an object be moved away only from the thread it lives in, so the worker has to
        // be sent home from here and not from fusionComplete. It must happen before quit(), so
        // that whoever waits for the thread finds the worker back in the graphical thread.
        worker->moveToThread(home);
        thread->quit();
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // A QPointer, so it turns null by itself once deleteLater has removed the finished thread.
    // stopRun and releaseRun rely on that.
    thread_ = thread;
    thread->start(QThread::InheritPriority);
}

// Blocks the graphical thread until run() has returned. The events queued meanwhile are not
// handled here, so a completed or failed signal of the stopped run may be delivered afterwards;
// its slot then has to ignore it. Does nothing if no thread was started or the last one is already
// deleted.
void SVXFusionWindowMediator::stopRun()
{
    if (!thread_) return;
    if (worker_) worker_->cancel();
    thread_->wait();
}

void SVXFusionWindowMediator::releaseRun()
{
    stopRun();
    // The thread has ended by now, which matters because destroying a running QThread aborts the
    // program. Deleting it also discards a deleteLater still waiting for it, and a null pointer
    // does no harm. The worker is back in this thread and can be deleted next.
    delete thread_.data();
    delete worker_;
    worker_ = nullptr;
    itemProperties_.clear();
    lengthUnit_ = LengthUnit();
}

// Frees each painter together with its shape painter, which is fetched first because it is reached
// through the painter. Callers must already have emptied the table and the canvas.
void SVXFusionWindowMediator::deletePainters()
{
    for (SVXFusionShapeViewerPainterGL* painter : painters_) {
        delete painter->getProxy();
        delete painter;
    }
    painters_.clear();
}

void SVXFusionWindowMediator::clearFusion()
{
    if (shapeTable_) shapeTable_->removePainters();
    if (attributeEditor_) attributeEditor_->clear();
    // The editor was cleared directly, not by processSelectionChange. Resetting the flag makes the
    // next call there write the empty set and the disabled state once more instead of returning
    // early.
    editorCleared_ = false;
    ViewerCanvasGL* canvas = getCanvas();
    if (canvas) canvas->removePainters();
    deletePainters();
    // The tab's maps point to the run's shapes: they go with the run.
    if (densityMappingWidget_) densityMappingWidget_->setPainters({});
    if (canvas) {
        canvas->initializeGL();
        canvas->update();
    }
    // Cleared before the wait in releaseRun, so that a signal the run still emits while being
    // stopped is ignored when it is delivered.
    running_ = false;
    // Last of the removals, since it deletes the worker whose shapes the painters and maps were
    // showing.
    releaseRun();
    setStatusReady();
}

void SVXFusionWindowMediator::fusionComplete()
{
    // A queued completion can arrive after clearFusion has dropped its run. Nothing is marked as
    // running then, and there may be no worker to show.
    if (!running_ || !worker_) return;
    running_ = false;
    // The guard's result is not looked at: the displaying state follows even if showing the shapes
    // failed part way, so the summary, the export and a new run remain available. The worker is
    // kept, as the painters use its shapes and the summary its log.
    SVXGuard::run(&window(), [this] { showShapes(*worker_, itemProperties_, lengthUnit_); });
    setStatusDisplaying();
}

void SVXFusionWindowMediator::showShapes(const SVXFusion& worker,
                                         const std::vector<std::vector<ModelItemProperties>>& properties,
                                         const LengthUnit& unit)
{
    const ModelItemProperties none;
    const std::vector<ShapeSet<float>*>& sets = worker.getShapeSets();
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const ShapeSet<float>& set = *sets[i];
        for (int j = 0; j < set.getSize(); ++j) {
            const Shape<float>* shape = set[j];
            // Skipped shapes get no painter, but j still counts them, so the slot keeps matching
            // the properties.
            if (!shape || shape->getSize() == 0) continue;
            const auto slot = static_cast<std::size_t>(j);
            // The properties can be shorter than the sets, as itemPropertiesOf stops at the last
            // stack. With two sets and one stack, the shapes of the second set fall back to the
            // empty properties.
            const bool known = i < properties.size() && slot < properties[i].size();
            addShape(*shape, set.getName(), known ? properties[i][slot] : none);
        }
    }
    // There may be no mean set. Its quad meshes get no item properties, so they take their colour
    // from the flag table, and "mean" stands in for the stack name in the table and in exported
    // file names.
    if (const ShapeSet<float>* mean = worker.getMeanShapeSet())
        for (int j = 0; j < mean->getSize(); ++j)
            if (const auto* mesh = dynamic_cast<const QuadMesh<float>*>((*mean)[j]); mesh && mesh->getSize() > 0)
                addShape(*mesh, "mean", none);
    if (shapeTable_) {
        // addShape leaves sorting off through addPainter, so the rows are sorted once here and not
        // after each insertion.
        shapeTable_->setSortingEnabled(true);
        shapeTable_->resizeColumnsToContents();
    }
    if (densityMappingWidget_) {
        densityMappingWidget_->setPainters(painters_);
        densityMappingWidget_->setLengthUnit(unit);
    }
    if (ViewerCanvasGL* canvas = getCanvas()) {
        canvas->initializeGL();
        canvas->update();
    }
}

void SVXFusionWindowMediator::fusionFailed(const QString& message)
{
    if (!running_) return;
    // Cleared before the message box opens, because its event loop delivers queued signals and a
    // further one must not enter here again. The window stays in the running state until the box
    // is closed, which keeps a new run from starting meanwhile.
    running_ = false;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), message, QMessageBox::Ok, &window());
    // Keeps Qt from reading angle brackets in the message as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    releaseRun();
    setStatusReady();
}

void SVXFusionWindowMediator::fusionSummary()
{
    if (!worker_) return;
    auto* dialog = new SVXFusionSummaryDialog(&window());
    dialog->setWindowTitle(config_.getName() + QStringLiteral(" - Summary"));
    dialog->setLog(worker_->getLog());
    // The dialog does not block the window, so it could outlast the run it describes. The
    // normalization command closes it, whether the configuration is accepted or cancelled, and so
    // does the close command.
    connect(fusionAction_, &QAction::triggered, dialog, &QWidget::close);
    connect(closeWindowAction_, &QAction::triggered, dialog, &QWidget::close);
    dialog->show();
}

// -- shapes ------------------------------------------------------------------------

void SVXFusionWindowMediator::addShape(const Shape<float>& shape, const std::string& stackName,
                                       const ModelItemProperties& itemProperties)
{
    std::unique_ptr<ShapePainterGL<float>> shapePainter = newShapePainter(shape);
    ShapePainterAttributesGL attributes = shapePainter->getAttributes();
    // The number of painters already present picks the colour. For the third shape it is 2, which
    // gives entry 4 of a table with at least five entries. Shapes with a colour of their own
    // advance the count too.
    attributes.setColor(itemProperties.definesColor() ? itemProperties.getColor() : flagColor(painters_.size()));
    attributes.setSymbolSize(itemProperties.definesPointSize() ? itemProperties.getPointSize() : 3.0f);
    attributes.setVertexSymbol(SymbolCube);
    shapePainter->setAttributes(attributes);

    auto painter = std::make_unique<SVXFusionShapeViewerPainterGL>();
    painter->setNameCounter(1);
    painter->setStackName(stackName);
    painter->setProxy(shapePainter.get());
    // Both unique_ptrs still own their objects here, so a failing push_back frees them. Once the
    // pointer is in painters_, deletePainters is responsible for the pair and the two releases
    // below follow.
    painters_.push_back(painter.get());
    SVXFusionShapeViewerPainterGL& added = *painter.release();
    ShapePainterGL<float>& proxy = *shapePainter.release();
    if (shapeTable_) shapeTable_->addPainter(added);
    if (ViewerCanvasGL* canvas = getCanvas()) canvas->addPainter(proxy);
    processSelectionChange();
}

void SVXFusionWindowMediator::processSelectionChange()
{
    if (!shapeTable_ || !attributeEditor_) return;
    ShapePainterAttributesGL common;
    // Marks the first painter, whose attributes are taken whole. Intersecting it with the default
    // set in common would mix in a set that belongs to no selected shape.
    bool any = false;
    for (QTableWidgetItem* item : shapeTable_->selectedPainterItems()) {
        // painterOf cannot give null here, since selectedPainterItems returns only cells that
        // carry a painter.
        const ShapePainterGL<float>* proxy = SVXFusionWindowShapeTable::painterOf(*item)->getProxy();
        if (!proxy) continue;
        common = any ? common.intersection(proxy->getAttributes()) : proxy->getAttributes();
        any = true;
    }
    // A disabled editor that shows the empty set already stays as it is (a table filled
    // without selection).
    if (!any && editorCleared_ && !attributeEditor_->isEnabled()) return;
    attributeEditor_->setAttributes(common);
    attributeEditor_->setEnabled(any);
    editorCleared_ = !any;
}

void SVXFusionWindowMediator::processAttributesChange()
{
    if (!shapeTable_ || !attributeEditor_) return;
    const ShapePainterAttributesGL edited = attributeEditor_->getAttributes();
    for (QTableWidgetItem* item : shapeTable_->selectedPainterItems()) {
        ShapePainterGL<float>* proxy = SVXFusionWindowShapeTable::painterOf(*item)->getProxy();
        if (!proxy) continue;
        ShapePainterAttributesGL attributes = proxy->getAttributes();
        // Compared before update() overwrites the old colour. Rows whose colour stays the same
        // keep their icon, which spares the table a new sort for each of them.
        const bool colorChanged =
            attributes.useColor() && edited.useColor() && colorsDiffer(attributes.getColor(), edited.getColor());
        attributes.update(edited);
        proxy->setAttributes(attributes);
        // This sorts the table again and may move rows while the loop runs. The loop holds
        // pointers to the items, not row numbers, so it still reaches each selected shape.
        if (colorChanged) shapeTable_->updateColorSample(*item);
    }
    if (ViewerCanvasGL* canvas = getCanvas()) canvas->update();
}

// -- export ------------------------------------------------------------------------

void SVXFusionWindowMediator::exportResults()
{
    QFileDialog dialog(nullptr, QString(), SVXSettings::settings.getOutputDirectory().absolutePath());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    QDir directory(dialog.selectedFiles().constFirst());
    exportResults(directory);
}

void SVXFusionWindowMediator::exportResults(QDir& directory)
{
    // exportPainterShape is a slot as well and can add entries outside this method, so the list
    // starts empty here.
    notWritten_.clear();
    // Plain No stands for "no general choice yet", so the first existing file brings up the
    // question. The variable is passed from painter to painter, which lets a choice for all files
    // last until the end of this export and no longer.
    int answer = QMessageBox::No;
    for (SVXFusionShapeViewerPainterGL* painter : painters_) exportPainterShape(*painter, directory, answer);
    if (notWritten_.isEmpty()) return;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Write error"),
                    QStringLiteral("These files could not be written:\n") + notWritten_.join(QLatin1Char('\n')),
                    QMessageBox::Ok, nullptr);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    notWritten_.clear();
}

void SVXFusionWindowMediator::exportPainterShape(SVXFusionShapeViewerPainterGL& painter, QDir& directory, int& answer)
{
    const ShapePainterGL<float>* proxy = painter.getProxy();
    const Shape<float>* shape = proxy ? proxy->getShape() : nullptr;
    if (!shape) return;
    std::string name = FileInfo::safeFileName(painter.getStackName()) + "-" + FileInfo::safeFileName(shape->getName());
    // For names that need no replacement, stack "a" and shape "b" with type code 8 give "a-b.tm".
    // A shape already named "b.tm" gives the same name, not "a-b.tm.tm". Shapes that end up with
    // equal names share one path, so the later one can meet the file of the earlier.
    if (const char* extension = shapeFileExtension(shape->getShapeType()))
        if (FileInfo::suffixName(name) != extension) name += std::string(".") + extension;
    const QString fileName = QString::fromStdString(name);
    const QString path = directory.absoluteFilePath(fileName);
    // The question and the write concern one path.
    const std::string file = QFile::encodeName(path).toStdString();

    // Only Yes to all carries over from an earlier file. A single Yes leaves this false, and the
    // question is asked again.
    bool overwrite = answer == QMessageBox::YesToAll;
    const bool exists = FileInfo::fileExists(file);
    if (exists && !overwrite && answer != QMessageBox::NoToAll) {
        QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("File ") + fileName +
                        QStringLiteral(" already exists."),
                        QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll, nullptr);
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(QStringLiteral("Do you wish to overwrite this file?"));
        // Return and Escape keep the file.
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        answer = box.exec();
        overwrite = answer == QMessageBox::Yes || answer == QMessageBox::YesToAll;
    }
    // Covers both a No given just now and an earlier No to all, which skips the question above.
    if (exists && !overwrite) return;
    // A failed write is noted and does not stop the export. The remaining painters are still
    // tried, and exportResults lists the failures together at the end.
    try {
        shape->save(file, overwrite);
    } catch (const Exception&) {
        notWritten_.append(path);
    } catch (const std::exception&) {
        notWritten_.append(path);
    }
}
