/*
 * Drops listed sets and builds a set of mean shapes from the ones that remain, taking the slot
 * count from the first set and gathering each slot's shapes and flags in a temporary set that
 * yields the mean.
 */
#include "geometry/shapesetgroup.h"

#include <memory>

#include "foundation/exception.h"
#include "geometry/shape.h"
#include "geometry/shapeset.h"

template <class T>
ShapeSetGroup<T>::~ShapeSetGroup() = default;

template <class T>
void ShapeSetGroup<T>::removeShapeSet(ShapeSet<T>& set)
{
    // Runs backwards, so an erase shifts only entries already checked and neighbouring duplicates
    // all go.
    for (std::size_t i = sets_.size(); i-- > 0;)
        if (sets_[i] == &set) sets_.erase(sets_.begin() + static_cast<std::ptrdiff_t>(i));
}

template <class T>
ShapeSet<T> ShapeSetGroup<T>::average() const
{
    ShapeSet<T> result;
    if (sets_.empty()) return result;
    const int s = sets_[0]->getSize();
    // Longer sets pass: with sizes 3 and 5, slots 0 to 2 are averaged.
    for (const ShapeSet<T>* set : sets_)
        if (set->getSize() < s)
            raise<SizeError>("ShapeSet<T> ShapeSetGroup<T>::average() const",
                             "A shape set of this group has fewer slots than the first");
    try {
        for (int i = 0; i < s; ++i) {
            ShapeSet<T> slot;
            for (const ShapeSet<T>* set : sets_) slot.addShape((*set)[i], set->isReference(i));
            std::unique_ptr<Shape<T>> mean(&slot.average());
            result.addShape(mean.get(), slot.onlyReference());
            // Released only after addShape has returned, so a throw there still frees the mean.
            mean.release();
        }
    } catch (...) {
        result.clear();
        throw;
    }
    return result;
}

template class ShapeSetGroup<float>;
template class ShapeSetGroup<double>;
template class ShapeSetGroup<long double>;
