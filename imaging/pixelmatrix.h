#ifndef IMAGING_PIXELMATRIX_H
#define IMAGING_PIXELMATRIX_H

#include <string>

#include "imaging/imagetypes.h"
#include "imaging/pixelcalibration.h"
#include "linalg/vorlainstantiate.h"
#include "linalg/vorlamatrix.h"

class Image;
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
    // The grey samples of the image, with its calibration.
    explicit PixelMatrix(const Image& image);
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

    // Exchange with images (pixelmatriximage.cpp). Into the matrix: the grey
    // samples (depth 8 or 16), or one channel, with the image's calibration.
    void convertFromImage(const Image& image);
    void convertFromImage(const Image& image, ImageChannel channel);
    // Out of the matrix, into an 8-bit grey image: each value's low 8 bits (reals
    // truncated toward zero first), the matrix's range mapped onto a to b, or the
    // window low to high mapped onto a to b and clipped.
    void convertToImage(Image& image) const;
    void convertToImage(Image& image, unsigned char a, unsigned char b) const;
    void convertToImage(Image& image, T low, T high, unsigned char a, unsigned char b) const;
    // The plain conversion written as a TIFF file.
    void saveAsImage(const std::string& fileName, bool overwrite) const;

private:
    PixelCalibration pixelCalibration;
};

VORLA_EXTERN_TEMPLATE(PixelMatrix)

#endif
