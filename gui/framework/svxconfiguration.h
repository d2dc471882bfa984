#ifndef GUI_FRAMEWORK_SVXCONFIGURATION_H
#define GUI_FRAMEWORK_SVXCONFIGURATION_H

#include <QtCore/QSize>
#include <QtCore/QString>

// The application's fixed values: the version texts of the about box and the icon
// size of the tool bars.
class SVXConfiguration
{
public:
    SVXConfiguration() = delete;

    static const QString appVersionNumber;
    static const QString appVersionDate;
    static const QSize toolBarIconSize;
};

#endif
