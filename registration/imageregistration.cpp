/*
 * Holds the empty construction of the image pair: both addresses start null until set.
 */
#include "registration/imageregistration.h"

template <class T>
ImageRegistration<T>::ImageRegistration() : source_(nullptr), target_(nullptr)
{
}

template <class T>
ImageRegistration<T>::~ImageRegistration() = default;

REGISTRATION_FOR_REAL_TYPES(template, ImageRegistration)
