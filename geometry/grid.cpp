/*
 * Computes the cell widths and cell centres of a regular grid from a bounding box and a count of
 * cells per axis. The two parts are set independently and may disagree for a while, so the
 * per-axis queries check their axis against both before they read either. adjustToResolution works
 * the other way and takes the counts from a wanted cell width.
 */
#include "geometry/grid.h"

#include <type_traits>

#include "foundation/exception.h"

namespace {

// The precision of the centre arithmetic: double for float and double grids.
template <class T>
using Wide = std::conditional_t<std::is_same_v<T, long double>, long double, double>;

} // namespace

template <class T>
Grid<T>::Grid() = default;

template <class T>
Grid<T>::~Grid() = default;

template <class T>
void Grid<T>::setBoundingBox(const BoundingBox<T>& box)
{
    if (&box != &box_) box_ = box;
}

template <class T>
void Grid<T>::setSize(const Vector<int>& size)
{
    if (&size != &size_) size_ = size;
}

template <class T>
int Grid<T>::dimension() const
{
    return box_.getVertex1().getSize();
}

template <class T>
bool Grid<T>::isValid() const
{
    return box_.isValid() && size_.getSize() == dimension();
}

template <class T>
void Grid<T>::checkAxis(int axis, const char* where) const
{
    // Box and counts may differ in dimension, so the axis has to exist in both corners and in the
    // counts.
    if (axis < 0 || axis >= dimension() || axis >= size_.getSize() || axis >= box_.getVertex2().getSize())
        raise<RangeError>(where, "Axis outside the grid");
}

template <class T>
T Grid<T>::resolution(int axis) const
{
    checkAxis(axis, "T Grid<T>::resolution(int) const");
    return box_.width(axis) / static_cast<T>(size_[axis]);
}

template <class T>
Vector<T> Grid<T>::resolutions() const
{
    return box_.widths() / size_.template toType<T>();
}

template <class T>
Vector<T> Grid<T>::centers(int axis) const
{
    checkAxis(axis, "Vector<T> Grid<T>::centers(int) const");
    const int n = size_[axis];
    Vector<T> result(n > 0 ? static_cast<unsigned int>(n) : 0u);
    const Wide<T> low = box_.getVertex1()[axis];
    const Wide<T> width = box_.width(axis);
    // Each centre comes from k, not from adding up widths, so rounding errors do not pile up: low
    // 0, width 10 and n 4 give 1.25, 3.75, 6.25 and 8.75.
    for (int k = 0; k < n; ++k) result[k] = static_cast<T>(low + (k + Wide<T>(0.5)) * width / n);
    return result;
}

template <class T>
void Grid<T>::centers(std::vector<Vector<T>>& list) const
{
    const int d = dimension();
    list.resize(static_cast<std::size_t>(d));
    // An axis without a count raises RangeError here, after the list was resized and the earlier
    // entries filled.
    for (int a = 0; a < d; ++a) list[static_cast<std::size_t>(a)] = centers(a);
}

template <class T>
void Grid<T>::adjustToResolution(T r)
{
    size_ = box_.adjustToResolution(r);
}

template class Grid<float>;
template class Grid<double>;
template class Grid<long double>;
