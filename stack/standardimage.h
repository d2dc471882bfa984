#ifndef STACK_STANDARDIMAGE_H
#define STACK_STANDARDIMAGE_H

#include "stack/slice.h"

class CalibrationCurve;
class Stack;

// A reference image of a stack, not one of its sections, with at most one
// calibration curve, which it owns.
class StandardImage : public Slice
{
public:
    StandardImage();
    // The curve points back to its image: images are not copied.
    StandardImage(const StandardImage&) = delete;
    StandardImage& operator=(const StandardImage&) = delete;
    ~StandardImage() override;

    // The back pointer only; the stack lists the image itself.
    void setStack(Stack& stack) { stack_ = &stack; }
    Stack* getStack() { return stack_; }
    const Stack* getStack() const { return stack_; }

    CalibrationCurve* getCalibrationCurve() { return curve_; }
    const CalibrationCurve* getCalibrationCurve() const { return curve_; }
    // Takes ownership; a curve already set is not deleted (deleteCalibrationCurve
    // first to replace one).
    void setCalibrationCurve(CalibrationCurve* curve) { curve_ = curve; }
    // Deletes the curve with its samples, if there is one.
    void deleteCalibrationCurve();

private:
    CalibrationCurve* curve_;
    Stack* stack_;
};

#endif
