#ifndef GUI_FRAMEWORK_SVXACTION_H
#define GUI_FRAMEWORK_SVXACTION_H

#include <vector>

#include <QtCore/QString>

class Model;
class ModelItem;

// What an action works on: the models it names, the items it changes, owns or
// names, and whether it takes slices into or out of the stack. The history reads it
// to find the steps that a deletion made outside it leaves unsound.
struct SVXActionReferences {
    std::vector<const Model*> models;
    std::vector<const ModelItem*> items;
    bool slices = false;
};

// Base of every undoable change: applies itself to the data, reverts itself and
// describes itself. Overrides of apply and revert call the base first.
class SVXAction
{
public:
    SVXAction() : reverted_(false) {}
    SVXAction(const SVXAction&) = delete;
    SVXAction& operator=(const SVXAction&) = delete;
    virtual ~SVXAction();

    // True when the action changes nothing, so that its creator may drop it.
    virtual bool isNull() const { return false; }
    // No action compares equal to another.
    virtual bool operator==(const SVXAction&) const { return false; }
    virtual bool operator!=(const SVXAction& other) const { return !(*this == other); }
    virtual void apply() { reverted_ = false; }
    virtual void revert() { reverted_ = true; }
    virtual QString description(bool) const;
    // Adds what the action works on; the base adds nothing.
    virtual void listReferences(SVXActionReferences&) const {}
    // Deletes the items of these models that the action keeps out of the stack, which
    // the deletion of the models would not reach; the base keeps none.
    virtual void deleteItemsOf(const std::vector<const Model*>&) {}

    bool reverted() const { return reverted_; }

private:
    bool reverted_;
};

#endif
