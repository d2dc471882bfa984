/*
 * Keeps a slice's depth setting and works out relative and absolute depths from it on demand. One
 * stored number serves as a depth or as an offset from the previous slice, depending on two flags,
 * and a slice at the stack default takes its offset from the stack instead. Absolute depths are
 * summed along the neighbours in the stack's list, so changing one slice can move those after it.
 * The setters and assignment finish by reporting to the holding stack.
 */
#include "stack/stackslice.h"

#include <iostream>

#include "stack/modelitem.h"
#include "stack/stack.h"

StackSlice::StackSlice()
    : stack_(nullptr), holder_(nullptr), index_(-1), thickness_(0), position_(0), relative_(true), stackDefault_(true)
{
}

// A copy at the default spacing has an offset of 0 until setStack gives it a stack.
StackSlice::StackSlice(const StackSlice& s)
    : ModelItemOwner(), Slice(s), stack_(nullptr), holder_(nullptr), index_(-1), thickness_(s.thickness_), position_(s.position_),
      relative_(s.relative_), stackDefault_(s.stackDefault_), registration_(s.registration_)
{
}

StackSlice& StackSlice::operator=(const StackSlice& s)
{
    if (this == &s) return *this;
    Slice::operator=(s);
    // A slice in its stack's list stays there and keeps recording the stack; any
    // other forgets it. Its items stay with it, still recording it and listed by
    // their models, so that every item keeps a slice that lists it; an item listed
    // here that records another slice leaves the list.
    if (stack_ && stack_->findSlice(this) < 0) stack_ = nullptr;
    // Runs from the end so that a removal does not disturb the indexes still to be visited.
    for (int i = getNumItems() - 1; i >= 0; --i)
        if (getItem(i)->getSlice() != this) removeItem(getItem(i));
    thickness_ = s.thickness_;
    position_ = s.position_;
    relative_ = s.relative_;
    stackDefault_ = s.stackDefault_;
    registration_ = s.registration_;
    // Comes after the depth fields are set, because the holder is handed the slice itself to
    // record.
    depthChanged();
    return *this;
}

StackSlice::~StackSlice() = default;

bool StackSlice::isFirstSlice() const { return stack_ && stack_->findSlice(this) == 0; }

bool StackSlice::isLastSlice() const
{
    // The count test matters for an empty stack, where a search result of -1 would equal 0 - 1.
    return stack_ && stack_->findSlice(this) == stack_->getNumSlices() - 1 && stack_->getNumSlices() > 0;
}

StackSlice* StackSlice::prevSlice() { return stack_ ? stack_->getPreviousSlice(this) : this; }
const StackSlice* StackSlice::prevSlice() const { return stack_ ? stack_->getPreviousSlice(this) : this; }
StackSlice* StackSlice::nextSlice() { return stack_ ? stack_->getNextSlice(this) : this; }
const StackSlice* StackSlice::nextSlice() const { return stack_ ? stack_->getNextSlice(this) : this; }

void StackSlice::setAbsolutePosition(float z)
{
    position_ = z;
    relative_ = false;
    stackDefault_ = false;
    depthChanged();
}

void StackSlice::setRelativePosition(float d)
{
    position_ = d;
    relative_ = true;
    stackDefault_ = false;
    depthChanged();
}

void StackSlice::depthChanged() const
{
    if (holder_) holder_->recordDepth(*this);
}

void StackSlice::setStackDefaultPosition()
{
    // position_ keeps its old value, which ownOffset ignores while stackDefault_ is set.
    relative_ = true;
    stackDefault_ = true;
    depthChanged();
}

float StackSlice::ownOffset() const
{
    if (stackDefault_) return stack_ ? stack_->getDefaultRelativePosition() : 0.0f;
    return position_;
}

float StackSlice::getRelativePosition() const
{
    if (relative_) return ownOffset();
    const int i = stack_ ? stack_->findSlice(this) : -1;
    if (i <= 0) return 0;
    // An absolute slice at 10 after one at 7 gives 3.
    return position_ - stack_->getSlice(i - 1)->getAbsolutePosition();
}

float StackSlice::getAbsolutePosition() const
{
    if (!relative_) return position_;
    const int i = stack_ ? stack_->findSlice(this) : -1;
    if (i <= 0) return 0;
    // Back to the nearest absolute slice or the first one, then forward with the
    // same sums as the recursive definition.
    const Stack& stack = *stack_;
    // Stops at index 0 even if that slice is relative; its depth is then 0 and its own offset is
    // not counted.
    int j = i - 1;
    while (j > 0 && stack.getSlice(j)->relative_) --j;
    const StackSlice* start = stack.getSlice(j);
    float z = start->relative_ ? 0.0f : start->position_;
    // With slice 1 absolute at 10 and slices 2 and 3 relative by 2 and 3, slice 3 starts from j =
    // 1 and gets 10 + 2 + 3 = 15.
    for (int k = j + 1; k <= i; ++k) z = z + stack.getSlice(k)->ownOffset();
    return z;
}

void StackSlice::print(const std::string& title) const
{
    if (!title.empty()) std::cout << title << '\n';
    std::cout << "Name = " << getName() << '\n';
    std::cout << "  Prev = " << prevSlice()->getName() << '\n';
    std::cout << "  Succ = " << nextSlice()->getName() << '\n';
    std::cout << "  Rel/Abs position = " << getRelativePosition() << " / " << getAbsolutePosition() << ' '
              << (relative_ ? "[Relative]" : "[Absolute]") << '\n';
    std::cout << "  Aspect ratio = " << getPixelCalibration().getAspectRatio() << '\n';
    std::cout << "  Pixel width  = " << getPixelCalibration().getPixelWidth() << '\n';
    std::cout << "  Pixel height = " << getPixelCalibration().getPixelHeight() << '\n';
    std::cout << "  Corrected width = " << width() << '\n';
    std::cout << "  Corrected height = " << height() << '\n';
    std::cout << "  Number of items = " << getNumItems() << '\n';
}
