/*
 * Lets an event refer to a pose, with the two concrete events differing only in the number type()
 * returns.
 */
#ifndef GUI_FRAMEWORK_SVXPOSEEVENT_H
#define GUI_FRAMEWORK_SVXPOSEEVENT_H

#include "gui/framework/svxevent.h"

class Pose;

// Events about a stored pose (kinds 23 and 24); the pose is not owned.
class SVXPoseEvent : public SVXEvent
{
public:
    // Stores the address only, so the pose must live as long as the event is used.
    explicit SVXPoseEvent(Pose& pose) : pose_(&pose) {}
    ~SVXPoseEvent() override;

    void setPose(Pose& pose) { pose_ = &pose; }
    Pose& getPose() const { return *pose_; }

private:
    // Never null, as it is set from references only.
    Pose* pose_;
};

class SVXPoseCreateEvent : public SVXPoseEvent
{
public:
    explicit SVXPoseCreateEvent(Pose& pose) : SVXPoseEvent(pose) {}
    ~SVXPoseCreateEvent() override;
    int type() const override { return 23; }
};

class SVXPoseDeleteEvent : public SVXPoseEvent
{
public:
    explicit SVXPoseDeleteEvent(Pose& pose) : SVXPoseEvent(pose) {}
    ~SVXPoseDeleteEvent() override;
    int type() const override { return 24; }
};

#endif
