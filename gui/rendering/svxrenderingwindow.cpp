/*
 * Assembles the viewer canvas, pose panel, tool bar and menus into one window and leaves the 3-D
 * work to a mediator, which also holds the current stack. Menu commands ask the mediator for that
 * stack and do nothing when there is none. Changes to the stack's poses are announced as events
 * through the event client base. Position, size and the visibility of tool bar and panel are
 * written to QSettings as they change and read back in the constructor.
 */
#include "gui/rendering/svxrenderingwindow.h"

#include <memory>

#include <QtCore/QSettings>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxposeevent.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackevent.h"
#include "gui/framework/svxwindowsize.h"
#include "gui/rendering/svxrenderingicons.h"
#include "gui/rendering/svxrenderingmediator.h"
#include "gui/rendering/svxrenderingtoolbar.h"
#include "gui/shell/svxmodeldialog.h"
#include "render/viewercanvasgl.h"
#include "render/viewerposepanel.h"
#include "stack/pose.h"

namespace {

// These keys are shared by the constructor, which reads them, and the handlers that write them;
// changing one drops the value users have stored under it.
const char* const toolBarKey = "renderingWindow/toolBarVisible";
const char* const panelKey = "renderingWindow/panelVisible";
const char* const posKey = "renderingWindow/pos";
const char* const sizeKey = "renderingWindow/size";

} // namespace

SVXRenderingWindow::SVXRenderingWindow(QWidget* parent) : QWidget(parent)
{
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    canvas_ = new ViewerCanvasGL(frame);
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    frameLayout->addWidget(canvas_, 1);

    posePanel_ = new ViewerPosePanel(this);
    toolbar_ = new SVXRenderingToolbar(this);
    // The mediator gets canvas, panel and tool bar before initialize(), and is initialized before
    // the menus below ask it for their entries.
    mediator_ = new SVXRenderingMediator(this);
    mediator_->setCanvas(*canvas_);
    mediator_->setPosePanel(*posePanel_);
    mediator_->setToolbar(*toolbar_);
    mediator_->initialize();

    menuBar_ = new QMenuBar(this);
    QMenu* rendering = menuBar_->addMenu(tr("Rendering"));
    QMenu* edit = menuBar_->addMenu(tr("Edit"));
    poseMenu_ = menuBar_->addMenu(tr("Pose"));
    showMenu_ = menuBar_->addMenu(tr("Show"));

    mediator_->initRenderingMenu(*rendering);
    initPoseMenu();
    // The pose lists are rebuilt each time the menu is about to open, so recording or deleting a
    // pose needs no menu update of its own.
    connect(poseMenu_, &QMenu::aboutToShow, this, &SVXRenderingWindow::updatePoseMenu);

    edit->addAction(tr("Edit models..."), this, &SVXRenderingWindow::editModels);
    edit->addAction(tr("Animation timeout"), this, &SVXRenderingWindow::runAnimationTimeoutDialog);
    edit->addAction(tr("Animation angle"), this, &SVXRenderingWindow::runAnimationAngleDialog);

    toolBarAction_ = showMenu_->addAction(tr("Tool bar"), this, &SVXRenderingWindow::toggleToolBar);
    toolBarAction_->setCheckable(true);
    panelAction_ = showMenu_->addAction(tr("Pose panel"), this, &SVXRenderingWindow::togglePanel);
    panelAction_->setCheckable(true);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(5);
    row->addWidget(frame, 1);
    row->addWidget(posePanel_, 0);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A plain QWidget has no menu bar area as a QMainWindow has, so the layout reserves the space
    // above the tool bar.
    column->setMenuBar(menuBar_);
    column->addWidget(toolbar_, 0);
    column->addLayout(row, 1);

    connect(qApp, &QCoreApplication::aboutToQuit, this, &QWidget::close);

    setWindowTitle(tr("Rendering"));
    setWindowIcon(QIcon(QPixmap(threedimensions_xpm)));
    // Qt::Window makes this a window of its own even when a parent is given. Changing the flags
    // hides a widget, so this belongs before show().
    setWindowFlags(windowFlags() | Qt::Window);
    // Closing ends the object's life, so it must be created with new, and a pointer to it is not
    // to be kept beyond close().
    setAttribute(Qt::WA_DeleteOnClose);

    QSettings settings;
    const bool toolBarVisible = settings.value(QLatin1String(toolBarKey), true).toBool();
    const bool panelVisible = settings.value(QLatin1String(panelKey), true).toBool();
    // setChecked() does not emit triggered(), the signal the toggle slots are connected to, so
    // restoring the check marks does not flip the visibility set beside them. Both parts are
    // visible when nothing is stored yet.
    toolBarAction_->setChecked(toolBarVisible);
    toolbar_->setVisible(toolBarVisible);
    panelAction_->setChecked(panelVisible);
    posePanel_->setVisible(panelVisible);
    move(settings.value(QLatin1String(posKey), QPoint(0, 0)).toPoint());
    resize(settings.value(QLatin1String(sizeKey), defaultWindowSize()).toSize());
}

// Detaching comes first, because stackCloseEvent() uses the mediator and must not be reached once
// that is gone. The canvas, panel and tool bar are child widgets, which ~QWidget deletes after
// this body, so they still exist while the mediator is destroyed.
SVXRenderingWindow::~SVXRenderingWindow()
{
    SVXEventServer::detach(*this);
    delete mediator_;
    mediator_ = nullptr;
}

void SVXRenderingWindow::setStack(SVXStack& stack) { mediator_->setStack(stack); }

void SVXRenderingWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    QSettings().setValue(QLatin1String(posKey), pos());
}

void SVXRenderingWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QSettings().setValue(QLatin1String(sizeKey), QSize(width(), height()));
}

void SVXRenderingWindow::toggleToolBar()
{
    // isHidden() tells whether the widget itself was hidden, whereas isVisible() is also false
    // while the window is not shown. The toggle and the stored value therefore do not depend on
    // the state of the window.
    toolbar_->setVisible(toolbar_->isHidden());
    QSettings().setValue(QLatin1String(toolBarKey), !toolbar_->isHidden());
}

void SVXRenderingWindow::togglePanel()
{
    posePanel_->setVisible(posePanel_->isHidden());
    QSettings().setValue(QLatin1String(panelKey), !posePanel_->isHidden());
}

void SVXRenderingWindow::initPoseMenu()
{
    poseMenu_->addAction(tr("Record..."), this, &SVXRenderingWindow::recordPose);
    selectMenu_ = poseMenu_->addMenu(tr("Select"));
    deleteMenu_ = poseMenu_->addMenu(tr("Delete"));
    poseMenu_->addSeparator();
    mediator_->populatePoseMenu(*poseMenu_);
    // Connected to the submenus and not to single actions, so the entries that updatePoseMenu()
    // creates anew need no connections; the action passed along carries the pose index.
    connect(selectMenu_, &QMenu::triggered, this, &SVXRenderingWindow::selectPose);
    connect(deleteMenu_, &QMenu::triggered, this, &SVXRenderingWindow::deletePose);
}

// Fills both submenus from the current stack, with the pose's index as each action's data: three
// poses give 0, 1 and 2 in either menu. Names may repeat, since the index alone identifies the
// pose. Without a stack or poses both submenus are empty and disabled.
void SVXRenderingWindow::updatePoseMenu()
{
    selectMenu_->clear();
    deleteMenu_->clear();
    SVXStack* stack = mediator_->getStack();
    const int poses = stack ? stack->getNumPoses() : 0;
    for (int i = 0; i < poses; ++i) {
        const QString name = QString::fromStdString(stack->getPose(i).getName());
        selectMenu_->addAction(name)->setData(i);
        deleteMenu_->addAction(name)->setData(i);
    }
    selectMenu_->setEnabled(poses > 0);
    deleteMenu_->setEnabled(poses > 0);
}

void SVXRenderingWindow::recordPose()
{
    SVXStack* stack = mediator_->getStack();
    if (!stack) return;
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("Rendering"), tr("Enter pose name:"), QLineEdit::Normal,
                                               QString(), &ok);
    // Only cancelling stops here; an empty name that is confirmed is accepted.
    if (!ok) return;
    SVXGuard::run(this, [&] {
        // The new pose starts as a copy of the canvas's present view. Name and stack are set
        // before attach(), and the event goes out last, so its receivers find a complete pose.
        auto* pose = new Pose(canvas_->getPose());
        pose->setName(name.toStdString());
        pose->setStack(*stack);
        pose->attach();
        SVXPoseCreateEvent event(*pose);
        notifyEvent(event);
    });
}

void SVXRenderingWindow::selectPose(QAction* action)
{
    SVXStack* stack = mediator_->getStack();
    const int index = action->data().toInt();
    // The index was stored when the menu opened, so it is checked against the present number of
    // poses before use.
    if (!stack || index < 0 || index >= stack->getNumPoses()) return;
    mediator_->setPose(stack->getPose(index));
}

void SVXRenderingWindow::deletePose(QAction* action)
{
    SVXStack* stack = mediator_->getStack();
    const int index = action->data().toInt();
    if (!stack || index < 0 || index >= stack->getNumPoses()) return;
    SVXGuard::run(this, [&] {
        // The order matters: the pose leaves the stack first, then receivers hear of it while the
        // object is still alive for the event's reference, and only then is it deleted.
        Pose* pose = &stack->getPose(index);
        pose->detach();
        SVXPoseDeleteEvent event(*pose);
        notifyEvent(event);
        delete pose;
    });
}

SVXRenderingWindow* SVXRenderingWindow::openWindow(SVXStack& stack)
{
    stack.updateReconstruction();
    // The unique_ptr destroys the window if setStack() or show() throws. After release() the
    // delete-on-close attribute takes over, and the caller must not delete the result.
    auto window = std::make_unique<SVXRenderingWindow>();
    window->setStack(stack);
    window->show();
    return window.release();
}

void SVXRenderingWindow::editModels()
{
    SVXStack* stack = mediator_->getStack();
    if (!stack) return;
    // exec() blocks until the dialog is closed, so the dialog can live on the stack of this call.
    SVXGuard::run(this, [stack] {
        SVXModelDialog dialog(nullptr);
        dialog.setStack(*stack);
        dialog.exec();
    });
}

void SVXRenderingWindow::runAnimationAngleDialog()
{
    bool ok = false;
    // The box starts at the present angle and accepts whole degrees from -180 to 180; cancelling
    // leaves the angle as it was.
    const int value = QInputDialog::getInt(this, tr("Rendering"), tr("Enter animation angle (deg.):"),
                                           mediator_->getRandomMotionAngle(), -180, 180, 1, &ok);
    if (ok) mediator_->setRandomMotionAngle(value);
}

void SVXRenderingWindow::runAnimationTimeoutDialog()
{
    bool ok = false;
    const int value = QInputDialog::getInt(this, tr("Rendering"), tr("Enter animation interval (msec):"),
                                           mediator_->getMotionTimeout(), 0, 10000, 1, &ok);
    if (ok) mediator_->setMotionTimeout(value);
}

void SVXRenderingWindow::stackCloseEvent(SVXStackCloseEvent& event)
{
    // Close events of other stacks are ignored by comparing addresses. The mediator lets go of the
    // stack before close(), since Qt defers the deletion of the window and the mediator outlives
    // this call.
    if (&event.getStack() != mediator_->getStack()) return;
    mediator_->releaseStack();
    close();
}
