// Slot-wise distances and correspondences between two shape sets.
#include <memory>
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
    // Extra slots of the other set are accepted and ignored, since the callers loop over this
    // set's slots.
    if (other.getSize() < self.getSize()) raise<SizeError>(where, "The other shape set has fewer slots than this set");
}

// Both shapes of slot i, which must be present.
template <class T>
void checkShapes(const Shape<T>* mine, const Shape<T>* theirs, const char* where)
{
    // Used by squareDistances and rmsDistances, which refuse an empty slot on either side; the
    // other slot-wise methods pass over it.
    if (!mine) raise<UsageError>(where, "This shape set has an empty slot");
    if (!theirs) raise<UsageError>(where, "The other shape set has an empty slot");
}

} // namespace

// Hands each pair of slots to the shapes' own squareDistances and collects one vector per slot. An
// empty slot raises when the loop reaches it, and the vectors gathered so far are dropped.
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

// Works like squareDistances but keeps a single value per slot. Since an empty slot raises instead
// of being skipped, entry i belongs to slot i.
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
    // Sized for all slots up front, so a skipped slot keeps its empty list and the later ones keep
    // their index.
    std::vector<std::vector<Vector<unsigned int>>> result(shapes_.size());
    for (int i = 0; i < getSize(); ++i) {
        const Shape<T>* mine = shapes_[static_cast<std::size_t>(i)];
        const Shape<T>* theirs = other[i];
        // This set's shape asks and the other set's shape is searched, so swapping the two sets
        // can give different pairs.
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
        // An empty slot casts to null just like a shape of another type, so both leave the slot's
        // matrix empty.
        if (!mine || !theirs) continue;
        const int levels = mine->getHeight();
        const int width = mine->getWidth();
        // Additional levels of the other mesh raise nothing and do not enter the matrix, as the
        // loop follows this mesh's levels.
        if (theirs->getHeight() < levels) raise<SizeError>(where, "The other mesh has fewer levels than this mesh");
        Matrix<T>& d = result[static_cast<std::size_t>(i)];
        d.setSize(levels, width);
        for (int j = 0; j < levels; ++j) {
            const Curve<T>& a = (*mine)[j];
            const Curve<T>& b = (*theirs)[j];
            // Both curves are tested at each level, this mesh's own included, because the row loop
            // reads vertices 0 to width - 1 of each.
            if (a.getNumVertices() < width || b.getNumVertices() < width)
                raise<SizeError>(where, "A level of the meshes has fewer vertices than this mesh's width");
            T* row = d[j].data();
            // Entry [j][k] pairs vertex k of level j on both meshes. The distance is squared: (1,
            // 2) and (4, 6) give 9 + 16 = 25.
            for (int k = 0; k < width; ++k) row[k] = a[k].sdistance(b[k]);
        }
    }
    return result;
}

template <class T>
Vector<int> ShapeSet<T>::matchSurfaces(const ShapeSet<T>& other)
{
    static const char* const where = "Vector<int> ShapeSet<T>::matchSurfaces(const ShapeSet<T>&)";
    checkSlots(*this, other, where);
    Vector<int> shifts(static_cast<unsigned int>(getSize()));
    // The zeros must be set before the loop because it writes nothing for the slots it passes
    // over.
    shifts.setZeros();
    for (int i = 0; i < getSize(); ++i) {
        // This cast is not const because match() changes the mesh in place. Sets share their
        // shapes, so every set listing this mesh sees the change.
        auto* mine = dynamic_cast<QuadMesh<T>*>(shapes_[static_cast<std::size_t>(i)]);
        const auto* theirs = dynamic_cast<const QuadMesh<T>*>(other[i]);
        // The null test must precede isOpen(), as an empty slot or a shape of another type casts
        // to null. Open meshes are left as they are.
        if (mine && !mine->isOpen() && theirs) shifts[i] = static_cast<int>(mine->match(*theirs));
    }
    return shifts;
}

template <class T>
ShapeSet<T> ShapeSet<T>::computeMean(const std::vector<ShapeSet<T>*>& sets)
{
    static const char* const where = "ShapeSet<T> ShapeSet<T>::computeMean(const std::vector<ShapeSet<T>*>&)";
    ShapeSet<T> result;
    result.setName("mean");
    // Without a first set there is no slot count to follow, so the result has its name but no
    // slots.
    if (sets.empty()) return result;
    const int slots = sets[0]->getSize();
    // The counts are checked for all sets before any mean is built, since the slot access below
    // has no range check. The list must not hold null pointers: each entry is dereferenced here.
    for (const ShapeSet<T>* s : sets)
        if (s->getSize() < slots) raise<SizeError>(where, "A shape set of the list has fewer slots than the first");
    try {
        for (int i = 0; i < slots; ++i) {
            std::vector<const QuadMesh<T>*> meshes;
            bool reference = false;
            for (const ShapeSet<T>* s : sets) {
                const auto* mesh = dynamic_cast<const QuadMesh<T>*>((*s)[i]);
                if (!mesh) continue;
                // The flag comes from the first set with a mesh in this slot, not necessarily the
                // first set. If three sets hold nothing, A and B there, the mean is taken over A
                // and B and carries A's flag and name.
                if (meshes.empty()) reference = s->isReference(i);
                meshes.push_back(mesh);
            }
            if (meshes.empty()) {
                // The empty slot keeps the result's slot numbers in step with those of the input
                // sets.
                result.addShape(nullptr, false);
                continue;
            }
            auto mean = std::make_unique<QuadMesh<T>>(QuadMesh<T>::mean(meshes));
            mean->setName(meshes[0]->getName());
            result.addShape(mean.get(), reference);
            mean.release();
        }
    } catch (...) {
        // Destroying the result would not delete its shapes, so the means listed so far are
        // deleted before the exception goes on.
        result.clear();
        throw;
    }
    return result;
}

// Lists the members defined above one by one. A member added here needs its own line too, or its
// users in other source files may fail to link.
#define SHAPESET_DISTANCES_INSTANTIATE(T)                                                                 \
    template std::vector<Vector<T>> ShapeSet<T>::squareDistances(const ShapeSet<T>&) const;              \
    template Vector<T> ShapeSet<T>::rmsDistances(const ShapeSet<T>&) const;                              \
    template std::vector<Matrix<T>> ShapeSet<T>::sdistance(const ShapeSet<T>&) const;                    \
    template Vector<int> ShapeSet<T>::matchSurfaces(const ShapeSet<T>&);                                 \
    template ShapeSet<T> ShapeSet<T>::computeMean(const std::vector<ShapeSet<T>*>&);                     \
    template std::vector<std::vector<Vector<unsigned int>>> ShapeSet<T>::nearestNeighbors(const ShapeSet<T>&) \
        const;

SHAPESET_DISTANCES_INSTANTIATE(int)
SHAPESET_DISTANCES_INSTANTIATE(float)
SHAPESET_DISTANCES_INSTANTIATE(double)
SHAPESET_DISTANCES_INSTANTIATE(long double)
