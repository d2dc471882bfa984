#include "linalg/vorlasquarematrix.h"

#include <cmath>
#include <type_traits>
#include <vector>

#include "foundation/exception.h"
#include "linalg/vorlaarithmetic.h"
#include "linalg/vorlakernel.h"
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

// Parameters of the rotation that zeroes a(p, q) = apq between the diagonal
// elements dp and dq; float computes them through double.
template <class T>
struct Rotation
{
    T s;
    T tau;
    T h;

    static Rotation of(T apq, T dp, T dq)
    {
        using W = Wider<T>;
        const T theta = static_cast<T>(static_cast<W>(dq - dp) * W(0.5) / static_cast<W>(apq));
        const W root = std::sqrt(static_cast<W>(theta * theta) + W(1));
        const T t = theta > T(0) ? static_cast<T>(W(1) / (static_cast<W>(theta) + root))
                                 : static_cast<T>(W(1) / (static_cast<W>(theta) - root));
        const T c = static_cast<T>(W(1) / std::sqrt(static_cast<W>(t * t) + W(1)));
        const T s = t * c;
        return {s, static_cast<T>(static_cast<W>(s) / (W(1) + static_cast<W>(c))), t * apq};
    }
};

// The rotation of jacobiRotate on one pair of elements.
template <class T>
inline void rotateElements(T& x, T& y, T s, T tau)
{
    const T g = x;
    const T h = y;
    x = g - s * (h + g * tau);
    y = h + s * (g - h * tau);
}

// The same on the pairs (x[k], y[k]) of two distinct rows, across vector lanes.
template <class T>
void rotateRows(T* __restrict x, T* __restrict y, int count, T s, T tau)
{
    using P = vorla::kernel::Lanes<T>;
    using V = typename P::V;
    constexpr int L = P::L;
    int k = 0;
    if constexpr (L > 1) {
        for (; k + 2 * L <= count; k += 2 * L) {
            const V g0 = vorla::kernel::load<V>(x + k);
            const V h0 = vorla::kernel::load<V>(y + k);
            const V g1 = vorla::kernel::load<V>(x + k + L);
            const V h1 = vorla::kernel::load<V>(y + k + L);
            vorla::kernel::store(x + k, g0 - s * (h0 + g0 * tau));
            vorla::kernel::store(y + k, h0 + s * (g0 - h0 * tau));
            vorla::kernel::store(x + k + L, g1 - s * (h1 + g1 * tau));
            vorla::kernel::store(y + k + L, h1 + s * (g1 - h1 * tau));
        }
    }
    for (; k < count; ++k) rotateElements(x[k], y[k], s, tau);
}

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
        const int n = this->n_;
        const int size = n > 0 ? n : 0;

        SquareMatrix<T> a(*this);
        Vector<T> b(static_cast<unsigned int>(size));
        Vector<T> z(static_cast<unsigned int>(size));
        Vector<T>& d = eigenvalues;
        SquareMatrix<T>& v = eigenvectors;
        d.setSize(n);
        // The eigenvectors are kept as the rows of their transpose while iterating, so
        // that each rotation of them runs along two contiguous rows.
        SquareMatrix<T> vt(static_cast<unsigned int>(size));
        vt.setIdentity();
        std::vector<T*> ar(static_cast<std::size_t>(size));
        std::vector<T*> vr(static_cast<std::size_t>(size));
        for (int i = 0; i < size; ++i) {
            ar[i] = a[i].data();
            vr[i] = vt[i].data();
            z[i] = T(0);
            b[i] = ar[i][i];
            d[i] = ar[i][i];
        }

        for (int sweep = 1;; ++sweep) {
            for (int p = 0; p < n - 1; ++p) {
                T* const rp = ar[p];
                // The parameters of the rotation (p, q + 1) are computed as soon as its
                // element is final, ahead of the rest of rotation (p, q), so that their
                // divisions and roots overlap that work.
                Rotation<T> next;
                bool ready = false;
                for (int q = p + 1; q < n; ++q) {
                    T* const rq = ar[q];
                    Rotation<T> r;
                    if (ready) {
                        r = next;
                        ready = false;
                    } else {
                        const T apq = rp[q];
                        if (apq == T(0)) continue;
                        r = Rotation<T>::of(apq, d[p], d[q]);
                    }
                    const T s = r.s;
                    const T tau = r.tau;

                    rp[q] = T(0);
                    z[p] -= r.h;
                    z[q] += r.h;
                    d[p] -= r.h;
                    d[q] += r.h;

                    // The pairs (a(k, p), a(k, q)), (a(p, k), a(k, q)) and (a(p, k), a(q, k))
                    // of the upper triangle, as jacobiRotate does them.
                    if (q + 1 < n) {
                        rotateElements(rp[q + 1], rq[q + 1], s, tau);
                        const T next1 = rp[q + 1];
                        if (next1 != T(0)) {
                            next = Rotation<T>::of(next1, d[p], d[q + 1]);
                            ready = true;
                        }
                    }
                    for (int k = 0; k < p; ++k) rotateElements(ar[k][p], ar[k][q], s, tau);
                    for (int k = p + 1; k < q; ++k) rotateElements(rp[k], ar[k][q], s, tau);
                    if (q + 2 < n) rotateRows(rp + q + 2, rq + q + 2, n - q - 2, s, tau);
                    rotateRows(vr[p], vr[q], n, s, tau);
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
                for (int q = p + 1; q < n; ++q) offDiagonal += std::fabs(ar[p][q]);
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

        v.setSize(n, n);
        for (int i = 0; i < size; ++i) {
            T* row = v[i].data();
            for (int k = 0; k < size; ++k) row[k] = vr[k][i];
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
