#ifndef GUI_FRAMEWORK_SVXREMOVESELECTIONACTION_H
#define GUI_FRAMEWORK_SVXREMOVESELECTIONACTION_H

#include "geometry/vertices.h"
#include "gui/framework/svxitemaction.h"
#include "stack/modelitemselection.h"

// Removes the selected vertices of an item, or in reverse mode the unselected ones.
// Built immediately before its first application: it saves the item's vertices and
// selection, and every application first gives the item that selection back, so
// that a redo removes the same vertices as the first time whatever was selected
// since. Undone, the item gets back both. The saved vertices share no storage with
// the item, neither as saved nor once given back.
class SVXRemoveSelectionAction : public SVXItemAction
{
public:
    explicit SVXRemoveSelectionAction(ModelItem& item);
    ~SVXRemoveSelectionAction() override;

    void setReverseMode() { reverse_ = true; }

    void apply() override;
    void revert() override;
    QString description(bool) const override;

private:
    Vertices<int> savedVertices_;
    ModelItemSelection savedSelection_;
    bool reverse_;
};

#endif
