#ifndef IMAGING_PIXELCALIBRATION_H
#define IMAGING_PIXELCALIBRATION_H

#include "foundation/lengthunit.h"

template <class T>
class Vector;

// Physical size of one pixel of a two-dimensional image: width (along a row),
// height (across the rows) and their ratio, in one length unit. Each value is
// "defined" only once its setter has been called; compute() derives a missing
// value from the defined ones. No value is validated.
class PixelCalibration
{
public:
    PixelCalibration();
    PixelCalibration(const PixelCalibration&) = default;
    PixelCalibration& operator=(const PixelCalibration&) = default;
    ~PixelCalibration();

    void clear();

    void setPixelWidth(float width);
    void setPixelHeight(float height);
    void setAspectRatio(float ratio);
    float getPixelWidth() const { return pixelWidth; }
    float getPixelHeight() const { return pixelHeight; }
    float getAspectRatio() const { return aspectRatio; }

    void setLengthUnit(const LengthUnit& unit);
    const LengthUnit& getLengthUnit() const { return lengthUnit; }

    // (height, width): the row direction first, as the matrix indexes.
    Vector<float> getPixelSize() const;
    float pixelDiagonal() const;

    // Fills in the value that the defined ones determine; true when it stored one.
    bool compute();

    // Width, height and aspect ratio exactly equal; unit and marks take no part.
    bool operator==(const PixelCalibration& c) const;
    bool operator!=(const PixelCalibration& c) const;

private:
    float pixelWidth;
    float pixelHeight;
    float aspectRatio;
    bool pixelWidthUndefined;
    bool pixelHeightUndefined;
    bool aspectRatioUndefined;
    LengthUnit lengthUnit;
};

#endif
