/*
 * Notifications about one item, told apart by the number from type(). The base class holds the
 * item, a macro stamps out the kinds that need nothing more, and the conversion event adds the two
 * models. The item is only pointed to, so it must still exist when receivers are called.
 */
#ifndef GUI_FRAMEWORK_SVXMODELITEMEVENT_H
#define GUI_FRAMEWORK_SVXMODELITEMEVENT_H

#include "gui/framework/svxevent.h"

class Model;
class ModelItem;

// Events about a model item (kinds 17 to 22); the item is not owned.
class SVXModelItemEvent : public SVXEvent
{
public:
    // Taking a reference leaves no empty state, so getItem() needs no check, unlike
    // SVXModelEvent::getModel().
    explicit SVXModelItemEvent(ModelItem& item) : item_(&item) {}
    ~SVXModelItemEvent() override;

    void setItem(ModelItem& item) { item_ = &item; }
    ModelItem& getItem() const { return *item_; }

private:
    ModelItem* item_;
};

// Declares an event class that differs from its siblings in name and number alone. The destructor
// is declared but not defined, so each use needs a definition in a source file.
#define SERIVO_MODEL_ITEM_EVENT(Kind, number)                         \
    class Kind : public SVXModelItemEvent                             \
    {                                                                 \
    public:                                                           \
        explicit Kind(ModelItem& item) : SVXModelItemEvent(item) {}   \
        ~Kind() override;                                             \
        int type() const override { return number; }                  \
    };

SERIVO_MODEL_ITEM_EVENT(SVXModelItemCreateEvent, 17)
SERIVO_MODEL_ITEM_EVENT(SVXModelItemDeleteEvent, 18)
SERIVO_MODEL_ITEM_EVENT(SVXModelItemVertexEvent, 19)
SERIVO_MODEL_ITEM_EVENT(SVXModelItemAttributeEvent, 20)
SERIVO_MODEL_ITEM_EVENT(SVXModelItemSelectEvent, 21)

#undef SERIVO_MODEL_ITEM_EVENT

// The item moved from one model to another; both models are set before sending.
class SVXModelItemConvertEvent : public SVXModelItemEvent
{
public:
    // Both models start as null and the getters return them unchecked, so a receiver relies on the
    // sender having called both setters.
    explicit SVXModelItemConvertEvent(ModelItem& item)
        : SVXModelItemEvent(item), sourceModel_(nullptr), destinationModel_(nullptr)
    {
    }
    ~SVXModelItemConvertEvent() override;
    int type() const override { return 22; }

    void setSourceModel(Model& model) { sourceModel_ = &model; }
    Model* getSourceModel() const { return sourceModel_; }
    void setDestinationModel(Model& model) { destinationModel_ = &model; }
    Model* getDestinationModel() const { return destinationModel_; }

private:
    Model* sourceModel_;
    Model* destinationModel_;
};

#endif
