#ifndef GEOMETRY_BOUNDINGBOX_H
#define GEOMETRY_BOUNDINGBOX_H

#include "geometry/geometryinstantiate.h"
#include "linalg/vorlavector.h"

template <class T>
class Shape;
template <class T>
class Vertices;

// Axis-aligned box of any dimension, held as two inclusive corners. The dimension is
// that of the first corner; once rectified the first corner holds the minimum and the
// second the maximum of every axis. Two corners without coordinates are the empty box,
// the neutral element of merge.
template <class T>
class BoundingBox
{
public:
    BoundingBox() = default;
    // Copies of the two corners, as given: no reordering, no size test.
    BoundingBox(const Vector<T>& vertex1, const Vector<T>& vertex2) : vertex1_(vertex1), vertex2_(vertex2) {}

    bool isValid() const { return vertex1_.getSize() > 0 && vertex1_.getSize() == vertex2_.getSize(); }
    const Vector<T>& getVertex1() const { return vertex1_; }
    const Vector<T>& getVertex2() const { return vertex2_; }
    void setVertex1(const Vector<T>& v) { vertex1_ = v; }
    void setVertex2(const Vector<T>& v) { vertex2_ = v; }

    // Edits.
    void rectify();
    void expand(T x);
    void expand(const Vector<T>& e);
    // Widens every axis to a whole number of cells of width r, centred on the old
    // extent; returns the cell counts.
    Vector<int> adjustToResolution(T r);

    // Measures.
    T min(int axis) const;
    T max(int axis) const;
    T width(int axis) const;
    Vector<T> widths() const;
    // Not available for int.
    T diagonal() const;
    Vector<T> cog() const;
    // The 2^d corners: coordinate i of corner k from the first corner when bit i of k
    // is set, from the second otherwise.
    Vertices<T> vertices() const;

    // Tests, boundaries included; a box of dimension 0 contains every point.
    bool contains(const Vector<T>& p) const;
    bool containsAny(const Shape<T>& s) const;

    BoundingBox<T> merge(const BoundingBox<T>& other) const;

private:
    bool isEmpty() const { return vertex1_.getSize() == 0 && vertex2_.getSize() == 0; }
    // Both corners have the box's dimension; otherwise SizeError from where.
    void checkCorners(const char* where) const;
    void checkAxis(int axis, const char* where) const;

    Vector<T> vertex1_;
    Vector<T> vertex2_;
};

GEOMETRY_EXTERN_TEMPLATE(BoundingBox)

#endif
