/*
 * Keeps an ordered list of pointers to poses and deletes those still listed at the end. Listed
 * poses must therefore come from new and must not be deleted elsewhere while they are listed.
 */
#include "stack/poseowner.h"

#include <string>
#include <unordered_set>

#include "foundation/exception.h"
#include "stack/pose.h"

namespace {

void checkIndex(int index, std::size_t count, const char* where)
{
    if (index < 0 || static_cast<std::size_t>(index) >= count)
        raise<UsageError>(where, "Pose index " + std::to_string(index) + " out of range");
}

}  // namespace

PoseOwner::PoseOwner() = default;

PoseOwner::~PoseOwner()
{
    // The same pose can be listed twice; insert() reports only its first appearance as new, so it
    // is deleted once.
    std::unordered_set<const Pose*> deleted;
    for (Pose* p : poses_)
        if (deleted.insert(p).second) delete p;
}

void PoseOwner::addPose(Pose& pose)
{
    poses_.push_back(&pose);
}

int PoseOwner::findPose(const Pose& pose) const
{
    // Compares addresses, so an equal copy of a listed pose is not found.
    for (std::size_t i = 0; i < poses_.size(); ++i)
        if (poses_[i] == &pose) return static_cast<int>(i);
    return -1;
}

void PoseOwner::removePose(int index)
{
    checkIndex(index, poses_.size(), "void PoseOwner::removePose(int)");
    // Later poses move down by one index.
    poses_.erase(poses_.begin() + index);
}

void PoseOwner::removePose(Pose& pose)
{
    const int i = findPose(pose);
    if (i >= 0) poses_.erase(poses_.begin() + i);
}

Pose& PoseOwner::getPose(int index)
{
    checkIndex(index, poses_.size(), "Pose& PoseOwner::getPose(int)");
    return *poses_[static_cast<std::size_t>(index)];
}

const Pose& PoseOwner::getPose(int index) const
{
    checkIndex(index, poses_.size(), "const Pose& PoseOwner::getPose(int) const");
    return *poses_[static_cast<std::size_t>(index)];
}
