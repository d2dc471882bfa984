/*
 * Specialises the slice view as a small tool window by supplying its own canvas and mediator
 * through the two factory methods. A rectangle set from outside goes to the mediator, and a
 * changed one leaves as a signal carrying its top-left corner.
 */
#include "gui/views/svxoverviewwidget.h"

#include <QtGui/QCloseEvent>

#include "gui/views/svxoverviewwidgetcanvas.h"
#include "gui/views/svxoverviewwidgetmediator.h"

SVXOverviewWidget::SVXOverviewWidget() : SVXSliceWidget(nullptr)
{
    setWindowTitle(QStringLiteral("Overview"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
}

SVXImageWidgetCanvas* SVXOverviewWidget::newCanvas() { return new SVXOverviewWidgetCanvas(this); }

SVXImageWidgetMediator* SVXOverviewWidget::newMediator() { return new SVXOverviewWidgetMediator(*this); }

void SVXOverviewWidget::initialize()
{
    SVXImageWidget::initialize();
    // Its owner deletes it: a close never does.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setActionsEnabled(false);
    setFixedSize(minimumSizeHint());
}

SVXOverviewWidgetMediator& SVXOverviewWidget::getMediator()
{
    // The cast relies on newMediator(); a mediator of another type would make it throw
    // std::bad_cast.
    return dynamic_cast<SVXOverviewWidgetMediator&>(SVXImageWidget::getMediator());
}

SVXOverviewWidgetCanvas& SVXOverviewWidget::getCanvas()
{
    return dynamic_cast<SVXOverviewWidgetCanvas&>(SVXImageWidget::getCanvas());
}

void SVXOverviewWidget::clear()
{
    SVXImageWidget::clear();
    hide();
}

void SVXOverviewWidget::setLocalView(QRect view) { getMediator().setLocalView(view); }

void SVXOverviewWidget::notifyLocalViewChange(const QRect& view) { emit localViewOriginChanged(view.topLeft()); }

void SVXOverviewWidget::closeEvent(QCloseEvent* event)
{
    // Refusing the event keeps the window from closing, so it is hidden explicitly. Unlike
    // clear(), this path also emits hidden().
    event->ignore();
    hide();
    emit hidden();
}
