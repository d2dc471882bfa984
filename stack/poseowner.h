#ifndef STACK_POSEOWNER_H
#define STACK_POSEOWNER_H

#include <vector>

class Pose;

// The poses of a stack in the order they were added. Removing a pose does not
// delete it; the owner deletes the poses still listed when destroyed, each once.
class PoseOwner
{
public:
    PoseOwner();
    PoseOwner(const PoseOwner&) = delete;
    PoseOwner& operator=(const PoseOwner&) = delete;
    virtual ~PoseOwner();

    int getNumPoses() const { return static_cast<int>(poses_.size()); }
    // Appends the pose, even if it is already listed.
    void addPose(Pose& pose);
    // Index of the first entry that is this very pose, or -1.
    int findPose(const Pose& pose) const;
    // UsageError for an index outside the list.
    void removePose(int index);
    // Removes the first entry of the pose; nothing when it is not listed.
    void removePose(Pose& pose);
    Pose& getPose(int index);
    const Pose& getPose(int index) const;

private:
    std::vector<Pose*> poses_;
};

#endif
