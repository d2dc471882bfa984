#ifndef ANALYSIS_KERNELDENSITYESTIMATOR_H
#define ANALYSIS_KERNELDENSITYESTIMATOR_H

#include <vector>

#include "analysis/densityestimator.h"
#include "linalg/vorlavector.h"

// The mean over the listed shapes of each shape's kernel density: the kernel,
// scaled by one bandwidth per axis, summed at the cell centres over the vertices
// inside the box and divided by the bandwidths' product and the shape's number of
// vertices, so that every shape weighs the same.
template <class T>
class KernelDensityEstimator : public DensityEstimator<T>
{
public:
    KernelDensityEstimator();
    ~KernelDensityEstimator() override;

    // Three bandwidths, copied without a test of their values.
    void setBandwidth(const Vector<T>& h) { bandwidth = h; }
    const Vector<T>& getBandwidth() const { return bandwidth; }

    // With progress per shape, then the masks. No shape gives an all-zero map.
    void compute(VoxelMatrix<T>& map, const BoundingBox<T>& box) override;
    // The density of one shape alone; no masks, no progress. A shape without
    // vertices gives an all-zero map.
    void compute(VoxelMatrix<T>& map, const BoundingBox<T>& box, const Shape<T>& shape);
    // A map of trunc(w / step) + 1 cells on each axis of width w, computed.
    VoxelMatrix<T> density(const BoundingBox<T>& box, T step);
    VoxelMatrix<T> density(const BoundingBox<T>& box, T stepX, T stepY, T stepZ);

    // The kernel's cut-off distance in bandwidths, and its value at a scaled offset.
    virtual T diameter() const = 0;
    virtual T eval(const Vector<T>& u) const = 0;

protected:
    // The cells that one vertex reaches: the first cell and the count per axis, and
    // per axis the scaled offsets (c - p) (1 / h) of those cells' centres.
    struct Window
    {
        int first[3];
        int count[3];
        std::vector<T> offsets[3];
    };
    // Adds the kernel at every cell of the window to the map; each cell is written
    // once, so the order of the cells is free.
    virtual void addWindow(VoxelMatrix<T>& map, const Window& window) const;

private:
    Vector<T> bandwidth;
};

extern template class KernelDensityEstimator<float>;
extern template class KernelDensityEstimator<double>;
extern template class KernelDensityEstimator<long double>;

#endif
