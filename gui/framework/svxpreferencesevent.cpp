/*
 * Defines the preferences event's destructor, which has nothing to release.
 */
#include "gui/framework/svxpreferencesevent.h"

SVXPreferencesEvent::~SVXPreferencesEvent() = default;
