/*
 * Lays out the bar's fields, buttons, message area and progress bar in one row, and turns the
 * calls of a running subject into messages and a percentage. A start sets two clocks: one spaces
 * the repaints, the other holds the progress bar back for short tasks. Progress calls update the
 * widgets and then let the window repaint; the finish empties the bar and removes what the start
 * wrote.
 */
#include "gui/shell/svxrootstatusbar.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolButton>

#include "gui/views/svxsliceeditwidgetstatusbar.h"
#include "linalg/maths.h"

namespace {

// Milliseconds a task runs before its progress is shown.
constexpr qint64 kQuietStart = 200;

QLineEdit* field(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setFixedWidth(100);
    return edit;
}

QLabel* label(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFixedSize(l->sizeHint());
    return l;
}

} // namespace

SVXRootStatusBar::SVXRootStatusBar(QWidget* parent) : QFrame(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    stackLabel_ = label(QStringLiteral("Stack"), this);
    stack_ = field(this);
    stackButton_ = new QToolButton(this);
    sliceLabel_ = label(QStringLiteral("Slice"), this);
    slice_ = field(this);
    sliceButton_ = new QToolButton(this);
    messages_ = new QStatusBar(this);
    messages_->setSizeGripEnabled(false);
    sliceEditStatusBar_ = new SVXSliceEditWidgetStatusBar(this);
    sliceEditStatusBar_->setSizeGripEnabled(false);
    progress_ = new QProgressBar(this);
    progress_->setFixedWidth(150);
    progress_->setRange(0, 100);

    layout->addWidget(stackLabel_, 0, Qt::AlignVCenter);
    layout->addWidget(stack_, 0, Qt::AlignVCenter);
    layout->addWidget(stackButton_);
    layout->addSpacing(3);
    layout->addWidget(sliceLabel_, 0, Qt::AlignVCenter);
    layout->addWidget(slice_, 0, Qt::AlignVCenter);
    layout->addWidget(sliceButton_);
    layout->addSpacing(5);
    layout->addWidget(messages_);
    layout->addWidget(sliceEditStatusBar_);
    layout->addWidget(progress_);
}

// The button takes its icon, text and enabled state from the action, so it follows the action
// without further calls.
void SVXRootStatusBar::setStackAnnotationAction(QAction* action)
{
    stackButton_->setDefaultAction(action);
}

void SVXRootStatusBar::setSliceAnnotationAction(QAction* action)
{
    sliceButton_->setDefaultAction(action);
}

void SVXRootStatusBar::setStack(const QString& name)
{
    stack_->setText(name);
}

void SVXRootStatusBar::setSlice(const QString& name)
{
    slice_->setText(name);
}

void SVXRootStatusBar::setMessage(const QString& message)
{
    messages_->showMessage(message);
}

void SVXRootStatusBar::setMessage(const QString& message, int milliseconds)
{
    messages_->showMessage(message, milliseconds);
}

// An unstarted clock repaints at once. The clock restarts after the events are handled, so a slow
// repaint does not use up the next interval. User input stays queued meanwhile.
void SVXRootStatusBar::letRepaint()
{
    if (sinceRepaint_.isValid() && sinceRepaint_.elapsed() < 100) return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    sinceRepaint_.start();
}

void SVXRootStatusBar::subjectStarted(const std::string& message)
{
    started_ = QString::fromStdString(message);
    setMessage(started_);
    sinceRepaint_.start();
    sinceStart_.start();
}

void SVXRootStatusBar::subjectProgressed(const std::string& message)
{
    setMessage(QString::fromStdString(message));
    letRepaint();
}

// A zero total is ignored, as it gives no percentage. The product is formed in double, so a large
// count cannot overflow; 2 of 3 gives 67. An unchanged percentage neither redraws nor handles
// events.
void SVXRootStatusBar::subjectProgressed(unsigned int done, unsigned int total)
{
    if (total == 0) return;
    // A reset progress bar holds one less than its minimum, here -1, which serves as the mark that
    // nothing is shown yet.
    const bool shown = progress_->value() != progress_->minimum() - 1;
    // A report after 150 ms is dropped and one after 250 ms shows the bar; once shown, later
    // reports skip this test.
    if (!shown && sinceStart_.isValid() && sinceStart_.elapsed() < kQuietStart) return;
    const int percent = Maths::fround(static_cast<double>(done) * 100.0 / static_cast<double>(total));
    if (percent == progress_->value()) return;
    progress_->setValue(percent);
    letRepaint();
}

void SVXRootStatusBar::subjectFinished(const std::string& message)
{
    sinceStart_.invalidate();
    if (progress_->value() != progress_->minimum() - 1) progress_->reset();
    if (!message.empty())
        setMessage(QString::fromStdString(message), 2000);
    else if (!started_.isEmpty() && messages_->currentMessage() == started_)
        messages_->clearMessage();
    started_.clear();
}
