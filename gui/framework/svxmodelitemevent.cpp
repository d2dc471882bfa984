/*
 * Defines the item events' destructors; a new event declared through SERIVO_MODEL_ITEM_EVENT needs
 * its line here too, or linking fails.
 */
#include "gui/framework/svxmodelitemevent.h"

SVXModelItemEvent::~SVXModelItemEvent() = default;
SVXModelItemCreateEvent::~SVXModelItemCreateEvent() = default;
SVXModelItemDeleteEvent::~SVXModelItemDeleteEvent() = default;
SVXModelItemVertexEvent::~SVXModelItemVertexEvent() = default;
SVXModelItemAttributeEvent::~SVXModelItemAttributeEvent() = default;
SVXModelItemSelectEvent::~SVXModelItemSelectEvent() = default;
SVXModelItemConvertEvent::~SVXModelItemConvertEvent() = default;
