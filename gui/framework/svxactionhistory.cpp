#include "gui/framework/svxactionhistory.h"

#include <iostream>
#include <unordered_set>

#include "foundation/exception.h"
#include "gui/framework/svxaction.h"
#include "gui/framework/svxactionlist.h"
#include "stack/modelitem.h"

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

std::vector<bool> SVXActionHistory::stepsToDrop(const Steps& steps, const std::vector<const Model*>& models)
{
    // Both lists are walked from the back, away from the present state: the undo list
    // from the newest step to the oldest, the redo list from the next step to redo
    // onwards. A step that goes leaves its changes as they are: done for good in the
    // undo list, never to be done in the redo list. So a step further along the walk
    // that works on an item a removed step worked on would no longer find that item
    // as it left it, and goes too; after a removed step that moved slices, every step
    // further along goes, since slices are found by position.
    const std::unordered_set<const Model*> gone(models.begin(), models.end());
    std::unordered_set<const ModelItem*> touched;
    bool slicesMoved = false;
    std::vector<bool> drop(steps.size(), false);
    for (std::size_t k = steps.size(); k-- > 0;) {
        SVXActionReferences references;
        steps[k]->listReferences(references);
        bool goes = slicesMoved;
        for (const Model* model : references.models) goes = goes || gone.count(model) > 0;
        for (const ModelItem* item : references.items)
            goes = goes || gone.count(item->getModel()) > 0 || touched.count(item) > 0;
        if (!goes) continue;
        drop[k] = true;
        touched.insert(references.items.begin(), references.items.end());
        slicesMoved = slicesMoved || references.slices;
    }
    return drop;
}

bool SVXActionHistory::dropSteps(Steps& steps, const std::vector<bool>& drop)
{
    bool any = false;
    Steps kept;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        if (drop[k]) {
            steps[k].reset();
            any = true;
        } else {
            kept.push_back(std::move(steps[k]));
        }
    }
    steps.swap(kept);
    return any;
}

void SVXActionHistory::forgetModels(const std::vector<const Model*>& models)
{
    // Both lists are read before any step is deleted.
    const std::vector<bool> undoDrop = stepsToDrop(undoList_, models);
    const std::vector<bool> redoDrop = stepsToDrop(redoList_, models);
    const bool undoDropped = dropSteps(undoList_, undoDrop);
    const bool redoDropped = dropSteps(redoList_, redoDrop);
    for (Steps* steps : {&undoList_, &redoList_})
        for (std::unique_ptr<SVXActionList>& step : *steps) step->deleteItemsOf(models);
    if (!undoDropped && !redoDropped) return;
    emit changed();
    emit undoEnabled(isUndoable());
    emit redoEnabled(isRedoable());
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
