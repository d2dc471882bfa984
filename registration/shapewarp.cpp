/*
 * Holds the shared base of the non-rigid fits: trace starts at 0, and vertex counts are checked
 * before pairing.
 */
#include "registration/shapewarp.h"

#include "foundation/exception.h"
#include "geometry/shape.h"

template <class T>
ShapeWarp<T>::ShapeWarp() : trace_(0)
{
}

template <class T>
ShapeWarp<T>::~ShapeWarp() = default;

template <class T>
void ShapeWarp<T>::checkPairs(const Shape<T>& source, const Shape<T>& target, const char* where)
{
    if (source.getSize() == 0) raise<SizeError>(where, "The source shape contains no vertex");
    // Equal counts pass, and so do surplus target vertices.
    if (target.getSize() < source.getSize())
        raise<SizeError>(where, "The target shape has fewer vertices than the source");
}

REGISTRATION_FOR_REAL_TYPES(template, ShapeWarp)
