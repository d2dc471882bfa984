/*
 * Assembles the window in a fixed order: the parts first, then the mediator that is handed each of
 * them, then the menus that the mediator fills, and last the layouts and the stored geometry.
 * After that the window only shows or hides panels, saves its geometry on each move or resize, and
 * passes the configuration on to the mediator. Closing depends on the mediator's run thread:
 * without one the window goes at once, otherwise it outlives the close until the thread has
 * finished.
 */
#include "gui/normalisation/svxfusionwindow.h"

#include <QtCore/QSettings>
#include <QtCore/QThread>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxstatusbar.h"
#include "gui/framework/svxwindowsize.h"
#include "gui/normalisation/svxdensitymappingwidget.h"
#include "gui/normalisation/svxfusion.h"
#include "gui/normalisation/svxfusionwindowmediator.h"
#include "gui/normalisation/svxfusionwindowshapetable.h"
#include "render/shapeviewerattributeseditor.h"
#include "render/viewercanvasgl.h"
#include "render/viewerposepanel.h"

namespace {

const QString posKey = QStringLiteral("fusionWindow/pos");
const QString sizeKey = QStringLiteral("fusionWindow/size");

} // namespace

SVXFusionWindow::SVXFusionWindow() : QWidget(nullptr)
{
    attributeEditor_ = new ShapeViewerAttributesEditor(this);
    attributeEditor_->setImmediate(true);
    shapeTable_ = new SVXFusionWindowShapeTable(this);
    posePanel_ = new ViewerPosePanel(this);
    canvas_ = new ViewerCanvasGL(this);
    densityMappingWidget_ = new SVXDensityMappingWidget(this);
    statusBar_ = new SVXStatusBar(this);
    // The mediator gets the window while the menu, tab and layout pointers are still unset, so
    // neither its constructor nor initialize may use those accessors.
    mediator_ = new SVXFusionWindowMediator(*this);

    mediator_->setAttributeEditor(*attributeEditor_);
    mediator_->setCanvas(*canvas_);
    mediator_->setShapeTable(*shapeTable_);
    mediator_->setPosePanel(*posePanel_);
    mediator_->setDensityMappingWidget(*densityMappingWidget_);
    mediator_->setStatusBar(*statusBar_);
    // Comes after the setters, so that all six parts are known, and before the menus are filled.
    mediator_->initialize();

    menuBar_ = new QMenuBar(this);
    fusionMenu_ = menuBar_->addMenu(QStringLiteral("Normalize"));
    mediator_->populateFusionMenu(*fusionMenu_);
    poseMenu_ = menuBar_->addMenu(QStringLiteral("Pose"));
    mediator_->populatePoseMenu(*poseMenu_);
    viewMenu_ = menuBar_->addMenu(QStringLiteral("View"));
    // The actions start checked because the panels start shown. Each slot flips the panel's own
    // state and ignores the action's, so hiding a panel by other means would put the two out of
    // step.
    auto toggle = [this](const QString& text, void (SVXFusionWindow::*slot)()) {
        QAction* action = viewMenu_->addAction(text, this, slot);
        action->setCheckable(true);
        action->setChecked(true);
    };
    toggle(QStringLiteral("Pose panel"), &SVXFusionWindow::togglePosePanelView);
    toggle(QStringLiteral("Shape table"), &SVXFusionWindow::toggleShapeTableView);
    toggle(QStringLiteral("Attribute panel"), &SVXFusionWindow::toggleAttributeEditorView);

    tabs_ = new QTabWidget(this);
    auto* shapesTab = new QWidget(tabs_);
    auto* shapes = new QVBoxLayout(shapesTab);
    shapes->setSpacing(0);
    shapes->setContentsMargins(0, 0, 0, 0);
    shapes->addStretch(0);
    // The parts were created as children of the window; adding them to a tab's layout makes the
    // tab page their parent.
    shapes->addWidget(shapeTable_, 1);
    shapes->addWidget(attributeEditor_, 0);
    tabs_->addTab(shapesTab, QStringLiteral("Shapes"));
    auto* densityTab = new QWidget(tabs_);
    densityMapsLayout_ = new QVBoxLayout(densityTab);
    densityMapsLayout_->addWidget(densityMappingWidget_);
    tabs_->addTab(densityTab, QStringLiteral("Density maps"));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(5);
    row->addWidget(posePanel_, 0);
    row->addWidget(canvas_, 1);
    row->addWidget(tabs_, 0);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->setMenuBar(menuBar_);
    column->addLayout(row);
    column->addWidget(statusBar_);

    const QSettings settings;
    // Without stored values the window opens at the top left corner in the default size.
    move(settings.value(posKey, QPoint(0, 0)).toPoint());
    resize(settings.value(sizeKey, defaultWindowSize()).toSize());
    setWindowTitle(QStringLiteral("Normalization"));
    // The window deletes itself, so it must be created with new and not be used after it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
}

SVXFusionWindow::~SVXFusionWindow()
{
    // Deleted here, the mediator goes while the widgets it was given still exist; the base class
    // destructor deletes the child widgets only afterwards.
    delete mediator_;
    mediator_ = nullptr;
}

void SVXFusionWindow::setFusionConfig(const SVXFusionConfig<float>& config) { mediator_->setFusionConfig(config); }

// isHidden tells whether the panel itself was hidden. isVisible would also be false for a panel on
// a tab that is not in front, and the toggle would then show it instead of hiding it.
void SVXFusionWindow::togglePosePanelView() { posePanel_->setVisible(posePanel_->isHidden()); }
void SVXFusionWindow::toggleShapeTableView() { shapeTable_->setVisible(shapeTable_->isHidden()); }
void SVXFusionWindow::toggleAttributeEditorView() { attributeEditor_->setVisible(attributeEditor_->isHidden()); }

void SVXFusionWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    QSettings().setValue(posKey, pos());
}

void SVXFusionWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QSettings().setValue(sizeKey, size());
}

void SVXFusionWindow::closeEvent(QCloseEvent* event)
{
    QThread* thread = mediator_->runThread();
    // With no run thread the base class accepts the event, and the delete-on-close attribute then
    // removes the window.
    if (!thread) {
        QWidget::closeEvent(event);
        return;
    }
    // The worker may still be in its run: cancelled, it ends at its next check, and
    // the window goes once the thread is over.
    event->ignore();
    // An ignored event also keeps the attribute from deleting the window, so it is only hidden
    // while the thread still runs. The worker is checked apart from the thread because it may be
    // null.
    if (SVXFusion* worker = mediator_->getFusion()) worker->cancel();
    hide();
    // A further close during the same run adds no second connection.
    connect(thread, &QThread::finished, this, &QObject::deleteLater, Qt::UniqueConnection);
    // Covers a thread that ended before the connection was made, whose signal would be missed. If
    // both paths call deleteLater, the window is still deleted only once.
    if (thread->isFinished()) deleteLater();
}
