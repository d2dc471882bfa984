#include "geometry/shapeset.h"

#include "geometry/shape.h"

template <class T>
ShapeSet<T>::~ShapeSet() = default;

template <class T>
void ShapeSet<T>::addShape(Shape<T>* shape, bool reference)
{
    shapes_.push_back(shape);
    flags_.push_back(reference);
}

template <class T>
void ShapeSet<T>::clear()
{
    std::vector<Shape<T>*> shapes;
    shapes.swap(shapes_);
    flags_.clear();
    for (Shape<T>* s : shapes) delete s;
}

GEOMETRY_INSTANTIATE(ShapeSet)
