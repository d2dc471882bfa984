#ifndef GUI_FRAMEWORK_SVXPREFERENCESEVENT_H
#define GUI_FRAMEWORK_SVXPREFERENCESEVENT_H

#include "gui/framework/svxevent.h"

// The preferences changed (kind 25); listeners read the new values from SVXPreferences.
class SVXPreferencesEvent : public SVXEvent
{
public:
    SVXPreferencesEvent() = default;
    ~SVXPreferencesEvent() override;
    int type() const override { return 25; }
};

#endif
