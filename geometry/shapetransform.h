#ifndef GEOMETRY_SHAPETRANSFORM_H
#define GEOMETRY_SHAPETRANSFORM_H

#include "foundation/progresssubject.h"

template <class T>
class Shape;
template <class T>
class ShapeSet;
template <class T>
class Vector;

// Abstract point transform. A derived class maps one point in place; the base moves
// whole shapes (with their attached shapes) and sets, in place. Within one outermost
// call every storage slot moves once, however many index entries or shapes name it.
template <class T>
class ShapeTransform : public ProgressSubject
{
public:
    ShapeTransform();
    ShapeTransform(const ShapeTransform<T>& other);
    ShapeTransform<T>& operator=(const ShapeTransform<T>& other);
    ~ShapeTransform() override;

    virtual void apply(Vector<T>& point) const = 0;
    virtual void apply(Shape<T>& shape);
    // Started, one progress step per slot (empty slots included), finished; the
    // cancel flag is not polled.
    virtual void apply(ShapeSet<T>& set);
    virtual bool isValidAt(const Vector<T>& point) const;

    // Number of vertices, attached shapes included, at which isValidAt is false.
    int jacobianErrors(const Shape<T>& shape);
    int jacobianErrors(const ShapeSet<T>& set);

private:
    class Pass;

    // The running outermost apply, which records the slots moved; null between calls.
    Pass* pass_;
};

extern template class ShapeTransform<float>;
extern template class ShapeTransform<double>;
extern template class ShapeTransform<long double>;

#endif
