/*
 * Keeps a pixel's width, height and height-to-width ratio, each with a mark that its setter
 * clears. compute() reads the marks to choose which value to derive, so the setters come first. It
 * leaves the marks alone, so a later call derives the same value again from the current inputs.
 */
#include "imaging/pixelcalibration.h"

#include <cmath>

#include "linalg/vorlavector.h"

PixelCalibration::PixelCalibration()
    : pixelWidth(1.0f),
      pixelHeight(1.0f),
      aspectRatio(1.0f),
      pixelWidthUndefined(true),
      pixelHeightUndefined(true),
      aspectRatioUndefined(true)
{
}

PixelCalibration::~PixelCalibration() = default;

// Resets the length unit as well, along with the sizes of 1 and the three marks.
void PixelCalibration::clear()
{
    *this = PixelCalibration();
}

void PixelCalibration::setPixelWidth(float width)
{
    pixelWidth = width;
    pixelWidthUndefined = false;
}

void PixelCalibration::setPixelHeight(float height)
{
    pixelHeight = height;
    pixelHeightUndefined = false;
}

void PixelCalibration::setAspectRatio(float ratio)
{
    aspectRatio = ratio;
    aspectRatioUndefined = false;
}

// Only the scale is taken over from the given unit.
void PixelCalibration::setLengthUnit(const LengthUnit& unit)
{
    lengthUnit.setScale(unit.getScale());
}

Vector<float> PixelCalibration::getPixelSize() const
{
    Vector<float> size(2u);
    size[0] = pixelHeight;
    size[1] = pixelWidth;
    return size;
}

float PixelCalibration::pixelDiagonal() const
{
    return std::sqrt(pixelWidth * pixelWidth + pixelHeight * pixelHeight);
}

bool PixelCalibration::compute()
{
    if (!aspectRatioUndefined) {
        // Height is tested first, so a ratio set alone works on the initial width of 1: ratio 2
        // gives height 2. With width 0.5 it gives height 1.
        if (pixelHeightUndefined) {
            pixelHeight = aspectRatio * pixelWidth;
            return true;
        }
        if (pixelWidthUndefined) {
            pixelWidth = pixelHeight / aspectRatio;
            return true;
        }
        // All three were set: nothing is changed, even if they disagree.
        return false;
    }
    if (!pixelHeightUndefined && !pixelWidthUndefined) {
        aspectRatio = pixelHeight / pixelWidth;
        return true;
    }
    // One side alone means a square pixel; aspectRatio still holds its initial 1, which agrees.
    if (!pixelWidthUndefined) {
        pixelHeight = pixelWidth;
        return true;
    }
    if (!pixelHeightUndefined) {
        pixelWidth = pixelHeight;
        return true;
    }
    return false;
}

bool PixelCalibration::operator==(const PixelCalibration& c) const
{
    // A NaN in one of the three makes a calibration unequal even to itself.
    return pixelWidth == c.pixelWidth && pixelHeight == c.pixelHeight && aspectRatio == c.aspectRatio;
}

bool PixelCalibration::operator!=(const PixelCalibration& c) const
{
    return !(*this == c);
}
