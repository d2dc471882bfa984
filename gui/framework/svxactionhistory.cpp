#include "gui/framework/svxactionhistory.h"

#include <iostream>

#include "foundation/exception.h"
#include "gui/framework/svxaction.h"
#include "gui/framework/svxactionlist.h"

SVXActionHistory::SVXActionHistory() : open_(false) {}

SVXActionHistory::~SVXActionHistory()
{
    deleteSteps(undoList_);
    deleteSteps(redoList_);
}

void SVXActionHistory::deleteSteps(Steps& steps)
{
    for (std::unique_ptr<SVXActionList>& step : steps) step.reset();
    steps.clear();
}

void SVXActionHistory::openStep()
{
    if (open_) raise<UsageError>("void SVXActionHistory::openStep()", "A step is already open");
    undoList_.push_back(std::make_unique<SVXActionList>());
    open_ = true;
}

void SVXActionHistory::push(SVXAction* action, const bool apply)
{
    if (!open_) {
        raise<UsageError>("void SVXActionHistory::push(SVXAction*, const bool)",
                          "No step was open prior to action insertion");
    }
    undoList_.back()->append(action);
    if (apply) action->apply();
    deleteSteps(redoList_);
    emit redoEnabled(false);
}

void SVXActionHistory::closeStep()
{
    if (!open_) raise<UsageError>("void SVXActionHistory::closeStep()", "No open step to close");
    open_ = false;
    if (undoList_.back()->isEmpty()) {
        undoList_.pop_back();
        return;
    }
    emit changed();
    emit undoEnabled(true);
}

void SVXActionHistory::undo()
{
    if (undoList_.empty()) return;
    undoList_.back()->revert();
    redoList_.push_back(std::move(undoList_.back()));
    undoList_.pop_back();
    emit changed();
    emit redoEnabled(true);
    emit undoEnabled(isUndoable());
}

void SVXActionHistory::redo()
{
    if (redoList_.empty()) return;
    redoList_.back()->apply();
    undoList_.push_back(std::move(redoList_.back()));
    redoList_.pop_back();
    emit changed();
    emit undoEnabled(true);
    emit redoEnabled(isRedoable());
}

QString SVXActionHistory::getUndoDescription(bool flag) const
{
    if (undoList_.empty() || undoList_.back()->isEmpty()) return QStringLiteral("(Nothing to undo)");
    return undoList_.back()->first().description(flag);
}

QString SVXActionHistory::getRedoDescription(bool flag) const
{
    if (redoList_.empty() || redoList_.back()->isEmpty()) return QStringLiteral("(Nothing to redo)");
    return redoList_.back()->first().description(flag);
}

void SVXActionHistory::clear()
{
    open_ = false;
    deleteSteps(undoList_);
    emit undoEnabled(false);
    deleteSteps(redoList_);
    emit redoEnabled(false);
    emit changed();
}

void SVXActionHistory::print(const std::string& text) const
{
    std::cerr << "*** Action history (" << static_cast<const void*>(this) << "): " << text << '\n';
    std::cerr << "  [ Undo list size = " << undoList_.size() << " ]\n";
    for (std::size_t i = 0; i < undoList_.size(); ++i) {
        std::cerr << "    " << i << ".\n";
        undoList_[i]->print("");
    }
    std::cerr << "  [ Redo list size = " << redoList_.size() << " ]\n";
    for (std::size_t i = 0; i < redoList_.size(); ++i) {
        std::cerr << "    " << i << ".\n";
        redoList_[i]->print("");
    }
    std::cerr << '\n';
    std::cerr.flush();
}
