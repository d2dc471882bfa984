#ifndef IMAGING_PIXELMATRIX_H
#define IMAGING_PIXELMATRIX_H

#include "imaging/pixelcalibration.h"
#include "linalg/vorlainstantiate.h"
#include "linalg/vorlamatrix.h"

class RandomGenerator;

// Two-dimensional numeric image: a matrix whose element (i, j) is row i (y) and
// column j (x), with the physical calibration of its pixels. The calibration takes
// no part in any arithmetic. Exists for the ten element types of Matrix.
template <class T>
class PixelMatrix : public Matrix<T>
{
public:
    PixelMatrix();
    PixelMatrix(int rows, int columns);
    PixelMatrix(const Matrix<T>& m);
    PixelMatrix(const PixelMatrix<T>& m) = default;
    PixelMatrix<T>& operator=(const PixelMatrix<T>& m) = default;
    ~PixelMatrix() override;

    void setPixelCalibration(const PixelCalibration& c) { pixelCalibration = c; }
    const PixelCalibration& getPixelCalibration() const { return pixelCalibration; }

    bool contains(int i, int j) const { return i >= 0 && i < this->n_ && j >= 0 && j < this->p_; }
    // The first two elements as (i, j); false for a vector of fewer than two.
    bool contains(const Vector<int>& p) const;

    // The first and last column of every row, then the first and last row.
    void fillBorder(T value);
    // The outer band of the given width, clipped to the matrix.
    void fillBorder(int width, T value);

    // Uniform integers from a to b inclusive, drawn row by row, reduced to T.
    void randomise(int a, int b, RandomGenerator& g);
    void randomise(int a, int b);
    void randomise(int n);
    void randomise();

    // Counts of the elements whose mask element is non-zero, bins found as in Vector.
    Vector<unsigned int> histogram(T min, T binWidth, unsigned int numBins, const PixelMatrix<T>& mask) const;
    using Matrix<T>::histogram;

private:
    PixelCalibration pixelCalibration;
};

VORLA_EXTERN_TEMPLATE(PixelMatrix)

#endif
