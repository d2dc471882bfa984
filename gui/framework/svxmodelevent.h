/*
 * Notifications that carry a model, with a number from type() by which receivers can tell them
 * apart. The base class keeps the pointer; the derived classes add the number and, for a
 * properties change, the former values. The model has to outlive the delivery of the event.
 */
#ifndef GUI_FRAMEWORK_SVXMODELEVENT_H
#define GUI_FRAMEWORK_SVXMODELEVENT_H

#include "gui/framework/svxevent.h"
#include "stack/modelitemproperties.h"
#include "stack/modelproperties.h"

class Model;

// Events about a model (kinds 14 to 16); the model is not owned.
class SVXModelEvent : public SVXEvent
{
public:
    SVXModelEvent() : model_(nullptr) {}
    explicit SVXModelEvent(Model& model) : model_(&model) {}
    ~SVXModelEvent() override;

    void setModel(Model& model) { model_ = &model; }
    // ProgramError when the event holds no model.
    Model& getModel();

private:
    Model* model_;
};

// SVXModelDeletionAction::revert() sends it after addModel(), so receivers find the model in the
// stack.
class SVXModelCreateEvent : public SVXModelEvent
{
public:
    explicit SVXModelCreateEvent(Model& model) : SVXModelEvent(model) {}
    ~SVXModelCreateEvent() override;
    int type() const override { return 14; }
};

// SVXModelDeletionAction::apply() sends it before removeModel(), the last moment to look the model
// up in the stack.
class SVXModelDeleteEvent : public SVXModelEvent
{
public:
    explicit SVXModelDeleteEvent(Model& model) : SVXModelEvent(model) {}
    ~SVXModelDeleteEvent() override;
    int type() const override { return 15; }
};

// The model's attribute sets changed; carries copies of both as they were before.
class SVXModelPropertiesEvent : public SVXModelEvent
{
public:
    explicit SVXModelPropertiesEvent(Model& model) : SVXModelEvent(model) {}
    ~SVXModelPropertiesEvent() override;
    int type() const override { return 16; }

    void setOldProperties(const ModelProperties& properties) { oldProperties_ = properties; }
    const ModelProperties& getOldProperties() const { return oldProperties_; }
    void setOldItemProperties(const ModelItemProperties& properties) { oldItemProperties_ = properties; }
    const ModelItemProperties& getOldItemProperties() const { return oldItemProperties_; }

private:
    // The constructor does not fill these from the model; the sender must save the old values
    // before it changes them.
    ModelProperties oldProperties_;
    ModelItemProperties oldItemProperties_;
};

#endif
