/*
 * Lets tests check which clients the event server calls, with what and in which order. Several
 * RecordingClient objects can write to one log owned by the test, so the order across clients is
 * kept. Each handler passes through record(), which logs first and then runs the optional hook,
 * through which a test can act in the middle of a delivery. calls() reduces the log to short texts
 * for comparison.
 */
#ifndef TESTS_GUI_FRAMEWORK_RECORDINGCLIENT_H
#define TESTS_GUI_FRAMEWORK_RECORDINGCLIENT_H

#include <functional>
#include <string>
#include <vector>

#include "gui/framework/svxeventclient.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxmodelevent.h"
#include "gui/framework/svxmodelitemevent.h"
#include "gui/framework/svxposeevent.h"
#include "gui/framework/svxpreferencesevent.h"
#include "gui/framework/svxsliceaction.h"
#include "gui/framework/svxsliceevent.h"
#include "gui/framework/svxstackevent.h"

// One handler call seen by a recording client.
struct Delivery {
    std::string client;
    std::string handler;
    // The address of the event or action object itself, not of the model or slice it concerns, and
    // null for the end of a batch. It serves to tell objects apart and must not be followed after
    // the delivery.
    const void* subject;
    SVXEventClient* sender;
    // Whether event batching was on at the moment of the call.
    bool batchOpen;
};

// A client that writes every handler call into a shared log and then runs the hook
// given for that handler, if any.
class RecordingClient : public SVXEventClient
{
public:
    // The log is held by reference and must outlive the client.
    RecordingClient(std::string name, std::vector<Delivery>& log) : name_(std::move(name)), log_(log) {}
    // Detaches first, so the server does not call a client that is gone.
    ~RecordingClient() override { SVXEventServer::detach(*this); }

    // Runs after the call is logged.
    std::function<void(const std::string& handler)> hook;

// #Handler turns the method name into the logged text, so the two always agree. The generated
// overrides do not call the base class.
#define SERIVO_RECORD(Handler, Event)                                            \
    void Handler(Event& event) override { record(#Handler, &event, event.getSender()); }

    SERIVO_RECORD(stackOpenEvent, SVXStackOpenEvent)
    SERIVO_RECORD(stackCloseEvent, SVXStackCloseEvent)
    SERIVO_RECORD(stackFileNameEvent, SVXStackFileNameEvent)
    SERIVO_RECORD(stackNameEvent, SVXStackNameEvent)
    SERIVO_RECORD(stackModifyEvent, SVXStackModifyEvent)
    SERIVO_RECORD(stackRegistrationEvent, SVXStackRegistrationEvent)
    SERIVO_RECORD(stackSliceSpacingEvent, SVXStackSliceSpacingEvent)
    SERIVO_RECORD(stackImageCalibrationEvent, SVXStackImageCalibrationEvent)
    SERIVO_RECORD(sliceAnnotationEvent, SVXSliceAnnotationEvent)
    SERIVO_RECORD(sliceLockEvent, SVXSliceLockEvent)
    SERIVO_RECORD(sliceNameEvent, SVXSliceNameEvent)
    SERIVO_RECORD(sliceSpacingEvent, SVXSliceSpacingEvent)
    SERIVO_RECORD(sliceImageCalibrationEvent, SVXSliceImageCalibrationEvent)
    SERIVO_RECORD(sliceItemSelectionEvent, SVXSliceItemSelectionEvent)
    SERIVO_RECORD(modelCreateEvent, SVXModelCreateEvent)
    SERIVO_RECORD(modelDeleteEvent, SVXModelDeleteEvent)
    SERIVO_RECORD(modelPropertiesEvent, SVXModelPropertiesEvent)
    SERIVO_RECORD(modelItemCreateEvent, SVXModelItemCreateEvent)
    SERIVO_RECORD(modelItemDeleteEvent, SVXModelItemDeleteEvent)
    SERIVO_RECORD(modelItemVertexEvent, SVXModelItemVertexEvent)
    SERIVO_RECORD(modelItemAttributeEvent, SVXModelItemAttributeEvent)
    SERIVO_RECORD(modelItemSelectEvent, SVXModelItemSelectEvent)
    SERIVO_RECORD(modelItemConvertEvent, SVXModelItemConvertEvent)
    SERIVO_RECORD(poseCreateEvent, SVXPoseCreateEvent)
    SERIVO_RECORD(poseDeleteEvent, SVXPoseDeleteEvent)
    SERIVO_RECORD(preferencesEvent, SVXPreferencesEvent)

#undef SERIVO_RECORD

    void processSliceAction(SVXSliceAction& action) override
    {
        record("processSliceAction", &action, nullptr);
        // Here the base version still runs, after the logging, so an entry it causes follows this
        // one.
        SVXEventClient::processSliceAction(action);
    }
    void processSliceInsertionDeletionAction(SVXSliceInsertionDeletionAction& action) override
    {
        record("processSliceInsertionDeletionAction", &action, nullptr);
    }
    void atEventBatchEnd() override { record("atEventBatchEnd", nullptr, nullptr); }

    const std::string& name() const { return name_; }

private:
    void record(const char* handler, const void* subject, SVXEventClient* sender)
    {
        // The entry is complete before the hook runs, so deliveries the hook triggers come later
        // in the log.
        log_.push_back({name_, handler, subject, sender, SVXEventClient::eventBatchEnabled()});
        // Calling an empty std::function would throw, hence the test.
        if (hook) hook(handler);
    }

    std::string name_;
    std::vector<Delivery>& log_;
};

// "client:handler" for each delivery, in order.
inline std::vector<std::string> calls(const std::vector<Delivery>& log)
{
    std::vector<std::string> out;
    for (const Delivery& d : log) out.push_back(d.client + ":" + d.handler);
    return out;
}

#endif
