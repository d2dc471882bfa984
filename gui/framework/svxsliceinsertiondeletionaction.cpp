/*
 * Puts a slice into its stack or takes it out, with undo. Insertion and deletion share insert()
 * and remove(), one using for apply() what the other uses for revert(). Around the change the
 * following slice's position is recorded or given back; then the reconstruction is updated, and
 * the event server is notified last, when the stack is complete.
 */
#include "gui/framework/svxsliceinsertiondeletionaction.h"

#include <algorithm>
#include <vector>

#include "foundation/exception.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svximageserver.h"
#include "gui/framework/svxstack.h"
#include "stack/modelitem.h"
#include "stack/stackslice.h"

// A slice to be inserted must already know its stack before it is in it, since the stack is taken
// from the slice.
SVXSliceInsertionDeletionAction::SVXSliceInsertionDeletionAction(StackSlice& slice)
    : SVXSliceAction(slice), stack_(dynamic_cast<SVXStack*>(slice.getStack())), insertion_(true), position_(0),
      following_(nullptr), followingPosition_(0), followingDefault_(false)
{
    if (!stack_) {
        raise<ProgramError>("SVXSliceInsertionDeletionAction::SVXSliceInsertionDeletionAction(StackSlice&)",
                            "The slice does not belong to a graphical stack");
    }
}

SVXSliceInsertionDeletionAction::~SVXSliceInsertionDeletionAction()
{
    // Out of the stack by this action's doing; a deletion never applied leaves the
    // slice where it is.
    StackSlice& slice = getSlice();
    // The first test stops for an applied insertion (true, not reverted) and a reverted deletion
    // (false, reverted), where the slice is in the stack. A reverted insertion and an applied
    // deletion go on to the second test.
    if (insertion_ != reverted() || stack_->findSlice(&slice) >= 0) return;
    if (const ImageSource* source = slice.getModifiableImageSource())
        stack_->getPanoramaImageServer().dropImageSource(*source);
    delete &slice;
}

void SVXSliceInsertionDeletionAction::recordFollowing(int index)
{
    // No slice follows the last one; null then makes restoreFollowing() do nothing.
    following_ = index < stack_->getNumSlices() ? stack_->getSlice(index) : nullptr;
    if (!following_) return;
    followingPosition_ = following_->getRelativePosition();
    followingDefault_ = following_->useStackDefaultPosition();
}

void SVXSliceInsertionDeletionAction::restoreFollowing()
{
    StackSlice* slice = following_;
    // Each record serves one undo; the next apply() makes a new one.
    following_ = nullptr;
    if (!slice || !slice->useRelativePosition()) return;
    if (slice->useStackDefaultPosition() == followingDefault_ && slice->getRelativePosition() == followingPosition_)
        return;
    // A slice that followed the stack's default gets the default back, not a fixed number equal to
    // it.
    if (followingDefault_)
        slice->setStackDefaultPosition();
    else
        slice->setRelativePosition(followingPosition_);
}

void SVXSliceInsertionDeletionAction::insert()
{
    StackSlice& slice = getSlice();
    stack_->addSlice(&slice, position_);
    // Items are attached once the slice is in the stack, and remove() detaches them before it
    // leaves: the two mirror each other.
    for (int i = 0; i < slice.getNumItems(); ++i) slice.getItem(i)->attachToModel();
}

void SVXSliceInsertionDeletionAction::remove()
{
    StackSlice& slice = getSlice();
    for (int i = 0; i < slice.getNumItems(); ++i) slice.getItem(i)->detachFromModel();
    stack_->removeSlice(position_);
}

void SVXSliceInsertionDeletionAction::apply()
{
    SVXAction::apply();
    if (insertion_) {
        // Recorded before the change. Inserting at 3 pushes the slice now at 3 to 4, so that one
        // will follow; deleting at 3 leaves the slice at 4 as the follower.
        recordFollowing(position_);
        insert();
    } else {
        recordFollowing(position_ + 1);
        remove();
    }
    stack_->updateReconstruction();
    SVXEventServer::notifyAction(*this);
}

void SVXSliceInsertionDeletionAction::revert()
{
    SVXAction::revert();
    if (insertion_)
        remove();
    else
        insert();
    // Must come after the slice has moved, to undo what the move did to the follower's position.
    restoreFollowing();
    stack_->updateReconstruction();
    SVXEventServer::notifyAction(*this);
}

void SVXSliceInsertionDeletionAction::deleteItemsOf(const std::vector<const Model*>& models)
{
    StackSlice& slice = getSlice();
    // While the slice is in the stack, its items are not this action's concern.
    if (stack_->findSlice(&slice) >= 0) return;
    std::vector<ModelItem*> doomed;
    for (int i = 0; i < slice.getNumItems(); ++i) {
        ModelItem* item = slice.getItem(i);
        if (std::find(models.begin(), models.end(), item->getModel()) != models.end()) doomed.push_back(item);
    }
    // Deleted in a second pass, so that the index loop above does not depend on what a deletion
    // does to the slice's items.
    for (ModelItem* item : doomed) delete item;
}

QString SVXSliceInsertionDeletionAction::description(bool) const
{
    return insertion_ ? QStringLiteral("Insert slice") : QStringLiteral("Delete slice");
}
