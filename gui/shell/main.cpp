/*
 * Starts the process: sets the OpenGL format, creates the application object, prepares the global
 * state, tells the root mediator how to open the other tools, and hands the file arguments to the
 * run loop. The openers are callbacks set before run(), which creates the main window.
 */
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <QtGui/QSurfaceFormat>

#include "gui/analysis/svxanalysiswindow.h"
#include "gui/analysis/svxspatialanalysisplugin.h"
#include "gui/analysis/svxspotextractionprocess.h"
#include "gui/framework/svxpreferences.h"
#include "gui/framework/svxsettings.h"
#include "gui/normalisation/svxfusionwindow.h"
#include "gui/registration/svxregistrationwindow.h"
#include "gui/rendering/svxrenderingwindow.h"
#include "gui/shell/svxapplication.h"
#include "gui/shell/svxrootmediator.h"

// serivo [stack.sdf ...]: the main window, opening the given stack files in order.
int main(int argc, char** argv)
{
    // The image views draw with fixed-function OpenGL: a compatibility-profile
    // context for every view, chosen before the application object exists.
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    QSurfaceFormat::setDefaultFormat(format);

    // Declared outside the try block so that the handler can tell whether construction succeeded.
    std::unique_ptr<SVXApplication> application;
    int status = 0;
    try {
        application = std::make_unique<SVXApplication>(argc, argv);
        SVXApplication::prepare();
        // The returned pointer can be dropped, as the window deletes itself when closed.
        SVXRootMediator::setRenderingOpener([](SVXStack& stack) { SVXRenderingWindow::openWindow(stack); });
        SVXRootMediator::setRegistrationOpener([](SVXStack& stack) { SVXRegistrationWindow::open(stack); });
        SVXRootMediator::setSpotExtractionOpener([](Stack& stack, SVXSliceEditWidgetCanvas& canvas) {
            SVXSpotExtractionProcess process;
            process.setCanvas(canvas);
            process.run(stack);
        });
        SVXRootMediator::setFusionOpener([] { (new SVXFusionWindow)->show(); });
        SVXRootMediator::setAnalysisOpener([](SVXStack& stack) { SVXAnalysisWindow::open(stack); });
        SVXRootMediator::setSpatialAnalysisOpener(&SVXSpatialAnalysisPlugin::runCommand);
        // Read after QApplication has taken its own options out of argc and argv. For "serivo
        // a.sdf b.sdf" the vector holds a.sdf and b.sdf.
        status = SVXApplication::run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (...) {
        SVXApplication::report(std::current_exception(), std::cout);
        status = 1;
        // Without an application object there are no widgets to clear up, so shutDown() is
        // skipped.
        if (application) SVXApplication::shutDown();
    }
    application.reset();
    return status;
}
