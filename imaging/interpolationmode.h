#ifndef IMAGING_INTERPOLATIONMODE_H
#define IMAGING_INTERPOLATIONMODE_H

// Resampling mode of the resizers: nearest-neighbour sampling, or linear
// interpolation along every axis (bilinear for matrices, trilinear for volumes).
enum InterpolationMode {
    NearestNeighbour = 0,
    Linear = 1
};

#endif
