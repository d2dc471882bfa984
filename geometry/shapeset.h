#ifndef GEOMETRY_SHAPESET_H
#define GEOMETRY_SHAPESET_H

#include <string>
#include <vector>

#include "geometry/geometryinstantiate.h"

template <class T>
class Shape;

// Named list of shape pointers with one reference flag per shape. The set does not
// own its shapes: copies list the same objects, and only clear() deletes them.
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

    void addShape(Shape<T>* shape, bool reference);
    // Deletes every listed shape (null entries skipped) and empties the set.
    void clear();
    int getSize() const { return static_cast<int>(shapes_.size()); }
    Shape<T>* operator[](int i) const { return shapes_[static_cast<std::size_t>(i)]; }

private:
    std::string name_;
    std::vector<Shape<T>*> shapes_;
    std::vector<bool> flags_;
};

GEOMETRY_EXTERN_TEMPLATE(ShapeSet)

#endif
