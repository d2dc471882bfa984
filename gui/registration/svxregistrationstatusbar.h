/*
 * Declares the status bar that serves as monitor for the canvas and the mediator. Progress arrives
 * through the two subjectProgressed overloads, one for counts and one for text, and the slots
 * offer direct access.
 */
#ifndef GUI_REGISTRATION_SVXREGISTRATIONSTATUSBAR_H
#define GUI_REGISTRATION_SVXREGISTRATIONSTATUSBAR_H

#include <string>

#include <QtWidgets/QFrame>

#include "foundation/progressmonitor.h"

class QProgressBar;
class QStatusBar;

// The message area and progress bar of the registration window. Messages are
// painted at once, without running pending events.
class SVXRegistrationStatusBar : public QFrame, public ProgressMonitor
{
    Q_OBJECT

public:
    explicit SVXRegistrationStatusBar(QWidget* parent = nullptr);
    ~SVXRegistrationStatusBar() override;

    void subjectProgressed(unsigned int done, unsigned int total) override;
    void subjectProgressed(const std::string& text) override;

    // The mediator hands this to its error guard, so errors and progress texts share one place.
    QStatusBar& messageArea() const { return *messages_; }
    QProgressBar& progressBar() const { return *progress_; }

public slots:
    void message(const QString& text);
    void message(const QString& text, int milliseconds);
    void initProgressBar(int steps);
    void hideProgressBar();
    void makeProgressBarStep();

private:
    QStatusBar* messages_;
    QProgressBar* progress_;
};

#endif
