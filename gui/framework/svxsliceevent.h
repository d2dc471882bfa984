/*
 * Carries news about one slice to listeners, which tell the kinds apart by the number from type().
 * The base class holds the slice; a macro writes the kinds that add nothing to it, and the lock
 * and selection kinds are written out because they carry data. That data is set after
 * construction, so a sender must fill it in before sending.
 */
#ifndef GUI_FRAMEWORK_SVXSLICEEVENT_H
#define GUI_FRAMEWORK_SVXSLICEEVENT_H

#include "gui/framework/svxevent.h"
#include "stack/stacksliceselectioninfo.h"

class StackSlice;

// Events about a slice (kinds 8 to 13); the slice is not owned.
class SVXSliceEvent : public SVXEvent
{
public:
    explicit SVXSliceEvent(StackSlice& slice) : slice_(&slice) {}
    ~SVXSliceEvent() override;

    void setSlice(StackSlice& slice) { slice_ = &slice; }
    StackSlice& getSlice() const { return *slice_; }

private:
    // Not null, as the constructor and setSlice() both take a reference. The slice must live as
    // long as the event is in use.
    StackSlice* slice_;
};

// Only declares the destructor: each kind made with this macro needs its definition in the source
// file.
#define SERIVO_SLICE_EVENT(Kind, number)                          \
    class Kind : public SVXSliceEvent                             \
    {                                                             \
    public:                                                       \
        explicit Kind(StackSlice& slice) : SVXSliceEvent(slice) {} \
        ~Kind() override;                                         \
        int type() const override { return number; }              \
    };

// Number 9 is left out here because the lock event below returns it.
SERIVO_SLICE_EVENT(SVXSliceAnnotationEvent, 8)
SERIVO_SLICE_EVENT(SVXSliceNameEvent, 10)
SERIVO_SLICE_EVENT(SVXSliceSpacingEvent, 11)
SERIVO_SLICE_EVENT(SVXSliceImageCalibrationEvent, 12)

#undef SERIVO_SLICE_EVENT

// An editor takes (true) or releases (false) the lock of the slice.
class SVXSliceLockEvent : public SVXSliceEvent
{
public:
    explicit SVXSliceLockEvent(StackSlice& slice) : SVXSliceEvent(slice), lockOn_(false) {}
    ~SVXSliceLockEvent() override;
    int type() const override { return 9; }

    void setLockOn(bool on) { lockOn_ = on; }
    bool isLockOn() const { return lockOn_; }

private:
    // False until set, so an event sent without setLockOn() reads as a release.
    bool lockOn_;
};

// The selection of the slice changed; carries a copy of its summary.
class SVXSliceItemSelectionEvent : public SVXSliceEvent
{
public:
    explicit SVXSliceItemSelectionEvent(StackSlice& slice) : SVXSliceEvent(slice) {}
    ~SVXSliceItemSelectionEvent() override;
    int type() const override { return 13; }

    void setSelectionInfo(const StackSliceSelectionInfo& info) { info_ = info; }
    const StackSliceSelectionInfo& getSelectionInfo() const { return info_; }

private:
    // Stays as it was at setSelectionInfo(), even if the slice's selection changes later.
    StackSliceSelectionInfo info_;
};

#endif
