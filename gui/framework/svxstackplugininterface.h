#ifndef GUI_FRAMEWORK_SVXSTACKPLUGININTERFACE_H
#define GUI_FRAMEWORK_SVXSTACKPLUGININTERFACE_H

#include "gui/framework/svxplugininterface.h"

class SVXRootMediator;
class SVXStack;

// A tool run on the current stack, given the stack and the main window's mediator
// before run().
class SVXStackPluginInterface : public SVXPluginInterface
{
public:
    ~SVXStackPluginInterface() override = default;
    virtual void setStack(SVXStack& stack) = 0;
    virtual void setMediator(SVXRootMediator& mediator) = 0;
};

#define SVXStackPluginInterface_iid "org.serivo.SVXStackPluginInterface/1.0"
Q_DECLARE_INTERFACE(SVXStackPluginInterface, SVXStackPluginInterface_iid)

#endif
