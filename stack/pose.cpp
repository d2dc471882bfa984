/*
 * Holds the viewpoint's defaults, its listing in a stack and the preset views. attach() and
 * detach() pass the pose itself to the stack, so setStack() has to come first. The presets are
 * built by rotated() and differ only in their angles.
 */
#include "stack/pose.h"

#include "foundation/exception.h"
#include "linalg/vorlaarithmetic.h"
#include "stack/stack.h"

Pose::Pose()
    : stack_(nullptr), rotation_(3u), translation_(2u), zoom_(100), ambientLight_(0), diffuseLight_(0),
      specularLight_(0)
{
    rotation_.setZeros();
    translation_.setZeros();
}

void Pose::attach()
{
    if (!stack_) raise<UsageError>("void Pose::attach()", "This pose has no stack");
    stack_->addPose(*this);
}

void Pose::detach()
{
    if (!stack_) raise<UsageError>("void Pose::detach()", "This pose has no stack");
    stack_->removePose(*this);
}

int Pose::getXRotation() const
{
    // setRotation() can store fractions, which are dropped here: -12.7 reads as -12.
    return vorla::truncToInt(rotation_[0]);
}

int Pose::getYRotation() const
{
    return vorla::truncToInt(rotation_[1]);
}

int Pose::getZRotation() const
{
    return vorla::truncToInt(rotation_[2]);
}

Pose Pose::rotated(float x, float y, float z)
{
    // Everything but the angles keeps its default: no name, no stack, zoom 100 and lights at 0.
    Pose p;
    p.rotation_[0] = x;
    p.rotation_[1] = y;
    p.rotation_[2] = z;
    return p;
}

Pose Pose::canonicalPose1()
{
    return rotated(0.0f, 180.0f, 0.0f);
}

Pose Pose::canonicalPose2()
{
    return rotated(0.0f, 90.0f, 0.0f);
}

Pose Pose::canonicalPose3()
{
    return rotated(90.0f, 0.0f, 0.0f);
}

Pose Pose::reverseCanonicalPose1()
{
    return rotated(0.0f, 0.0f, 0.0f);
}

Pose Pose::reverseCanonicalPose2()
{
    return rotated(0.0f, -90.0f, 0.0f);
}

Pose Pose::reverseCanonicalPose3()
{
    return rotated(-90.0f, 0.0f, 0.0f);
}
