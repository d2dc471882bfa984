#ifndef IMAGING_MATRIXPRINCIPALAXESANALYSIS_H
#define IMAGING_MATRIXPRINCIPALAXESANALYSIS_H

#include "imaging/imaginginstantiate.h"
#include "linalg/vorlasquarematrix.h"
#include "linalg/vorlavector.h"

template <class T>
class PixelMatrix;

// Intensity-weighted centre, normalised second central moments (2 x 2, index 0
// the row direction) and principal-axis angle in [0, pi/2] of an image, in pixel
// units. Every pixel weighs its own value. An image whose values sum to zero has
// no centre and raises MathError.
template <class T>
class MatrixPrincipalAxesAnalysis
{
public:
    MatrixPrincipalAxesAnalysis();
    ~MatrixPrincipalAxesAnalysis();

    void apply(const PixelMatrix<T>& image);

    const Vector<T>& getInertiaCenter() const;
    const SquareMatrix<T>& getInertiaMatrix() const;
    T getAngle() const;

    // Sets the angle from the inertia matrix that apply() has just filled.
    void computeAngle();

private:
    bool analyzed;
    Vector<T> inertiaCenter;
    SquareMatrix<T> inertiaMatrix;
    T angle;
};

IMAGING_FOR_REAL_TYPES(extern template, MatrixPrincipalAxesAnalysis)

#endif
