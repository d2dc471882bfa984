/*
 * Defines the event base's virtual destructor out of line.
 */
#include "gui/framework/svxevent.h"

SVXEvent::~SVXEvent() = default;
