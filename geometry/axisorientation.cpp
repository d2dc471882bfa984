/*
 * Chooses a sign for each row of a matrix so that the rows point as nearly as possible along those
 * of a second matrix without forming a reflection. The signs are first settled row by row from dot
 * products, then corrected once if the determinant would be negative, and only then applied to
 * axes. The one-argument form runs the same steps against the identity.
 */
#include "geometry/axisorientation.h"

#include "foundation/exception.h"
#include "linalg/vorlaarithmetic.h"
#include "linalg/vorlasquarematrix.h"

template <class T>
std::vector<int> orientAxes(SquareMatrix<T>& axes, const SquareMatrix<T>& towards)
{
    const int d = axes.getSize();
    if (towards.getSize() != d)
        raise<SizeError>("std::vector<int> orientAxes(SquareMatrix<T>&, const SquareMatrix<T>&)",
                         "The two matrices have distinct sizes");
    std::vector<int> signs(static_cast<std::size_t>(d), 1);
    if (d == 0) return signs;
    // Row k alone is nearest with the sign of its dot product with row k of towards.
    std::vector<T> dots(static_cast<std::size_t>(d), T(0));
    for (int k = 0; k < d; ++k) {
        T dot = T(0);
        for (int j = 0; j < d; ++j) dot = vorla::add(dot, vorla::mul(axes[k][j], towards[k][j]));
        dots[static_cast<std::size_t>(k)] = dot;
        if (dot < T(0)) signs[static_cast<std::size_t>(k)] = -1;
    }
    // The determinant is that of the unchanged rows; each turned row flips its sign, so the
    // product with all signs tells the orientation of the result before anything is written.
    int parity = axes.det() < T(0) ? -1 : 1;
    for (int s : signs) parity *= s;
    if (parity < 0) {
        // One more sign change makes it proper; the row that costs least.
        const auto magnitude = [&dots](int k) {
            const T v = dots[static_cast<std::size_t>(k)];
            return v < T(0) ? -v : v;
        };
        // Turning row k against its preferred sign lowers the trace by twice its magnitude, so the
        // smallest is taken. For rows (0, 1) and (1, 0) towards the identity both dots are 0 and
        // the determinant is -1; <= picks the second row, giving (0, 1) and (-1, 0).
        int weakest = 0;
        for (int k = 1; k < d; ++k)
            if (magnitude(k) <= magnitude(weakest)) weakest = k;
        signs[static_cast<std::size_t>(weakest)] = -signs[static_cast<std::size_t>(weakest)];
    }
    for (int k = 0; k < d; ++k)
        if (signs[static_cast<std::size_t>(k)] < 0)
            for (int j = 0; j < d; ++j) axes[k][j] = -axes[k][j];
    return signs;
}

template <class T>
std::vector<int> orientAxes(SquareMatrix<T>& axes)
{
    SquareMatrix<T> identity;
    identity.setIdentity(axes.getSize());
    return orientAxes(axes, identity);
}

#define AXIS_ORIENTATION_INSTANTIATE(T)                                                \
    template std::vector<int> orientAxes(SquareMatrix<T>&, const SquareMatrix<T>&); \
    template std::vector<int> orientAxes(SquareMatrix<T>&);

// The templates are defined in this source file, so other sources can link only against the types
// listed here.
AXIS_ORIENTATION_INSTANTIATE(int)
AXIS_ORIENTATION_INSTANTIATE(float)
AXIS_ORIENTATION_INSTANTIATE(double)
AXIS_ORIENTATION_INSTANTIATE(long double)
