/*
 * Supplies the defaulted special members and instantiations of the abstract fitting interface.
 */
#include "registration/shaperegistration.h"

template <class T>
ShapeRegistration<T>::ShapeRegistration() = default;

template <class T>
ShapeRegistration<T>::~ShapeRegistration() = default;

REGISTRATION_FOR_REAL_TYPES(template, ShapeRegistration)
