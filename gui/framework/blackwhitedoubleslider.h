#ifndef GUI_FRAMEWORK_BLACKWHITEDOUBLESLIDER_H
#define GUI_FRAMEWORK_BLACKWHITEDOUBLESLIDER_H

#include <QtWidgets/QFrame>

class QMouseEvent;
class QPaintEvent;
class QPoint;

// A 100 x 10 bar with two round handles that set the black and the white level of
// grey images, as fractions of the width. The black handle stays at least one pixel
// left of the white one, pushing it ahead when dragged into it, and the other way
// round. A double click resets both levels.
class BlackWhiteDoubleSlider : public QFrame
{
    Q_OBJECT

public:
    explicit BlackWhiteDoubleSlider(QWidget* parent);

    float blackLevel() const { return black_; }
    float whiteLevel() const { return white_; }

    // Black 0, white 1, repainted and emitted.
    void reset();
    // Whether the point lies on the handle drawn for the level.
    bool withinCursor(const QPoint& point, float level) const;

signals:
    void valuesChanged(float black, float white);

protected slots:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int radius() const { return height() / 2; }
    int centre(float level) const { return static_cast<int>(level * static_cast<float>(width())); }

    float white_;
    float black_;
    bool draggingBlack_;
    bool draggingWhite_;
};

#endif
