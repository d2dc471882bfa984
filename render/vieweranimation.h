#ifndef RENDER_VIEWERANIMATION_H
#define RENDER_VIEWERANIMATION_H

#include <vector>

#include <QtCore/QObject>

template <class T>
class PainterGL;
class QTimer;

// Shows a window of step-size painters of a list at a time, moving it at each tick of
// a timer: round the list when circular, else back and forth. Only the shape viewer
// painters of the list are shown or hidden, through their proxies' visibility.
class ViewerAnimation : public QObject
{
    Q_OBJECT

public:
    // Stopped, step size 2, not circular, 50 ms.
    ViewerAnimation();
    ~ViewerAnimation() override;

    // The visibilities are left as they are.
    void setPainters(std::vector<PainterGL<float>*>& painters);
    void setCircular(bool circular) { circular_ = circular; }
    bool isCircular() const { return circular_; }
    void setStepSize(int size) { stepSize_ = size; }
    int getStepSize() const { return stepSize_; }
    // Milliseconds; a running timer takes a new value at once.
    void setTimeout(int timeout);
    int getTimeout() const { return timeout_; }
    bool isRunning() const;
    // Stops, or starts again from the first painter going forward.
    void toggle();

signals:
    void currentIndexChanged(int index);

private slots:
    void makeOneStep();
    void setCurrentIndex(int index);

private:
    std::vector<PainterGL<float>*> painters_;
    int currentIndex_;
    bool forward_;
    int stepSize_;
    bool circular_;
    int timeout_;
    QTimer* timer_;
};

#endif
