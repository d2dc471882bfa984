/*
 * Carries news about a stack to the bus clients: the base holds the stack's address, and each kind
 * adds only the number that type() returns.
 */
#ifndef GUI_FRAMEWORK_SVXSTACKEVENT_H
#define GUI_FRAMEWORK_SVXSTACKEVENT_H

#include "gui/framework/svxevent.h"

class SVXStack;

// Events about a graphical stack (kinds 0 to 7); the stack is not owned.
class SVXStackEvent : public SVXEvent
{
public:
    explicit SVXStackEvent(SVXStack& stack) : stack_(&stack) {}
    ~SVXStackEvent() override;

    void setStack(SVXStack& stack) { stack_ = &stack; }
    SVXStack& getStack() const { return *stack_; }

private:
    // Set from a reference, so not null; the stack must outlive the event's delivery.
    SVXStack* stack_;
};

// The destructor is only declared here, so a kind added below also needs its definition in the
// source file, and a number of its own.
#define SERIVO_STACK_EVENT(Kind, number)                        \
    class Kind : public SVXStackEvent                           \
    {                                                           \
    public:                                                     \
        explicit Kind(SVXStack& stack) : SVXStackEvent(stack) {} \
        ~Kind() override;                                       \
        int type() const override { return number; }            \
    };

SERIVO_STACK_EVENT(SVXStackOpenEvent, 0)
SERIVO_STACK_EVENT(SVXStackCloseEvent, 1)
SERIVO_STACK_EVENT(SVXStackNameEvent, 2)
SERIVO_STACK_EVENT(SVXStackFileNameEvent, 3)
SERIVO_STACK_EVENT(SVXStackModifyEvent, 4)
SERIVO_STACK_EVENT(SVXStackRegistrationEvent, 5)
SERIVO_STACK_EVENT(SVXStackSliceSpacingEvent, 6)
SERIVO_STACK_EVENT(SVXStackImageCalibrationEvent, 7)

#undef SERIVO_STACK_EVENT

#endif
