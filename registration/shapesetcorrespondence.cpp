/*
 * Starts a correspondence with both indices at 0 and no mapping or weights. Index 0 also names a
 * real set, so it does not reveal an unset pair.
 */
#include "registration/shapesetcorrespondence.h"

template <class T>
ShapeSetCorrespondence<T>::ShapeSetCorrespondence() : first_(0), second_(0)
{
}

template <class T>
ShapeSetCorrespondence<T>::ShapeSetCorrespondence(const ShapeSetCorrespondence<T>& other) = default;

template <class T>
ShapeSetCorrespondence<T>& ShapeSetCorrespondence<T>::operator=(const ShapeSetCorrespondence<T>& other) = default;

template <class T>
ShapeSetCorrespondence<T>::~ShapeSetCorrespondence() = default;

REGISTRATION_FOR_REAL_TYPES(template, ShapeSetCorrespondence)
