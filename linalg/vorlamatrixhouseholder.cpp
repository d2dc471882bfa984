#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include "foundation/exception.h"
#include "linalg/vorlakernel.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlainstantiate.h"
#include "linalg/vorlasquarematrix.h"
#include "linalg/vorlatypes.h"
#include "linalg/vorlavector.h"

namespace {

// A SizeError carrying only its where text.
[[noreturn]] void raiseSizeWhere(const char* where)
{
    SizeError e;
    e.setWhere(where);
    throw e;
}

// Brings the source of a reflection to a largest magnitude in [1, 2) by a power of
// two when its squares would leave the normal range (their sum then loses the
// precision that makes the reflection orthogonal, or overflows). The reflection
// built from it does not depend on such a factor, so for every other vector
// nothing changes.
template <class T>
void scaleReflectionSource(Vector<T>& x)
{
    T m = T(0);
    for (int i = 0; i < x.getSize(); ++i) {
        const T a = std::fabs(x[i]);
        if (a > m) m = a;
    }
    if (!(m > T(0)) || !std::isfinite(m)) return;
    const T eps = Vector<T>::epsilon();
    const T low = std::sqrt(std::numeric_limits<T>::min()) / (eps * eps);
    const T high = std::sqrt(std::numeric_limits<T>::max()) * eps;
    if (m >= low && m <= high) return;
    const int k = -std::ilogb(m);
    for (int i = 0; i < x.getSize(); ++i) x[i] = std::ldexp(x[i], k);
}

// Whether the elements of v share memory with one of the rows i1 .. i2.
template <class T>
bool overlapsRows(const Vector<T>& v, const Vector<T>* rows, int i1, int i2)
{
    const T* begin = v.data();
    const T* end = begin + v.getSize();
    for (int r = i1; r <= i2; ++r) {
        const T* b = rows[r].data();
        const T* e = b + rows[r].getSize();
        if (begin < e && b < end) return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Householder reflections P = I - beta v v^T

template <class T>
void Matrix<T>::leftHouseholderTransform(const Vector<T>& v, T beta)
{
    if (v.getSize() != n_) raiseSizeWhere("Matrix<T> Matrix<T>::leftHouseholderTransform(...)");
    // A - v (beta A^T v)^T
    const Vector<T> w = transpose() * v;
    *this -= v.outerProduct(w * beta);
}

template <class T>
void Matrix<T>::leftHouseholderTransform(const Vector<T>& v, T beta, int i1, int i2, int j1, int j2)
{
    if (i2 - i1 + 1 != v.getSize()) raiseSizeWhere("Matrix<T> Matrix<T>::leftHouseholderTransform(...)");
    const int m = i2 - i1 + 1;
    if constexpr (vorla::isFloating<T>) {
        // All columns at once, row after row: each column's sum still takes its terms
        // in increasing k. Not when v lies in the rows being changed, as the column
        // order then decides which of its values each column sees.
        if (j1 <= j2 && !overlapsRows(v, rows_, i1, i2)) {
            std::vector<T*> a(static_cast<std::size_t>(m > 0 ? m : 0));
            for (int k = 0; k < m; ++k) a[k] = rows_[i1 + k].data() + j1;
            if (m > 0) vorla::kernel::reflectColumns(a.data(), v.data(), m, j2 - j1 + 1, beta);
            return;
        }
    }
    for (int j = j1; j <= j2; ++j) {
        T t = T(0);
        for (int k = 0; k < m; ++k) t = vorla::add(t, vorla::mul(rows_[i1 + k][j], v[k]));
        t = vorla::mul(t, beta);
        for (int k = 0; k < m; ++k) rows_[i1 + k][j] = vorla::sub(rows_[i1 + k][j], vorla::mul(v[k], t));
    }
}

template <class T>
void Matrix<T>::rightHouseholderTransform(const Vector<T>& v, T beta)
{
    if (v.getSize() != p_) raiseSizeWhere("Matrix<T> Matrix<T>::rightHouseholderTransform(...)");
    // A - (beta A v) v^T
    const Vector<T> w = (*this * beta) * v;
    *this -= w.outerProduct(v);
}

template <class T>
void Matrix<T>::rightHouseholderTransform(const Vector<T>& v, T beta, int i1, int i2, int j1, int j2)
{
    if (j2 - j1 + 1 != v.getSize())
        raise<SizeError>("Matrix<T> Matrix<T>::rightHouseholderTransform(...)",
                         "Incompatible block and Householder vector dimensions");
    const int m = j2 - j1 + 1;
    int r = i1;
    if constexpr (vorla::isFloating<T>) {
        // Four rows at a time, each sum in increasing k; not when v lies in the rows
        // being changed, as the row order then decides which of its values each row sees.
        if (!overlapsRows(v, rows_, i1, i2)) {
            const T* x = v.data();
            for (; r + 3 <= i2; r += 4) {
                T* a0 = rows_[r].data() + j1;
                T* a1 = rows_[r + 1].data() + j1;
                T* a2 = rows_[r + 2].data() + j1;
                T* a3 = rows_[r + 3].data() + j1;
                T t0 = T(0), t1 = T(0), t2 = T(0), t3 = T(0);
                for (int k = 0; k < m; ++k) {
                    t0 = t0 + a0[k] * x[k];
                    t1 = t1 + a1[k] * x[k];
                    t2 = t2 + a2[k] * x[k];
                    t3 = t3 + a3[k] * x[k];
                }
                vorla::kernel::subtractProducts(a0, x, t0 * beta, m);
                vorla::kernel::subtractProducts(a1, x, t1 * beta, m);
                vorla::kernel::subtractProducts(a2, x, t2 * beta, m);
                vorla::kernel::subtractProducts(a3, x, t3 * beta, m);
            }
        }
    }
    for (; r <= i2; ++r) {
        Vector<T>& row = rows_[r];
        T t = T(0);
        for (int k = 0; k < m; ++k) t = vorla::add(t, vorla::mul(row[j1 + k], v[k]));
        t = vorla::mul(t, beta);
        for (int k = 0; k < m; ++k) row[j1 + k] = vorla::sub(row[j1 + k], vorla::mul(v[k], t));
    }
}

// ---------------------------------------------------------------------------
// Givens rotations

template <class T>
void Matrix<T>::givens(T& c, T& s, T a, T b)
{
    constexpr bool integerVariant = std::is_same_v<T, char> || std::is_same_v<T, unsigned char>;
    if constexpr (vorla::isFloating<T>) {
        if (b == T(0)) {
            c = T(1);
            s = T(0);
        } else if (std::fabs(a) > std::fabs(b)) {
            const T tau = -b / a;
            c = T(1) / std::sqrt(T(1) + tau * tau);
            s = c * tau;
        } else {
            const T tau = -a / b;
            s = T(1) / std::sqrt(T(1) + tau * tau);
            c = s * tau;
        }
    } else if constexpr (integerVariant) {
        // The same choice in integer arithmetic: only (1, 0), (0, 1) or (0, 0) result.
        if (b == T(0)) {
            c = T(1);
            s = T(0);
        } else if (std::fabs(double(a)) > std::fabs(double(b))) {
            const T tau = static_cast<T>(vorla::div(-int(b), int(a)));
            const int r = vorla::truncToInt(1.0 / std::sqrt(1.0 + double(tau) * double(tau)));
            c = static_cast<T>(r);
            s = static_cast<T>(r * int(tau));
        } else {
            const T tau = static_cast<T>(vorla::div(-int(a), int(b)));
            const int r = vorla::truncToInt(1.0 / std::sqrt(1.0 + double(tau) * double(tau)));
            s = static_cast<T>(r);
            c = static_cast<T>(r * int(tau));
        }
    } else {
        (void)c;
        (void)s;
        (void)a;
        (void)b;
        vorlaRefuse<T>("void Matrix<%>::givens(...)");
    }
}

// c and s are read at every element, as the caller may pass elements of this matrix.
template <class T>
void Matrix<T>::leftGivensRotate(const T& c, const T& s, int i, int k)
{
    Vector<T>& ri = rows_[i];
    Vector<T>& rk = rows_[k];
    if constexpr (vorla::isFloating<T>) {
        const auto inside = [this](const T* x, const Vector<T>& row) { return x >= row.data() && x < row.data() + p_; };
        if (i != k && !inside(&c, ri) && !inside(&c, rk) && !inside(&s, ri) && !inside(&s, rk)) {
            vorla::kernel::givensRows(ri.data(), rk.data(), p_, c, s);
            return;
        }
    }
    for (int j = 0; j < p_; ++j) {
        const T a = ri[j];
        const T b = rk[j];
        ri[j] = vorla::sub(vorla::mul(c, a), vorla::mul(s, b));
        rk[j] = vorla::add(vorla::mul(b, c), vorla::mul(a, s));
    }
}

template <class T>
void Matrix<T>::rightGivensRotate(const T& c, const T& s, int i, int k)
{
    if constexpr (vorla::isFloating<T>) {
        bool aliased = i == k;
        for (int r = 0; r < n_ && !aliased; ++r) {
            const T* row = rows_[r].data();
            aliased = &c == row + i || &c == row + k || &s == row + i || &s == row + k;
        }
        if (!aliased) {
            const T cv = c;
            const T sv = s;
            for (int r = 0; r < n_; ++r) {
                T* row = rows_[r].data();
                const T a = row[i];
                const T b = row[k];
                row[i] = cv * a - sv * b;
                row[k] = b * cv + a * sv;
            }
            return;
        }
    }
    for (int r = 0; r < n_; ++r) {
        Vector<T>& row = rows_[r];
        const T a = row[i];
        const T b = row[k];
        row[i] = vorla::sub(vorla::mul(c, a), vorla::mul(s, b));
        row[k] = vorla::add(vorla::mul(b, c), vorla::mul(a, s));
    }
}

// ---------------------------------------------------------------------------
// Golub-Kahan bidiagonalisation, reflections applied at once

template <class T>
void Matrix<T>::householderBidiag(SquareMatrix<T>* U, SquareMatrix<T>* V)
{
    if constexpr (!vorla::isFloating<T>) {
        (void)U;
        (void)V;
        vorlaRefuse<T>("Matrix<%> Matrix<%>::householderBidiag(...) const");
    } else {
        const int n = n_;
        const int p = p_;
        if (n < p)
            raise<SizeError>("Matrix<T> Matrix<T>::householderBidiag(...) const",
                             "Cannot perform bidiagonalization of (n,p) matrix with p > n");
        if (U) U->setIdentity(n);
        if (V) V->setIdentity(p);

        // Each column of U changes only through its own elements, so the left
        // reflections are kept and applied to U at the end, all of them to one block of
        // columns after the other, which then stays in the first-level cache.
        std::vector<Vector<T>> reflections;
        std::vector<T> betas;
        T beta;
        for (int j = 0; j < p; ++j) {
            Vector<T> x(static_cast<unsigned int>(n - j));
            for (int i = j; i < n; ++i) x[i - j] = rows_[i][j];
            scaleReflectionSource(x);
            x.householderVector(beta);
            leftHouseholderTransform(x, beta, j, n - 1, j, p - 1);
            for (int i = j + 1; i < n; ++i) rows_[i][j] = T(0);
            if (U) {
                reflections.push_back(x);
                betas.push_back(beta);
            }

            if (j < p - 2) {
                Vector<T> y(static_cast<unsigned int>(p - 1 - j));
                for (int k = j + 1; k < p; ++k) y[k - j - 1] = rows_[j][k];
                scaleReflectionSource(y);
                y.householderVector(beta);
                rightHouseholderTransform(y, beta, j, n - 1, j + 1, p - 1);
                for (int k = j + 2; k < p; ++k) rows_[j][k] = T(0);
                if (V) V->rightHouseholderTransform(y, beta, 0, p - 1, j + 1, p - 1);
            }
        }
        if (U) {
            constexpr int block = 32;
            for (int c = 0; c < n; c += block) {
                const int c2 = std::min(n, c + block) - 1;
                for (int j = 0; j < p; ++j) U->leftHouseholderTransform(reflections[j], betas[j], j, n - 1, c, c2);
            }
        }
    }
}

// ---------------------------------------------------------------------------

#define MATRIX_HOUSEHOLDER_MEMBERS(T) \
    template void Matrix<T>::leftHouseholderTransform(const Vector<T>& v, T beta); \
    template void Matrix<T>::leftHouseholderTransform(const Vector<T>& v, T beta, int i1, int i2, int j1, int j2); \
    template void Matrix<T>::rightHouseholderTransform(const Vector<T>& v, T beta); \
    template void Matrix<T>::rightHouseholderTransform(const Vector<T>& v, T beta, int i1, int i2, int j1, int j2); \
    template void Matrix<T>::givens(T& c, T& s, T a, T b); \
    template void Matrix<T>::leftGivensRotate(const T& c, const T& s, int i, int k); \
    template void Matrix<T>::rightGivensRotate(const T& c, const T& s, int i, int k); \
    template void Matrix<T>::householderBidiag(SquareMatrix<T>* U, SquareMatrix<T>* V);

VORLA_FOR_EACH_TYPE(MATRIX_HOUSEHOLDER_MEMBERS)

#undef MATRIX_HOUSEHOLDER_MEMBERS
