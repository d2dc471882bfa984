#ifndef REGISTRATION_SHAPESETSNAPSHOT_H
#define REGISTRATION_SHAPESETSNAPSHOT_H

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/constvertexiterator.h"
#include "geometry/shape.h"
#include "geometry/shapeset.h"
#include "geometry/vertexiterator.h"
#include "linalg/vorlavector.h"

// The vertex coordinates of every shape of some sets, in walk order, so that a step
// of a registration that made things worse can be taken back exactly (moves and
// re-origins of the points alike).
template <class T>
class ShapeSetSnapshot
{
public:
    void take(const std::vector<const ShapeSet<T>*>& sets)
    {
        coordinates_.clear();
        for (const ShapeSet<T>* set : sets)
            for (int i = 0; i < set->getSize(); ++i)
                if (const Shape<T>* shape = (*set)[i])
                    for (ConstVertexIterator<T> it(*shape); it.current(); it++) {
                        const Vector<T>& v = *it.current();
                        for (int k = 0; k < v.getSize(); ++k) coordinates_.push_back(v[k]);
                    }
    }

    // The same sets, with the same shapes, as when taken.
    void restore(const std::vector<ShapeSet<T>*>& sets) const
    {
        std::size_t n = 0;
        for (ShapeSet<T>* set : sets)
            for (int i = 0; i < set->getSize(); ++i)
                if (Shape<T>* shape = (*set)[i])
                    for (VertexIterator<T> it(*shape); it.current() && n < coordinates_.size(); it++) {
                        Vector<T>& v = *it.current();
                        for (int k = 0; k < v.getSize() && n < coordinates_.size(); ++k) v[k] = coordinates_[n++];
                    }
    }

private:
    std::vector<T> coordinates_;
};

// The rounding noise of distances between shapes of the sets: a few units of
// rounding of their largest coordinate. Errors and changes of error within it are
// rounding, not progress.
template <class T>
T roundingNoise(const std::vector<const ShapeSet<T>*>& sets)
{
    T scale = T(0);
    for (const ShapeSet<T>* set : sets)
        for (int i = 0; i < set->getSize(); ++i)
            if (const Shape<T>* shape = (*set)[i])
                for (ConstVertexIterator<T> it(*shape); it.current(); it++) {
                    const Vector<T>& v = *it.current();
                    for (int k = 0; k < v.getSize(); ++k) scale = std::max(scale, T(std::fabs(v[k])));
                }
    constexpr int units = 16;
    return T(units) * std::numeric_limits<T>::epsilon() * scale;
}

// The stop rule of the registrations: the relative change within eps, a quotient
// that is not a number, or the change or the error itself within rounding noise.
template <class T>
bool settled(T previous, T e, T eps, T noise)
{
    const T change = std::fabs((e - previous) / (previous + eps));
    return !(change > eps) || std::fabs(e - previous) <= noise || e <= noise;
}

#endif
