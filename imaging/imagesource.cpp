/*
 * Packs the two virtual size getters into one vector, rows first.
 */
#include "imaging/imagesource.h"

ImageSource::~ImageSource() = default;

Vector<int> ImageSource::getSize() const
{
    Vector<int> size(2u);
    size[0] = getSize1();
    size[1] = getSize2();
    return size;
}
