/*
 * Computes sums, differences, scalings, comparisons and products of matrices. The row-wise
 * operators pass each row to the matching Vector operator, and the scalar forms that return a
 * matrix copy this one and then apply the in-place form. Matrix and pointwise products work on raw
 * row pointers instead, with larger floating-point matrix products handed to a kernel. Operands
 * whose shapes do not fit raise SizeError before anything changes, except in comparisons, where
 * they simply count as unequal.
 */
#include <vector>

#include "foundation/exception.h"
#include "linalg/vorlakernel.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlainstantiate.h"

// ---------------------------------------------------------------------------
// Sums, differences, negation and comparison

namespace {

// For operators that need two matrices of the same shape. The second text is for products, where
// only the column count on the left and the row count on the right must agree.
const char* const kDimensionsDiffer = "The dimensions of the two matrices differ";
const char* const kNotCompatible = "The dimensions of the two matrices are not compatible";

}  // namespace

// The results of the row-wise operators start with rows without storage; each row
// then takes over the storage of the vector computed for it.
template <class T>
Matrix<T> Matrix<T>::operator+(const Matrix<T>& m) const
{
    if (n_ != m.n_ || p_ != m.p_) raise<SizeError>("Matrix<T> Matrix<T>::operator+(const Matrix&) const", kDimensionsDiffer);
    Matrix<T> result;
    // Sizing with 0 columns avoids allocating elements that the swaps would discard. The swaps do
    // not touch the column count, so p_ is set by hand. Until the loop ends, p_ promises elements
    // that the later rows do not have yet, so result must not be used before then.
    result.setSize(n_, 0);
    result.p_ = p_;
    for (int i = 0; i < n_; ++i) {
        Vector<T> row = rows_[i] + m.rows_[i];
        // The local vector leaves with the empty row and is destroyed at the end of this pass.
        result.rows_[i].swap(row);
    }
    return result;
}

template <class T>
Matrix<T> Matrix<T>::operator-(const Matrix<T>& m) const
{
    if (n_ != m.n_ || p_ != m.p_) raise<SizeError>("Matrix<T> Matrix<T>::operator-(const Matrix&) const", kDimensionsDiffer);
    Matrix<T> result;
    result.setSize(n_, 0);
    result.p_ = p_;
    for (int i = 0; i < n_; ++i) {
        Vector<T> row = rows_[i] - m.rows_[i];
        result.rows_[i].swap(row);
    }
    return result;
}

template <class T>
Matrix<T> Matrix<T>::operator-() const
{
    Matrix<T> result;
    result.setSize(n_, 0);
    result.p_ = p_;
    for (int i = 0; i < n_; ++i) {
        Vector<T> row = -rows_[i];
        result.rows_[i].swap(row);
    }
    return result;
}

template <class T>
void Matrix<T>::operator+=(const Matrix<T>& m)
{
    // Tested before the first row is touched, so a refused call leaves this matrix as it was.
    if (n_ != m.n_ || p_ != m.p_) raise<SizeError>("void Matrix<T>::operator+=(const Matrix&)", kDimensionsDiffer);
    for (int i = 0; i < n_; ++i) rows_[i] += m.rows_[i];
}

template <class T>
void Matrix<T>::operator-=(const Matrix<T>& m)
{
    if (n_ != m.n_ || p_ != m.p_) raise<SizeError>("void Matrix<T>::operator-=(const Matrix&)", kDimensionsDiffer);
    for (int i = 0; i < n_; ++i) rows_[i] -= m.rows_[i];
}

template <class T>
void Matrix<T>::operator+=(T x)
{
    // x arrives by value, so the caller may pass an element of this matrix: later rows still get
    // the original value after that element has changed. The same holds for the other in-place
    // scalar operators.
    for (int i = 0; i < n_; ++i) rows_[i] += x;
}

template <class T>
void Matrix<T>::operator-=(T x)
{
    for (int i = 0; i < n_; ++i) rows_[i] -= x;
}

template <class T>
Matrix<T> Matrix<T>::operator+(T x) const
{
    Matrix<T> result(*this);
    result += x;
    return result;
}

template <class T>
Matrix<T> Matrix<T>::operator-(T x) const
{
    Matrix<T> result(*this);
    result -= x;
    return result;
}

template <class T>
bool Matrix<T>::operator==(const Matrix<T>& m) const
{
    // The counts matter even without elements: a 0 x 3 and a 0 x 4 matrix are unequal.
    if (n_ != m.n_ || p_ != m.p_) return false;
    for (int i = 0; i < n_; ++i)
        if (rows_[i] != m.rows_[i]) return false;
    return true;
}

template <class T>
bool Matrix<T>::operator!=(const Matrix<T>& m) const
{
    // Derived from ==, so the two operators cannot disagree.
    return !(*this == m);
}

// ---------------------------------------------------------------------------
// Products and quotients

// Element (i, j) accumulates A(i, k)·m(k, j) from zero for k increasing, in T. The
// k loop sits outside the j loop so that rows are streamed; each element still
// receives its terms in the same order.
template <class T>
Matrix<T> Matrix<T>::operator*(const Matrix<T>& m) const
{
    // A 2 x 3 matrix times a 3 x 4 one passes and gives 2 x 4; 2 x 3 times 2 x 3 is refused.
    if (p_ != m.n_) raise<SizeError>("Matrix<T> Matrix<T>::operator*(const Matrix&) const", kNotCompatible);
    const int q = m.p_;
    Matrix<T> result;
    result.setSize(n_, q);
    // Only floating-point types can take the kernel, and only from 1000 multiplications on. Two 10
    // x 10 matrices need exactly 1000 and qualify; 9 x 10 times 10 x 10 needs 900 and uses the
    // plain loops below.
    if constexpr (vorla::isFloating<T>) {
        // Register tiles of the result, each element still summing in increasing k
        // from +0.
        if (static_cast<long long>(n_) * q * p_ >= 1000) {
            // Rows are allocated separately, so the kernel gets a table with one pointer per row
            // instead of a single block. The pointers hold only while none of the three matrices
            // is resized.
            std::vector<T*> c(static_cast<std::size_t>(n_));
            std::vector<const T*> a(static_cast<std::size_t>(n_));
            std::vector<const T*> b(static_cast<std::size_t>(p_));
            for (int i = 0; i < n_; ++i) {
                c[i] = result.rows_[i].data();
                a[i] = rows_[i].data();
            }
            for (int k = 0; k < p_; ++k) b[k] = m.rows_[k].data();
            // The elements of result are still unset at this point, so the kernel must start each
            // sum from zero itself and not add to what is there.
            vorla::kernel::multiplyAdd<T, false, true>(c.data(), a.data(), b.data(), n_, q, 0, p_);
            return result;
        }
    }
    // The loops below add to the result, whose elements setSize left unset. This also settles p_ =
    // 0: 2 x 0 times 0 x 3 gives a 2 x 3 matrix of zeros.
    result.fill(T(0));
    for (int i = 0; i < n_; ++i) {
        const T* a = rows_[i].data();
        T* r = result.rows_[i].data();
        for (int k = 0; k < p_; ++k) {
            const T aik = a[k];
            const T* b = m.rows_[k].data();
            // Adds one multiple of row k of m to the whole result row. For the row (1, 2) and an m
            // with rows (3, 4) and (5, 6), r goes from (0, 0) to (3, 4) and then to (13, 16).
            for (int j = 0; j < q; ++j) r[j] = vorla::add(r[j], vorla::mul(aik, b[j]));
        }
    }
    return result;
}

template <class T>
Vector<T> Matrix<T>::operator*(const Vector<T>& v) const
{
    if (v.getSize() != p_)
        raise<SizeError>("Vector<T> Matrix<T>::operator*(const Vector<T>&)", "Incompatible vector and matrix dimensions");
    // A negative count converted to unsigned would ask for a huge vector, hence the test.
    Vector<T> result(n_ > 0 ? static_cast<unsigned int>(n_) : 0u);
    for (int i = 0; i < n_; ++i) result[i] = rows_[i].scalarProduct(v);
    return result;
}

template <class T>
Matrix<T> Matrix<T>::operator*(T x) const
{
    Matrix<T> result(*this);
    result *= x;
    return result;
}

template <class T>
Matrix<T> Matrix<T>::operator/(T x) const
{
    Matrix<T> result(*this);
    result /= x;
    return result;
}

// The product goes into a matrix of its own and is assigned only when complete, so
// m may be this matrix; the assignment resizes through the virtual setSize.
template <class T>
void Matrix<T>::operator*=(const Matrix<T>& m)
{
    // operator* makes the same test, but made here first it lets the error name the operator that
    // was called.
    if (p_ != m.n_) raise<SizeError>("void Matrix<T>::operator*=(const Matrix&)", kNotCompatible);
    const Matrix<T> product = *this * m;
    *this = product;
}

template <class T>
void Matrix<T>::operator*=(T x)
{
    for (int i = 0; i < n_; ++i) rows_[i] *= x;
}

template <class T>
void Matrix<T>::operator/=(T x)
{
    for (int i = 0; i < n_; ++i) rows_[i] /= x;
}

template <class T>
Matrix<T> Matrix<T>::pointwiseProduct(const Matrix<T>& m) const
{
    if (n_ != m.n_ || p_ != m.p_)
        raise<SizeError>("Matrix<T> Matrix<T>::pointwiseProduct(const Matrix&) const", kDimensionsDiffer);
    Matrix<T> result;
    // Sized in full at once, unlike in the sums, because the loop writes straight into the row
    // storage. Every element is overwritten, so no fill is needed.
    result.setSize(n_, p_);
    for (int i = 0; i < n_; ++i) {
        const T* a = rows_[i].data();
        const T* b = m.rows_[i].data();
        T* r = result.rows_[i].data();
        for (int j = 0; j < p_; ++j) r[j] = vorla::mul(a[j], b[j]);
    }
    return result;
}

// ---------------------------------------------------------------------------

#define MATRIX_ARITHMETIC_MEMBERS(T) \
    template Matrix<T> Matrix<T>::operator+(const Matrix<T>& m) const; \
    template Matrix<T> Matrix<T>::operator-(const Matrix<T>& m) const; \
    template Matrix<T> Matrix<T>::operator-() const; \
    template void Matrix<T>::operator+=(const Matrix<T>& m); \
    template void Matrix<T>::operator-=(const Matrix<T>& m); \
    template void Matrix<T>::operator+=(T x); \
    template void Matrix<T>::operator-=(T x); \
    template Matrix<T> Matrix<T>::operator+(T x) const; \
    template Matrix<T> Matrix<T>::operator-(T x) const; \
    template bool Matrix<T>::operator==(const Matrix<T>& m) const; \
    template bool Matrix<T>::operator!=(const Matrix<T>& m) const; \
    template Matrix<T> Matrix<T>::operator*(const Matrix<T>& m) const; \
    template Vector<T> Matrix<T>::operator*(const Vector<T>& v) const; \
    template Matrix<T> Matrix<T>::operator*(T x) const; \
    template Matrix<T> Matrix<T>::operator/(T x) const; \
    template void Matrix<T>::operator*=(const Matrix<T>& m); \
    template void Matrix<T>::operator*=(T x); \
    template void Matrix<T>::operator/=(T x); \
    template Matrix<T> Matrix<T>::pointwiseProduct(const Matrix<T>& m) const;

// The bodies of these members stand only in this file, so other files depend on the instantiations
// made here. An operator added above needs its own entry in the list, or callers elsewhere may
// find no definition when linking.
VORLA_FOR_EACH_TYPE(MATRIX_ARITHMETIC_MEMBERS)

#undef MATRIX_ARITHMETIC_MEMBERS
