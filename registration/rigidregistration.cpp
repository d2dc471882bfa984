/*
 * Defines the defaulted constructor and destructor and instantiates the class template.
 */
#include "registration/rigidregistration.h"

template <class T>
RigidRegistration<T>::RigidRegistration() = default;

template <class T>
RigidRegistration<T>::~RigidRegistration() = default;

REGISTRATION_FOR_REAL_TYPES(template, RigidRegistration)
