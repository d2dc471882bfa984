/*
 * Keeps an ordered list of item pointers beside a hash set of the same pointers, so that
 * membership is tested without searching the list. A separate set tracks the items that record
 * this holder, which may differ from those listed. Destruction first takes the items off their
 * other holders, then deletes them, then detaches the recorders that remain. New items are
 * appended, so order by slice position holds only after sort().
 */
#include "stack/modelitemowner.h"

#include <algorithm>
#include <functional>

#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/stackslice.h"

ModelItemOwner::~ModelItemOwner()
{
    // The items are taken off this list before any is deleted, and each is told to
    // forget this holder, so that its own detach reaches only the other, living holder.
    std::vector<ModelItem*> items;
    items.swap(items_);
    // Each other holder of these items loses them in one pass over its list, as their
    // detaches would take them off it one search at a time.
    std::unordered_set<ModelItemOwner*> others;
    for (ModelItem* item : items)
        for (ModelItemOwner* other : {item->modelOwner_, item->sliceOwner_})
            if (other && other != this) others.insert(other);
    for (ModelItemOwner* other : others) {
        const auto leaving = [this, other](const ModelItem* item) {
            return listed_.count(item) > 0 && (item->modelOwner_ == other || item->sliceOwner_ == other);
        };
        // The set is updated before remove_if, which leaves unspecified pointers in the tail. The
        // test reads this holder's set, so erasing from the other's does not change its answer.
        for (const ModelItem* item : other->items_)
            if (leaving(item)) other->listed_.erase(item);
        other->items_.erase(std::remove_if(other->items_.begin(), other->items_.end(), leaving), other->items_.end());
    }
    // Emptied only now, because the test above looks items up in it.
    listed_.clear();
    for (ModelItem* item : items) {
        // Taken out before the deletion, so that the last loop cannot reach a freed item.
        recorders_.erase(item);
        item->forgetOwner(this);
        delete item;
    }
    // The items that record this holder without being listed live on without it.
    std::unordered_set<ModelItem*> recorders;
    recorders.swap(recorders_);
    for (ModelItem* item : recorders) item->forgetOwner(this);
}

void ModelItemOwner::releaseAllItems()
{
    std::vector<ModelItem*> items;
    items.swap(items_);
    listed_.clear();
    for (ModelItem* item : items) {
        // An item that is listed but records another holder, or none, is left untouched.
        if (recorders_.erase(item) > 0) item->forgetOwner(this);
    }
}

void ModelItemOwner::removeAllItems()
{
    // The recorders stay, so the destructor still makes these items forget this holder.
    items_.clear();
    listed_.clear();
}

void ModelItemOwner::addItem(ModelItem* item)
{
    // A duplicate fails the insertion and keeps its first place in the list.
    if (listed_.insert(item).second) items_.push_back(item);
}

void ModelItemOwner::removeItem(const ModelItem* item)
{
    // An absent item costs one hash lookup; only a listed one needs the linear search, which keeps
    // the order of the rest.
    if (listed_.erase(item) == 0) return;
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it != items_.end()) items_.erase(it);
}

ModelItem* ModelItemOwner::getSelectedItem() const
{
    for (ModelItem* item : items_)
        if (!item->selection.isEmpty()) return item;
    return nullptr;
}

std::vector<ModelItem*> ModelItemOwner::getSelectedItems() const
{
    std::vector<ModelItem*> selected;
    for (ModelItem* item : items_)
        if (!item->selection.isEmpty()) selected.push_back(item);
    return selected;
}

ModelItem* ModelItemOwner::buddyItem(const ModelItem* item) const
{
    // Two items without a model also match, since both pointers are null.
    for (ModelItem* other : items_)
        if (other != item && other->getModel() == item->getModel() && other->getProperties() == item->getProperties())
            return other;
    return nullptr;
}

// Equal positions count as sorted. Every item needs a slice, here and in sort().
bool ModelItemOwner::isSorted() const
{
    for (std::size_t i = 1; i < items_.size(); ++i)
        if (items_[i]->getSlice()->getAbsolutePosition() < items_[i - 1]->getSlice()->getAbsolutePosition())
            return false;
    return true;
}

// Selection sort on positions read once; keys and items are swapped together to stay paired. Items
// at equal positions may change order: 2a, 2b, 1 becomes 1, 2b, 2a.
void ModelItemOwner::sort()
{
    std::vector<float> keys(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) keys[i] = items_[i]->getSlice()->getAbsolutePosition();
    for (std::size_t p = 0; p + 1 < items_.size(); ++p) {
        std::size_t m = p;
        for (std::size_t q = p + 1; q < items_.size(); ++q)
            if (keys[q] < keys[m]) m = q;
        if (m != p) {
            std::swap(keys[m], keys[p]);
            std::swap(items_[m], items_[p]);
        }
    }
}

std::vector<ModelItem*> ModelItemOwner::intersection(const ModelItemOwner& other) const
{
    // Works on copies, so both holders keep their order. std::less gives the total order on
    // pointers that the set algorithms need.
    std::vector<ModelItem*> a(items_), b(other.items_), common;
    std::sort(a.begin(), a.end(), std::less<ModelItem*>());
    std::sort(b.begin(), b.end(), std::less<ModelItem*>());
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common), std::less<ModelItem*>());
    return common;
}
