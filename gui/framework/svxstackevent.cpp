/*
 * Holds the destructors of the stack events out of line, which gives compilers that place a
 * class's vtable with its first non-inline virtual function one home for each.
 */
#include "gui/framework/svxstackevent.h"

SVXStackEvent::~SVXStackEvent() = default;
SVXStackOpenEvent::~SVXStackOpenEvent() = default;
SVXStackCloseEvent::~SVXStackCloseEvent() = default;
SVXStackNameEvent::~SVXStackNameEvent() = default;
SVXStackFileNameEvent::~SVXStackFileNameEvent() = default;
SVXStackModifyEvent::~SVXStackModifyEvent() = default;
SVXStackRegistrationEvent::~SVXStackRegistrationEvent() = default;
SVXStackSliceSpacingEvent::~SVXStackSliceSpacingEvent() = default;
SVXStackImageCalibrationEvent::~SVXStackImageCalibrationEvent() = default;
