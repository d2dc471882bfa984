#ifndef IMAGING_MEDIANFILTER_H
#define IMAGING_MEDIANFILTER_H

#include <cstdint>
#include <vector>

#include "imaging/imaginginstantiate.h"
#include "imaging/iteratedfilter.h"
#include "imaging/neighbourhoodfilter.h"
#include "imaging/pixelmatrixprocessing.h"
#include "imaging/voxelmatrixprocessing.h"
#include "linalg/vorlavector.h"

template <class T>
class PixelMatrix;
template <class T>
class VoxelMatrix;

// Median of the square or cube of side 2h + 1; values closer than h to an edge keep
// their value. The window's values sit sorted in a table bounded by two sentinels;
// sliding along a row exchanges the leaving column's values for the entering ones.
// Repeats itself getNumIterations() times. Exists for short, unsigned short, int,
// unsigned int and the three reals.
template <class T>
class MedianFilter : public PixelMatrixProcessing<T>,
                     public VoxelMatrixProcessing<T>,
                     public NeighbourhoodFilter,
                     public IteratedFilter
{
public:
    MedianFilter();
    // Copies the settings; the copy has no tables, monitors or cancel request.
    MedianFilter(const MedianFilter<T>& other);
    MedianFilter<T>& operator=(const MedianFilter<T>& other);
    ~MedianFilter() override;

    void apply(PixelMatrix<T>& matrix) override;
    void apply(VoxelMatrix<T>& volume) override;

    void standardApply(PixelMatrix<T>& matrix);
    void standardApply(VoxelMatrix<T>& volume);
    void iteratedApply(PixelMatrix<T>& matrix);
    void iteratedApply(VoxelMatrix<T>& volume);

    void setup2DCase();
    void setup3DCase();
    // Gives item k the value x and moves its entry to its sorted place.
    void replaceItem(unsigned int k, T x) const;
    // The entries 1 to (2h + 1)^2 and their positions, on standard output.
    void printSortTable() const;

private:
    struct Entry {
        T value;
        std::uint32_t item;
    };

    void setupTable(long long n);
    void resetTable() const;
    T median() const { return sortTable[(windowSize + 1) / 2].value; }

    mutable std::vector<Entry> sortTable;
    mutable Vector<unsigned int> sortTableIndexes;
    unsigned int windowSize;
};

IMAGING_FOR_FILTER_TYPES(extern template, MedianFilter)

#endif
