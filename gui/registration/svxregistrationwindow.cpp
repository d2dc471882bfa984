/*
 * Builds the registration window around a mediator and ties its life to one stack. open checks the
 * stack, creates the window and hands the stack over; registrationWindowOpen in the stack is set
 * then and cleared on close, which keeps it to one window per stack. Position and size are kept in
 * QSettings between windows. The window deletes itself when closed, whether by the user, by the
 * end of the application or by the closing of its stack.
 */
#include "gui/registration/svxregistrationwindow.h"

#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackevent.h"
#include "gui/framework/svxwindowsize.h"
#include "gui/registration/svxautomaticregistrationpanel.h"
#include "gui/registration/svxregistrationcanvas.h"
#include "gui/registration/svxregistrationicons.h"
#include "gui/registration/svxregistrationmediator.h"
#include "gui/registration/svxregistrationpanel.h"
#include "gui/registration/svxregistrationstatusbar.h"
#include "gui/registration/svxregistrationtoolbar.h"

namespace {

const char* const posKey = "registrationWindow/pos";
const char* const sizeKey = "registrationWindow/size";

} // namespace

SVXRegistrationWindow::SVXRegistrationWindow() : QWidget(nullptr), stack_(nullptr)
{
    automaticPanel_ = new SVXAutomaticRegistrationPanel(this);
    canvas_ = new SVXRegistrationCanvas(this);
    panel_ = new SVXRegistrationPanel(this);
    statusBar_ = new SVXRegistrationStatusBar(this);
    toolBar_ = new SVXRegistrationToolBar(this);
    // Gets the window as a plain pointer, not as a QObject parent, so the destructor has to delete
    // it.
    mediator_ = new SVXRegistrationMediator(this);
    mediator_->setAutomaticRegistrationPanel(*automaticPanel_);
    mediator_->setCanvas(*canvas_);
    mediator_->setPanel(*panel_);
    mediator_->setStatusBar(*statusBar_);
    mediator_->setToolBar(*toolBar_);
    // Must follow the setters above, as it connects the parts they handed over.
    mediator_->initialize();

    auto* panels = new QVBoxLayout;
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(0);
    panels->addWidget(panel_);
    panels->addWidget(automaticPanel_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(canvas_, 1);
    row->addLayout(panels);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toolBar_);
    column->addLayout(row, 1);
    column->addSpacing(10);
    column->addWidget(statusBar_);

    setWindowTitle(tr("Registration"));
    setWindowIcon(QIcon(QPixmap(registration_xpm)));
    // Quitting takes the normal way through closeEvent, so the stack's flag is cleared then too.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QWidget::close);
    // Must come before show, because changing the flags of a visible widget hides it.
    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);

    QSettings settings;
    move(settings.value(QLatin1String(posKey), QPoint(0, 0)).toPoint());
    resize(settings.value(QLatin1String(sizeKey), defaultWindowSize()).toSize());
    show();
}

SVXRegistrationWindow::~SVXRegistrationWindow()
{
    SVXEventServer::detach(*this);
    // Deleted here, while canvas, panels and status bar still exist; the QWidget destructor
    // deletes those children afterwards.
    delete mediator_;
    mediator_ = nullptr;
}

// Registration needs a pair of slices, so at least two, and no other window on this stack.
bool SVXRegistrationWindow::canRegister(const SVXStack& stack)
{
    return stack.getSize() > 1 && !stack.registrationWindowOpen;
}

// Returns null when refused. The caller must not delete the window, nor use the pointer after it
// has closed.
SVXRegistrationWindow* SVXRegistrationWindow::open(SVXStack& stack)
{
    if (!canRegister(stack)) return nullptr;
    auto* window = new SVXRegistrationWindow;
    window->setStack(stack);
    return window;
}

void SVXRegistrationWindow::setStack(SVXStack& stack)
{
    if (stack.getSize() <= 1) return;
    stack_ = &stack;
    stack.registrationWindowOpen = true;
    mediator_->setStack(stack);
}

void SVXRegistrationWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Saved on each move, so the next window opens where this one was last.
    QSettings().setValue(QLatin1String(posKey), pos());
}

void SVXRegistrationWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QSettings().setValue(QLatin1String(sizeKey), size());
}

void SVXRegistrationWindow::closeEvent(QCloseEvent* event)
{
    // The loop over all slices ends before the window goes.
    if (mediator_->isBusy()) {
        // Refuses this close and asks again from the event loop, repeating until the mediator is
        // no longer busy.
        event->ignore();
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    // From here on canRegister accepts the stack again. stack_ is null if no stack was taken.
    if (stack_) stack_->registrationWindowOpen = false;
    QSettings().setValue(QLatin1String(sizeKey), size());
    QWidget::closeEvent(event);
}

void SVXRegistrationWindow::stackCloseEvent(SVXStackCloseEvent& event)
{
    if (&event.getStack() != stack_) return;
    // The slices go now, not with the window, which later events of other stacks still
    // reach; the stack stays known to the close, which clears its flag.
    mediator_->clearStack();
    close();
}
