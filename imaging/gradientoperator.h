#ifndef IMAGING_GRADIENTOPERATOR_H
#define IMAGING_GRADIENTOPERATOR_H

#include "imaging/imaginginstantiate.h"
#include "imaging/pixelmatrixprocessing.h"
#include "imaging/voxelmatrixprocessing.h"

template <class T>
class PixelMatrix;
template <class T>
class VoxelMatrix;

// Base of the gradient operators: a concrete operator supplies the directional
// derivatives; this class turns them into a gradient norm or angle, thins gradient
// norms (non-maximum suppression) and thresholds them with hysteresis.
// Conventions: N is a gradient norm, gx the horizontal gradient (along each row,
// positive towards higher columns), gy the vertical one (along each column, positive
// towards higher rows). The interior is rows 1 ... R-2 and columns 1 ... C-2.
// The static operations raise SizeError when gx, gy (and N) differ in size.
// Nothing here reports progress or polls the cancel request.
// Exists for float, double and long double.
template <class T>
class GradientOperator : public virtual PixelMatrixProcessing<T>, public virtual VoxelMatrixProcessing<T>
{
public:
    GradientOperator() = default;
    ~GradientOperator() override;

    // The gradient norm: hGradient of a copy, vGradient of m, then norm(m, copy, m).
    void apply(PixelMatrix<T>& m) override;
    // The three-dimensional gradient norm from gradient1, gradient2 and gradient3;
    // the volume is unchanged when one of them raises.
    void apply(VoxelMatrix<T>& v) override;
    // The same as apply(m).
    void norm(PixelMatrix<T>& m);
    // atan2(vGradient, hGradient) in radians, from -pi to pi.
    void angle(PixelMatrix<T>& m);

    // Directional derivatives in place: gradient1 along the rows index, gradient2
    // along the columns index, gradient3 across the slices; hGradient along each row,
    // vGradient along each column.
    virtual void gradient1(PixelMatrix<T>& m) = 0;
    virtual void gradient2(PixelMatrix<T>& m) = 0;
    virtual void hGradient(PixelMatrix<T>& m) = 0;
    virtual void vGradient(PixelMatrix<T>& m) = 0;
    virtual void gradient1(VoxelMatrix<T>& v) = 0;
    virtual void gradient2(VoxelMatrix<T>& v) = 0;
    virtual void gradient3(VoxelMatrix<T>& v) = 0;

    // out = sqrt(gx^2 + gy^2), sized as gx; out may be gx or gy itself.
    static void norm(PixelMatrix<T>& out, const PixelMatrix<T>& gx, const PixelMatrix<T>& gy);
    // out = atan2(gy, gx), sized as gx; out may be gx or gy itself.
    static void angle(PixelMatrix<T>& out, const PixelMatrix<T>& gx, const PixelMatrix<T>& gy);
    // g1 = sqrt(g1^2 + g2^2 + g3^2), voxel by voxel.
    static void norm(VoxelMatrix<T>& g1, const VoxelMatrix<T>& g2, const VoxelMatrix<T>& g3);

    // Thinning by the norm interpolated bilinearly one unit step along and against
    // the gradient: a position survives when strictly above the value ahead and at
    // least the value behind. Positions of norm 0 and the border are kept.
    static void fineNonmaxSuppression(PixelMatrix<T>& N, const PixelMatrix<T>& gx, const PixelMatrix<T>& gy);
    // The same test in place: gx becomes the thinned norm of (gx, gy), its border
    // the plain norm. Only three rows of gx and of norms are kept aside.
    static void fineNonmaxSuppression(PixelMatrix<T>& gx, const PixelMatrix<T>& gy);
    // Thinning against two neighbours interpolated linearly; ties survive.
    static void nonmaxSuppression(PixelMatrix<T>& N, const PixelMatrix<T>& gx, const PixelMatrix<T>& gy);
    // Thinning against the two neighbours of a 4-neighbourhood along the dominant axis.
    static void nonmaxSuppressionN4(PixelMatrix<T>& N, const PixelMatrix<T>& gx, const PixelMatrix<T>& gy);
    // Thinning against the two neighbours of an 8-neighbourhood nearest the gradient.
    static void nonmaxSuppressionN8(PixelMatrix<T>& N, const PixelMatrix<T>& gx, const PixelMatrix<T>& gy);
    // Interior values below low become 0, at or above high 1, and those between
    // (and NaN) 1 when 8-connected through such values to a 1, else 0. The border
    // is unchanged and takes no part in the growth.
    static void hysteresisThresholding(PixelMatrix<T>& m, T low, T high);
};

IMAGING_FOR_REAL_TYPES(extern template, GradientOperator)

#endif
