#ifndef GUI_FRAMEWORK_SVXPROGRESSDIALOG_H
#define GUI_FRAMEWORK_SVXPROGRESSDIALOG_H

#include <string>

#include <QtWidgets/QProgressDialog>

#include "foundation/progressmonitor.h"

// A modal progress dialog for a computation on the GUI thread. Each progress runs
// the event loop, user input included, so that its Cancel button can stop the
// computation reporting at that moment. Its owner closes it.
class SVXProgressDialog : public QProgressDialog, public ProgressMonitor
{
    Q_OBJECT

public:
    SVXProgressDialog();

    void subjectProgressed(unsigned int done, unsigned int total) override;
    void subjectProgressed(const std::string& message) override;
    using ProgressMonitor::subjectProgressed;

private slots:
    void cancelCurrentSubject();
};

#endif
