/*
 * Walks the selected items of one slice and stores their counts and common geometry; the queries
 * read these stored numbers, so they stay as they were until update() runs again.
 */
#include "stack/stacksliceselectioninfo.h"

#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stackslice.h"

void StackSliceSelectionInfo::setSlice(const StackSlice* slice)
{
    if (slice == slice_) return;
    slice_ = slice;
    update();
}

void StackSliceSelectionInfo::update()
{
    selectedItems_ = 0;
    partlySelectedItems_ = 0;
    geometry_ = 3;
    if (!slice_) return;
    for (int i = 0; i < slice_->getNumItems(); ++i) {
        const ModelItem* item = slice_->getItem(i);
        if (item->selection.isEmpty()) continue;
        if (!item->selection.isComplete()) ++partlySelectedItems_;
        // An item whose model is gone counts as a geometry of its own.
        const int geometry = item->getModel() ? item->getModel()->getProperties().getGeometry() : 3;
        // The first selected item sets the value, and a later difference makes it 3 for good:
        // geometries 0, 1, 0 give 0, then 3, then 3 again.
        if (selectedItems_ == 0)
            geometry_ = geometry;
        else if (geometry != geometry_)
            geometry_ = 3;
        ++selectedItems_;
    }
}
