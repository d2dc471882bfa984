/*
 * Drives a view motion by a timer whose timeouts call the derived class's step(), while the
 * setRotation slots replace the rotation that the step turns.
 */
#include "render/viewermotion.h"

#include <QtCore/QTimer>

#include "stack/pose.h"

ViewerMotion::ViewerMotion() : timer_(new QTimer(this)), angle_(1), timeout_(50), rotation_(3)
{
    rotation_.setZeros();
    connect(timer_, &QTimer::timeout, this, &ViewerMotion::step);
}

ViewerMotion::~ViewerMotion() = default;

void ViewerMotion::setActive(bool on)
{
    // A running timer is not started again, which would begin its interval afresh.
    if (!on)
        timer_->stop();
    else if (!timer_->isActive())
        timer_->start(timeout_);
}

bool ViewerMotion::isActive() const
{
    return timer_->isActive();
}

void ViewerMotion::toggle()
{
    setActive(!isActive());
}

void ViewerMotion::setTimeout(int timeout)
{
    if (timeout == timeout_) return;
    timeout_ = timeout;
    if (timer_->isActive()) timer_->setInterval(timeout_);
}

void ViewerMotion::setRotation(const Vector<float>& rotation)
{
    // Emits nothing, so motions connected to each other do not echo.
    for (int i = 0; i < 3 && i < rotation.getSize(); ++i) rotation_[i] = rotation[i];
}

void ViewerMotion::setRotation(const Pose& pose)
{
    setRotation(pose.getRotation());
}
