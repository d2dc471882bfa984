/*
 * Wraps the life of the Qt application so that errors end in a report and not in a crash.
 * prepare() sets up global state, run() opens the files, loops and saves, and shutDown() clears
 * windows before stacks. Event handlers that throw are caught in notify(), while errors outside
 * the loop are caught in run().
 */
#include "gui/shell/svxapplication.h"

#include <clocale>
#include <iostream>
#include <locale>
#include <sstream>

#include <QtWidgets/QMessageBox>

#include "foundation/exception.h"
#include "gui/framework/svxpluginserver.h"
#include "gui/framework/svxpreferences.h"
#include "gui/framework/svxsettings.h"
#include "gui/framework/svxstackserver.h"
#include "gui/shell/svxrootsliceeditwidgetmediator.h"
#include "gui/shell/svxrootwindow.h"

SVXApplication::SVXApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// Rethrows the error to find its type, so the pointer must not be null. For an Exception the
// stream gets the full report but the caller only the shorter getWhat() text; in the other cases
// both get the same.
std::string SVXApplication::report(std::exception_ptr error, std::ostream& out)
{
    std::string text;
    out << "*** Exception ***" << std::endl;
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        std::ostringstream report;
        report << e;
        text = report.str();
        out << text << std::endl;
        text = e.getWhat();
    } catch (const std::exception& e) {
        text = e.what();
        out << text << std::endl;
    } catch (...) {
        text = "No details available";
        out << text << std::endl;
    }
    return text;
}

bool SVXApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Qt does not support exceptions passing through its event loop, so they stop here. The
        // box runs a loop of its own, whose events come through notify() again.
        const std::string text = report(std::current_exception(), std::cout);
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(text), QMessageBox::Ok,
                        activeWindow());
        // Keeps a message containing markup characters from being interpreted as rich text.
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return false;
    }
}

void SVXApplication::prepare()
{
    // Names come first, because a QSettings created without arguments derives its storage place
    // from them.
    QCoreApplication::setOrganizationName(QStringLiteral("KOLM"));
    QCoreApplication::setApplicationName(QStringLiteral("Serivo"));
    SVXSettings::settings.load();
    SVXPreferences::load();
    SVXPluginServer::pluginServer.loadPlugins();
    connect(qApp, &QGuiApplication::lastWindowClosed, qApp, &QCoreApplication::quit);
    // The application object took the environment's locale; numbers stay classic.
    std::setlocale(LC_ALL, "C");
    // Affects streams created from here on, so that 1.5 is written with a point whatever the
    // user's language.
    std::locale::global(std::locale::classic());
}

int SVXApplication::run(const std::vector<std::string>& files)
{
    int status = 0;
    try {
        // The pointer is not kept; shutDown() finds the window among the top-level widgets.
        auto* window = new SVXRootWindow;
        for (const std::string& file : files) window->startupOpenStack(file);
        status = QApplication::exec();
    } catch (...) {
        report(std::current_exception(), std::cout);
        status = 1;
    }
    // A separate try block: settings are saved even after an error above, and a failed save still
    // reaches shutDown().
    try {
        SVXSettings::settings.save();
        SVXPreferences::save();
    } catch (...) {
        report(std::current_exception(), std::cout);
        status = 1;
    }
    shutDown();
    return status;
}

void SVXApplication::shutDown()
{
    // Collected first: a window takes its overview, another top-level widget, along.
    std::vector<SVXRootWindow*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<SVXRootWindow*>(widget)) windows.push_back(window);
    for (SVXRootWindow* window : windows) delete window;
    // Stacks go from the last to the first, with three at indices 2, 1 and 0. The loop relies on
    // removeStack() lowering the count.
    while (SVXStackServer::stackServer.getNumStacks() > 0)
        SVXStackServer::stackServer.removeStack(
            *SVXStackServer::stackServer.getStack(SVXStackServer::stackServer.getNumStacks() - 1));
    SVXRootSliceEditWidgetMediator::shutdownImageServer();
}
