/*
 * Two child controls hold the value between them, with no copy kept here. A user's change in one
 * runs setValue, which brings the other into line, and is then passed on as valueChanged.
 */
#include "gui/framework/qinputbox.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

QInputBox::QInputBox(const QString& label, QWidget* parent, int minimum, int maximum, const QString& suffix)
    : QWidget(parent), slider_(new QSlider(Qt::Horizontal, this)), spinBox_(new QSpinBox(this))
{
    slider_->setRange(minimum, maximum);
    slider_->setPageStep(1);
    slider_->setMinimumWidth(100);
    spinBox_->setRange(minimum, maximum);
    spinBox_->setSingleStep(1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(label, this));
    layout->addWidget(slider_);
    layout->addWidget(spinBox_);
    layout->addWidget(new QLabel(suffix, this));

    // The other control follows first, so that listeners of valueChanged read the
    // new value from either.
    connect(slider_, &QSlider::valueChanged, this, &QInputBox::setValue);
    connect(spinBox_, &QSpinBox::valueChanged, this, &QInputBox::setValue);
    connect(slider_, &QSlider::valueChanged, this, &QInputBox::valueChanged);
    connect(spinBox_, &QSpinBox::valueChanged, this, &QInputBox::valueChanged);
}

int QInputBox::getValue() const
{
    return slider_->value();
}

void QInputBox::setMinimum(int minimum)
{
    // Raising the minimum above the current value makes Qt move the value: 3 becomes 5 in both
    // controls when the minimum becomes 5, and the blockers keep that silent.
    const QSignalBlocker s(slider_), b(spinBox_);
    slider_->setMinimum(minimum);
    spinBox_->setMinimum(minimum);
}

void QInputBox::setMaximum(int maximum)
{
    const QSignalBlocker s(slider_), b(spinBox_);
    slider_->setMaximum(maximum);
    spinBox_->setMaximum(maximum);
}

void QInputBox::setValue(int value)
{
    // Without the blockers, updating the second control would emit again and report one user
    // change twice. They end with this call, so the signal that triggered it still reaches
    // valueChanged.
    const QSignalBlocker s(slider_), b(spinBox_);
    slider_->setValue(value);
    spinBox_->setValue(value);
}
