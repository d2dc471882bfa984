#ifndef IMAGING_COMPONENTLABELLING_H
#define IMAGING_COMPONENTLABELLING_H

#include "imaging/imaginginstantiate.h"
#include "imaging/pixelmatrixprocessing.h"
#include "imaging/voxelmatrixprocessing.h"
#include "linalg/vorlavector.h"

// Two-pass connected-component labelling in place: every non-zero element ends
// holding the number (1 to n, in sweep order) of its component, 4-connected in a
// matrix, 6-connected in a volume. The volume run polls the cancel flag after each
// slice and, when set, returns with provisional labels. Exists for short,
// unsigned short, int, unsigned int and the three reals.
template <class T>
class ComponentLabelling : public PixelMatrixProcessing<T>, public VoxelMatrixProcessing<T>
{
public:
    ComponentLabelling();
    ~ComponentLabelling() override;

    void apply(PixelMatrix<T>& matrix) override;
    void apply(VoxelMatrix<T>& volume) override;

    int getNumLabels() const { return labelCount; }
    // The next provisional label; RangeError past what T holds exactly.
    int newLabel();
    // Links the three labels to the smallest of a, b and c (all roots), returned.
    int equivLabel(int a, int b, int c);

private:
    int root(int label);
    int merge(int p, int q);
    void prepare(int increment);
    void renumber();

    Vector<int> equivalenceTable;
    int labelCount = 0;
    int tableIncrement = 0;
};

IMAGING_FOR_FILTER_TYPES(extern template, ComponentLabelling)

#endif
