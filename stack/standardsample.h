#ifndef STACK_STANDARDSAMPLE_H
#define STACK_STANDARDSAMPLE_H

#include <string>

#include "geometry/boundingbox.h"

// One calibration point of a standard image: a rectangle of the image, the grey
// level measured there (the abscissa of the fit) and the standard's known value.
struct StandardSample {
    std::string name = "<?>";
    // Two two-dimensional corners in the standard image's pixels; none at first.
    BoundingBox<int> coordinates;
    double grayLevel = 0.0;
    double value = 0.0;
};

#endif
