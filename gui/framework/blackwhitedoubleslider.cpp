/*
 * A press picks a handle, moves turn the pointer's column into levels, and a release lets go. The
 * two drag flags carry the choice between these events, and a press sets at most one of them. Hit
 * testing, collision checks and painting all place a handle through centre(), so they agree on its
 * pixel.
 */
#include "gui/framework/blackwhitedoubleslider.h"

#include <algorithm>

#include <QtCore/QPoint>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

BlackWhiteDoubleSlider::BlackWhiteDoubleSlider(QWidget* parent)
    : QFrame(parent), white_(1.0f), black_(0.0f), draggingBlack_(false), draggingWhite_(false)
{
    setFixedSize(100, 10);
}

void BlackWhiteDoubleSlider::reset()
{
    black_ = 0.0f;
    white_ = 1.0f;
    repaint();
    emit valuesChanged(black_, white_);
}

// At height 10 the radius is 5, so level 0.5 centres the handle at (50, 5); the point (53, 9)
// gives 9 + 16 = 25 and still hits.
bool BlackWhiteDoubleSlider::withinCursor(const QPoint& point, float level) const
{
    const int r = radius();
    const int dx = centre(level) - point.x();
    const int dy = r - point.y();
    return dx * dx + dy * dy <= r * r;
}

void BlackWhiteDoubleSlider::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Where the handles overlap, the black one gets the press.
    if (withinCursor(at, black_))
        draggingBlack_ = true;
    else if (withinCursor(at, white_))
        draggingWhite_ = true;
}

void BlackWhiteDoubleSlider::mouseMoveEvent(QMouseEvent* event)
{
    const int w = width();
    const float fw = static_cast<float>(w);
    int x = std::clamp(event->position().toPoint().x(), 0, w);
    if (draggingBlack_) {
        // Leaves white a pixel to move to: a drag to 100 is held at 99, giving black 0.99 and
        // pushing white to 1.
        x = std::min(x, w - 1);
        black_ = static_cast<float>(x) / fw;
        if (centre(white_) <= x) white_ = static_cast<float>(x + 1) / fw;
    } else if (draggingWhite_) {
        x = std::max(x, 1);
        white_ = static_cast<float>(x) / fw;
        if (centre(black_) >= x) black_ = static_cast<float>(x - 1) / fw;
    }
    repaint();
    emit valuesChanged(black_, white_);
}

void BlackWhiteDoubleSlider::mouseReleaseEvent(QMouseEvent*)
{
    draggingBlack_ = false;
    draggingWhite_ = false;
}

void BlackWhiteDoubleSlider::mouseDoubleClickEvent(QMouseEvent*)
{
    reset();
}

void BlackWhiteDoubleSlider::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    const int r = radius();
    QPainter painter(this);

    QLinearGradient gradient(0, r, w, r);
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, Qt::white);
    painter.setBrush(gradient);
    painter.drawRect(0, 0, w - 2, h - 2);

    const auto handle = [&](float level, const QColor& outline, const QColor& fill) {
        painter.setPen(outline);
        painter.setBrush(fill);
        painter.drawEllipse(centre(level) - r, 0, 2 * r, 2 * r);
    };
    handle(black_, Qt::white, Qt::black);
    // Drawn last, so white lies on top of an overlapping black handle.
    handle(white_, Qt::black, Qt::white);
}
