#ifndef GEOMETRY_GRID_H
#define GEOMETRY_GRID_H

#include <vector>

#include "geometry/boundingbox.h"
#include "linalg/vorlavector.h"

// Regular grid of cells over an axis-aligned box: the box and the number of cells per
// axis, set separately. Cell k of axis a spans
// [min_a + k w_a / n_a, min_a + (k + 1) w_a / n_a], w_a the box's width along a.
template <class T>
class Grid
{
public:
    Grid();
    ~Grid();

    const BoundingBox<T>& getBoundingBox() const { return box_; }
    const Vector<int>& getSize() const { return size_; }
    void setBoundingBox(const BoundingBox<T>& box);
    void setSize(const Vector<int>& size);
    // A valid box and one count per axis of it.
    bool isValid() const;

    // Cell width along an axis; RangeError for an axis that the grid lacks.
    T resolution(int axis) const;
    // Cell widths of every axis of the box; SizeError unless there is a count per axis.
    Vector<T> resolutions() const;
    // Cell centres along an axis, increasing; empty for a count of 0 or less.
    Vector<T> centers(int axis) const;
    // Entry a becomes centers(a), for every axis of the box.
    void centers(std::vector<Vector<T>>& list) const;
    // Grows the box evenly on both sides of every axis to a whole number of cells of
    // width r, and takes those numbers as the counts. The box's errors pass through.
    void adjustToResolution(T r);

private:
    int dimension() const;
    void checkAxis(int axis, const char* where) const;

    BoundingBox<T> box_;
    Vector<int> size_;
};

extern template class Grid<float>;
extern template class Grid<double>;
extern template class Grid<long double>;

#endif
