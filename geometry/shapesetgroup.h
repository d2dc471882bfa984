#ifndef GEOMETRY_SHAPESETGROUP_H
#define GEOMETRY_SHAPESETGROUP_H

#include <vector>

template <class T>
class ShapeSet;

// Ordered list of shape sets, not owned; a set may be listed more than once.
template <class T>
class ShapeSetGroup
{
public:
    ShapeSetGroup() = default;
    ~ShapeSetGroup();

    void addShapeSet(ShapeSet<T>& set) { sets_.push_back(&set); }
    // Removes every entry of the set; the set itself is untouched.
    void removeShapeSet(ShapeSet<T>& set);
    // No range check.
    ShapeSet<T>& operator[](int i) { return *sets_[static_cast<std::size_t>(i)]; }
    const ShapeSet<T>& operator[](int i) const { return *sets_[static_cast<std::size_t>(i)]; }
    int getNumShapeSets() const { return static_cast<int>(sets_.size()); }

    // Slot by slot the average of the sets' shapes, flagged where every set flags the
    // slot. The new shapes belong to the caller.
    ShapeSet<T> average() const;

private:
    std::vector<ShapeSet<T>*> sets_;
};

extern template class ShapeSetGroup<float>;
extern template class ShapeSetGroup<double>;
extern template class ShapeSetGroup<long double>;

#endif
