/*
 * Turns a held space bar into a panning mode: the key press activates the delegate, a left-button
 * or pen drag shifts the view origin, the key release ends it. Mouse and tablet share press() and
 * move(), which pass the last position along in lastPoint_.
 */
#include "gui/views/svximagewidgetmediatorpandelegate.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPointingDevice>
#include <QtGui/QTabletEvent>
#include <QtWidgets/QApplication>

#include "gui/views/svximagewidgetcanvas.h"
#include "gui/views/svximagewidgetmediator.h"

namespace {

// A hovering pen reports zero pressure and does not count as down; neither does the eraser end.
bool penDown(const QTabletEvent* event)
{
    return event->pointerType() == QPointingDevice::PointerType::Pen && event->pressure() > 0;
}

} // namespace

SVXImageWidgetMediatorPanDelegate::SVXImageWidgetMediatorPanDelegate(SVXImageWidgetMediator& mediator)
    : SVXImageWidgetMediatorDelegate(mediator), lastPoint_(0, 0)
{
    // Has no effect until activation, as anyEvent() needs both flags.
    setBlocking(true);
}

void SVXImageWidgetMediatorPanDelegate::keyPressEvent(QKeyEvent* event)
{
    if (!isActive() && !getCanvas().isBestFitMode() && event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        QApplication::setOverrideCursor(Qt::OpenHandCursor);
        activate();
        event->accept();
    } else {
        event->ignore();
    }
}

void SVXImageWidgetMediatorPanDelegate::keyReleaseEvent(QKeyEvent* event)
{
    if (!isActive()) {
        event->ignore();
        return;
    }
    // A held key can produce auto-repeated releases; without the test the first of them would end
    // the panning.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        QApplication::restoreOverrideCursor();
        deactivate();
    }
    event->accept();
}

void SVXImageWidgetMediatorPanDelegate::press(const QPoint& position) { lastPoint_ = position; }

void SVXImageWidgetMediatorPanDelegate::move(const QPoint& position)
{
    SVXImageWidgetCanvas& canvas = getCanvas();
    // With the last point (100, 50) and the new one (110, 45), (10, -5) is added to the origin.
    getMediator().setViewOrigin(canvas.getViewOrigin() + (position - lastPoint_));
    getMediator().notifyViewChange();
    // The next move measures from here; otherwise the distance already covered would be added
    // again.
    lastPoint_ = position;
}

void SVXImageWidgetMediatorPanDelegate::mousePressEvent(QMouseEvent* event)
{
    if (isActive() && event->buttons() == Qt::LeftButton) press(event->position().toPoint());
    anyEvent(event);
}

void SVXImageWidgetMediatorPanDelegate::mouseMoveEvent(QMouseEvent* event)
{
    if (isActive() && event->buttons() == Qt::LeftButton) move(event->position().toPoint());
    anyEvent(event);
}

void SVXImageWidgetMediatorPanDelegate::tabletPressEvent(QTabletEvent* event)
{
    if (isActive() && penDown(event)) press(event->position().toPoint());
    anyEvent(event);
}

void SVXImageWidgetMediatorPanDelegate::tabletMoveEvent(QTabletEvent* event)
{
    if (isActive() && penDown(event)) move(event->position().toPoint());
    anyEvent(event);
}
