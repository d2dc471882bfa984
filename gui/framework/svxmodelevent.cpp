/*
 * Holds the model events' destructors and the checked access to their model, which throws for a
 * default-constructed event until setModel() is called.
 */
#include "gui/framework/svxmodelevent.h"

#include "foundation/exception.h"

SVXModelEvent::~SVXModelEvent() = default;
SVXModelCreateEvent::~SVXModelCreateEvent() = default;
SVXModelDeleteEvent::~SVXModelDeleteEvent() = default;
SVXModelPropertiesEvent::~SVXModelPropertiesEvent() = default;

Model& SVXModelEvent::getModel()
{
    if (!model_) raise<ProgramError>("Model& SVXModelEvent::getModel()", "Model is null");
    return *model_;
}
