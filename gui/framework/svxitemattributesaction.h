#ifndef GUI_FRAMEWORK_SVXITEMATTRIBUTESACTION_H
#define GUI_FRAMEWORK_SVXITEMATTRIBUTESACTION_H

#include "gui/framework/svxitemaction.h"
#include "stack/modelitemproperties.h"
#include "stack/modelitemselection.h"

// Gives an item new properties; the old ones are those it had at construction. Only
// for contours and for fully selected point sets: ProgramError otherwise, with the
// item unchanged. Each application and undo first gives the item back the selection
// it had at construction, so that they work whatever was selected since.
class SVXItemAttributesAction : public SVXItemAction
{
public:
    explicit SVXItemAttributesAction(ModelItem& item);
    ~SVXItemAttributesAction() override;

    void setProperties(const ModelItemProperties& properties) { newProperties_ = properties; }

    void apply() override;
    void revert() override;

private:
    void restoreSelectionAndCheck(const char* where) const;

    ModelItemProperties oldProperties_;
    ModelItemProperties newProperties_;
    ModelItemSelection selection_;
};

#endif
