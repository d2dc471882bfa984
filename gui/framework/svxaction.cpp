/*
 * Supplies the placeholder description for actions that do not override it.
 */
#include "gui/framework/svxaction.h"

SVXAction::~SVXAction() = default;

QString SVXAction::description(bool) const { return QStringLiteral("(No description available for this action)"); }
