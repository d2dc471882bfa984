#include "gui/framework/svxmodelaction.h"

SVXModelAction::~SVXModelAction() = default;
