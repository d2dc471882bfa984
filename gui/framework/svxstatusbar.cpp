/*
 * Turns progress reports into a status message and a percentage, and forces the repaint itself
 * because the computation keeps the event loop from running. Reports that would not change the bar
 * are dropped early, and finishing resets the bar for the next computation.
 */
#include "gui/framework/svxstatusbar.h"

#include <algorithm>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStatusBar>

namespace {

QString text(const std::string& message)
{
    return QString::fromLatin1(message.data(), static_cast<qsizetype>(message.size()));
}

// Repaints what changed without running the event loop.
void deliverPostedEvents()
{
    // Null and 0 stand for every receiver and every event type. No new input is fetched from the
    // window system, so a click cannot start something in the middle of the computation.
    QCoreApplication::sendPostedEvents(nullptr, 0);
}

} // namespace

SVXStatusBar::SVXStatusBar(QWidget* parent) : QFrame(parent), messages_(new QStatusBar(this)), bar_(new QProgressBar(this))
{
    messages_->setSizeGripEnabled(false);
    bar_->setFixedWidth(150);
    bar_->setRange(0, 100);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    layout->addWidget(messages_);
    layout->addWidget(bar_);
}

int SVXStatusBar::percentage(unsigned int done, unsigned int total)
{
    // For example 1 of 3 gives 33.3 and so 33, while 5 of 2 gives 250, bounded to 101.
    const float ratio = static_cast<float>(done) / static_cast<float>(total);
    // Out of the bars' range either way; the bound keeps the conversion defined.
    return static_cast<int>(std::min(ratio * 100.0f, 101.0f));
}

void SVXStatusBar::subjectProgressed(unsigned int done, unsigned int total)
{
    if (total == 0) return;
    const int value = percentage(done, total);
    // Saves a repaint per step: many thousands of steps cause about a hundred. A value of 101 is
    // outside the range, so setValue() ignores it.
    if (value == bar_->value()) return;
    bar_->setValue(value);
    deliverPostedEvents();
}

void SVXStatusBar::subjectProgressed(const std::string& message)
{
    messages_->showMessage(text(message));
    deliverPostedEvents();
}

void SVXStatusBar::subjectFinished(const std::string& message)
{
    if (message.empty())
        messages_->clearMessage();
    else
        messages_->showMessage(text(message), 2000);
    // After reset() the bar's value is -1, below the range, so a following report of 0 percent
    // counts as a change and is shown.
    bar_->reset();
    deliverPostedEvents();
}
