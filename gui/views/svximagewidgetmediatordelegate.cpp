/*
 * Gives a canvas tool its plumbing: construction hooks it into the canvas as event filter and
 * extra painter, destruction unhooks it. Each input event enters eventFilter(), goes to the
 * virtual handler for its type, and the accept flag left by that handler decides whether the
 * canvas still gets it. Handlers that a subclass does not override share anyEvent(), which
 * consumes input while the canvas is disabled or the tool is active and blocking. The active flag
 * does not switch the filter off, so handlers also run while the tool is inactive and must check
 * isActive() themselves.
 */
#include "gui/views/svximagewidgetmediatordelegate.h"

#include <cstdio>
#include <exception>

#include <QtCore/QEvent>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QTabletEvent>

#include "foundation/exception.h"
#include "gui/views/svximagewidgetcanvas.h"
#include "gui/views/svximagewidgetmediator.h"

// The mediator must already have its canvas, as getCanvas() dereferences the pointer. Both
// registrations made here are undone in the destructor.
SVXImageWidgetMediatorDelegate::SVXImageWidgetMediatorDelegate(SVXImageWidgetMediator& mediator)
    : QObject(&mediator), mediator_(&mediator), canvas_(&mediator.getCanvas()), active_(false), blocking_(false)
{
    canvas_->installEventFilter(this);
    canvas_->addExtraPainter(*this);
}

SVXImageWidgetMediatorDelegate::~SVXImageWidgetMediatorDelegate()
{
    // An exception leaving a destructor would end the process: the misuse is reported.
    if (active_) {
        std::fprintf(stderr, "SVXImageWidgetMediatorDelegate::~SVXImageWidgetMediatorDelegate(): "
                             "Destructor called while delegate is active\n");
        std::fflush(stderr);
        active_ = false;
    }
    // The pointer is a QPointer, which turns null when the canvas is destroyed first. Without this
    // test the two calls would go to a dead object.
    if (canvas_) {
        canvas_->removeEventFilter(this);
        canvas_->removeExtraPainter(*this);
    }
}

SVXImageWidgetCanvas& SVXImageWidgetMediatorDelegate::getCanvas() const { return *canvas_; }

void SVXImageWidgetMediatorDelegate::activate()
{
    // A second activation is an error, not a no-op, so each successful activate() pairs with one
    // deactivate(). Subclasses attach paired effects to the two, such as setting and restoring the
    // override cursor.
    if (active_)
        raise<ProgramError>("void SVXImageWidgetMediatorDelegate::activate()", "Activating already active delegate");
    active_ = true;
}

void SVXImageWidgetMediatorDelegate::deactivate()
{
    if (!active_) raise<ProgramError>("void SVXImageWidgetMediatorDelegate::deactivate()", "Dectivating inactive delegate");
    active_ = false;
}

// Goes through the virtual methods, so a subclass's own activation steps run as well. Asking for
// the state the delegate already has raises an error unless the subclass tolerates it, as the
// ruler does for activation.
void SVXImageWidgetMediatorDelegate::setActive(bool on)
{
    if (on)
        activate();
    else
        deactivate();
}

// The result is true when the event was consumed, as with a real filter call.
bool SVXImageWidgetMediatorDelegate::process(QEvent* event) { return eventFilter(canvas_, event); }

// Sets the flag both ways instead of leaving it as it came, because eventFilter() returns it. On
// an enabled canvas an idle blocking delegate ignores the event and the canvas receives it; once
// active, the same delegate accepts it and the event stops here.
void SVXImageWidgetMediatorDelegate::anyEvent(QEvent* event)
{
    if ((canvas_ && !canvas_->isEnabled()) || (active_ && blocking_))
        event->accept();
    else
        event->ignore();
}

void SVXImageWidgetMediatorDelegate::mouseDoubleClickEvent(QMouseEvent* event) { anyEvent(event); }
void SVXImageWidgetMediatorDelegate::mousePressEvent(QMouseEvent* event) { anyEvent(event); }
void SVXImageWidgetMediatorDelegate::mouseMoveEvent(QMouseEvent* event) { anyEvent(event); }
void SVXImageWidgetMediatorDelegate::mouseReleaseEvent(QMouseEvent* event) { anyEvent(event); }
void SVXImageWidgetMediatorDelegate::tabletMoveEvent(QTabletEvent* event) { anyEvent(event); }
void SVXImageWidgetMediatorDelegate::tabletPressEvent(QTabletEvent* event) { anyEvent(event); }
void SVXImageWidgetMediatorDelegate::tabletReleaseEvent(QTabletEvent* event) { anyEvent(event); }
void SVXImageWidgetMediatorDelegate::keyPressEvent(QKeyEvent* event) { anyEvent(event); }
void SVXImageWidgetMediatorDelegate::keyReleaseEvent(QKeyEvent* event) { anyEvent(event); }
void SVXImageWidgetMediatorDelegate::contextMenuEvent(QContextMenuEvent* event) { anyEvent(event); }

bool SVXImageWidgetMediatorDelegate::eventFilter(QObject*, QEvent* event)
{
    // No exception may cross the event loop: a failing handler passes the event on.
    try {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            mousePressEvent(static_cast<QMouseEvent*>(event));
            break;
        case QEvent::MouseButtonRelease:
            mouseReleaseEvent(static_cast<QMouseEvent*>(event));
            break;
        case QEvent::MouseButtonDblClick:
            mouseDoubleClickEvent(static_cast<QMouseEvent*>(event));
            break;
        case QEvent::MouseMove:
            mouseMoveEvent(static_cast<QMouseEvent*>(event));
            break;
        case QEvent::KeyPress:
            keyPressEvent(static_cast<QKeyEvent*>(event));
            break;
        case QEvent::KeyRelease:
            keyReleaseEvent(static_cast<QKeyEvent*>(event));
            break;
        case QEvent::ContextMenu:
            contextMenuEvent(static_cast<QContextMenuEvent*>(event));
            break;
        case QEvent::TabletMove:
            tabletMoveEvent(static_cast<QTabletEvent*>(event));
            break;
        case QEvent::TabletPress:
            tabletPressEvent(static_cast<QTabletEvent*>(event));
            break;
        case QEvent::TabletRelease:
            tabletReleaseEvent(static_cast<QTabletEvent*>(event));
            break;
        // Events such as paint and resize must reach the canvas. Their accept flag says nothing
        // here, since Qt creates events with it set, so returning the flag would swallow them.
        default:
            return false;
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s: %s\n", e.getWhere().c_str(), e.getWhat().c_str());
        // False even if the handler accepted the event before it threw.
        return false;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
    // True stops the event before the canvas and before filters that have not run yet.
    return event->isAccepted();
}
