/*
 * Connects listeners to the event server and sorts what it delivers. An outgoing event is stamped
 * with its sender and handed to the server; an incoming one goes through processEvent, which picks
 * the virtual handler by kind number and checks the class before the cast. Actions take a separate
 * path, narrowed step by step by their class. The batch flag is shared by all clients, so one
 * batch at most is open at a time.
 */
#include "gui/framework/svxeventclient.h"

#include <typeinfo>

#include "foundation/exception.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxmodelevent.h"
#include "gui/framework/svxmodelitemevent.h"
#include "gui/framework/svxposeevent.h"
#include "gui/framework/svxpreferencesevent.h"
#include "gui/framework/svxsliceaction.h"
#include "gui/framework/svxsliceevent.h"
#include "gui/framework/svxstackevent.h"

bool SVXEventClient::__eventBatchEnabled = false;

namespace {

// The checked conversion to the class of the event's kind: the exact class costs
// one comparison, a subclass the full test, anything else std::bad_cast.
template <class E>
E& eventCast(SVXEvent& event)
{
    // Equal type ids prove the exact class, so the unchecked cast is valid here.
    if (typeid(event) == typeid(E)) return static_cast<E&>(event);
    return dynamic_cast<E&>(event);
}

} // namespace

// Attached before the subclass's constructor body runs, so an event sent from that body can
// already reach this client.
SVXEventClient::SVXEventClient() { SVXEventServer::attach(*this); }

// The subclass part is gone by now, so a virtual call would run this class's own handlers. For a
// subclass that detached itself, this is a second detach.
SVXEventClient::~SVXEventClient() { SVXEventServer::detach(*this); }

void SVXEventClient::notifyEvent(SVXEvent& event)
{
    // Replaces any sender set before, so an event passed on by another client names that client.
    event.setSender(*this);
    SVXEventServer::notifyEvent(event);
}

void SVXEventClient::notifyAction(SVXAction& action) { SVXEventServer::notifyAction(action); }

void SVXEventClient::processEvent(SVXEvent& event)
{
    // Each number must agree with what type() returns in the class named beside it, or the cast
    // throws. As unsigned, a kind of -1 becomes a huge value and ends in the default case.
    switch (static_cast<unsigned>(event.type())) {
    case 0: stackOpenEvent(eventCast<SVXStackOpenEvent>(event)); break;
    case 1: stackCloseEvent(eventCast<SVXStackCloseEvent>(event)); break;
    case 2: stackNameEvent(eventCast<SVXStackNameEvent>(event)); break;
    case 3: stackFileNameEvent(eventCast<SVXStackFileNameEvent>(event)); break;
    case 4: stackModifyEvent(eventCast<SVXStackModifyEvent>(event)); break;
    case 5: stackRegistrationEvent(eventCast<SVXStackRegistrationEvent>(event)); break;
    case 6: stackSliceSpacingEvent(eventCast<SVXStackSliceSpacingEvent>(event)); break;
    case 7: stackImageCalibrationEvent(eventCast<SVXStackImageCalibrationEvent>(event)); break;
    case 8: sliceAnnotationEvent(eventCast<SVXSliceAnnotationEvent>(event)); break;
    case 9: sliceLockEvent(eventCast<SVXSliceLockEvent>(event)); break;
    case 10: sliceNameEvent(eventCast<SVXSliceNameEvent>(event)); break;
    case 11: sliceSpacingEvent(eventCast<SVXSliceSpacingEvent>(event)); break;
    case 12: sliceImageCalibrationEvent(eventCast<SVXSliceImageCalibrationEvent>(event)); break;
    case 13: sliceItemSelectionEvent(eventCast<SVXSliceItemSelectionEvent>(event)); break;
    case 14: modelCreateEvent(eventCast<SVXModelCreateEvent>(event)); break;
    case 15: modelDeleteEvent(eventCast<SVXModelDeleteEvent>(event)); break;
    case 16: modelPropertiesEvent(eventCast<SVXModelPropertiesEvent>(event)); break;
    case 17: modelItemCreateEvent(eventCast<SVXModelItemCreateEvent>(event)); break;
    case 18: modelItemDeleteEvent(eventCast<SVXModelItemDeleteEvent>(event)); break;
    case 19: modelItemVertexEvent(eventCast<SVXModelItemVertexEvent>(event)); break;
    case 20: modelItemAttributeEvent(eventCast<SVXModelItemAttributeEvent>(event)); break;
    case 21: modelItemSelectEvent(eventCast<SVXModelItemSelectEvent>(event)); break;
    case 22: modelItemConvertEvent(eventCast<SVXModelItemConvertEvent>(event)); break;
    case 23: poseCreateEvent(eventCast<SVXPoseCreateEvent>(event)); break;
    case 24: poseDeleteEvent(eventCast<SVXPoseDeleteEvent>(event)); break;
    case 25: preferencesEvent(eventCast<SVXPreferencesEvent>(event)); break;
    default: break;
    }
}

void SVXEventClient::processAction(SVXAction& action)
{
    // The pointer form of the cast gives null for other actions instead of throwing, which is how
    // they are ignored.
    if (auto* sliceAction = dynamic_cast<SVXSliceAction*>(&action)) processSliceAction(*sliceAction);
}

void SVXEventClient::processSliceAction(SVXSliceAction& action)
{
    // A null result means another sort of slice action, which is dropped here. A subclass that
    // overrides this method must call it to keep receiving insertions and deletions.
    if (SVXSliceInsertionDeletionAction* insertionDeletion = action.asInsertionDeletionAction()) {
        processSliceInsertionDeletionAction(*insertionDeletion);
    }
}

void SVXEventClient::enableEventBatch(const bool on)
{
    // Batches do not nest: a second opening raises an error instead of being counted, so the one
    // who opened the batch must close it.
    if (on == __eventBatchEnabled) {
        raise<UsageError>("void SVXEventClient::enableEventBatch(const bool)",
                          on ? "An event sequence is already open" : "There is no event sequence to end");
    }
    // Set before the clients are told, so a handler sees the batch closed and may open a new one,
    // and a handler that throws does not leave the flag set.
    __eventBatchEnabled = on;
    if (!on) SVXEventServer::atEventBatchEnd();
}
