/*
 * Builds a top-level window with three sheets over one stack and keeps them in step with it. The
 * constructor makes the sheets and hands them to a mediator, which later passes the stack on to
 * them and carries out the Save and Copy commands. Model events of the window's own stack that
 * touch the sheets end in one queued recalculation, so that the models are read after a change and
 * not in the middle of it. The stack is held by pointer and not owned; when it closes, the pointer
 * becomes null, which the queued call tests before use.
 */
#include "gui/analysis/svxanalysiswindow.h"

#include <QtCore/QSettings>
#include <QtGui/QAction>
#include <QtGui/QKeySequence>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include "gui/analysis/svxanalysiswindowmediator.h"
#include "gui/analysis/svxmodelanalysiswidget.h"
#include "gui/analysis/svxmodelitemanalysiswidget.h"
#include "gui/analysis/svxsliceanalysistable.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxmodelevent.h"
#include "gui/framework/svxmodellistwidget.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackevent.h"
#include "gui/framework/svxwindowsize.h"
#include "stack/model.h"
#include "stack/modelproperties.h"

namespace {

const char* const posKey = "analysisWindow/pos";
const char* const sizeKey = "analysisWindow/size";

} // namespace

SVXAnalysisWindow::SVXAnalysisWindow() : QWidget(nullptr), stack_(nullptr), refreshPending_(false)
{
    // No parent deletes this window, so closing it has to. The pointer that open() returns is
    // therefore valid only until the window has been closed.
    setAttribute(Qt::WA_DeleteOnClose);
    items_ = new SVXModelItemAnalysisWidget;
    slices_ = new SVXSliceAnalysisTable;
    models_ = new SVXModelAnalysisWidget;
    mediator_ = new SVXAnalysisWindowMediator(this);
    // The mediator uses its sheet pointers without a test, so all three are set before setStack()
    // or a menu command can reach it.
    mediator_->setModelItemAnalysisWidget(*items_);
    mediator_->setSliceAnalysisTable(*slices_);
    mediator_->setModelAnalysisWidget(*models_);
    mediator_->initialize();

    tabs_ = new QTabWidget(this);
    tabs_->addTab(items_, QStringLiteral("Items"));
    // Tool tips are set by position, so these numbers must follow the order of the addTab() calls,
    // which also give the sheets their parent.
    tabs_->setTabToolTip(0, QStringLiteral("Displays analysis of 2D individual items"));
    tabs_->addTab(slices_, QStringLiteral("Slices"));
    tabs_->setTabToolTip(1, QStringLiteral("Displays analysis of 2D slices contents"));
    tabs_->addTab(models_, QStringLiteral("Models"));
    tabs_->setTabToolTip(2, QStringLiteral("Displays analysis of 3D models"));

    menuBar_ = new QMenuBar(this);
    QMenu* file = menuBar_->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Close"), QKeySequence(QStringLiteral("Ctrl+W")), this, &QWidget::close);
    file->addAction(QStringLiteral("Save ..."), QKeySequence(QStringLiteral("Ctrl+S")), mediator_,
                    &SVXAnalysisWindowMediator::saveCurrentSheet);
    QMenu* edit = menuBar_->addMenu(QStringLiteral("Edit"));
    edit->addAction(QStringLiteral("Copy"), QKeySequence(QStringLiteral("Ctrl+C")), mediator_,
                    &SVXAnalysisWindowMediator::copySelection);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar_);
    layout->addWidget(tabs_);

    QSettings settings;
    // Without stored values the window starts at (0, 0) in the default size. Both are set before
    // show(), so that it does not appear elsewhere first and then jump.
    move(settings.value(QLatin1String(posKey), QPoint(0, 0)).toPoint());
    resize(settings.value(QLatin1String(sizeKey), defaultWindowSize()).toSize());
    setWindowTitle(QStringLiteral("Serivo - Analysis"));
    show();
}

SVXAnalysisWindow::~SVXAnalysisWindow() { SVXEventServer::detach(*this); }

void SVXAnalysisWindow::setStack(const SVXStack& stack)
{
    // The window must hear of the stack's closing through stackCloseEvent(), since only that
    // resets this pointer. The names are taken now so that the first properties event has a list
    // to be compared with.
    stack_ = &stack;
    names_ = SVXModelListWidget::distinctNames(stack);
    mediator_->setStack(stack);
}

SVXAnalysisWindow* SVXAnalysisWindow::open(const SVXStack& stack)
{
    auto* window = new SVXAnalysisWindow;
    window->setStack(stack);
    return window;
}

void SVXAnalysisWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // pos() includes the window frame, as move() in the constructor expects, so the stored point
    // brings the window back to the same place.
    QSettings().setValue(QLatin1String(posKey), pos());
}

void SVXAnalysisWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QSettings().setValue(QLatin1String(sizeKey), size());
}

void SVXAnalysisWindow::stackCloseEvent(SVXStackCloseEvent& event)
{
    // Closing any other stack must leave this window open, so the stacks are compared by address.
    if (&event.getStack() != stack_) return;
    // The sheets keep no way back to the stack once it is gone: the rows go now, not
    // with the window, which later model events of other stacks still reach.
    stack_ = nullptr;
    items_->clearStack();
    // WA_DeleteOnClose deletes the window later, from the event loop, so handlers may still run on
    // it with a null stack_.
    close();
}

// False without a stack, so a handler that has passed this test may dereference stack_.
bool SVXAnalysisWindow::ownsModel(const Model& model) const { return stack_ && stack_->findModel(&model) >= 0; }

void SVXAnalysisWindow::modelCreateEvent(SVXModelCreateEvent& event)
{
    if (!ownsModel(event.getModel())) return;
    items_->addModel(event.getModel());
    refreshLater();
}

void SVXAnalysisWindow::modelDeleteEvent(SVXModelDeleteEvent& event)
{
    // Its row goes whatever the stack says: a row never outlives its model.
    const bool owned = ownsModel(event.getModel());
    items_->removeModel(event.getModel());
    // A model of another stack changes no value here and costs no recalculation. The answer was
    // taken before the row was removed.
    if (owned) refreshLater();
}

void SVXAnalysisWindow::modelPropertiesEvent(SVXModelPropertiesEvent& event)
{
    if (!ownsModel(event.getModel())) return;
    // Only names and geometries reach the sheets; a new name comes with this event.
    const ModelProperties& before = event.getOldProperties();
    const ModelProperties& after = event.getModel().getProperties();
    // Geometries are compared only when both property sets define one; two sets without any count
    // as equal. Going from none to Polygon already fails the first comparison.
    const bool sameGeometry = before.definesGeometry() == after.definesGeometry() &&
                              (!after.definesGeometry() || before.getGeometry() == after.getGeometry());
    // The names of the whole stack are compared, as renaming one model can also change how another
    // with the same name is told apart.
    if (!sameGeometry || SVXModelListWidget::distinctNames(*stack_) != names_) refreshLater();
}

void SVXAnalysisWindow::refreshLater()
{
    // Five models deleted in one go make five calls here but a single recalculation: the first
    // sets the flag, the other four return.
    if (refreshPending_) return;
    refreshPending_ = true;
    // With this window as context, Qt drops the queued call if the window is destroyed before it
    // runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the work, so that a change arriving during the refresh queues another
            // one. The stack may have closed since the call was queued, hence the test that
            // follows.
            refreshPending_ = false;
            if (!stack_) return;
            names_ = SVXModelListWidget::distinctNames(*stack_);
            SVXGuard::run(this, [this] { mediator_->refresh(*stack_); });
        },
        Qt::QueuedConnection);
}
