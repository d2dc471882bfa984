#ifndef RENDER_VIEWERMOTION_H
#define RENDER_VIEWERMOTION_H

#include <QtCore/QObject>

#include "linalg/vorlavector.h"

class Pose;
class QTimer;

// A motion of the view: at each tick of its timer a step turns its copy of the view
// rotation and publishes the new one. The rotation it starts from comes in through
// the slots.
class ViewerMotion : public QObject
{
    Q_OBJECT

public:
    // Idle, 1 degree every 50 ms, rotation (0, 0, 0).
    ViewerMotion();
    ~ViewerMotion() override;

    void setActive(bool on);
    bool isActive() const;
    void toggle();
    void setAngle(int angle) { angle_ = angle; }
    int getAngle() const { return angle_; }
    // Milliseconds; a running timer takes a new value at once.
    void setTimeout(int timeout);
    int getTimeout() const { return timeout_; }
    const Vector<float>& getRotation() const { return rotation_; }

signals:
    void rotationChanged(const Vector<float>& rotation);

public slots:
    void setRotation(const Vector<float>& rotation);
    void setRotation(const Pose& pose);

protected slots:
    virtual void step() = 0;

protected:
    QTimer* timer_;
    int angle_;
    int timeout_;
    Vector<float> rotation_;
};

#endif
