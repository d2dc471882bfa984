/*
 * Gives the fixed version texts and the icon size their single definitions.
 */
#include "gui/framework/svxconfiguration.h"

const QString SVXConfiguration::appVersionNumber = QStringLiteral("1.12");
const QString SVXConfiguration::appVersionDate = QStringLiteral("2016.03.18");
const QSize SVXConfiguration::toolBarIconSize = QSize(24, 24);
