#ifndef IMAGING_SEPARABLEFILTERBASE_H
#define IMAGING_SEPARABLEFILTERBASE_H

#include "imaging/imaginginstantiate.h"
#include "imaging/maskpixelmatrixprocessing.h"
#include "imaging/maskvoxelmatrixprocessing.h"
#include "linalg/vorlavector.h"

template <class T>
class Matrix;

// In-place convolution of a matrix or volume with one kernel per axis: kernel 1
// along the rows index (down the columns), kernel 2 along each row, kernel 3 across
// the slices, then one final factor. Taps beyond a line's ends are left out, the
// remaining weights are not rescaled. With a mask, only positions whose mask is
// non-zero change, and taps on unusable positions borrow their mirror value.
// Kernels must have odd lengths. Exists for float, double and long double.
template <class T>
class SeparableFilterBase : public virtual MaskPixelMatrixProcessing<T>, public virtual MaskVoxelMatrixProcessing<T>
{
public:
    SeparableFilterBase();
    ~SeparableFilterBase() override;

    using MaskPixelMatrixProcessing<T>::setMask;
    using MaskVoxelMatrixProcessing<T>::setMask;

    // Rows, then columns, then the factor; the masked form when the pixel mask is set.
    void apply(PixelMatrix<T>& m) override;
    // Every slice, then across the slices, then the factor, with progress; the
    // masked form when the voxel mask is set.
    void apply(VoxelMatrix<T>& v) override;
    // The masked forms apply no factor and report no progress.
    void maskedApply(PixelMatrix<T>& m);
    void maskedApply(VoxelMatrix<T>& v);

    const Vector<T>& getKernel1() const { return verticalKernel; }
    const Vector<T>& getVMask() const { return verticalKernel; }
    const Vector<T>& getKernel2() const { return horizontalKernel; }
    const Vector<T>& getHMask() const { return horizontalKernel; }
    const Vector<T>& getKernel3() const { return depthKernel; }
    // kernel1[i] * kernel2[j]: the equivalent two-dimensional kernel.
    Matrix<T> kernel2D() const;

protected:
    void setKernel1(const Vector<T>& k) { verticalKernel = k; }
    void setVMask(const Vector<T>& k) { verticalKernel = k; }
    void setKernel2(const Vector<T>& k) { horizontalKernel = k; }
    void setHMask(const Vector<T>& k) { horizontalKernel = k; }
    void setKernel3(const Vector<T>& k) { depthKernel = k; }
    void setMultiplyBy(const T& x)
    {
        factor = x;
        divideByFactor = false;
    }
    void setDivideBy(const T& x)
    {
        factor = x;
        divideByFactor = true;
    }

private:
    void filterSlice(PixelMatrix<T>& m) const;
    void maskedFilterSlice(PixelMatrix<T>& m, const PixelMatrix<T>& mask) const;

    Vector<T> verticalKernel;
    Vector<T> horizontalKernel;
    Vector<T> depthKernel;
    T factor;
    bool divideByFactor;
};

IMAGING_FOR_REAL_TYPES(extern template, SeparableFilterBase)

#endif
