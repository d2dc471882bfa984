#include "gui/framework/svxsliceaction.h"

SVXSliceAction::~SVXSliceAction() = default;
