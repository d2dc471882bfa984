#ifndef GUI_FRAMEWORK_SVXPLUGININTERFACE_H
#define GUI_FRAMEWORK_SVXPLUGININTERFACE_H

#include <QtCore/QString>
#include <QtCore/QtPlugin>

// A tool loaded from the plugins folder: its menu text and its run.
class SVXPluginInterface
{
public:
    virtual ~SVXPluginInterface() = default;
    virtual QString getPluginName() = 0;
    virtual void run() = 0;
};

#define SVXPluginInterface_iid "org.serivo.SVXPluginInterface/1.0"
Q_DECLARE_INTERFACE(SVXPluginInterface, SVXPluginInterface_iid)

#endif
