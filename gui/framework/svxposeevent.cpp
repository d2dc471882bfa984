/*
 * Defines the destructors of the pose events out of line.
 */
#include "gui/framework/svxposeevent.h"

SVXPoseEvent::~SVXPoseEvent() = default;
SVXPoseCreateEvent::~SVXPoseCreateEvent() = default;
SVXPoseDeleteEvent::~SVXPoseDeleteEvent() = default;
