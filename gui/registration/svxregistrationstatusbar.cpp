/*
 * Shows the progress and messages of monitored subjects in a bar and a text area. Each report is
 * painted directly, so it appears even while a long loop keeps the event loop waiting.
 */
#include "gui/registration/svxregistrationstatusbar.h"

#include <algorithm>
#include <climits>

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStatusBar>

SVXRegistrationStatusBar::SVXRegistrationStatusBar(QWidget* parent)
    : QFrame(parent), messages_(new QStatusBar(this)), progress_(new QProgressBar(this))
{
    messages_->setSizeGripEnabled(false);
    progress_->setFixedWidth(150);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    layout->addWidget(messages_);
    layout->addWidget(progress_);
}

SVXRegistrationStatusBar::~SVXRegistrationStatusBar() = default;

void SVXRegistrationStatusBar::subjectProgressed(unsigned int done, unsigned int total)
{
    // Compared as long long, so that a large unsigned total does not turn negative. QProgressBar
    // takes int: a total of 3000000000 is capped at INT_MAX.
    if (static_cast<long long>(total) != progress_->maximum())
        progress_->setMaximum(static_cast<int>(std::min<unsigned int>(total, INT_MAX)));
    progress_->setValue(static_cast<int>(std::min<unsigned int>(done, INT_MAX)));
    progress_->repaint();
}

void SVXRegistrationStatusBar::subjectProgressed(const std::string& text) { message(QString::fromStdString(text)); }

void SVXRegistrationStatusBar::message(const QString& text)
{
    messages_->showMessage(text);
    repaint();
}

void SVXRegistrationStatusBar::message(const QString& text, int milliseconds)
{
    // The text disappears after the given time; without a time it stays until replaced or cleared.
    messages_->showMessage(text, milliseconds);
    repaint();
}

// The step count is ignored, as subjectProgressed sets the maximum from its total.
void SVXRegistrationStatusBar::initProgressBar(int)
{
    progress_->reset();
    progress_->show();
}

void SVXRegistrationStatusBar::hideProgressBar() { progress_->reset(); }

// Repaints only; the value moves in subjectProgressed.
void SVXRegistrationStatusBar::makeProgressBarStep() { repaint(); }
