#ifndef STACK_STACKSLICE_H
#define STACK_STACKSLICE_H

#include <string>

#include "stack/modelitemowner.h"
#include "stack/registration.h"
#include "stack/slice.h"

class CalibrationCurve;
class Stack;

// One section of a stack: a slice image with its depth position, its registration
// onto the previous slice and the items drawn on it. Depths are computed on every
// call. A slice without a stack, or not in it, is its own previous and next slice;
// its absolute position is then its value when absolute and 0 otherwise.
class StackSlice : public ModelItemOwner, public Slice
{
public:
    StackSlice();
    // Belongs to no stack and lists no items.
    StackSlice(const StackSlice& s);
    // Takes the other's values, not its items. A slice of a stack keeps its place
    // and its stack; one that is not in its stack's list records none. The items it
    // lists that record it stay listed by it and by their models; others leave it.
    StackSlice& operator=(const StackSlice& s);
    ~StackSlice() override;

    void setStack(Stack* stack) { stack_ = stack; }
    Stack* getStack() { return stack_; }
    const Stack* getStack() const { return stack_; }

    bool isFirstSlice() const;
    bool isLastSlice() const;
    StackSlice* prevSlice();
    const StackSlice* prevSlice() const;
    StackSlice* nextSlice();
    const StackSlice* nextSlice() const;

    void setRegistration(const Registration& registration) { registration_ = registration; }
    const Registration& getRegistration() const { return registration_; }
    Registration& getRegistration() { return registration_; }
    void setThickness(float thickness) { thickness_ = thickness; }
    float getThickness() const { return thickness_; }

    void setAbsolutePosition(float z);
    void setRelativePosition(float d);
    // Relative again, at the stack's default spacing.
    void setStackDefaultPosition();
    bool useRelativePosition() const { return relative_; }
    bool useStackDefaultPosition() const { return stackDefault_; }
    float getAbsolutePosition() const;
    float getRelativePosition() const;

    // Calibration curves live on standard images: a slice keeps none.
    const CalibrationCurve* getCalibrationCurve() const { return nullptr; }
    void setCalibrationCurve(const CalibrationCurve*) {}
    void removeCalibrationCurve() {}

    void print(const std::string& title) const;

private:
    friend class Stack;
    // Offset from the previous slice of a relative slice.
    float ownOffset() const;
    void depthChanged() const;

    Stack* stack_;
    // The stack whose list holds the slice and the place in it; null and -1 when in
    // none. The holder keeps a record of the depth settings, told of every change.
    Stack* holder_;
    int index_;
    float thickness_;
    float position_;
    bool relative_;
    bool stackDefault_;
    Registration registration_;
};

#endif
