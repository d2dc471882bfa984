#ifndef IMAGING_MATRIXRESIZE_H
#define IMAGING_MATRIXRESIZE_H

#include "imaging/imaginginstantiate.h"
#include "imaging/interpolationmode.h"
#include "imaging/pixelmatrixprocessing.h"
#include "linalg/vorlavector.h"

template <class T>
class PixelMatrix;

// Resizes a pixel matrix in place to a target of (rows, columns), separably, rows
// first. An enlargement places target sample i at i (n - 1) / (m - 1) along an axis
// of n old and m new samples, a reduction at i n / m; positions are single
// precision. A reduction can first smooth with the box of half size
// floor(largest ratio) (a sum filter and a division by its area). halve() is the
// exact 2 x 2 mean of an 8-bit matrix, truncated. An enlargement reports one step
// per old row and per new column; a reduction reports nothing. A target dimension
// of 0 leaves an empty matrix; a negative one, a target of other than two elements
// and a positive target for an empty matrix raise SizeError, an unknown mode
// ValueError. The pixel calibration is kept. Exists for float, double and long double.
template <class T>
class MatrixResize : public virtual PixelMatrixProcessing<T>
{
public:
    MatrixResize();
    // The settings; the copy has no monitors and no cancel request.
    MatrixResize(const MatrixResize<T>& other) = default;
    ~MatrixResize() override;

    void setSize(const Vector<int>& s) { size = s; }
    const Vector<int>& getSize() const { return size; }
    void setInterpolationMode(InterpolationMode m) { mode = m; }
    InterpolationMode getInterpolationMode() const { return mode; }
    void setLowPassFilteringEnabled(bool enabled) { lowPass = enabled; }
    bool isLowPassFilteringEnabled() const { return lowPass; }

    void apply(PixelMatrix<T>& matrix) override;

    // Each element (k, l) becomes the floor of the mean of the block at (2k, 2l);
    // an odd last row or column is dropped. Polls the cancel flag once per output
    // row: the rows not reached keep their first values unaveraged. Notifies started,
    // then finished or canceled.
    void halve(PixelMatrix<unsigned char>& matrix);

protected:
    void enlargement(PixelMatrix<T>& matrix, const Vector<int>& oldSize, const Vector<int>& newSize);
    void reduction(PixelMatrix<T>& matrix, const Vector<int>& oldSize, const Vector<int>& newSize);
    void mixedResize(PixelMatrix<T>& matrix, const Vector<int>& oldSize, const Vector<int>& newSize);
    void enlargementUsingNearestInterpolation(PixelMatrix<T>& matrix, const Vector<int>& oldSize,
                                              const Vector<int>& newSize);
    void enlargementUsingBilinearInterpolation(PixelMatrix<T>& matrix, const Vector<int>& oldSize,
                                               const Vector<int>& newSize);
    void reductionUsingNearestInterpolation(PixelMatrix<T>& matrix, const Vector<int>& oldSize,
                                            const Vector<int>& newSize);
    void reductionUsingBilinearInterpolation(PixelMatrix<T>& matrix, const Vector<int>& oldSize,
                                             const Vector<int>& newSize);

private:
    Vector<int> size;
    InterpolationMode mode;
    bool lowPass;
};

IMAGING_FOR_REAL_TYPES(extern template, MatrixResize)

#endif
