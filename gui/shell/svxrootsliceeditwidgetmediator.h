#ifndef GUI_SHELL_SVXROOTSLICEEDITWIDGETMEDIATOR_H
#define GUI_SHELL_SVXROOTSLICEEDITWIDGETMEDIATOR_H

#include "gui/views/svxsliceeditwidgetmediator.h"

class SVXImageServer;
class SVXRootSliceEditWidget;

// The slice edit behaviour with the image server that every main window shares, so
// that a slice shown in several windows and their overviews is read and reduced once.
class SVXRootSliceEditWidgetMediator : public SVXSliceEditWidgetMediator
{
    Q_OBJECT

public:
    explicit SVXRootSliceEditWidgetMediator(SVXRootSliceEditWidget& widget);

    // The slice edit set-up, then the shared server given to the widget.
    void initialize() override;

    // The shared server (default base size, unused images deleted), made on first use.
    static SVXImageServer& sharedImageServer();
    // Cancels every image the shared server serves, joins its threads and deletes
    // it. Called once the views are gone and before the application object is; a
    // later use makes a new server.
    static void shutdownImageServer();

private:
    static SVXImageServer* __imageServer;
};

#endif
