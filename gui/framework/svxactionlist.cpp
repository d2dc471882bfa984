#include "gui/framework/svxactionlist.h"

#include <iostream>

SVXActionList::~SVXActionList() { destroy(); }

void SVXActionList::apply()
{
    for (const std::unique_ptr<SVXAction>& action : actions_) action->apply();
}

void SVXActionList::revert()
{
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) (*it)->revert();
}

void SVXActionList::destroy()
{
    for (std::unique_ptr<SVXAction>& action : actions_) action.reset();
    actions_.clear();
}

void SVXActionList::print(const std::string& text) const
{
    if (!text.empty()) std::cerr << text << '\n';
    for (const std::unique_ptr<SVXAction>& action : actions_) {
        std::cerr << "     " << action->description(true).toStdString() << '\n';
    }
    std::cerr.flush();
}
