/*
 * Builds a density map by placing a kernel on the vertices inside the box. The density functions
 * size a map and call the two-argument compute, which runs the per-shape compute into a work map
 * and averages the results. The per-shape version cuts out the window of cells within the kernel's
 * reach of a vertex and leaves the summing to addWindow, which a derived kernel may override. The
 * bandwidth must be set before a shape is processed.
 */
#include "analysis/kerneldensityestimator.h"

#include <algorithm>
#include <climits>

#include "foundation/exception.h"
#include "geometry/boundingbox.h"
#include "geometry/constvertexiterator.h"
#include "geometry/grid.h"
#include "geometry/shape.h"
#include "imaging/voxelmatrix.h"
#include "linalg/maths.h"
#include "linalg/vorlaarithmetic.h"

template <class T>
KernelDensityEstimator<T>::KernelDensityEstimator() = default;

template <class T>
KernelDensityEstimator<T>::~KernelDensityEstimator() = default;

template <class T>
void KernelDensityEstimator<T>::compute(VoxelMatrix<T>& map, const BoundingBox<T>& box)
{
    this->checkGeometry(map, box, "void KernelDensityEstimator<T>::compute(VoxelMatrix<T>&, const BoundingBox<T>&)");
    const std::vector<Shape<T>*> list = this->getShapes();
    const unsigned int n = static_cast<unsigned int>(list.size());
    // One buffer serves all shapes; the per-shape compute clears it before adding, so nothing
    // carries over from one shape to the next.
    VoxelMatrix<T> work(map.getSize1(), map.getSize2(), map.getSize3());
    this->notifyStarted("");
    map.setZeros();
    for (unsigned int t = 1; t <= n; ++t) {
        compute(work, box, *list[t - 1]);
        map += work;
        this->notifyProgressed(t, n);
        // A cancelled estimate stops between shapes; the map is then incomplete.
        if (this->isCanceled()) return;
    }
    // Until here the map is a plain sum over the shapes. The test avoids a division by zero for an
    // empty list.
    if (n > 0) map /= static_cast<T>(n);
    this->notifyFinished("");
    this->applyMasks(map, box);
}

template <class T>
void KernelDensityEstimator<T>::compute(VoxelMatrix<T>& map, const BoundingBox<T>& box, const Shape<T>& shape)
{
    static const char* where =
        "void KernelDensityEstimator<T>::compute(VoxelMatrix<T>&, const BoundingBox<T>&, const Shape<T>&)";
    this->checkGeometry(map, box, where);
    // Has to precede the loop below, which indexes the bandwidth on three axes.
    if (bandwidth.getSize() != 3) raise<SizeError>(where, "The bandwidth does not hold three values");
    const int n[3] = {map.getSize1(), map.getSize2(), map.getSize3()};
    Grid<T> grid;
    grid.setBoundingBox(box);
    grid.setSize(map.getSize());
    const Vector<T> r = grid.resolutions();
    std::vector<Vector<T>> centres;
    grid.centers(centres);
    const Vector<T>& m = box.getVertex1();
    const T d = diameter();
    long long reach[3];
    T inverse[3];
    for (int a = 0; a < 3; ++a) {
        // The kernel's radius in cells: a bandwidth of 2, a cut-off of 4 and a cell width of 1
        // give 2 * 4 / 1 = 8.
        reach[a] = Maths::fround<T>(bandwidth[a] * d / r[a]);
        inverse[a] = T(1) / bandwidth[a];
    }
    map.setZeros();
    // Kept outside the loop so that the offset vectors can reuse their storage from vertex to
    // vertex.
    Window window;
    for (ConstVertexIterator<T> it(shape); it.current(); it++) {
        const Vector<T>& p = *it.current();
        if (!box.contains(p)) continue;
        if (p.getSize() != 3)
            raise<SizeError>("Vector<T> Vector<T>::operator-(const Vector&) const", "Incompatible vector dimensions");
        bool empty = false;
        for (int a = 0; a < 3; ++a) {
            const long long u = Maths::fround<T>((p[a] - m[a]) / r[a]);
            // With u = 5, a reach of 8 and 20 cells, the window runs from max(0, -3) = 0 to
            // min(19, 14) = 14, which is 15 cells. The limits are clamped in long long before they
            // are narrowed to int.
            const long long first = std::max(0LL, u - reach[a]);
            const long long last = std::min(static_cast<long long>(n[a]) - 1, u + reach[a] + 1);
            if (last < first) {
                empty = true;
                break;
            }
            window.first[a] = static_cast<int>(first);
            window.count[a] = static_cast<int>(last - first + 1);
            std::vector<T>& offsets = window.offsets[a];
            offsets.resize(static_cast<std::size_t>(window.count[a]));
            const Vector<T>& c = centres[static_cast<std::size_t>(a)];
            for (int t = 0; t < window.count[a]; ++t)
                offsets[static_cast<std::size_t>(t)] = (c[window.first[a] + t] - p[a]) * inverse[a];
        }
        if (!empty) addWindow(map, window);
    }
    const int count = shape.getNumVertices();
    // The count includes vertices skipped for lying outside the box, so a shape partly outside
    // contributes less in total. Three bandwidths of 2 and 10 vertices divide by 8 * 10 = 80.
    if (count > 0) map /= bandwidth.prod() * static_cast<T>(count);
}

// Works for any kernel at the price of one virtual eval per cell. An override has to add to the
// map and not assign, because the windows of different vertices can overlap.
template <class T>
void KernelDensityEstimator<T>::addWindow(VoxelMatrix<T>& map, const Window& window) const
{
    Vector<T> u(3);
    for (int i = 0; i < window.count[0]; ++i) {
        u[0] = window.offsets[0][static_cast<std::size_t>(i)];
        for (int j = 0; j < window.count[1]; ++j) {
            u[1] = window.offsets[1][static_cast<std::size_t>(j)];
            for (int k = 0; k < window.count[2]; ++k) {
                u[2] = window.offsets[2][static_cast<std::size_t>(k)];
                map(window.first[0] + i, window.first[1] + j, window.first[2] + k) += eval(u);
            }
        }
    }
}

template <class T>
VoxelMatrix<T> KernelDensityEstimator<T>::density(const BoundingBox<T>& box, T step)
{
    return density(box, step, step, step);
}

template <class T>
VoxelMatrix<T> KernelDensityEstimator<T>::density(const BoundingBox<T>& box, T stepX, T stepY, T stepZ)
{
    static const char* where = "VoxelMatrix<T> KernelDensityEstimator<T>::density(const BoundingBox<T>&, T, T, T)";
    if (box.getVertex1().getSize() != 3 || box.getVertex2().getSize() != 3)
        raise<SizeError>(where, "The box is not three-dimensional");
    const T steps[3] = {stepX, stepY, stepZ};
    int size[3];
    for (int a = 0; a < 3; ++a) {
        // A width of 10 and a step of 3 give 3 + 1 = 4 cells; a step wider than the box still
        // gives one.
        const int cells = vorla::truncToInt(box.width(a) / steps[a]);
        // Refused because the + 1 below would overflow int.
        if (cells == INT_MAX) raise<SizeError>(where, "Too many cells along an axis");
        size[a] = cells + 1;
    }
    VoxelMatrix<T> map(size[0], size[1], size[2]);
    compute(map, box);
    return map;
}

template class KernelDensityEstimator<float>;
template class KernelDensityEstimator<double>;
template class KernelDensityEstimator<long double>;
