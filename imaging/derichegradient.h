#ifndef IMAGING_DERICHEGRADIENT_H
#define IMAGING_DERICHEGRADIENT_H

#include "imaging/gradientoperator.h"
#include "imaging/imaginginstantiate.h"
#include "linalg/vorlavector.h"

// Deriche's recursive gradient: the first-derivative filter along one axis and the
// smoothing filter along the other, each a second-order causal plus anticausal
// recursion over every line, with values outside a line taken as 0. With a = e^-alpha,
// the derivative of a line is (1 - a)^2 sum_{m >= 1} m a^(m-1) (x[n+m] - x[n-m]);
// the smoothing is the convolution with k (alpha |m| + 1) a^|m|, where
// k = (1 - a)^4 / (1 + 2 alpha a - a^2), so that a constant is scaled by (1 - a)^2.
// The cost per element does not depend on alpha. The volume gradients are not
// provided. Exists for float, double and long double.
template <class T>
class DericheGradient : public GradientOperator<T>
{
public:
    // ValueError unless alpha is positive and finite.
    explicit DericheGradient(T alpha);
    ~DericheGradient() override;

    using GradientOperator<T>::apply;

    // Derivative along each row, then smoothing along each column.
    void hGradient(PixelMatrix<T>& m) override;
    void gradient2(PixelMatrix<T>& m) override;
    // Smoothing along each row, then derivative along each column.
    void vGradient(PixelMatrix<T>& m) override;
    void gradient1(PixelMatrix<T>& m) override;
    // ProgramError "Method not available yet"; the volume is unchanged.
    void gradient1(VoxelMatrix<T>& v) override;
    void gradient2(VoxelMatrix<T>& v) override;
    void gradient3(VoxelMatrix<T>& v) override;

    // The separable driver: every row filtered with (r0 ... r3, b1, b2, rowGain), then
    // every column with (c0 ... c3, b1, b2, colGain). Any size, empty included.
    void apply(PixelMatrix<T>& m, const T& r0, const T& r1, const T& r2, const T& r3, const T& c0, const T& c1,
               const T& c2, const T& c3, const T& b1, const T& b2, const T& rowGain, const T& colGain) const;
    // One line in place: y1[n] = a0 x[n] + a1 x[n-1] + b1 y1[n-1] + b2 y1[n-2] forwards,
    // y2[n] = a2 x[n+1] + a3 x[n+2] + b1 y2[n+1] + b2 y2[n+2] backwards, x = (y1 + y2) gain.
    // With a0 = 0 and a1 = 1 (a3 = 0 and a2 = -1) the multiplications are skipped.
    void recursiveFiltering1D(Vector<T>& x, const T& a0, const T& a1, const T& a2, const T& a3, const T& b1,
                              const T& b2, const T& gain) const;

private:
    T derivative[4];
    T smoothing[4];
    T b1;
    T b2;
    T derivativeGain;
    T smoothingGain;
    // Scratch of recursiveFiltering1D, empty between calls.
    mutable Vector<T> causal;
    mutable Vector<T> anticausal;
};

IMAGING_FOR_REAL_TYPES(extern template, DericheGradient)

#endif
