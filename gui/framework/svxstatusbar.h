#ifndef GUI_FRAMEWORK_SVXSTATUSBAR_H
#define GUI_FRAMEWORK_SVXSTATUSBAR_H

#include <string>

#include <QtWidgets/QFrame>

#include "foundation/progressmonitor.h"

class QProgressBar;
class QStatusBar;

// A message area and a progress bar that show a computation running on the GUI
// thread. Each change repaints at once, without running the event loop.
class SVXStatusBar : public QFrame, public ProgressMonitor
{
    Q_OBJECT

public:
    explicit SVXStatusBar(QWidget* parent);

    // done of total in percent, truncated, the ratio in single precision; total is
    // not 0. Anything above 101 gives 101.
    static int percentage(unsigned int done, unsigned int total);

    QStatusBar& messageArea() const { return *messages_; }
    QProgressBar& progressBar() const { return *bar_; }

    void subjectFinished(const std::string& message) override;
    void subjectProgressed(const std::string& message) override;
    void subjectProgressed(unsigned int done, unsigned int total) override;
    using ProgressMonitor::subjectFinished;
    using ProgressMonitor::subjectProgressed;

private:
    QStatusBar* messages_;
    QProgressBar* bar_;
};

#endif
