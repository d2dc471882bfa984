#ifndef GUI_FRAMEWORK_SVXACTIONLIST_H
#define GUI_FRAMEWORK_SVXACTIONLIST_H

#include <memory>
#include <string>
#include <vector>

#include "gui/framework/svxaction.h"

// One step of the history: owned actions in the order they were pushed.
class SVXActionList
{
public:
    SVXActionList() = default;
    SVXActionList(const SVXActionList&) = delete;
    SVXActionList& operator=(const SVXActionList&) = delete;
    // Deletes the actions first to last.
    ~SVXActionList();

    // Takes ownership.
    void append(SVXAction* action) { actions_.emplace_back(action); }
    bool isEmpty() const { return actions_.empty(); }
    int getSize() const { return static_cast<int>(actions_.size()); }
    const SVXAction& first() const { return *actions_.front(); }

    // First to last. When an action fails, those applied before it are reverted and
    // the error passes on.
    void apply();
    // Last to first. When an action fails, those reverted before it are applied again
    // and the error passes on.
    void revert();
    // Deletes every action, first to last, and leaves the list empty.
    void destroy();
    // What every action works on.
    void listReferences(SVXActionReferences& references) const;
    // Each action deletes the items of these models that it keeps out of the stack.
    void deleteItemsOf(const std::vector<const Model*>& models);
    // To the standard error stream: the text when not empty, then one line per action.
    void print(const std::string& text) const;

private:
    std::vector<std::unique_ptr<SVXAction>> actions_;
};

#endif
