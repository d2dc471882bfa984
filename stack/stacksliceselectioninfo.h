#ifndef STACK_STACKSLICESELECTIONINFO_H
#define STACK_STACKSLICESELECTIONINFO_H

class StackSlice;

// Snapshot summary of the selected items of one slice.
class StackSliceSelectionInfo
{
public:
    StackSliceSelectionInfo() : slice_(nullptr), selectedItems_(0), partlySelectedItems_(0), geometry_(3) {}

    // Recounts only when the slice differs from the recorded one.
    void setSlice(const StackSlice* slice);
    const StackSlice* getSlice() const { return slice_; }
    // Without a slice the summary is empty.
    void update();

    bool emptySelection() const { return selectedItems_ == 0; }
    bool multipleSelection() const { return selectedItems_ > 1; }
    bool homogeneousSelection() const { return geometry_ != 3; }
    bool partialSelection() const { return partlySelectedItems_ > 0; }
    // The geometry shared by the selected items' models, 3 when none or mixed.
    int selectionGeometry() const { return geometry_; }

private:
    const StackSlice* slice_;
    int selectedItems_;
    int partlySelectedItems_;
    int geometry_;
};

#endif
