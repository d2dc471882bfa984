#ifndef GUI_FRAMEWORK_SVXEVENTCLIENT_H
#define GUI_FRAMEWORK_SVXEVENTCLIENT_H

class SVXAction;
class SVXEvent;
class SVXSliceAction;
class SVXSliceInsertionDeletionAction;
class SVXStackOpenEvent;
class SVXStackCloseEvent;
class SVXStackFileNameEvent;
class SVXStackNameEvent;
class SVXStackModifyEvent;
class SVXStackRegistrationEvent;
class SVXStackSliceSpacingEvent;
class SVXStackImageCalibrationEvent;
class SVXSliceAnnotationEvent;
class SVXSliceLockEvent;
class SVXSliceNameEvent;
class SVXSliceSpacingEvent;
class SVXSliceImageCalibrationEvent;
class SVXSliceItemSelectionEvent;
class SVXModelCreateEvent;
class SVXModelDeleteEvent;
class SVXModelPropertiesEvent;
class SVXModelItemCreateEvent;
class SVXModelItemDeleteEvent;
class SVXModelItemVertexEvent;
class SVXModelItemAttributeEvent;
class SVXModelItemSelectEvent;
class SVXModelItemConvertEvent;
class SVXPoseCreateEvent;
class SVXPoseDeleteEvent;
class SVXPreferencesEvent;

// Listener of the event bus: attached for exactly its lifetime, with one handler per
// event kind, each doing nothing unless overridden. A subclass detaches first thing
// in its own destructor (SVXEventServer::detach), so that no event reaches it half
// destroyed.
class SVXEventClient
{
public:
    SVXEventClient();
    SVXEventClient(const SVXEventClient&) = delete;
    SVXEventClient& operator=(const SVXEventClient&) = delete;
    virtual ~SVXEventClient();

    virtual void stackOpenEvent(SVXStackOpenEvent&) {}
    virtual void stackCloseEvent(SVXStackCloseEvent&) {}
    virtual void stackFileNameEvent(SVXStackFileNameEvent&) {}
    virtual void stackNameEvent(SVXStackNameEvent&) {}
    virtual void stackModifyEvent(SVXStackModifyEvent&) {}
    virtual void stackRegistrationEvent(SVXStackRegistrationEvent&) {}
    virtual void stackSliceSpacingEvent(SVXStackSliceSpacingEvent&) {}
    virtual void stackImageCalibrationEvent(SVXStackImageCalibrationEvent&) {}
    virtual void sliceAnnotationEvent(SVXSliceAnnotationEvent&) {}
    virtual void processSliceAction(SVXSliceAction& action);
    virtual void processSliceInsertionDeletionAction(SVXSliceInsertionDeletionAction&) {}
    virtual void sliceLockEvent(SVXSliceLockEvent&) {}
    virtual void sliceNameEvent(SVXSliceNameEvent&) {}
    virtual void sliceSpacingEvent(SVXSliceSpacingEvent&) {}
    virtual void sliceImageCalibrationEvent(SVXSliceImageCalibrationEvent&) {}
    virtual void sliceItemSelectionEvent(SVXSliceItemSelectionEvent&) {}
    virtual void modelCreateEvent(SVXModelCreateEvent&) {}
    virtual void modelDeleteEvent(SVXModelDeleteEvent&) {}
    virtual void modelPropertiesEvent(SVXModelPropertiesEvent&) {}
    virtual void modelItemCreateEvent(SVXModelItemCreateEvent&) {}
    virtual void modelItemDeleteEvent(SVXModelItemDeleteEvent&) {}
    virtual void modelItemVertexEvent(SVXModelItemVertexEvent&) {}
    virtual void modelItemAttributeEvent(SVXModelItemAttributeEvent&) {}
    virtual void modelItemSelectEvent(SVXModelItemSelectEvent&) {}
    virtual void modelItemConvertEvent(SVXModelItemConvertEvent&) {}
    virtual void poseCreateEvent(SVXPoseCreateEvent&) {}
    virtual void poseDeleteEvent(SVXPoseDeleteEvent&) {}
    virtual void preferencesEvent(SVXPreferencesEvent&) {}
    virtual void atEventBatchEnd() {}

    // Sends the event to every client with this client as its sender.
    void notifyEvent(SVXEvent& event);
    // Sends the action to every client; actions record no sender.
    void notifyAction(SVXAction& action);

    // Calls the handler of the event's kind; a kind above 25 (taken as unsigned)
    // reaches none, and an event whose class is not that of its kind raises
    // std::bad_cast.
    void processEvent(SVXEvent& event);
    // A slice action goes to processSliceAction; other actions are ignored.
    void processAction(SVXAction& action);

    static bool eventBatchEnabled() { return __eventBatchEnabled; }
    // Opens (true) or closes (false) an event batch; closing tells every client
    // through atEventBatchEnd(), the flag already clear. UsageError when the batch
    // is already in the asked state.
    static void enableEventBatch(const bool on);

private:
    static bool __eventBatchEnabled;
};

#endif
