/*
 * Steps an index through a painter list on a timer and makes visible the painters from that index
 * up to the step size. Each tick computes the next index, and setCurrentIndex wraps or reverses it
 * at the ends, updates the visibilities and emits the signal. Direction and index carry over
 * between ticks, and toggle resets both when it starts the timer.
 */
#include "render/vieweranimation.h"

#include <algorithm>
#include <climits>

#include <QtCore/QTimer>

#include "render/shapepaintergl.h"
#include "render/shapeviewerpaintergl.h"

ViewerAnimation::ViewerAnimation()
    : currentIndex_(0), forward_(true), stepSize_(2), circular_(false), timeout_(50), timer_(new QTimer(this))
{
    connect(timer_, &QTimer::timeout, this, &ViewerAnimation::makeOneStep);
}

ViewerAnimation::~ViewerAnimation() = default;

void ViewerAnimation::setPainters(std::vector<PainterGL<float>*>& painters)
{
    painters_ = painters;
}

void ViewerAnimation::setTimeout(int timeout)
{
    if (timeout == timeout_) return;
    timeout_ = timeout;
    if (timer_->isActive()) timer_->setInterval(timeout_);
}

bool ViewerAnimation::isRunning() const
{
    return timer_->isActive();
}

void ViewerAnimation::toggle()
{
    if (timer_->isActive()) {
        timer_->stop();
        return;
    }
    setCurrentIndex(0);
    // Set after the index, because on an empty list that is not circular setCurrentIndex(0) turns
    // the direction backwards.
    forward_ = true;
    timer_->start(timeout_);
}

void ViewerAnimation::makeOneStep()
{
    // In 64 bits, then kept in the range of int: beyond it the step ends the list the same way.
    const long long next = forward_ ? static_cast<long long>(currentIndex_) + stepSize_
                                    : static_cast<long long>(currentIndex_) - stepSize_;
    setCurrentIndex(static_cast<int>(std::clamp<long long>(next, INT_MIN, INT_MAX)));
}

void ViewerAnimation::setCurrentIndex(int index)
{
    const int n = static_cast<int>(painters_.size());
    if (index < n) {
        currentIndex_ = index;
    } else if (circular_) {
        currentIndex_ = 0;
    } else {
        forward_ = false;
        // With 10 painters and step 2, index 8 is followed by 10, which is past the end: the index
        // becomes 8 again and the next tick goes to 6.
        currentIndex_ = n < 2 ? 0 : n - 2;
    }
    // A negative index passed the first test and was stored, so it must be replaced before the
    // window is computed.
    if (index < 0) {
        if (circular_) {
            currentIndex_ = n < 2 ? 0 : n - 1;
        } else {
            forward_ = true;
            currentIndex_ = 0;
        }
    }
    for (int k = 0; k < n; ++k) {
        // Other painters are left alone but still take up a position in the window.
        auto* painter = dynamic_cast<ShapeViewerPainterGL*>(painters_[static_cast<std::size_t>(k)]);
        if (!painter || !painter->getProxy()) continue;
        ShapePainterAttributesGL attributes = painter->getProxy()->getAttributes();
        // The window's end in 64 bits: a huge step size must not wrap.
        const long long end = static_cast<long long>(currentIndex_) + stepSize_;
        attributes.setVisibility(currentIndex_ <= k && k < end);
        painter->getProxy()->setAttributes(attributes);
    }
    emit currentIndexChanged(currentIndex_);
}
