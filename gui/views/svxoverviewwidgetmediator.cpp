/*
 * Fits the slice into a fixed square canvas and carries the main view's rectangle both ways:
 * setLocalView() brings it in to be drawn, localViewChange() sends a dragged one out through the
 * widget.
 */
#include "gui/views/svxoverviewwidgetmediator.h"

#include "gui/framework/svxeventserver.h"
#include "gui/views/svxoverviewwidget.h"
#include "gui/views/svxoverviewwidgetcanvas.h"
#include "gui/views/svxoverviewwidgetmediatordelegate.h"

SVXOverviewWidgetMediator::SVXOverviewWidgetMediator(SVXOverviewWidget& widget)
    : SVXSliceWidgetMediator(widget), delegate_(nullptr)
{
}

SVXOverviewWidgetMediator::~SVXOverviewWidgetMediator()
{
    SVXEventServer::detach(*this);
    // delegate_ stays null until initialize() has run, so the destructor must allow for a mediator
    // that was never initialized.
    if (delegate_ && delegate_->isActive()) delegate_->deactivate();
}

SVXOverviewWidget& SVXOverviewWidgetMediator::getWidget()
{
    return dynamic_cast<SVXOverviewWidget&>(SVXImageWidgetMediator::getWidget());
}

SVXOverviewWidgetCanvas& SVXOverviewWidgetMediator::getCanvas()
{
    return dynamic_cast<SVXOverviewWidgetCanvas&>(SVXImageWidgetMediator::getCanvas());
}

void SVXOverviewWidgetMediator::initialize()
{
    getWidget().setScrollBarVisible(false);
    SVXOverviewWidgetCanvas& canvas = getCanvas();
    canvas.setBestFitMode(true, true);
    canvas.setFixedSize(256, 256);
    delegate_ = new SVXOverviewWidgetMediatorDelegate(*this);
    delegate_->activate();
    SVXSliceWidgetMediator::initialize();
}

void SVXOverviewWidgetMediator::setLocalView(const QRect& view)
{
    getCanvas().setLocalView(view);
    // The setter only stores the rectangle; without this call the old outline would stay until
    // something else repainted the overlay.
    getCanvas().updateOverlay();
}

void SVXOverviewWidgetMediator::localViewChange(const QRect& view) { getWidget().notifyLocalViewChange(view); }
