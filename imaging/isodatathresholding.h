#ifndef IMAGING_ISODATATHRESHOLDING_H
#define IMAGING_ISODATATHRESHOLDING_H

#include "imaging/thresholding.h"

template <class T>
class Vector;

// Thresholding at the isodata threshold of the matrix: the threshold settles
// halfway between the mean bins of the two classes it separates, over a histogram
// of count bins of the given width from first (the end bins catch the values
// outside). The threshold is the lower edge of its bin. Defaults: first 0 for int
// and -0.5 for the reals (bins centred on the integers), width 1, 256 bins.
// Exists for int, float, double and long double.
template <class T>
class IsodataThresholding : public Thresholding<T>
{
public:
    IsodataThresholding();
    ~IsodataThresholding() override;

    void setBins(const T& first, const T& width, unsigned int count);

    // The bin index of the threshold: the first occupied bin when one at most is
    // occupied, 0 for a histogram without counts. Every threshold stays above the
    // first occupied bin and at most the last, so neither class is empty.
    // MathError if the iteration does not settle within the number of bins.
    unsigned int computeThreshold(const Vector<unsigned int>& histogram) const;
    T computeThreshold(const PixelMatrix<T>& m) const;
    T computeThreshold(const VoxelMatrix<T>& m) const;

    // Sets the threshold of m, then binarises it.
    void apply(PixelMatrix<T>& m) override;
    void apply(VoxelMatrix<T>& m) override;

private:
    T binEdge(unsigned int bin) const;

    T first;
    T width;
    unsigned int count;
};

extern template class IsodataThresholding<int>;
extern template class IsodataThresholding<float>;
extern template class IsodataThresholding<double>;
extern template class IsodataThresholding<long double>;

#endif
