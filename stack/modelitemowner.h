#ifndef STACK_MODELITEMOWNER_H
#define STACK_MODELITEMOWNER_H

#include <unordered_set>
#include <vector>

class ModelItem;

// Ordered list of model items shared by models and stack slices; each item is listed
// at most once. The holder also knows the items that record it, listed or not.
// Destroying the holder deletes the items it still lists and makes the others
// forget it, so that nothing they do later reaches the dead holder.
class ModelItemOwner
{
public:
    ModelItemOwner() = default;
    ModelItemOwner(const ModelItemOwner&) = delete;
    ModelItemOwner& operator=(const ModelItemOwner&) = delete;
    virtual ~ModelItemOwner();

    int getNumItems() const { return static_cast<int>(items_.size()); }
    ModelItem* getItem(int index) { return items_[static_cast<std::size_t>(index)]; }
    const ModelItem* getItem(int index) const { return items_[static_cast<std::size_t>(index)]; }

    void addItem(ModelItem* item);
    void removeItem(const ModelItem* item);
    // Forgets every item without deleting it or touching its model and slice.
    void removeAllItems();

    ModelItem* getSelectedItem() const;
    std::vector<ModelItem*> getSelectedItems() const;
    // First other item of the same model whose own attributes equal the item's.
    ModelItem* buddyItem(const ModelItem* item) const;

    // By the absolute positions of the items' slices.
    bool isSorted() const;
    void sort();

    // The items both lists hold, once each, in no particular order.
    std::vector<ModelItem*> intersection(const ModelItemOwner& other) const;

protected:
    // Empties the list without deleting; the items it held forget this holder.
    void releaseAllItems();

private:
    friend class ModelItem;

    std::vector<ModelItem*> items_;
    // The items of the list, for the test of membership.
    std::unordered_set<const ModelItem*> listed_;
    // Kept by ModelItem::setModel, ModelItem::setSlice and the item's destructor.
    std::unordered_set<ModelItem*> recorders_;
};

#endif
