#ifndef GUI_SHELL_SVXAPPLICATION_H
#define GUI_SHELL_SVXAPPLICATION_H

#include <exception>
#include <iosfwd>
#include <string>
#include <vector>

#include <QtWidgets/QApplication>

// The application object. No error crosses its event delivery: one that a handler
// lets through is reported on standard output, shown in a box, and the application
// goes on with its windows and stacks.
class SVXApplication : public QApplication
{
    Q_OBJECT

public:
    SVXApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // "*** Exception ***" and the error's report: an Exception's own report, a
    // standard exception's message, or "No details available". Returns the text to
    // show the user.
    static std::string report(std::exception_ptr error, std::ostream& out);

    // The whole life of the process after the application object: the main window,
    // the stacks named by the arguments, the event loop, then the settings and
    // preferences saved and every window, stack and shared image server gone.
    // The loop's status, or 1 after an error, which is reported.
    static int run(const std::vector<std::string>& files);
    // The process-wide state of start-up: organisation and application names,
    // settings, preferences, plugins, quitting with the last window, the "C" locale.
    static void prepare();
    // Every main window destroyed, every open stack deleted, the shared image server
    // emptied.
    static void shutDown();
};

#endif
