#include <cmath>
#include <limits>
#include <vector>

#include "foundation/exception.h"
#include "linalg/vorlakernel.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlainstantiate.h"
#include "linalg/vorlasquarematrix.h"
#include "linalg/vorlatypes.h"
#include "linalg/vorlavector.h"

namespace {

// Power of two by which a matrix whose largest magnitude is m is scaled before
// the iteration, or 0 for none. The iteration works with squares and products of
// elements; when those of the elements within reach of the tolerances of the
// largest one (eps^2 below it) would leave the normal range, the matrix is brought
// to a largest magnitude in [1, 2). Every step of the decomposition is homogeneous,
// so a power of two changes no rounding: U and V are the same and w is exact once
// scaled back.
template <class T>
int svdScaleExponent(T m, T eps)
{
    if (!(m > T(0)) || !std::isfinite(m)) return 0;
    const T low = std::sqrt(std::numeric_limits<T>::min()) / (eps * eps);
    const T high = std::sqrt(std::numeric_limits<T>::max()) * eps;
    if (m >= low && m <= high) return 0;
    return -std::ilogb(m);
}

// The Givens rotation of columns i and k of the rows.
template <class T>
void givensColumns(T* const* rows, int count, int i, int k, T c, T s)
{
    for (int r = 0; r < count; ++r) {
        T* row = rows[r];
        const T a = row[i];
        const T b = row[k];
        row[i] = c * a - s * b;
        row[k] = b * c + a * s;
    }
}

}  // namespace

// Golub-Kahan-Reinsch: bidiagonalisation, then implicit-shift QR sweeps on the
// bidiagonal with Givens rotations, until every superdiagonal element is 0.
template <class T>
Vector<T> Matrix<T>::svd(SquareMatrix<T>* U, SquareMatrix<T>* V) const
{
    if constexpr (!vorla::isFloating<T>) {
        (void)U;
        (void)V;
        vorlaRefuse<T>("Matrix<%> Matrix<%>::svd(...) const");
    } else {
        const char* const where = "Vector<T> Matrix<T>::svd(...) const";
        const T eps = Vector<T>::epsilon();
        const int n = n_;
        const int p = p_;
        if (p > n) raise<SizeError>(where, "Cannot perform svd of (n,p) matrix with p > n");
        if (p < 1) {
            // No columns: no singular values, U the identity and V empty.
            if (U) U->setIdentity(n > 0 ? n : 0);
            if (V) V->setIdentity(0);
            return Vector<T>();
        }

        Matrix<T> W(*this);
        T largest = T(0);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < p; ++j) {
                const T a = std::fabs(W.rows_[i][j]);
                if (a > largest) largest = a;
            }
        const int scale = svdScaleExponent(largest, eps);
        if (scale != 0)
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < p; ++j) W.rows_[i][j] = std::ldexp(W.rows_[i][j], scale);

        W.householderBidiag(U, V);
        SquareMatrix<T> B(W.copy(0, p - 1, 0, p - 1));
        // The rotations run on raw rows: those of U and B's rows contiguous, V's as
        // the rows of its transpose, B's columns through the row pointers.
        std::vector<T*> b(static_cast<std::size_t>(p));
        for (int i = 0; i < p; ++i) b[i] = B[i].data();
        std::vector<T*> u;
        if (U) {
            u.resize(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) u[i] = (*U)[i].data();
        }
        SquareMatrix<T> Vt;
        std::vector<T*> vt;
        if (V) {
            Vt = V->transpose();
            vt.resize(static_cast<std::size_t>(p));
            for (int i = 0; i < p; ++i) vt[i] = Vt[i].data();
        }
        const Vector<T> diag = B.diagonal();
        const Vector<T> upper = B.upperDiagonal();
        const T normB = std::sqrt(diag.scalarProduct(diag) + upper.scalarProduct(upper));
        const T delta = eps * normB;

        // Well-conditioned input converges in a few passes per singular value; NaN or
        // infinite elements never let the superdiagonal vanish.
        const long maxPasses = 75L * p;
        long passes = 0;
        T c, s;
        while (p > 1) {
            for (int j = 0; j + 1 < p; ++j)
                if (eps * (std::fabs(B(j + 1, j + 1)) + std::fabs(B(j, j))) > std::fabs(B(j, j + 1)))
                    B(j, j + 1) = T(0);

            // Last block h..q with a non-zero superdiagonal (a NaN counts as non-zero).
            int q = 0;
            for (int j = p - 1; j >= 1; --j)
                if (B(j - 1, j) != T(0)) {
                    q = j;
                    break;
                }
            if (q == 0) break;
            if (++passes > maxPasses) raise<MathError>(where, "No convergence in svd");
            int h = q - 1;
            while (h > 0 && B(h - 1, h) != T(0)) --h;

            // A negligible diagonal element inside the block: chase its row's
            // superdiagonal element to the right.
            bool chased = false;
            for (int k = h; k < q; ++k) {
                if (!(std::fabs(B(k, k)) < delta)) continue;
                for (int j = k + 1; j < p; ++j) {
                    givens(c, s, B(j, j), B(k, j));
                    B(j, j) = c * B(j, j) - s * B(k, j);
                    B(k, j) = T(0);
                    if (j < p - 1) {
                        B(k, j + 1) = s * B(j, j + 1);
                        B(j, j + 1) = c * B(j, j + 1);
                    }
                    if (U) vorla::kernel::givensRows(u[j], u[k], n, c, s);
                }
                chased = true;
            }

            // A negligible last diagonal element: chase its column up.
            if (std::fabs(B(q, q)) < delta) {
                for (int t = q - 1; t >= 0; --t) {
                    givens(c, s, B(t, t), B(t, q));
                    B(t, t) = c * B(t, t) - s * B(t, q);
                    B(t, q) = T(0);
                    if (t > 0) {
                        B(t - 1, q) = s * B(t - 1, t);
                        B(t - 1, t) = c * B(t - 1, t);
                    }
                    if (V) vorla::kernel::givensRows(vt[t], vt[q], p, c, s);
                }
                continue;
            }
            if (chased) continue;

            // Golub-Kahan step with the Wilkinson shift of the trailing 2 x 2 of B^T B.
            const T dq1 = B(q - 1, q - 1);
            const T fq1 = B(q - 1, q);
            const T dq = B(q, q);
            const T fq2 = q >= 2 ? B(q - 2, q - 1) : T(0);
            const T t11 = dq1 * dq1 + fq2 * fq2;
            const T t12 = dq1 * fq1;
            const T t22 = dq * dq + fq1 * fq1;
            const T S = t11 + t22;
            const T X = t11 - t22;
            const T Y = T(2) * t12;
            T R;
            if (X == T(0) && Y == T(0))
                R = T(0);
            else if (std::fabs(X) > std::fabs(Y)) {
                const T r = Y / X;
                R = std::fabs(X) * std::sqrt(T(1) + r * r);
            } else {
                const T r = X / Y;
                R = std::fabs(Y) * std::sqrt(T(1) + r * r);
            }
            const T mu1 = (S + R) / T(2);
            const T mu2 = (S - R) / T(2);
            const T mu = std::fabs(mu1 - t22) < std::fabs(mu2 - t22) ? mu1 : mu2;

            const T dh = B(h, h);
            T y = dh * dh - mu;
            T z = dh * B(h, h + 1);
            // U and V do not feed back into B: each of their rotations is applied
            // after the next rotation of B has been started, which overlaps the
            // latency of the rotation parameters with their work. Each of U and V
            // still receives its rotations in order.
            T cu = T(1), su = T(0);
            for (int k = h; k < q; ++k) {
                givens(c, s, y, z);
                givensColumns(b.data(), p, k, k + 1, c, s);
                if (U && k > h) vorla::kernel::givensRows(u[k - 1], u[k], n, cu, su);
                const T cv = c, sv = s;
                y = B(k, k);
                z = B(k + 1, k);
                givens(c, s, y, z);
                vorla::kernel::givensRows(b[k], b[k + 1], p, c, s);
                if (V) vorla::kernel::givensRows(vt[k], vt[k + 1], p, cv, sv);
                cu = c;
                su = s;
                if (k < q - 1) {
                    y = B(k, k + 1);
                    z = B(k, k + 2);
                }
            }
            if (U) vorla::kernel::givensRows(u[q - 1], u[q], n, cu, su);
        }

        if (V) *V = Vt.transpose();
        Vector<T> w = B.diagonal();
        for (int j = 0; j < p; ++j) {
            if (w[j] < T(0)) {
                w[j] = -w[j];
                if (U) {
                    Vector<T>& row = (*U)[j];
                    for (int i = 0; i < n; ++i) row[i] = -row[i];
                }
            }
            if (scale != 0) w[j] = std::ldexp(w[j], -scale);
        }
        return w;
    }
}

// ---------------------------------------------------------------------------

#define MATRIX_SVD_MEMBERS(T) \
    template Vector<T> Matrix<T>::svd(SquareMatrix<T>* U, SquareMatrix<T>* V) const;

VORLA_FOR_EACH_TYPE(MATRIX_SVD_MEMBERS)

#undef MATRIX_SVD_MEMBERS
