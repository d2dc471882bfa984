/*
 * Implements the image-specific operations of a matrix: border filling, random contents and a
 * masked histogram. They work directly on the rows held by the Matrix base and leave the pixel
 * calibration untouched. The shorter overloads of fillBorder and randomise end in the one with the
 * most parameters, so a change of behaviour belongs there.
 */
#include "imaging/pixelmatrix.h"

#include <climits>

#include "foundation/exception.h"
#include "numerics/randomgenerator.h"

template <class T>
PixelMatrix<T>::PixelMatrix() = default;

template <class T>
PixelMatrix<T>::PixelMatrix(int rows, int columns)
{
    this->setSize(rows, columns);
}

template <class T>
PixelMatrix<T>::PixelMatrix(const Matrix<T>& m) : Matrix<T>(m)
{
}

template <class T>
PixelMatrix<T>::~PixelMatrix() = default;

template <class T>
bool PixelMatrix<T>::contains(const Vector<int>& p) const
{
    // The size is tested first, so a short vector is not indexed.
    return p.getSize() >= 2 && contains(p[0], p[1]);
}

template <class T>
void PixelMatrix<T>::fillBorder(T value)
{
    fillBorder(1, value);
}

template <class T>
void PixelMatrix<T>::fillBorder(int width, T value)
{
    const int n = this->n_;
    const int p = this->p_;
    if (n <= 0 || p <= 0) return;
    // Clipping keeps p - 1 - k inside the row: width 5 on 3 columns gives wc = 3 and fills them
    // all. A zero or negative width makes both loops run no iteration.
    const int wc = width < p ? width : p;
    const int wr = width < n ? width : n;
    for (int i = 0; i < n; ++i) {
        T* row = this->rows_[i].data();
        for (int k = 0; k < wc; ++k) {
            row[k] = value;
            row[p - 1 - k] = value;
        }
    }
    // Rows are filled whole, so the corners are written twice with the same value.
    for (int k = 0; k < wr; ++k) {
        this->rows_[k].fill(value);
        this->rows_[n - 1 - k].fill(value);
    }
}

template <class T>
void PixelMatrix<T>::randomise(int a, int b, RandomGenerator& g)
{
    for (int i = 0; i < this->n_; ++i) {
        T* row = this->rows_[i].data();
        for (int j = 0; j < this->p_; ++j) {
            const long x = g.uniformL(a, b);
            // For bool, 0 is the one draw that gives false.
            if constexpr (vorla::isBool<T>)
                row[j] = x != 0;
            else
                // The low bits of the drawn integer (modular since C++20).
                row[j] = static_cast<T>(x);
        }
    }
}

template <class T>
void PixelMatrix<T>::randomise(int a, int b)
{
    // This generator lives for one call; pass one in to continue a sequence across several
    // matrices.
    RandomGenerator g;
    randomise(a, b, g);
}

template <class T>
void PixelMatrix<T>::randomise(int n)
{
    randomise(0, n);
}

template <class T>
void PixelMatrix<T>::randomise()
{
    randomise(0, 255);
}

template <class T>
Vector<unsigned int> PixelMatrix<T>::histogram(T min, T binWidth, unsigned int numBins,
                                               const PixelMatrix<T>& mask) const
{
    const char* where = "Vectorui PixelMatrix<T>::histogram(...)";
    if (mask.n_ != this->n_ || mask.p_ != this->p_) raise<SizeError>(where, "Incompatible mask size");
    // The count is handed to the row histograms as an int, so it has to fit one.
    if (numBins > static_cast<unsigned int>(INT_MAX)) raise<SizeError>(where, "Invalid number of bins");
    Vector<unsigned int> counts(numBins);
    // The rows' counts are added up, so they must start from zero; a matrix without rows returns
    // these zeros.
    counts.setZeros();
    for (int i = 0; i < this->n_; ++i)
        counts += this->rows_[i].histogram(min, binWidth, static_cast<int>(numBins), mask.rows_[i]);
    return counts;
}

VORLA_INSTANTIATE(PixelMatrix)
