#ifndef STACK_STACKRECONSTRUCTION_H
#define STACK_STACKRECONSTRUCTION_H

#include "linalg/vorlamatrix.h"
#include "linalg/vorlavector.h"

class Model;
class ModelItem;
class Stack;
template <class T>
class Shape;
template <class T>
class Vertices;
template <class T>
class VertexServer;

// Places the items of a stack's models in one three-dimensional frame. Per slice it
// keeps an affine map of the slice pixels (centred on the image, scaled by the pixel
// calibration, y turned upwards, rotated and shifted by the registrations accumulated
// from the first slice) and a z value; the maps are a snapshot of the stack taken by
// computeMaps. The stack is not owned and must outlive the reconstruction.
template <class T>
class StackReconstruction
{
public:
    StackReconstruction();
    explicit StackReconstruction(const Stack& stack);
    ~StackReconstruction();

    void setStack(const Stack& stack);
    // ProgramError of a slice without image source passes on; the rows from that
    // slice on stay zero.
    void computeMaps();

    // One element per slice of the stack as it was at the last computeMaps.
    const Vector<T>& getZMap() const { return zMap_; }

    // The item's vertices in three dimensions, on a new storage of out's own. An item
    // whose slice is not in the stack, or lies beyond the maps, leaves out unchanged
    // and writes one line to the standard error stream.
    void map(Vertices<T>& out, const ModelItem& item) const;
    // New shapes of dimension 3 owned by the caller: a closed or open curve, or a
    // point list, as the model's geometry says; null for any other geometry.
    Shape<T>* apply(const ModelItem& item) const;
    // One level per item of the model, slices in stack order and each slice's items
    // in its own order, all levels on one storage owned by the result. A clockwise
    // item of closed contours gives its vertices in reverse order, so that every
    // level turns the way the drawing tools make contours.
    Shape<T>* apply(const Model& model) const;

private:
    // Index of the item's slice in the maps, or -1.
    int mapIndex(const ModelItem& item) const;
    // Maps the item's vertices into server entries offset to offset + m - 1. With
    // Turning, whether the item's pixels turn clockwise (negative shoelace sum, as
    // ModelItem::isClockwise counts it), found in the same pass; else false.
    template <bool Turning>
    bool mapInto(VertexServer<T>& server, int offset, const ModelItem& item, int slice) const;

    const Stack* stack_;
    Matrix<T> transformMap_;
    Vector<T> zMap_;
};

extern template class StackReconstruction<float>;
extern template class StackReconstruction<double>;
extern template class StackReconstruction<long double>;

#endif
