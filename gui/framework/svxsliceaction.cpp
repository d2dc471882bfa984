/*
 * Marks every slice action as one that refers to slices.
 */
#include "gui/framework/svxsliceaction.h"

SVXSliceAction::~SVXSliceAction() = default;

void SVXSliceAction::listReferences(SVXActionReferences& references) const { references.slices = true; }
