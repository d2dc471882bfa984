/*
 * Reduces an image to its weighted centre, 2 x 2 central moments and axis angle. One pass gathers
 * row and column totals, from which the centre and the diagonal moments follow; the mixed moment
 * needs a second pass over the pixels. The moments reach computeAngle() through inertiaMatrix, and
 * the getters raise UsageError until one apply() has run to its end.
 */
#include "imaging/matrixprincipalaxesanalysis.h"

#include <cmath>
#include <type_traits>

#include "foundation/exception.h"
#include "imaging/pixelmatrix.h"

template <class T>
MatrixPrincipalAxesAnalysis<T>::MatrixPrincipalAxesAnalysis() : analyzed(false), angle(T(0))
{
}

template <class T>
MatrixPrincipalAxesAnalysis<T>::~MatrixPrincipalAxesAnalysis() = default;

template <class T>
void MatrixPrincipalAxesAnalysis<T>::apply(const PixelMatrix<T>& image)
{
    const int rows = image.getSize1() > 0 ? image.getSize1() : 0;
    const int columns = image.getSize2() > 0 ? image.getSize2() : 0;

    // Marginal totals, in one pass row by row.
    Vector<T> r(static_cast<unsigned int>(rows));
    Vector<T> c(static_cast<unsigned int>(columns));
    c.setZeros();
    for (int i = 0; i < rows; ++i) {
        const T* m = image[i].data();
        T s = T(0);
        for (int j = 0; j < columns; ++j) {
            s += m[j];
            c[j] += m[j];
        }
        r[i] = s;
    }

    inertiaCenter.setSize(2);
    inertiaCenter.setZeros();
    inertiaMatrix.setSize(2);
    inertiaMatrix.setZeros();

    const T w = r.sum();
    if (w == T(0))
        raise<MathError>("void MatrixPrincipalAxesAnalysis<T>::apply(const PixelMatrix<T>&)",
                         "The image values sum to zero");
    // From here r and c are weights that sum to one up to rounding, so the sums below are means
    // without a further division.
    for (int i = 0; i < rows; ++i) r[i] /= w;
    for (int j = 0; j < columns; ++j) c[j] /= w;

    T ci = T(0);
    T cj = T(0);
    for (int i = 1; i < rows; ++i) ci += static_cast<T>(i) * r[i];
    for (int j = 1; j < columns; ++j) cj += static_cast<T>(j) * c[j];

    T i00 = T(0);
    for (int i = 0; i < rows; ++i) {
        const T d = static_cast<T>(i) - ci;
        i00 += d * d * r[i];
    }
    T i11 = T(0);
    T i01 = T(0);
    for (int j = 0; j < columns; ++j) {
        const T d = static_cast<T>(j) - cj;
        i11 += d * d * c[j];
        T s = T(0);
        // The pixels, unlike r and c, were not normalised, hence the division by w. For the image
        // with rows (1, 0) and (0, 1), w is 2 and the centre (0.5, 0.5); each column adds 0.125,
        // so i01 is 0.25, as are i00 and i11.
        for (int i = 0; i < rows; ++i) s += ((static_cast<T>(i) - ci) * image[i][j]) / w;
        i01 += s * d;
    }

    inertiaCenter[0] = ci;
    inertiaCenter[1] = cj;
    inertiaMatrix[0][0] = i00;
    inertiaMatrix[1][1] = i11;
    inertiaMatrix[0][1] = i01;
    inertiaMatrix[1][0] = i01;
    computeAngle();
    // Set last, so that a first image raising MathError leaves the getters refusing.
    analyzed = true;
}

template <class T>
void MatrixPrincipalAxesAnalysis<T>::computeAngle()
{
    const T i00 = inertiaMatrix[0][0];
    const T i11 = inertiaMatrix[1][1];
    const T i01 = inertiaMatrix[0][1];
    // The mixed moment is a divisor below; when it is negligible the axes already lie along rows
    // and columns.
    if (std::fabs(i01) > Vector<T>::epsilon()) {
        // (1, t) is an eigenvector of the matrix when t * t - 2 * a * t - 1 = 0. The root with the
        // plus sign is not negative, which keeps the angle within [0, pi/2]. Equal diagonal
        // moments give a = 0, t = 1 and the angle pi/4.
        const T a = (i11 - i00) / (T(2) * i01);
        const T root = a + std::sqrt(a * a + T(1));
        if constexpr (std::is_same_v<T, float>)
            angle = static_cast<float>(std::atan2(static_cast<double>(root), 1.0));
        else
            angle = std::atan2(root, T(1));
    } else if (i11 <= i00) {
        // Equal moments have no preferred axis and also end here.
        angle = T(0);
    } else {
        if constexpr (std::is_same_v<T, float>)
            angle = static_cast<float>(1.5707963267948966);
        else
            angle = static_cast<T>(1.5707963267948966);
    }
}

template <class T>
const Vector<T>& MatrixPrincipalAxesAnalysis<T>::getInertiaCenter() const
{
    if (!analyzed)
        raise<UsageError>("const Vector<T>& MatrixPrincipalAxesAnalysis<T>::getInertiaCenter() const",
                          "No image was analyzed yet");
    return inertiaCenter;
}

template <class T>
const SquareMatrix<T>& MatrixPrincipalAxesAnalysis<T>::getInertiaMatrix() const
{
    if (!analyzed)
        raise<UsageError>("const SquareMatrix<T>& MatrixPrincipalAxesAnalysis<T>::getInertiaMatrix() const",
                          "No image was analyzed yet");
    return inertiaMatrix;
}

template <class T>
T MatrixPrincipalAxesAnalysis<T>::getAngle() const
{
    if (!analyzed) raise<UsageError>("T MatrixPrincipalAxesAnalysis<T>::getAngle() const", "No image was analyzed yet");
    return angle;
}

IMAGING_FOR_REAL_TYPES(template, MatrixPrincipalAxesAnalysis)
