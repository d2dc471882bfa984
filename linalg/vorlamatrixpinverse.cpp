#include <type_traits>

#include "foundation/exception.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlainstantiate.h"
#include "linalg/vorlasquarematrix.h"
#include "linalg/vorlatypes.h"
#include "linalg/vorlavector.h"

namespace {

// Singular values below eps * (w_max * n) count as zero.
template <class T>
T cutOff(const Vector<T>& w, int n)
{
    if (w.getSize() < 1) return T(0);
    const T largest = w.max();
    return largest * static_cast<T>(n) * Vector<T>::epsilon();
}

// A value exactly 0 counts as zero also when the cut-off is 0 (the zero matrix).
template <class T>
bool countsAsZero(T wj, T tau)
{
    return tau > wj || wj == T(0);
}

// Runs svd with both factors; an error raised there gains the caller's signature
// and is passed on as a plain Exception.
template <class T>
Vector<T> guardedSvd(const Matrix<T>& a, SquareMatrix<T>& U, SquareMatrix<T>& V, const char* caller)
{
    try {
        return a.svd(&U, &V);
    } catch (Exception& e) {
        e.addCall(caller);
        throw Exception(e);
    }
}

}  // namespace

template <class T>
Matrix<T> Matrix<T>::pinverse() const
{
    constexpr bool refused = vorla::isBool<T> || std::is_same_v<T, short> || std::is_same_v<T, unsigned short> ||
                             std::is_same_v<T, int> || std::is_same_v<T, unsigned int>;
    if constexpr (refused) {
        vorlaRefuse<T>("Matrix<%> Matrix<%>::pinverse() const");
    } else {
        SquareMatrix<T> U;
        SquareMatrix<T> V;
        const Vector<T> w = guardedSvd(*this, U, V, "Matrix<T> Matrix<T>::pinverse() const");
        if constexpr (!vorla::isFloating<T>) {
            // svd refuses these types; not reached.
            return Matrix<T>();
        } else {
            const int n = n_;
            const int p = p_;
            const T tau = cutOff(w, n);
            for (int j = 0; j < p; ++j) {
                Vector<T>& row = U[j];
                if (countsAsZero(w[j], tau))
                    for (int i = 0; i < n; ++i) row[i] = T(0);
                else
                    for (int i = 0; i < n; ++i) row[i] = row[i] / w[j];
            }
            Matrix<T> M(static_cast<unsigned int>(p), static_cast<unsigned int>(n));
            for (int j = 0; j < p; ++j) M[j] = U[j];
            return V * M;
        }
    }
}

template <class T>
Vector<T> Matrix<T>::solve(const Vector<T>& b) const
{
    SquareMatrix<T> U;
    SquareMatrix<T> V;
    const Vector<T> w = guardedSvd(*this, U, V, "Vector<T> Matrix<T>::solve(...) const");
    if constexpr (!vorla::isFloating<T>) {
        // svd refuses these types; not reached.
        (void)b;
        return Vector<T>();
    } else {
        const int p = p_;
        const T tau = cutOff(w, n_);
        Vector<T> y(static_cast<unsigned int>(p));
        for (int j = 0; j < p; ++j) y[j] = countsAsZero(w[j], tau) ? T(0) : U[j].scalarProduct(b) / w[j];
        return V * y;
    }
}

// ---------------------------------------------------------------------------

#define MATRIX_PINVERSE_MEMBERS(T) \
    template Matrix<T> Matrix<T>::pinverse() const; \
    template Vector<T> Matrix<T>::solve(const Vector<T>& b) const;

VORLA_FOR_EACH_TYPE(MATRIX_PINVERSE_MEMBERS)

#undef MATRIX_PINVERSE_MEMBERS
