#include "linalg/vorlasquarematrix.h"

#include <cmath>

#include "foundation/exception.h"
#include "linalg/vorlaarithmetic.h"
#include "linalg/vorlatypes.h"

namespace {

// Singularity tolerance of inverse and det: 5 * 2^-21, the same for every element type.
constexpr double luTolerance = 2.384185791015625e-6;

[[noreturn]] void raiseSingular()
{
    raise<MathError>("int SquareMatrix<T>::luDecomp(...)", "This matrix is singular");
}

}  // namespace

// Crout decomposition with implicit row scaling and partial pivoting, in place.
template <class T>
int SquareMatrix<T>::luDecomp(Vector<int>& permutation, T tolerance)
{
    if constexpr (vorla::isInteger<T>) {
        (void)permutation;
        (void)tolerance;
        vorlaRefuse<T>("int SquareMatrix<%>::luDecomp(...)");
    } else {
        const int n = this->n_ > 0 ? this->n_ : 0;
        Vector<T>* a = this->rows_;
        permutation.setSize(n);
        Vector<T> scale(static_cast<unsigned int>(n));
        if (n == 0) return 1;

        for (int i = 0; i < n; ++i) {
            T big = T(0);
            for (int k = 0; k < n; ++k) {
                const T v = std::fabs(a[i][k]);
                if (v > big) big = v;
            }
            if (big == T(0)) raiseSingular();
            scale[i] = T(1) / big;
        }

        int swaps = 0;
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < j; ++i) {
                T s = a[i][j];
                for (int k = 0; k < i; ++k) s -= a[i][k] * a[k][j];
                a[i][j] = s;
            }
            T best = T(0);
            int r = -1;
            for (int i = j; i < n; ++i) {
                T s = a[i][j];
                for (int k = 0; k < j; ++k) s -= a[i][k] * a[k][j];
                a[i][j] = s;
                const T candidate = std::fabs(s) * scale[i];
                if (candidate >= best) {
                    best = candidate;
                    r = i;
                }
            }
            if (r < 0) {
                // Every candidate is NaN: there is no pivot row.
                permutation[j] = j;
                raiseSingular();
            }
            if (r != j) {
                a[r].swap(a[j]);
                ++swaps;
                scale[r] = scale[j];
            }
            permutation[j] = r;
            if (tolerance >= std::fabs(a[j][j])) raiseSingular();
            if (j != n - 1) {
                const T pivot = a[j][j];
                for (int i = j + 1; i < n; ++i) a[i][j] = a[i][j] / pivot;
            }
        }
        return swaps % 2 != 0 ? -1 : 1;
    }
}

template <class T>
void SquareMatrix<T>::luSolve(Vector<T>& b, const Vector<int>& permutation) const
{
    if constexpr (vorla::isInteger<T>) {
        (void)b;
        (void)permutation;
        vorlaRefuse<T>("void SquareMatrix<%>::luSolve(...) const");
    } else {
        const int n = this->n_;
        const char* where = "void SquareMatrix<T>::luSolve(...) const";
        if (b.getSize() < n) raise<SizeError>(where, "Right-hand side shorter than the system");
        if (permutation.getSize() < n) raise<SizeError>(where, "Permutation shorter than the system");
        for (int i = 0; i < n; ++i)
            if (permutation[i] < 0 || permutation[i] >= n) raise<SizeError>(where, "Permutation entry out of range");
        const Vector<T>* a = this->rows_;
        for (int i = 0; i < n; ++i) {
            const int ip = permutation[i];
            T s = b[ip];
            b[ip] = b[i];
            for (int j = 0; j < i; ++j) s -= a[i][j] * b[j];
            b[i] = s;
        }
        for (int i = n - 1; i >= 0; --i) {
            T s = b[i];
            for (int j = i + 1; j < n; ++j) s -= a[i][j] * b[j];
            b[i] = s / a[i][i];
        }
    }
}

template <class T>
SquareMatrix<T> SquareMatrix<T>::inverse() const
{
    const int n = this->n_ > 0 ? this->n_ : 0;
    SquareMatrix<T> lu(*this);
    SquareMatrix<T> result(static_cast<unsigned int>(n));
    Vector<int> permutation;
    Vector<T> column(static_cast<unsigned int>(n));
    try {
        lu.luDecomp(permutation, static_cast<T>(luTolerance));
    } catch (MathError& e) {
        e.addCall("SquareMatrix<T> SquareMatrix<T>::inverse() const");
        throw e;
    }
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n; ++k) column[k] = T(0);
        column[i] = T(1);
        lu.luSolve(column, permutation);
        for (int k = 0; k < n; ++k) result[k][i] = column[k];
    }
    return result;
}

template <class T>
T SquareMatrix<T>::det() const
{
    SquareMatrix<T> lu(*this);
    Vector<int> permutation;
    int parity;
    try {
        parity = lu.luDecomp(permutation, static_cast<T>(luTolerance));
    } catch (MathError&) {
        return T(0);
    }
    T d = static_cast<T>(parity);
    for (int i = 0; i < lu.n_; ++i) d = vorla::mul(d, lu.rows_[i][i]);
    return d;
}

// ---------------------------------------------------------------------------

#define SQUARE_MATRIX_LU_MEMBERS(T) \
    template int SquareMatrix<T>::luDecomp(Vector<int>& permutation, T tolerance); \
    template void SquareMatrix<T>::luSolve(Vector<T>& b, const Vector<int>& permutation) const; \
    template SquareMatrix<T> SquareMatrix<T>::inverse() const; \
    template T SquareMatrix<T>::det() const;

SQUARE_MATRIX_LU_MEMBERS(int)
SQUARE_MATRIX_LU_MEMBERS(float)
SQUARE_MATRIX_LU_MEMBERS(double)
SQUARE_MATRIX_LU_MEMBERS(long double)

#undef SQUARE_MATRIX_LU_MEMBERS
