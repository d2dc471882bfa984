/*
 * Turns vertex positions into counts per cell: a vertex inside the box is scaled to an index on
 * each axis and adds 1 to that cell. The map is cleared first, so its earlier contents do not
 * matter, and the masks are applied only after all shapes are counted.
 */
#include "analysis/histogramdensityestimator.h"

#include <algorithm>
#include <cmath>

#include "geometry/boundingbox.h"
#include "geometry/constvertexiterator.h"
#include "geometry/shape.h"
#include "imaging/voxelmatrix.h"
#include "linalg/vorlaarithmetic.h"
#include "linalg/vorlavector.h"

template <class T>
HistogramDensityEstimator<T>::HistogramDensityEstimator() = default;

template <class T>
HistogramDensityEstimator<T>::~HistogramDensityEstimator() = default;

template <class T>
void HistogramDensityEstimator<T>::compute(VoxelMatrix<T>& map, const BoundingBox<T>& box)
{
    this->checkGeometry(map, box, "void HistogramDensityEstimator<T>::compute(VoxelMatrix<T>&, const BoundingBox<T>&)");
    const Vector<T>& m = box.getVertex1();
    const Vector<T> w = box.widths();
    const int n[3] = {map.getSize1(), map.getSize2(), map.getSize3()};
    map.setZeros();
    for (const Shape<T>* shape : this->getShapes())
        for (ConstVertexIterator<T> it(*shape); it.current(); it++) {
            const Vector<T>& v = *it.current();
            if (!box.contains(v)) continue;
            int index[3];
            for (int a = 0; a < 3; ++a) {
                // With 10 cells over a width of 5 starting at 0, v = 2.6 gives 5.2 and so cell 5;
                // v = 5 gives 10, which the clamp brings back to 9.
                const int c = vorla::truncToInt(std::floor((v[a] - m[a]) * static_cast<T>(n[a]) / w[a]));
                index[a] = std::clamp(c, 0, n[a] - 1);
            }
            map(index[0], index[1], index[2]) += T(1);
        }
    this->applyMasks(map, box);
}

template class HistogramDensityEstimator<float>;
template class HistogramDensityEstimator<double>;
template class HistogramDensityEstimator<long double>;
