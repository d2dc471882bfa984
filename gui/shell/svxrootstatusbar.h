#ifndef GUI_SHELL_SVXROOTSTATUSBAR_H
#define GUI_SHELL_SVXROOTSTATUSBAR_H

#include <QtCore/QElapsedTimer>
#include <QtCore/QString>
#include <QtWidgets/QFrame>

#include "foundation/progressmonitor.h"

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStatusBar;
class QToolButton;
class SVXSliceEditWidgetStatusBar;

// The status bar of a main window: the current stack and slice with their annotation
// buttons, the messages, the slice view's own bar and a progress bar. As a progress
// monitor it lets the window repaint, but takes no user input, while a subject runs.
class SVXRootStatusBar : public QFrame, public ProgressMonitor
{
    Q_OBJECT

public:
    explicit SVXRootStatusBar(QWidget* parent);

    void setStackAnnotationAction(QAction* action);
    void setSliceAnnotationAction(QAction* action);
    SVXSliceEditWidgetStatusBar& getSliceEditWidgetStatusBar() const { return *sliceEditStatusBar_; }

    void setStack(const QString& name);
    void setSlice(const QString& name);
    void setMessage(const QString& message);
    void setMessage(const QString& message, int milliseconds);

    void subjectStarted(const std::string& message) override;
    void subjectProgressed(const std::string& message) override;
    void subjectProgressed(unsigned int done, unsigned int total) override;
    void subjectFinished(const std::string& message) override;

    QLineEdit& stackField() const { return *stack_; }
    QLineEdit& sliceField() const { return *slice_; }
    QStatusBar& messageArea() const { return *messages_; }
    QProgressBar& progressBar() const { return *progress_; }
    QToolButton& stackAnnotationButton() const { return *stackButton_; }
    QToolButton& sliceAnnotationButton() const { return *sliceButton_; }

private:
    // Lets the window repaint, at most every 100 ms from a subject's start: a quick
    // subject (an image read in a worker thread) costs no repaint of the window.
    void letRepaint();

    QLabel* stackLabel_;
    QLineEdit* stack_;
    QToolButton* stackButton_;
    QLabel* sliceLabel_;
    QLineEdit* slice_;
    QToolButton* sliceButton_;
    QStatusBar* messages_;
    SVXSliceEditWidgetStatusBar* sliceEditStatusBar_;
    QProgressBar* progress_;
    // The text of the last start, cleared by a finish without a text of its own.
    QString started_;
    QElapsedTimer sinceRepaint_;
    // Since the subject started: a task shorter than a glance leaves the bar alone,
    // since every change of it redraws the window.
    QElapsedTimer sinceStart_;
};

#endif
