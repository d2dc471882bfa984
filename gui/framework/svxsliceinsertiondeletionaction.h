#ifndef GUI_FRAMEWORK_SVXSLICEINSERTIONDELETIONACTION_H
#define GUI_FRAMEWORK_SVXSLICEINSERTIONDELETIONACTION_H

#include "gui/framework/svxsliceaction.h"

class SVXStack;

// Inserts a slice into its graphical stack at a position, or removes the slice at
// that position; the slice's items travel with it. Undone, every depth is as before:
// the relative position of the slice that follows is given back. Owns the slice
// while this action keeps it out of the stack, and drops its image from the stack's
// panorama server before deleting it.
class SVXSliceInsertionDeletionAction : public SVXSliceAction
{
public:
    // The slice records its stack, a graphical stack (ProgramError otherwise).
    explicit SVXSliceInsertionDeletionAction(StackSlice& slice);
    ~SVXSliceInsertionDeletionAction() override;

    void setInsertionMode() { insertion_ = true; }
    void setDeletionMode() { insertion_ = false; }
    bool isInsertionMode() const { return insertion_; }
    void setSlicePosition(int position) { position_ = position; }
    int getSlicePosition() const { return position_; }
    SVXStack& getStack() const { return *stack_; }

    SVXSliceInsertionDeletionAction* asInsertionDeletionAction() override { return this; }
    void apply() override;
    void revert() override;
    QString description(bool) const override;
    // While the slice is out of the stack: deletes its items of these models.
    void deleteItemsOf(const std::vector<const Model*>& models) override;

private:
    void insert();
    void remove();
    // Notes the slice that follows the changed place, and its relative position.
    void recordFollowing(int index);
    void restoreFollowing();

    SVXStack* stack_;
    bool insertion_;
    int position_;
    StackSlice* following_;
    float followingPosition_;
    bool followingDefault_;
};

#endif
