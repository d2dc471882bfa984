/*
 * Manages what a shape holds beyond its vertices, above all the extension set it owns through a
 * raw pointer. The pointer stays null until the non-const getExtensions is called; the const
 * readers take null for an empty set, and the destructor deletes whatever was made. Vertex
 * storage, assignment and most of the printing are left to the VertexClient base.
 */
#include "geometry/shape.h"

#include <ostream>

#include "geometry/concreteedgeiterator.h"
#include "geometry/concretevertexiterator.h"
#include "geometry/shapeset.h"

template <class T>
Shape<T>::Shape() : extensions_(nullptr)
{
}

template <class T>
Shape<T>::Shape(int space, int size, int capacity, int growth)
    : VertexClient<T>(space, size, capacity, growth), extensions_(nullptr)
{
}

// The pointer starts at null instead of being copied, since two shapes holding the same set would
// both delete it.
template <class T>
Shape<T>::Shape(const Shape<T>& other) : VertexClient<T>(other), extensions_(nullptr)
{
}

template <class T>
Shape<T>::~Shape()
{
    delete extensions_;
}

template <class T>
Shape<T>& Shape<T>::operator=(const Shape<T>& other)
{
    this->assign(other);
    return *this;
}

template <class T>
int Shape<T>::getSpace() const
{
    const VertexServer<T>* server = this->getServer();
    return server ? server->getSpace() : 0;
}

template <class T>
bool Shape<T>::hasExtensions() const
{
    return extensions_ && extensions_->getSize() > 0;
}

template <class T>
ShapeSet<T>& Shape<T>::getExtensions()
{
    if (!extensions_) extensions_ = new ShapeSet<T>;
    return *extensions_;
}

// Reading must not allocate, so shapes without extensions all return one static empty set per
// coordinate type.
template <class T>
const ShapeSet<T>& Shape<T>::getExtensions() const
{
    static const ShapeSet<T> none;
    return extensions_ ? *extensions_ : none;
}

template <class T>
void Shape<T>::print(const std::string& title, std::ostream& os) const
{
    if (!title.empty()) os << title << std::endl;
    VertexClient<T>::print("Shape: " + name_, os);
}

// Nothing here keeps the new iterator, so the caller has to delete it; it is built without being
// given this shape.
template <class T>
ConcreteVertexIterator<T>* Shape<T>::vertexIterator()
{
    return new ConcreteVertexIterator<T>;
}

template <class T>
ConcreteVertexIterator<T>* Shape<T>::vertexIterator() const
{
    return new ConcreteVertexIterator<T>;
}

template <class T>
ConcreteEdgeIterator<T>* Shape<T>::edgeIterator()
{
    return new ConcreteEdgeIterator<T>;
}

template <class T>
ConcreteEdgeIterator<T>* Shape<T>::edgeIterator() const
{
    return new ConcreteEdgeIterator<T>;
}

GEOMETRY_INSTANTIATE(Shape)
