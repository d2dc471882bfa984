#ifndef REGISTRATION_IMAGEREGISTRATION_H
#define REGISTRATION_IMAGEREGISTRATION_H

#include "registration/registrationinstantiate.h"

template <class T>
class PixelMatrix;

// A source image to be registered onto a target image. Both are kept by address,
// neither copied nor owned: the caller keeps them alive while the registration runs.
template <class T>
class ImageRegistration
{
public:
    ImageRegistration();
    virtual ~ImageRegistration();

    ImageRegistration(const ImageRegistration<T>&) = delete;
    ImageRegistration<T>& operator=(const ImageRegistration<T>&) = delete;

    void setSource(const PixelMatrix<T>& source) { source_ = &source; }
    void setTarget(const PixelMatrix<T>& target) { target_ = &target; }

protected:
    // Null until set.
    const PixelMatrix<T>* source_;
    const PixelMatrix<T>* target_;
};

REGISTRATION_FOR_REAL_TYPES(extern template, ImageRegistration)

#endif
