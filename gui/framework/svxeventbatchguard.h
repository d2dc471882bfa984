#ifndef GUI_FRAMEWORK_SVXEVENTBATCHGUARD_H
#define GUI_FRAMEWORK_SVXEVENTBATCHGUARD_H

// An event batch for the lifetime of a scope: opened by the constructor, closed by
// close() or, when an error leaves the scope first, by the destructor.
class SVXEventBatchGuard
{
public:
    // UsageError when a batch is open already.
    SVXEventBatchGuard();
    SVXEventBatchGuard(const SVXEventBatchGuard&) = delete;
    SVXEventBatchGuard& operator=(const SVXEventBatchGuard&) = delete;
    // Errors raised by the clients' batch-end handlers are dropped here.
    ~SVXEventBatchGuard();

    // Ends the batch; the clients' errors pass.
    void close();

private:
    bool open_;
};

#endif
