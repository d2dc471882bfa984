/*
 * Advances three view angles by one motion step in randomly reversing directions and publishes the
 * new rotation.
 */
#include "render/viewerrandommotion.h"

ViewerRandomMotion::ViewerRandomMotion() : directions_(3)
{
    directions_.fill(1);
}

ViewerRandomMotion::~ViewerRandomMotion() = default;

void ViewerRandomMotion::step()
{
    for (int i = 0; i < 3; ++i)
        if (generator_.uniformLF() < 0.001) directions_[i] = -directions_[i];
    for (int i = 0; i < 3; ++i) {
        // In 64 bits: the least int times -1 does not fit in an int.
        float angle = rotation_[i] + static_cast<float>(static_cast<long long>(angle_) * directions_[i]);
        // With angle 170 and a step of 20, 190 becomes -170; exactly 180 or -180 stays.
        if (angle > 180.0f)
            angle -= 360.0f;
        else if (angle < -180.0f)
            angle += 360.0f;
        rotation_[i] = angle;
    }
    emit rotationChanged(rotation_);
}
