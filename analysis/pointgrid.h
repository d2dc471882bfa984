#ifndef ANALYSIS_POINTGRID_H
#define ANALYSIS_POINTGRID_H

#include <vector>

#include "linalg/vorlavector.h"

template <class T>
class Vertices;

// Nearest-point search over plane points bucketed in a regular grid of cells. A
// squared distance is computed as Vector<T>::sdistance computes it, and a cell is
// skipped only when a bound that rounding cannot exceed shows it holds nothing
// nearer, so the smallest squared distances equal those of the exhaustive search.
// Exists for float, double and long double.
template <class T>
class PointGrid
{
public:
    // Over n >= 1 points with finite coordinates.
    PointGrid(const T* xs, const T* ys, int n);
    ~PointGrid();

    // The smallest squared distance from (qx, qy) to a point other than the point at
    // position skip (-1 for none); infinity when there is no such point.
    T nearest(T qx, T qy, int skip) const;

    // The coordinates of a point list of dimension 2; false, with xs and ys in any
    // state, for another dimension or a coordinate that is not finite.
    static bool gather(const Vertices<T>& list, std::vector<T>& xs, std::vector<T>& ys);
    // The values and errors of Shape<T>::squareNearestNeighborDistances(), and of
    // the form with another shape, searched in a grid when the points allow it.
    static Vector<T> squareNearestNeighborDistances(const Vertices<T>& points);
    static Vector<T> squareNearestNeighborDistances(const Vertices<T>& positions, const Vertices<T>& points);

private:
    int cellX(T x) const;
    int cellY(T y) const;

    int nx_;
    int ny_;
    // Lower edges of the columns and rows of cells: a point of column i has x not
    // below bx_[i] (i > 0) and below bx_[i + 1] (i < nx_ - 1); rows alike.
    std::vector<T> bx_;
    std::vector<T> by_;
    T scaleX_;
    T scaleY_;
    // Points sorted by cell (row-major), with their positions in the input.
    std::vector<int> start_;
    std::vector<T> px_;
    std::vector<T> py_;
    std::vector<int> id_;
};

extern template class PointGrid<float>;
extern template class PointGrid<double>;
extern template class PointGrid<long double>;

#endif
