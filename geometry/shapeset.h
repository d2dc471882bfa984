#ifndef GEOMETRY_SHAPESET_H
#define GEOMETRY_SHAPESET_H

#include <string>
#include <vector>

#include "geometry/geometryinstantiate.h"

template <class T>
class Shape;
template <class T>
class VertexStack;
template <class T>
class Vector;
template <class T>
class Matrix;
template <class T>
class SquareMatrix;

// Named, ordered list of slots, each holding a shape pointer or nothing (an empty
// slot), with one reference flag per slot. The set does not own its shapes: copies
// list the same objects, and only clear() deletes them.
template <class T>
class ShapeSet
{
public:
    ShapeSet() = default;
    ShapeSet(const ShapeSet<T>& other) = default;
    ShapeSet<T>& operator=(const ShapeSet<T>& other) = default;
    ~ShapeSet();

    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // Slot counts include the empty slots.
    int getSize() const { return static_cast<int>(shapes_.size()); }
    int getNumShapes() const { return getSize(); }
    int numVertices() const;
    // The shape of a slot, null for an empty slot; no range check.
    Shape<T>* operator[](int i) const { return shapes_[static_cast<std::size_t>(i)]; }
    bool isReference(int i) const { return flags_[static_cast<std::size_t>(i)]; }
    // False for an empty set.
    bool onlyReference() const;
    // False for an empty set and for a set with an empty slot.
    bool onlyShapeType(int type) const;

    // Appends a slot; the shape (null for an empty slot) is not copied.
    void addShape(Shape<T>* shape, bool reference);
    // Removes the first slot holding the pointer; the shape is not deleted.
    void removeShape(Shape<T>* shape);
    // Deletes every held shape once, first slot first, and empties the set; the name
    // stays.
    void clear();

    // The flagged slots, shapes shared, every flag set.
    ShapeSet<T> referenceShapeSet() const;
    // A deep copy: the clones of the shapes belong to the caller.
    ShapeSet<T>* clone() const;
    // The levels of every shape and of its attached shapes, in slot order.
    VertexStack<T> asVertexStack() const;
    // The point-wise mean of the shapes, a new shape owned by the caller.
    Shape<T>& average() const;
    // One shape file per non-empty slot in the directory, named from the set's and
    // the shape's names made safe; colliding names get distinct files.
    void save(const std::string& directory, bool overwrite) const;

    // Slot-wise comparison with another set: slot i of this set against slot i of the
    // other, which must have at least as many slots (SizeError otherwise). Distances
    // are squared Euclidean distances computed in T, vertices paired in walk order.
    std::vector<Vector<T>> squareDistances(const ShapeSet<T>& other) const;
    Vector<T> rmsDistances(const ShapeSet<T>& other) const;
    // Per slot with a quad mesh on both sides a levels-by-width matrix of the
    // distances between the vertices of equal level and position; an empty matrix
    // for any other slot. The other mesh must have as many levels and points.
    std::vector<Matrix<T>> sdistance(const ShapeSet<T>& other) const;
    // Per slot the locators of the other shape's nearest vertices (the first of
    // equally near ones); an empty list for a slot with an empty side.
    std::vector<std::vector<Vector<unsigned int>>> nearestNeighbors(const ShapeSet<T>& other) const;
    // Re-origins each closed quad mesh of this set onto the other set's quad mesh of
    // the same slot; per slot the shift applied, 0 where nothing was matched. Slots
    // matched before a failure stay changed.
    Vector<int> matchSurfaces(const ShapeSet<T>& other);
    // A set named "mean": per slot the mean of the quad meshes that the sets hold
    // there, named after the first and flagged as its set flags it; an empty slot
    // where no set has one. Every set needs the first set's slot count (SizeError).
    // The meshes belong to the caller.
    static ShapeSet<T> computeMean(const std::vector<ShapeSet<T>*>& sets);

    // Rigid transforms over the points of every level of the non-empty slots, gathered
    // slot by slot; each gathered shape must be a vertex stack (else std::bad_cast).
    // The principal-axes transform applies as x -> R (x + t), the registrations onto
    // the target as x -> R x + t; every rotation has determinant +1. Not for int.
    void computePAT(Vector<T>& t, SquareMatrix<T>& R) const;
    void applyPAT();
    // Points paired by order.
    void computeLSRegistration(const ShapeSet<T>& target, Vector<T>& t, SquareMatrix<T>& R) const;
    // Every point paired with its nearest vertex in the target's shape of the same slot.
    void computeICPLSRegistration(const ShapeSet<T>& target, Vector<T>& t, SquareMatrix<T>& R) const;

private:
    std::string name_;
    std::vector<Shape<T>*> shapes_;
    std::vector<bool> flags_;
};

GEOMETRY_EXTERN_TEMPLATE(ShapeSet)

#endif
