#include "linalg/vorlasquarematrix.h"

#include <cmath>
#include <type_traits>

#include "foundation/exception.h"
#include "linalg/vorlaarithmetic.h"
#include "linalg/vorlatypes.h"

namespace {

// Bound on the Jacobi sweeps. A finite symmetric matrix usually needs far fewer before
// every element above the diagonal is exactly zero, and NaN or infinite elements never
// get there. Near-equal diagonal entries can stall: the rotations' changes to the
// diagonal vanish in its rounding and elements at the rounding level circulate for
// ever. Such a remainder is accepted at the bound; anything else is a failure.
constexpr int maxJacobiSweeps = 50;

// Precision of the rotation parameters: float works through double, the others in T.
template <class T>
using Wider = std::conditional_t<std::is_same_v<T, float>, double, T>;

}  // namespace

template <class T>
void SquareMatrix<T>::jacobiRotate(int i, int j, int k, int l, T s, T tau)
{
    Matrix<T>& m = *this;
    const T g = m(i, j);
    const T h = m(k, l);
    m(i, j) = vorla::sub(g, vorla::mul(s, vorla::add(h, vorla::mul(g, tau))));
    m(k, l) = vorla::add(h, vorla::mul(s, vorla::sub(g, vorla::mul(h, tau))));
}

template <class T>
void SquareMatrix<T>::eigenJacobi(Vector<T>& eigenvalues, SquareMatrix<T>& eigenvectors, bool sort) const
{
    if constexpr (!vorla::isFloating<T>) {
        (void)eigenvalues;
        (void)eigenvectors;
        (void)sort;
        vorlaRefuse<T>("SquareMatrix<%> SquareMatrix<%>::eigenJacobi(...) const");
    } else {
        using W = Wider<T>;
        const int n = this->n_;
        const int size = n > 0 ? n : 0;

        SquareMatrix<T> a(*this);
        Vector<T> b(static_cast<unsigned int>(size));
        Vector<T> z(static_cast<unsigned int>(size));
        Vector<T>& d = eigenvalues;
        SquareMatrix<T>& v = eigenvectors;
        d.setSize(n);
        v.setSize(n, n);
        v.setIdentity();
        for (int i = 0; i < size; ++i) {
            z[i] = T(0);
            b[i] = a(i, i);
            d[i] = a(i, i);
        }

        for (int sweep = 1;; ++sweep) {
            for (int p = 0; p < n - 1; ++p) {
                for (int q = p + 1; q < n; ++q) {
                    const T apq = a(p, q);
                    if (apq == T(0)) continue;

                    const T theta = static_cast<T>(static_cast<W>(d[q] - d[p]) * W(0.5) / static_cast<W>(apq));
                    const W root = std::sqrt(static_cast<W>(theta * theta) + W(1));
                    const T t = theta > T(0) ? static_cast<T>(W(1) / (static_cast<W>(theta) + root))
                                             : static_cast<T>(W(1) / (static_cast<W>(theta) - root));
                    const T c = static_cast<T>(W(1) / std::sqrt(static_cast<W>(t * t) + W(1)));
                    const T s = t * c;
                    const T tau = static_cast<T>(static_cast<W>(s) / (W(1) + static_cast<W>(c)));
                    const T h = t * apq;

                    a(p, q) = T(0);
                    z[p] -= h;
                    z[q] += h;
                    d[p] -= h;
                    d[q] += h;

                    for (int k = 0; k < p; ++k) a.jacobiRotate(k, p, k, q, s, tau);
                    for (int k = p + 1; k < q; ++k) a.jacobiRotate(p, k, k, q, s, tau);
                    for (int k = q + 1; k < n; ++k) a.jacobiRotate(p, k, q, k, s, tau);
                    for (int k = 0; k < n; ++k) v.jacobiRotate(k, p, k, q, s, tau);
                }
            }

            for (int i = 0; i < size; ++i) {
                b[i] += z[i];
                d[i] = b[i];
                z[i] = T(0);
            }

            if (n <= 0) break;
            T offDiagonal = T(0);
            for (int p = 0; p < n - 1; ++p)
                for (int q = p + 1; q < n; ++q) offDiagonal += std::fabs(a(p, q));
            if (offDiagonal == T(0)) break;
            if (sweep >= maxJacobiSweeps) {
                T diagonal = T(0);
                for (int i = 0; i < n; ++i) diagonal += std::fabs(d[i]);
                const bool negligible = std::isfinite(offDiagonal) && std::isfinite(diagonal) &&
                                        offDiagonal <= Vector<T>::epsilon() * diagonal;
                if (negligible) break;
                raise<MathError>("void SquareMatrix<T>::eigenJacobi(...) const",
                                 "No convergence in Jacobi eigen-decomposition");
            }
        }

        if (sort) eigenSort(d, v);
    }
}

template <class T>
Vector<T> SquareMatrix<T>::eigenValues(bool sort) const
{
    Vector<T> eigenvalues;
    SquareMatrix<T> eigenvectors;
    eigenJacobi(eigenvalues, eigenvectors, sort);
    return eigenvalues;
}

template <class T>
void SquareMatrix<T>::eigenSort(Vector<T>& eigenvalues, SquareMatrix<T>& eigenvectors)
{
    Vector<T>& d = eigenvalues;
    const int m = d.getSize();
    const int rows = eigenvectors.getSize1();
    for (int i = 0; i < m; ++i) {
        int r = i;
        T largest = d[i];
        for (int j = i + 1; j < m; ++j) {
            if (d[j] > largest) {
                r = j;
                largest = d[j];
            }
        }
        if (r == i) continue;

        d[r] = d[i];
        d[i] = largest;
        // Exchange columns i and r and negate the one moved to the later position,
        // which keeps the determinant.
        for (int k = 0; k < rows; ++k) {
            Vector<T>& row = eigenvectors[k];
            const T x = row[i];
            row[i] = row[r];
            row[r] = vorla::neg(x);
        }
    }
}

// ---------------------------------------------------------------------------

#define SQUARE_MATRIX_EIGEN_MEMBERS(T) \
    template void SquareMatrix<T>::jacobiRotate(int i, int j, int k, int l, T s, T tau); \
    template void SquareMatrix<T>::eigenJacobi(Vector<T>& eigenvalues, SquareMatrix<T>& eigenvectors, bool sort) const; \
    template Vector<T> SquareMatrix<T>::eigenValues(bool sort) const; \
    template void SquareMatrix<T>::eigenSort(Vector<T>& eigenvalues, SquareMatrix<T>& eigenvectors);

SQUARE_MATRIX_EIGEN_MEMBERS(int)
SQUARE_MATRIX_EIGEN_MEMBERS(float)
SQUARE_MATRIX_EIGEN_MEMBERS(double)
SQUARE_MATRIX_EIGEN_MEMBERS(long double)

#undef SQUARE_MATRIX_EIGEN_MEMBERS
