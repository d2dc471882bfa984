/*
 * Keeps the painters of the stack shown, and the canvas that draws them, in step with the
 * document. Changes to the whole stack rebuild every painter through refresh, while changes to a
 * model's properties or items go through forPainters to the painters concerned. During an event
 * batch, calibration changes and the creation or deletion of models only set refreshPending_, and
 * atEventBatchEnd rebuilds once for them all. A ValueError caught while a model is being set is
 * noted in warning_ and shown after the canvas has been updated.
 */
#include "gui/rendering/svxrenderingmediator.h"

#include <string>
#include <vector>

#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStringList>
#include <QtGui/QKeySequence>
#include <QtGui/QAction>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include "foundation/exception.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxmodelevent.h"
#include "gui/framework/svxmodelitemevent.h"
#include "gui/framework/svxsliceinsertiondeletionaction.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackevent.h"
#include "gui/framework/svxstackserver.h"
#include "gui/rendering/svxrenderingpaintergl.h"
#include "gui/rendering/svxrenderingtoolbar.h"
#include "render/viewercanvasgl.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stackexporter.h"
#include "stack/stackslice.h"

namespace {

void warningBox(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    // File and model names go into the text; plain format keeps angle brackets in them from being
    // read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

SVXRenderingMediator::SVXRenderingMediator(QWidget* window)
    : ViewerMediator(nullptr), window_(window), stack_(nullptr), toolbar_(nullptr), refreshPending_(false),
      exportAction_(new QAction(tr("Export to STL..."), this))
{
    connect(exportAction_, &QAction::triggered, this, &SVXRenderingMediator::export2AsciiSTL);
}

SVXRenderingMediator::~SVXRenderingMediator()
{
    // Detached first, so that no bus event arrives while the painters are being deleted.
    SVXEventServer::detach(*this);
    deletePainters();
}

// Needs setToolbar beforehand, since without a tool bar nothing is connected. A second call would
// connect the signals again and make each click act twice.
void SVXRenderingMediator::initialize()
{
    ViewerMediator::initialize();
    if (!toolbar_) return;
    connect(toolbar_, &SVXRenderingToolbar::homeClicked, this, &ViewerMediator::resetPose);
    connect(toolbar_, &SVXRenderingToolbar::snapshotClicked, this, &ViewerMediator::uncroppedSnapshot);
    connect(toolbar_, &SVXRenderingToolbar::randClicked, this, &ViewerMediator::toggleRandomMotion);
    connect(toolbar_, &SVXRenderingToolbar::videoStartClicked, this, &ViewerMediator::videoStart);
    connect(toolbar_, &SVXRenderingToolbar::previousStackClicked, this, &SVXRenderingMediator::setPreviousStack);
    connect(toolbar_, &SVXRenderingToolbar::nextStackClicked, this, &SVXRenderingMediator::setNextStack);
}

void SVXRenderingMediator::initRenderingMenu(QMenu& menu)
{
    menu.addAction(tr("Snapshot"), this, &ViewerMediator::uncroppedSnapshot);
    menu.addAction(exportAction_);
    QAction* close = menu.addAction(tr("Close"), window_, &QWidget::close);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
}

void SVXRenderingMediator::buildPainter(SVXRenderingPainterGL& painter, const Model& model)
{
    try {
        painter.setModel(model);
    } catch (const ValueError& e) {
        painter.clear();
        // Only the first error is kept until showWarning clears it, so five models with unknown
        // modes bring up one box rather than five.
        if (warning_.isEmpty()) warning_ = QString::fromStdString(e.getWhat());
    }
}

void SVXRenderingMediator::showWarning()
{
    if (warning_.isEmpty()) return;
    // Copied and cleared before the box opens, because its nested event loop can deliver events
    // that note a new error or come back here.
    const QString text = warning_;
    warning_.clear();
    warningBox(window_, tr("Rendering"), text);
}

SVXRenderingPainterGL& SVXRenderingMediator::addModel(Model& model)
{
    auto* painter = new SVXRenderingPainterGL;
    // Listed before it is built, so that deletePainters also frees a painter whose model could not
    // be set.
    painters_.push_back(painter);
    buildPainter(*painter, model);
    return *painter;
}

void SVXRenderingMediator::addPainters()
{
    for (int i = 0; i < stack_->getNumModels(); ++i) getCanvas()->addPainter(addModel(*stack_->getModel(i)));
}

void SVXRenderingMediator::refit()
{
    getCanvas()->initializeGL();
    getCanvas()->repaint();
}

// The canvas gives up the painters before they are deleted, so that it is not left with pointers
// to freed objects.
void SVXRenderingMediator::deletePainters()
{
    if (getCanvas()) getCanvas()->removePainters();
    for (SVXRenderingPainterGL* p : painters_) delete p;
    painters_.clear();
}

// With stack_ null, refresh returns at once and handlers that compare an event's stack with it no
// longer match.
void SVXRenderingMediator::releaseStack()
{
    deletePainters();
    stack_ = nullptr;
    refreshPending_ = false;
}

// Painters are rebuilt only for a different stack; the one already shown gets just its title and a
// refit. Use refresh to rebuild that one.
void SVXRenderingMediator::setStack(SVXStack& stack)
{
    if (&stack != stack_) {
        deletePainters();
        stack_ = &stack;
        addPainters();
    }
    if (window_) window_->setWindowTitle(QString::fromStdString(stack.getName()));
    refit();
    showWarning();
}

void SVXRenderingMediator::refresh()
{
    if (!stack_) return;
    deletePainters();
    addPainters();
    refit();
    showWarning();
}

void SVXRenderingMediator::setPreviousStack()
{
    SVXGuard::run(window_, [this] {
        if (!stack_) return;
        SVXStack* previous = SVXStackServer::stackServer.getPreviousStack(*stack_);
        // Comes before setStack, whose painters apply the stack's reconstruction as they are
        // built. setNextStack keeps the same order.
        previous->updateReconstruction();
        setStack(*previous);
    });
}

void SVXRenderingMediator::setNextStack()
{
    SVXGuard::run(window_, [this] {
        if (!stack_) return;
        SVXStack* next = SVXStackServer::stackServer.getNextStack(*stack_);
        next->updateReconstruction();
        setStack(*next);
    });
}

void SVXRenderingMediator::export2AsciiSTL()
{
    if (!stack_) return;
    QSettings settings;
    const QString start = settings.value(QStringLiteral("exportDirectory"), QString()).toString();
    QFileDialog dialog(nullptr, tr("Select export directory"), start, tr("STL format (*.stl)"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString directory = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    // Stored before the export runs, so the directory is offered next time even if the export
    // fails.
    settings.setValue(QStringLiteral("exportDirectory"), directory);

    SVXGuard::run(window_, [this, &directory] {
        std::vector<StackExporter::LeftOut> passedOver;
        try {
            // The path is passed in the file system's 8-bit encoding, and a file name that comes
            // back in an error is decoded accordingly.
            passedOver = StackExporter().export2AsciiSTL(*stack_, QFile::encodeName(directory).toStdString(), false);
        } catch (const FileWriteError& e) {
            const QString file = QFile::decodeName(QByteArray::fromStdString(e.getFile()));
            // The exporter refuses to replace a file; other write failures tell their own cause.
            const bool exists = e.getWhat() == e.getFile() + " : file exists";
            const QString cause = exists ? tr("file already exists.") : QString::fromStdString(e.getWhat());
            warningBox(window_, tr("STL export: write error"),
                       file + QStringLiteral(":\n\n") + cause + QStringLiteral("\n\n") +
                           tr("Export to STL interrupted."));
            // Leaves the lambda, so neither of the reports below follows a failed write.
            return;
        }
        if (!passedOver.empty()) {
            // Each model with what keeps it out, so that the user knows what to change.
            QStringList lines;
            for (const StackExporter::LeftOut& m : passedOver)
                lines << QString::fromStdString(m.name) + QStringLiteral(": ") + QString::fromStdString(m.reason);
            warningBox(window_, tr("STL export"), tr("These models were not saved:\n") + lines.join(QLatin1Char('\n')));
        }
        if (stack_->hasGeometryModelItems(Polypoint))
            warningBox(window_, tr("STL export"), tr("STL supports only surface objects\n Point models could not be saved"));
    });
}

// Matches by address and goes on after a hit, since addModel can be called more than once for a
// model. The result tells the caller whether the canvas needs an update; a model of another stack
// matches nothing.
template <class Change>
bool SVXRenderingMediator::forPainters(const Model* model, Change change)
{
    bool matched = false;
    // A copy: a change may not alter the list, but the walk stays valid if it does.
    const std::vector<SVXRenderingPainterGL*> painters = painters_;
    for (SVXRenderingPainterGL* p : painters)
        if (p->getModel() == model) {
            change(*p);
            matched = true;
        }
    return matched;
}

void SVXRenderingMediator::stackRegistrationEvent(SVXStackRegistrationEvent& event)
{
    if (&event.getStack() == stack_) refresh();
}

void SVXRenderingMediator::stackSliceSpacingEvent(SVXStackSliceSpacingEvent& event)
{
    if (&event.getStack() == stack_) refresh();
}

// Item painters scale their symbols by the pixel width when they are built, so a new calibration
// needs a rebuild.
void SVXRenderingMediator::stackImageCalibrationEvent(SVXStackImageCalibrationEvent& event)
{
    if (&event.getStack() != stack_) return;
    if (eventBatchEnabled())
        refreshPending_ = true;
    else
        refresh();
}

void SVXRenderingMediator::processSliceInsertionDeletionAction(SVXSliceInsertionDeletionAction& action)
{
    // A deleted slice no longer knows its stack: the action does.
    if (stack_ && &action.getStack() == stack_) refresh();
}

// A model that stack_ does not hold is ignored. In a batch no painter is made here, as the refresh
// at its end builds one from the stack's list.
void SVXRenderingMediator::modelCreateEvent(SVXModelCreateEvent& event)
{
    Model& model = event.getModel();
    if (!stack_ || stack_->findModel(&model) < 0) return;
    if (eventBatchEnabled()) {
        refreshPending_ = true;
        return;
    }
    getCanvas()->addPainter(addModel(model));
    refit();
    showWarning();
}

void SVXRenderingMediator::modelDeleteEvent(SVXModelDeleteEvent& event)
{
    const Model* model = &event.getModel();
    // Walks backwards, because erasing an entry shifts only those behind it, already visited: of
    // entries 0 to 2, erasing 1 moves 2 into its place while the walk goes on to 0.
    for (std::size_t i = painters_.size(); i-- > 0;) {
        SVXRenderingPainterGL* p = painters_[i];
        if (p->getModel() != model) continue;
        if (eventBatchEnabled()) {
            refreshPending_ = true;
            continue;
        }
        getCanvas()->removePainter(*p);
        refit();
        painters_.erase(painters_.begin() + static_cast<std::ptrdiff_t>(i));
        delete p;
    }
}

// A new rendering mode can turn an item-by-item painter into a whole-model one, so the painter
// sets its model afresh. The ValueError is caught inside the change, which lets the walk reach the
// remaining painters.
void SVXRenderingMediator::modelPropertiesEvent(SVXModelPropertiesEvent& event)
{
    if (forPainters(&event.getModel(), [this](SVXRenderingPainterGL& p) {
            try {
                p.processModelAttributeChange();
            } catch (const ValueError& e) {
                p.clear();
                if (warning_.isEmpty()) warning_ = QString::fromStdString(e.getWhat());
            }
        }))
        getCanvas()->repaint();
    showWarning();
}

void SVXRenderingMediator::modelItemCreateEvent(SVXModelItemCreateEvent& event)
{
    const ModelItem& item = event.getItem();
    if (forPainters(item.getModel(), [&item](SVXRenderingPainterGL& p) { p.addItem(item); })) refit();
}

// The item must still name the model it was taken from, or no painter matches.
void SVXRenderingMediator::modelItemDeleteEvent(SVXModelItemDeleteEvent& event)
{
    const ModelItem& item = event.getItem();
    if (forPainters(item.getModel(), [&item](SVXRenderingPainterGL& p) { p.removeItem(item); })) refit();
}

void SVXRenderingMediator::modelItemVertexEvent(SVXModelItemVertexEvent& event)
{
    const ModelItem& item = event.getItem();
    if (forPainters(item.getModel(), [&item](SVXRenderingPainterGL& p) { p.processItemVertexChange(item); }))
        refit();
}

void SVXRenderingMediator::modelItemAttributeEvent(SVXModelItemAttributeEvent& event)
{
    const ModelItem& item = event.getItem();
    if (forPainters(item.getModel(), [&item](SVXRenderingPainterGL& p) { p.processItemAttributeChange(item); }))
        refit();
}

void SVXRenderingMediator::modelItemConvertEvent(SVXModelItemConvertEvent& event)
{
    const ModelItem& item = event.getItem();
    // Both walks run before their results are combined, since || would skip the second once the
    // first had matched. The item must already belong to the destination model, because an item
    // painter made for it asks the item for its model.
    const bool source =
        forPainters(event.getSourceModel(), [&item](SVXRenderingPainterGL& p) { p.removeItem(item); });
    const bool destination =
        forPainters(event.getDestinationModel(), [&item](SVXRenderingPainterGL& p) { p.addItem(item); });
    if (source || destination) refit();
}

// Three models created and one calibration changed in a batch lead to a single refresh here.
void SVXRenderingMediator::atEventBatchEnd()
{
    if (!refreshPending_) return;
    refresh();
    refreshPending_ = false;
}
