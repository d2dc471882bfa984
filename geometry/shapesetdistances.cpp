// Slot-wise distances and correspondences between two shape sets.
#include <vector>

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "geometry/quadmesh.h"
#include "geometry/shape.h"
#include "geometry/shapeset.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlavector.h"

namespace {

// The other set's slot paired with slot i of this set; the other set must have as
// many slots as this one.
template <class T>
void checkSlots(const ShapeSet<T>& self, const ShapeSet<T>& other, const char* where)
{
    if (other.getSize() < self.getSize()) raise<SizeError>(where, "The other shape set has fewer slots than this set");
}

// Both shapes of slot i, which must be present.
template <class T>
void checkShapes(const Shape<T>* mine, const Shape<T>* theirs, const char* where)
{
    if (!mine) raise<UsageError>(where, "This shape set has an empty slot");
    if (!theirs) raise<UsageError>(where, "The other shape set has an empty slot");
}

} // namespace

template <class T>
std::vector<Vector<T>> ShapeSet<T>::squareDistances(const ShapeSet<T>& other) const
{
    static const char* const where = "std::vector<Vector<T> > ShapeSet<T>::squareDistances(const ShapeSet<T>&) const";
    checkSlots(*this, other, where);
    std::vector<Vector<T>> result;
    result.reserve(shapes_.size());
    for (int i = 0; i < getSize(); ++i) {
        checkShapes(shapes_[static_cast<std::size_t>(i)], other[i], where);
        result.push_back(shapes_[static_cast<std::size_t>(i)]->squareDistances(*other[i]));
    }
    return result;
}

template <class T>
Vector<T> ShapeSet<T>::rmsDistances(const ShapeSet<T>& other) const
{
    static const char* const where = "Vector<T> ShapeSet<T>::rmsDistances(const ShapeSet<T>&) const";
    checkSlots(*this, other, where);
    Vector<T> result(static_cast<unsigned int>(getSize()));
    for (int i = 0; i < getSize(); ++i) {
        checkShapes(shapes_[static_cast<std::size_t>(i)], other[i], where);
        result[i] = shapes_[static_cast<std::size_t>(i)]->rmsDistance(*other[i]);
    }
    return result;
}

template <class T>
std::vector<std::vector<Vector<unsigned int>>> ShapeSet<T>::nearestNeighbors(const ShapeSet<T>& other) const
{
    static const char* const where =
        "std::vector<std::vector<Vector<unsigned int> > > ShapeSet<T>::nearestNeighbors(const ShapeSet<T>&) const";
    checkSlots(*this, other, where);
    std::vector<std::vector<Vector<unsigned int>>> result(shapes_.size());
    for (int i = 0; i < getSize(); ++i) {
        const Shape<T>* mine = shapes_[static_cast<std::size_t>(i)];
        const Shape<T>* theirs = other[i];
        if (mine && theirs) result[static_cast<std::size_t>(i)] = mine->nearestNeighbors(*theirs);
    }
    return result;
}

template <class T>
std::vector<Matrix<T>> ShapeSet<T>::sdistance(const ShapeSet<T>& other) const
{
    static const char* const where = "std::vector<Matrix<T> > ShapeSet<T>::sdistance(const ShapeSet<T>&) const";
    checkSlots(*this, other, where);
    std::vector<Matrix<T>> result(shapes_.size());
    for (int i = 0; i < getSize(); ++i) {
        const auto* mine = dynamic_cast<const QuadMesh<T>*>(shapes_[static_cast<std::size_t>(i)]);
        const auto* theirs = dynamic_cast<const QuadMesh<T>*>(other[i]);
        if (!mine || !theirs) continue;
        const int levels = mine->getHeight();
        const int width = mine->getWidth();
        if (theirs->getHeight() < levels) raise<SizeError>(where, "The other mesh has fewer levels than this mesh");
        Matrix<T>& d = result[static_cast<std::size_t>(i)];
        d.setSize(levels, width);
        for (int j = 0; j < levels; ++j) {
            const Curve<T>& a = (*mine)[j];
            const Curve<T>& b = (*theirs)[j];
            if (a.getNumVertices() < width || b.getNumVertices() < width)
                raise<SizeError>(where, "A level of the meshes has fewer vertices than this mesh's width");
            T* row = d[j].data();
            for (int k = 0; k < width; ++k) row[k] = a[k].sdistance(b[k]);
        }
    }
    return result;
}

#define SHAPESET_DISTANCES_INSTANTIATE(T)                                                                 \
    template std::vector<Vector<T>> ShapeSet<T>::squareDistances(const ShapeSet<T>&) const;              \
    template Vector<T> ShapeSet<T>::rmsDistances(const ShapeSet<T>&) const;                              \
    template std::vector<Matrix<T>> ShapeSet<T>::sdistance(const ShapeSet<T>&) const;                    \
    template std::vector<std::vector<Vector<unsigned int>>> ShapeSet<T>::nearestNeighbors(const ShapeSet<T>&) \
        const;

SHAPESET_DISTANCES_INSTANTIATE(int)
SHAPESET_DISTANCES_INSTANTIATE(float)
SHAPESET_DISTANCES_INSTANTIATE(double)
SHAPESET_DISTANCES_INSTANTIATE(long double)
