/*
 * Defines the virtual destructor, so operators can be deleted through base pointers.
 */
#include "imaging/imageprocessing.h"

ImageProcessing::~ImageProcessing() = default;
