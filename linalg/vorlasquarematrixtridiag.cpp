/*
 * Solves tridiagonal systems in time proportional to their order, extends that to systems with two
 * extra corner elements, and inverts a tridiagonal matrix. tridiagSolve eliminates downwards and
 * substitutes upwards, replacing the right-hand side in x by the solution. cyclicTridiagSolve
 * calls it twice on one modified diagonal and combines the results. tridiagInverse does its own
 * elimination, because it reuses the pivots for each column.
 */
#include "linalg/vorlasquarematrix.h"

#include <cmath>
#include <type_traits>

#include "foundation/exception.h"
#include "linalg/vorlaarithmetic.h"
#include "linalg/vorlatypes.h"

// A tridiagonal matrix of order n is given by its main diagonal d (n entries), the
// diagonal above it e and the one below it f (n - 1 entries each). Pivots are not
// exchanged; a pivot is null when its magnitude does not exceed the element epsilon.
// An empty main diagonal is an empty system: nothing is solved.

template <class T>
void SquareMatrix<T>::tridiagSolve(Vector<T>& x, const Vector<T>& d, const Vector<T>& e, const Vector<T>& f)
{
    if constexpr (vorla::isInteger<T>) {
        (void)x;
        (void)d;
        (void)e;
        (void)f;
        vorlaRefuse<T>("void SquareMatrix<%>::tridiagSolve(...)");
    } else {
        // Row i reads f[i - 1], d[i] and e[i]. With d = (2, 2), e = f = (1) and x = (3, 3), the
        // pivots are 2 and 1.5, the downward pass gives (1.5, 1) and the upward pass (1, 1).
        const int n = d.getSize();
        if (n <= 0) return;
        const char* where = "void SquareMatrix<T>::tridiagSolve(...)";
        if (x.getSize() < n) raise<SizeError>(where, "Right-hand side shorter than the system");
        if (e.getSize() < n - 1 || f.getSize() < n - 1)
            raise<SizeError>(where, "Off-diagonal shorter than the system");
        const T eps = Vector<T>::epsilon();
        const char* what = "Null pivoting element found.";
        Vector<T> g(static_cast<unsigned int>(n - 1));
        T b = d[0];
        if (eps >= std::fabs(b)) raise<MathError>(where, what);
        x[0] = x[0] / b;
        // Only the current pivot b is kept, while g keeps the scaled upper diagonal for the upward
        // pass. For n = 1 neither loop runs and the division above is the whole solution. A null
        // pivot found here leaves x partly overwritten.
        for (int i = 0; i < n - 1; ++i) {
            g[i] = e[i] / b;
            b = d[i + 1] - g[i] * f[i];
            if (eps >= std::fabs(b)) raise<MathError>(where, what);
            x[i + 1] = (x[i + 1] - f[i] * x[i]) / b;
        }
        for (int i = n - 2; i >= 0; --i) x[i] = x[i] - g[i] * x[i + 1];
    }
}

// Sherman-Morrison correction on two tridiagonal solutions; alpha is the bottom-left
// corner, beta the top-right one.
template <class T>
void SquareMatrix<T>::cyclicTridiagSolve(Vector<T>& x, const Vector<T>& d, const Vector<T>& e, const Vector<T>& f,
                                         T alpha, T beta)
{
    if constexpr (vorla::isInteger<T>) {
        (void)x;
        (void)d;
        (void)e;
        (void)f;
        (void)alpha;
        (void)beta;
        vorlaRefuse<T>("void SquareMatrix<%>::cyclicTridiagSolve(...)");
    } else {
        const int n = d.getSize();
        if (n <= 0) return;
        // The corners are split off as the product of the column (gamma, 0, ..., alpha) and the
        // row (1, 0, ..., rho), and the diagonal copy gives up what that product adds at both
        // ends. With d = (4, 4, 4) and alpha = beta = 1, gamma is -4, rho is -0.25 and m becomes
        // (8, 4, 4.25).
        Vector<T> m(d);
        const T gamma = -m[0];
        m[0] = m[0] + m[0];
        const T rho = beta / gamma;
        m[n - 1] = m[n - 1] - alpha * rho;
        tridiagSolve(x, m, e, f);

        // z solves the same modified system for the column of the corner product, so m must stay
        // unchanged between the two calls.
        Vector<T> z(static_cast<unsigned int>(n));
        for (int i = 0; i < n; ++i) z[i] = T(0);
        z[0] = gamma;
        z[n - 1] = alpha;
        tridiagSolve(z, m, e, f);

        T q;
        // The terms can nearly cancel, so float adds them in double and rounds once at the end.
        if constexpr (std::is_same_v<T, float>) {
            const float product = rho * z[n - 1];
            q = static_cast<float>((1.0 + static_cast<double>(z[0])) + static_cast<double>(product));
        } else {
            q = (T(1) + z[0]) + rho * z[n - 1];
        }
        // q is the divisor of the correction. When it is null, x already holds the first solution
        // instead of the caller's right-hand side.
        if (Vector<T>::epsilon() >= std::fabs(q))
            raise<MathError>("void SquareMatrix<T>::cyclicTridiagSolve(...)", "Singular cyclic tridiagonal matrix.");
        const T factor = (rho * x[n - 1] + x[0]) / q;
        for (int i = 0; i < n; ++i) x[i] = x[i] - z[i] * factor;
    }
}

// The inverse column by column from one factorisation, without forming the full matrix.
template <class T>
void SquareMatrix<T>::tridiagInverse(SquareMatrix<T>& result, const Vector<T>& d, const Vector<T>& e,
                                     const Vector<T>& f)
{
    if constexpr (vorla::isInteger<T>) {
        (void)result;
        (void)d;
        (void)e;
        (void)f;
        vorlaRefuse<T>("void SquareMatrix<%>::tridiagInverse(...)");
    } else {
        const int n = d.getSize();
        const char* where = "void SquareMatrix<T>::tridiagInverse(...)";
        if (n > 0 && (e.getSize() < n - 1 || f.getSize() < n - 1))
            raise<SizeError>(where, "Off-diagonal shorter than the system");
        // Sized before the elimination, so a null pivot leaves a result of order n whose elements
        // are not the inverse.
        result.setSize(n, n);
        if (n <= 0) return;
        const T eps = Vector<T>::epsilon();
        const char* what = "Null pivoting element found. Try another inversion method.";
        // All pivots are stored here, unlike in tridiagSolve, since one elimination serves n
        // right-hand sides.
        Vector<T> b(static_cast<unsigned int>(n));
        Vector<T> g(static_cast<unsigned int>(n - 1));
        b[0] = d[0];
        if (eps >= std::fabs(b[0])) raise<Exception>(where, what);
        for (int i = 0; i < n - 1; ++i) {
            g[i] = e[i] / b[i];
            b[i + 1] = d[i + 1] - f[i] * g[i];
            if (eps >= std::fabs(b[i + 1])) raise<Exception>(where, what);
        }
        Vector<T>* r = result.rows_;
        // Column i solves for a unit vector, so its downward pass starts at row i. The rows above
        // need explicit zeros because the upward pass reads them. With d = (2, 2) and e = f = (1),
        // column 0 goes from (1/2, -1/3) to (2/3, -1/3).
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < i; ++k) r[k][i] = T(0);
            r[i][i] = T(1) / b[i];
            for (int k = i + 1; k < n; ++k) r[k][i] = (-r[k - 1][i] * f[k - 1]) / b[k];
            for (int k = n - 2; k >= 0; --k) r[k][i] = r[k][i] - g[k] * r[k + 1][i];
        }
    }
}

// ---------------------------------------------------------------------------

#define SQUARE_MATRIX_TRIDIAG_MEMBERS(T) \
    template void SquareMatrix<T>::tridiagSolve(Vector<T>& x, const Vector<T>& d, const Vector<T>& e, const Vector<T>& f); \
    template void SquareMatrix<T>::cyclicTridiagSolve(Vector<T>& x, const Vector<T>& d, const Vector<T>& e, const Vector<T>& f, T alpha, T beta); \
    template void SquareMatrix<T>::tridiagInverse(SquareMatrix<T>& result, const Vector<T>& d, const Vector<T>& e, const Vector<T>& f);

// Matches the extern declarations in the header; another element type would need a line in both
// places.
SQUARE_MATRIX_TRIDIAG_MEMBERS(int)
SQUARE_MATRIX_TRIDIAG_MEMBERS(float)
SQUARE_MATRIX_TRIDIAG_MEMBERS(double)
SQUARE_MATRIX_TRIDIAG_MEMBERS(long double)

#undef SQUARE_MATRIX_TRIDIAG_MEMBERS
