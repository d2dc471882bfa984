#include "gui/shell/svxrootsliceeditwidgetmediator.h"

#include "gui/framework/svximageserver.h"
#include "gui/shell/svxrootsliceeditwidget.h"

// Made and deleted explicitly: its threads and Qt objects must not outlive the
// application object, as a static destructor would let them.
SVXImageServer* SVXRootSliceEditWidgetMediator::__imageServer = nullptr;

SVXRootSliceEditWidgetMediator::SVXRootSliceEditWidgetMediator(SVXRootSliceEditWidget& widget)
    : SVXSliceEditWidgetMediator(widget)
{
}

void SVXRootSliceEditWidgetMediator::initialize()
{
    SVXSliceEditWidgetMediator::initialize();
    getWidget().setImageServer(sharedImageServer());
}

SVXImageServer& SVXRootSliceEditWidgetMediator::sharedImageServer()
{
    if (!__imageServer) __imageServer = new SVXImageServer;
    return *__imageServer;
}

void SVXRootSliceEditWidgetMediator::shutdownImageServer()
{
    SVXImageServer* server = __imageServer;
    __imageServer = nullptr;
    delete server;
}
