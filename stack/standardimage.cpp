/*
 * Releases the owned calibration curve at destruction or on request; the pointer is then reset, so
 * the two can follow one another without a double delete.
 */
#include "stack/standardimage.h"

#include "stack/calibrationcurve.h"

StandardImage::StandardImage() : curve_(nullptr), stack_(nullptr) {}

StandardImage::~StandardImage()
{
    deleteCalibrationCurve();
}

void StandardImage::deleteCalibrationCurve()
{
    delete curve_;
    curve_ = nullptr;
}
