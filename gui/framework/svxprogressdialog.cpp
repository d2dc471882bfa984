/*
 * Shows the progress of a computation and lets the user cancel it. Each report updates the bar or
 * the text and then runs pending events, which is when a click on Cancel gets through to
 * cancelCurrentSubject().
 */
#include "gui/framework/svxprogressdialog.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLabel>

#include "foundation/progresssubject.h"
#include "gui/framework/svxstatusbar.h"

SVXProgressDialog::SVXProgressDialog() : QProgressDialog(nullptr)
{
    // Progress texts may name files: never rich text.
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    setLabel(label);
    setRange(0, 100);
    setModal(true);
    // No waiting time before the dialog may appear.
    setMinimumDuration(0);
    connect(this, &QProgressDialog::canceled, this, &SVXProgressDialog::cancelCurrentSubject);
}

void SVXProgressDialog::subjectProgressed(unsigned int done, unsigned int total)
{
    // A total of zero has no percentage: the bar stays put, but events still run.
    if (total != 0) setValue(SVXStatusBar::percentage(done, total));
    QCoreApplication::processEvents();
}

void SVXProgressDialog::subjectProgressed(const std::string& message)
{
    setLabelText(QString::fromLatin1(message.data(), static_cast<qsizetype>(message.size())));
    QCoreApplication::processEvents();
}

void SVXProgressDialog::cancelCurrentSubject()
{
    // Cancel may be pressed while no computation is reporting.
    if (hasSubject()) currentSubject()->cancel();
}
