/*
 * Defines the destructors of the slice events, all defaulted because the events do not own their
 * slice.
 */
#include "gui/framework/svxsliceevent.h"

SVXSliceEvent::~SVXSliceEvent() = default;
SVXSliceAnnotationEvent::~SVXSliceAnnotationEvent() = default;
SVXSliceLockEvent::~SVXSliceLockEvent() = default;
SVXSliceNameEvent::~SVXSliceNameEvent() = default;
SVXSliceSpacingEvent::~SVXSliceSpacingEvent() = default;
SVXSliceImageCalibrationEvent::~SVXSliceImageCalibrationEvent() = default;
SVXSliceItemSelectionEvent::~SVXSliceItemSelectionEvent() = default;
