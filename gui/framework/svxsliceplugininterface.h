#ifndef GUI_FRAMEWORK_SVXSLICEPLUGININTERFACE_H
#define GUI_FRAMEWORK_SVXSLICEPLUGININTERFACE_H

#include "gui/framework/svxplugininterface.h"

class StackSlice;

// A tool run on the current slice, given to it before run().
class SVXSlicePluginInterface : public SVXPluginInterface
{
public:
    ~SVXSlicePluginInterface() override = default;
    virtual void setSlice(StackSlice& slice) = 0;
};

#define SVXSlicePluginInterface_iid "org.serivo.SVXSlicePluginInterface/1.0"
Q_DECLARE_INTERFACE(SVXSlicePluginInterface, SVXSlicePluginInterface_iid)

#endif
