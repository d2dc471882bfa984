#ifndef IMAGING_INTERPOLATIONMODE_H
#define IMAGING_INTERPOLATIONMODE_H

// Resampling mode of the resizers: nearest-neighbour sampling, or linear
// interpolation along every axis (bilinear for matrices, trilinear for volumes).
// The underlying type is fixed, so that any stored value can be tested.
enum InterpolationMode : int {
    NearestNeighbour = 0,
    Linear = 1
};

#endif
