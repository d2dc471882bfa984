/*
 * Runs the actions of one step as a unit: the index reached when an action throws tells which
 * others to roll back, so that the step ends wholly applied or wholly reverted unless the rollback
 * throws too.
 */
#include "gui/framework/svxactionlist.h"

#include <iostream>

SVXActionList::~SVXActionList() { destroy(); }

void SVXActionList::apply()
{
    std::size_t k = 0;
    try {
        for (; k < actions_.size(); ++k) actions_[k]->apply();
    } catch (...) {
        // The step stays whole: what was applied is taken back.
        while (k-- > 0) actions_[k]->revert();
        throw;
    }
}

void SVXActionList::revert()
{
    std::size_t k = actions_.size();
    try {
        for (; k > 0; --k) actions_[k - 1]->revert();
    } catch (...) {
        // With three actions and actions_[1] failing, k is 2, so only actions_[2] is applied
        // again.
        for (; k < actions_.size(); ++k) actions_[k]->apply();
        throw;
    }
}

void SVXActionList::destroy()
{
    // The standard leaves open in which order clear() destroys elements, hence the explicit
    // resets.
    for (std::unique_ptr<SVXAction>& action : actions_) action.reset();
    actions_.clear();
}

void SVXActionList::listReferences(SVXActionReferences& references) const
{
    for (const std::unique_ptr<SVXAction>& action : actions_) action->listReferences(references);
}

void SVXActionList::deleteItemsOf(const std::vector<const Model*>& models)
{
    for (std::unique_ptr<SVXAction>& action : actions_) action->deleteItemsOf(models);
}

void SVXActionList::print(const std::string& text) const
{
    if (!text.empty()) std::cerr << text << '\n';
    for (const std::unique_ptr<SVXAction>& action : actions_) {
        std::cerr << "     " << action->description(true).toStdString() << '\n';
    }
    std::cerr.flush();
}
