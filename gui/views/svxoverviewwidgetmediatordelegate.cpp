/*
 * Turns left-button events on the overview canvas into requests to move the rectangle, with a set
 * dragPoint_ marking a drag in progress. Events that belong to no drag go on to the base delegate.
 */
#include "gui/views/svxoverviewwidgetmediatordelegate.h"

#include <QtGui/QMouseEvent>

#include "gui/views/svxoverviewwidgetcanvas.h"
#include "gui/views/svxoverviewwidgetmediator.h"

SVXOverviewWidgetMediatorDelegate::SVXOverviewWidgetMediatorDelegate(SVXOverviewWidgetMediator& mediator)
    : SVXImageWidgetMediatorDelegate(mediator), overview_(&mediator)
{
}

void SVXOverviewWidgetMediatorDelegate::mousePressEvent(QMouseEvent* event)
{
    SVXOverviewWidgetCanvas& canvas = overview_->getCanvas();
    const QPoint p = canvas.convertToImagePosition(event->position().toPoint());
    if (isActive() && event->buttons() == Qt::LeftButton && canvas.getLocalView().contains(p)) {
        dragPoint_ = p;
        event->accept();
        return;
    }
    SVXImageWidgetMediatorDelegate::mousePressEvent(event);
}

void SVXOverviewWidgetMediatorDelegate::mouseMoveEvent(QMouseEvent* event)
{
    if (isActive() && event->buttons() == Qt::LeftButton && dragPoint_) {
        SVXOverviewWidgetCanvas& canvas = overview_->getCanvas();
        const QPoint p = canvas.convertToImagePosition(event->position().toPoint());
        overview_->localViewChange(canvas.getLocalView().translated(p - *dragPoint_));
        // The next step is measured from here: a drag from (10, 10) to (13, 10) and on to (15, 10)
        // asks for shifts of 3 and then 2.
        dragPoint_ = p;
        event->accept();
        return;
    }
    SVXImageWidgetMediatorDelegate::mouseMoveEvent(event);
}

void SVXOverviewWidgetMediatorDelegate::mouseReleaseEvent(QMouseEvent* event)
{
    // On a release, button() names the button let go, which buttons() no longer contains.
    if (isActive() && event->button() == Qt::LeftButton && dragPoint_) {
        dragPoint_.reset();
        event->accept();
        return;
    }
    SVXImageWidgetMediatorDelegate::mouseReleaseEvent(event);
}
