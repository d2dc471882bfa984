#ifndef IMAGING_THRESHOLDING_H
#define IMAGING_THRESHOLDING_H

#include "imaging/pixelmatrixprocessing.h"
#include "imaging/voxelmatrixprocessing.h"

template <class T>
class Curve;

// Binarisation of pixel and voxel matrices in place: an element below the
// threshold becomes the low value, every other element (the threshold itself and,
// for the reals, NaN included) the high one; (low, high) is (background,
// foreground) when the foreground is above, else (foreground, background).
// Also level-set masks, boundary pixels and the boundary tracer. Both bases share
// one progress subject. Exists for int, float, double and long double.
template <class T>
class Thresholding : public PixelMatrixProcessing<T>, public VoxelMatrixProcessing<T>
{
public:
    Thresholding();
    ~Thresholding() override;

    void setThreshold(const T& t) { threshold = t; }
    const T& getThreshold() const { return threshold; }
    void setForeground(const T& v) { foreground = v; }
    const T& getForeground() const { return foreground; }
    void setBackground(const T& v) { background = v; }
    const T& getBackground() const { return background; }
    void setForegroundIsAbove(bool above) { above_ = above; }
    bool foregroundIsAbove() const { return above_; }

    // Started, one progress count per row (per row index of a volume), finished.
    void apply(PixelMatrix<T>& m) override;
    void apply(VoxelMatrix<T>& m) override;

    // Elements equal to value become foreground, all others background.
    void levelSetMask(PixelMatrix<T>& m, T value);
    void levelSetMask(VoxelMatrix<T>& m, T value);

    // Inner pixels whose whole 3 x 3 neighbourhood equals the foreground value
    // become background, so that only the boundary pixels of every region stay.
    void contours(PixelMatrix<T>& m) const;

    // Follows the boundary through the foreground pixel (i, j), whose left
    // neighbour is not foreground, keeping the region on the left, and appends
    // its (row, column) corners to the two-dimensional curve. Moves that deviate
    // from the last edge by a triangle of at most tolerance (twice its area) are
    // merged. The trace ends back at the start or when a position recurs with the
    // same direction. A start outside m raises UsageError.
    void extractCurve(Curve<int>& curve, int i, int j, const PixelMatrix<T>& m, int tolerance) const;

private:
    T threshold;
    T foreground;
    T background;
    bool above_;
};

extern template class Thresholding<int>;
extern template class Thresholding<float>;
extern template class Thresholding<double>;
extern template class Thresholding<long double>;

#endif
