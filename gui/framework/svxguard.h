#ifndef GUI_FRAMEWORK_SVXGUARD_H
#define GUI_FRAMEWORK_SVXGUARD_H

#include <exception>

#include <QtCore/QString>

#include "foundation/exception.h"
#include "gui/framework/svxeventclient.h"

class QStatusBar;
class QWidget;

// Runs a slot, command or timer handler so that no error crosses the Qt event loop:
// an Exception or std::exception it raises is shown, its what text and a file error's
// file, in an "Error" box or in the status bar, and an event batch that the handler
// opened and left open is closed. Histories' steps are closed by SVXActionStepGuard.
class SVXGuard
{
public:
    SVXGuard() = delete;

    // Whether the handler ran through; on an error, the "Error" box over the parent.
    template <class Handler>
    static bool run(QWidget* parent, Handler&& handler)
    {
        return guarded(handler, [parent](const QString& text) { showBox(parent, text); });
    }
    // The same, the error shown in the status bar.
    template <class Handler>
    static bool run(QStatusBar& bar, Handler&& handler)
    {
        return guarded(handler, [&bar](const QString& text) { showStatus(bar, text); });
    }

    // The what text, and for a file error a second line naming the file.
    static QString errorText(const Exception& e);
    static QString errorText(const std::exception& e);

private:
    template <class Handler, class Show>
    static bool guarded(Handler& handler, Show show)
    {
        const bool batchWasOpen = SVXEventClient::eventBatchEnabled();
        QString text;
        try {
            handler();
            return true;
        } catch (const Exception& e) {
            text = errorText(e);
        } catch (const std::exception& e) {
            text = errorText(e);
        }
        closeBatch(batchWasOpen);
        show(text);
        return false;
    }

    static void closeBatch(bool wasOpen);
    static void showBox(QWidget* parent, const QString& text);
    static void showStatus(QStatusBar& bar, const QString& text);
};

#endif
