#ifndef GUI_FRAMEWORK_SVXACTIONSTEPGUARD_H
#define GUI_FRAMEWORK_SVXACTIONSTEPGUARD_H

class SVXActionHistory;

// A history step for the lifetime of a scope: opened by the constructor, closed by
// close() or, when an error leaves the scope first, by the destructor, so that the
// actions pushed before the error stay undoable.
class SVXActionStepGuard
{
public:
    // UsageError when a step is open already.
    explicit SVXActionStepGuard(SVXActionHistory& history);
    SVXActionStepGuard(const SVXActionStepGuard&) = delete;
    SVXActionStepGuard& operator=(const SVXActionStepGuard&) = delete;
    // Errors raised by the slots of the history's signals are dropped here.
    ~SVXActionStepGuard();

    void close();

private:
    SVXActionHistory& history_;
    bool open_;
};

#endif
