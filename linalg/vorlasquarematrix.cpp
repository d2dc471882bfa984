/*
 * Implements the n x n matrix on top of Matrix<T>, working directly on the inherited sizes and
 * rows. The two-argument setSize refuses unequal sizes, and the members that resize pass through
 * it or hand the base class the same number twice. Fills without a size argument keep the current
 * size. Members that take vectors check the lengths before the first write, so a mismatch throws
 * and leaves the elements as they were. The diagonal writers share one helper that addresses a
 * diagonal by its signed offset. Full instantiations exist for int and the floating types, while
 * the remaining element types get only what an empty, sizeable object needs.
 */
#include "linalg/vorlasquarematrix.h"

#include <climits>

#include "foundation/exception.h"
#include "linalg/vorlaarithmetic.h"
#include "linalg/vorlatypes.h"

namespace {

// A SizeError carrying only its where text.
[[noreturn]] void raiseSizeWhere(const char* where)
{
    SizeError e;
    e.setWhere(where);
    throw e;
}

[[noreturn]] void raisePasteSize(const char* where)
{
    raise<SizeError>(where, "Incompatible matrix and vector dimensions");
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and the size rule

template <class T>
SquareMatrix<T>::SquareMatrix() : Matrix<T>()
{
}

template <class T>
SquareMatrix<T>::SquareMatrix(unsigned int n) : Matrix<T>()
{
    // Checked before the casts, because a larger value does not fit the int sizes of the base
    // class.
    if (n > static_cast<unsigned int>(INT_MAX))
        raise<SizeError>("SquareMatrix<T>::SquareMatrix(unsigned int)", "Size exceeds the largest matrix size");
    Matrix<T>::setSize(static_cast<int>(n), static_cast<int>(n));
}

// Converts a general matrix that happens to be square; one with n != p is refused before any
// storage is sized. svd uses this to turn the p x p part of its work matrix into B.
template <class T>
SquareMatrix<T>::SquareMatrix(const Matrix<T>& m) : Matrix<T>()
{
    const int n = m.getSize1();
    if (n != m.getSize2()) raiseSizeWhere("SquareMatrix<T>::SquareMatrix(const Matrix<T>&)");
    setSize(n, n);
    for (int i = 0; i < n; ++i) this->rows_[i] = m[i];
}

// Rotation matrix of a quaternion, for use with column vectors. The quaternion is not normalised:
// every element of the 3 x 3 part is quadratic in q, so a quaternion of length L gives the
// rotation scaled by L * L. With w = z = 1 and x = y = 0, a[0][1] is -2, a[1][0] is 2 and a[2][2]
// is 2: a quarter turn about z, scaled by 2.
template <class T>
SquareMatrix<T>::SquareMatrix(const Quaternion<T>& q, bool homogeneous) : Matrix<T>()
{
    using vorla::add;
    using vorla::mul;
    using vorla::sub;
    const int n = homogeneous ? 4 : 3;
    setSize(n, n);
    Vector<T>* a = this->rows_;
    // Only the border is written here, as (0, 0, 0, 1) in both the last row and the last column.
    // The 3 x 3 part is filled below for both sizes.
    if (homogeneous) {
        for (int j = 0; j < 4; ++j) a[3][j] = T(0);
        a[3][3] = T(1);
        for (int i = 0; i < 3; ++i) a[i][3] = T(0);
    }
    const T w = q.w, x = q.x, y = q.y, z = q.z;
    const T ww = mul(w, w), xx = mul(x, x), yy = mul(y, y), zz = mul(z, z);
    const T two = T(2);
    a[0][0] = sub(sub(add(ww, xx), yy), zz);
    a[0][1] = mul(two, sub(mul(x, y), mul(w, z)));
    a[0][2] = mul(two, add(mul(x, z), mul(w, y)));
    a[1][0] = mul(two, add(mul(x, y), mul(w, z)));
    a[1][1] = sub(add(sub(ww, xx), yy), zz);
    a[1][2] = mul(two, sub(mul(y, z), mul(w, x)));
    a[2][0] = mul(two, sub(mul(x, z), mul(w, y)));
    a[2][1] = mul(two, add(mul(y, z), mul(w, x)));
    a[2][2] = add(sub(sub(ww, xx), yy), zz);
}

template <class T>
SquareMatrix<T>::~SquareMatrix()
{
}

template <class T>
void SquareMatrix<T>::setSize(int n, int p)
{
    // Throws before the base class is called, so a refused call keeps the old size.
    if (n != p)
        raise<SizeError>("void SquareMatrix<T>::setSize(const int, const int)",
                         "Arguments n and p have distinct values.");
    Matrix<T>::setSize(n, n);
}

template <class T>
void SquareMatrix<T>::setSize(int n)
{
    setSize(n, n);
}

template <class T>
int SquareMatrix<T>::getSize() const
{
    return this->n_;
}

// ---------------------------------------------------------------------------
// Fills

namespace {

// Writes only to rows that already exist, so callers that change the size must do so first. The
// length is read from each row itself.
template <class T>
void fillRows(Vector<T>* rows, int n, T x)
{
    for (int i = 0; i < n; ++i) {
        Vector<T>& row = rows[i];
        const int p = row.getSize();
        for (int j = 0; j < p; ++j) row[j] = x;
    }
}

}  // namespace

template <class T>
void SquareMatrix<T>::setZeros(int n)
{
    setSize(n, n);
    fillRows(this->rows_, this->n_, T(0));
}

template <class T>
void SquareMatrix<T>::setOnes(int n)
{
    setSize(n, n);
    fillRows(this->rows_, this->n_, T(1));
}

// Keeps the current size. The zeros must come first, since the fill also covers the diagonal.
template <class T>
void SquareMatrix<T>::setIdentity()
{
    fillRows(this->rows_, this->n_, T(0));
    for (int i = 0; i < this->n_; ++i) this->rows_[i][i] = T(1);
}

template <class T>
void SquareMatrix<T>::setIdentity(int n)
{
    setSize(n, n);
    setIdentity();
}

template <class T>
void SquareMatrix<T>::setHilbert(int n)
{
    // Apart from the first element, all values are fractions below 1, which an integer type would
    // truncate to 0.
    if constexpr (vorla::isInteger<T>) {
        (void)n;
        vorlaRefuse<T>("void SquareMatrix<%>::setHilbert(const int)");
    } else {
        // A size of 0 or less does not resize; the matrix is refilled at its current size.
        if (n > 0) setSize(n, n);
        for (int i = 0; i < this->n_; ++i) {
            Vector<T>& row = this->rows_[i];
            // Indices start at 0, hence the + 1: i = 1 and j = 2 give 1 / 4. The quotient is
            // formed in double for each T, long double included.
            for (int j = 0; j < this->p_; ++j) row[j] = static_cast<T>(1.0 / static_cast<double>(i + j + 1));
        }
    }
}

// Clears everything off the diagonal, unlike pasteDiagonal, which leaves the other elements alone.
template <class T>
void SquareMatrix<T>::setDiagonal(T x)
{
    fillRows(this->rows_, this->n_, T(0));
    for (int i = 0; i < this->n_; ++i) this->rows_[i][i] = x;
}

template <class T>
void SquareMatrix<T>::setDiagonal(const Vector<T>& d)
{
    const int n = this->n_;
    if (d.getSize() != n) raiseSizeWhere("void SquareMatrix<T>::setDiagonal(const Vector<T>&)");
    // The matrix is cleared before d is read, so d must not be one of its own rows.
    fillRows(this->rows_, n, T(0));
    for (int i = 0; i < n; ++i) this->rows_[i][i] = d[i];
}

template <class T>
void SquareMatrix<T>::setUpperBidiagonal(const Vector<T>& d, const Vector<T>& e)
{
    const int n = this->n_;
    // The neighbouring diagonal has one element less than the main one, so a matrix without rows
    // cannot satisfy the rule and is refused. For n = 3, d holds 3 values and e holds 2.
    if (n < 1 || d.getSize() != n || e.getSize() != n - 1)
        raiseSizeWhere("void SquareMatrix<T>::setUpperBidiagonal(const Vector<T>&, const Vector<T>&)");
    Vector<T>* a = this->rows_;
    fillRows(a, n, T(0));
    for (int i = 0; i < n; ++i) a[i][i] = d[i];
    for (int i = 0; i < n - 1; ++i) a[i][i + 1] = e[i];
}

template <class T>
void SquareMatrix<T>::setLowerBidiagonal(const Vector<T>& d, const Vector<T>& e)
{
    const int n = this->n_;
    if (n < 1 || d.getSize() != n || e.getSize() != n - 1)
        raiseSizeWhere("void SquareMatrix<T>::setLowerBidiagonal(const Vector<T>&, const Vector<T>&)");
    Vector<T>* a = this->rows_;
    fillRows(a, n, T(0));
    for (int i = 0; i < n; ++i) a[i][i] = d[i];
    // e[i] goes below the diagonal, into row i + 1: for n = 3 it fills a[1][0] and a[2][1].
    for (int i = 0; i < n - 1; ++i) a[i + 1][i] = e[i];
}

// The main diagonal comes from d, the one above it from e and the one below it from f. All other
// elements become 0.
template <class T>
void SquareMatrix<T>::setTridiagonal(const Vector<T>& d, const Vector<T>& e, const Vector<T>& f)
{
    const int n = this->n_;
    if (n < 1 || d.getSize() != n || e.getSize() != n - 1 || f.getSize() != n - 1)
        raiseSizeWhere("void SquareMatrix<T>::setTridiagonal(...)");
    Vector<T>* a = this->rows_;
    fillRows(a, n, T(0));
    for (int i = 0; i < n; ++i) a[i][i] = d[i];
    for (int i = 0; i < n - 1; ++i) {
        a[i][i + 1] = e[i];
        a[i + 1][i] = f[i];
    }
}

// ---------------------------------------------------------------------------
// Diagonals

namespace {

// Writes v into diagonal k (a[i][i + k]) after checking that v holds its n - |k| elements.
template <class T>
void pasteDiagonalAt(Vector<T>* a, int n, const Vector<T>& v, int k, const char* where)
{
    // For n = 4 and k = -2 the size is 2, and v goes to a[2][0] and a[3][1]. The size turns
    // negative when the diagonal lies outside the matrix, as for n = 1 and k = 2, and is refused;
    // n = 2 and k = 2 still accepts an empty vector.
    const int size = n - (k < 0 ? -k : k);
    if (size < 0 || v.getSize() != size) raisePasteSize(where);
    for (int i = 0; i < size; ++i) {
        if (k >= 0)
            a[i][i + k] = v[i];
        else
            a[i - k][i] = v[i];
    }
}

}  // namespace

// Overwrites the diagonal and nothing else, as the other paste functions do with theirs.
template <class T>
void SquareMatrix<T>::pasteDiagonal(const Vector<T>& v)
{
    pasteDiagonalAt(this->rows_, this->n_, v, 0, "void SquareMatrix<T>::pasteDiagonal(...)");
}

template <class T>
void SquareMatrix<T>::pasteUpperDiagonal(const Vector<T>& v)
{
    pasteDiagonalAt(this->rows_, this->n_, v, 1, "void SquareMatrix<T>::pasteUpperDiagonal(...)");
}

template <class T>
void SquareMatrix<T>::pasteUpperDiagonal2(const Vector<T>& v)
{
    pasteDiagonalAt(this->rows_, this->n_, v, 2, "void SquareMatrix<T>::pasteUpperDiagonal2(...)");
}

template <class T>
void SquareMatrix<T>::pasteLowerDiagonal(const Vector<T>& v)
{
    pasteDiagonalAt(this->rows_, this->n_, v, -1, "void SquareMatrix<T>::pasteLowerDiagonal(...)");
}

template <class T>
void SquareMatrix<T>::pasteLowerDiagonal2(const Vector<T>& v)
{
    pasteDiagonalAt(this->rows_, this->n_, v, -2, "void SquareMatrix<T>::pasteLowerDiagonal2(...)");
}

template <class T>
Vector<T> SquareMatrix<T>::diagonal() const
{
    // A negative size would become a huge count in the unsigned cast, so it is raised to 0 first.
    const int n = this->n_ > 0 ? this->n_ : 0;
    Vector<T> v(static_cast<unsigned int>(n));
    for (int i = 0; i < n; ++i) v[i] = this->rows_[i][i];
    return v;
}

// An empty vector for a matrix without elements off the diagonal (also for 0 x 0).
template <class T>
Vector<T> SquareMatrix<T>::upperDiagonal() const
{
    const int size = this->n_ > 1 ? this->n_ - 1 : 0;
    Vector<T> v(static_cast<unsigned int>(size));
    for (int i = 0; i < size; ++i) v[i] = this->rows_[i][i + 1];
    return v;
}

template <class T>
Vector<T> SquareMatrix<T>::lowerDiagonal() const
{
    // Without this test a 0 x 0 matrix would ask for -1 elements.
    const int size = this->n_ > 1 ? this->n_ - 1 : 0;
    Vector<T> v(static_cast<unsigned int>(size));
    for (int i = 0; i < size; ++i) v[i] = this->rows_[i + 1][i];
    return v;
}

// ---------------------------------------------------------------------------
// Tests of symmetry, handedness and trace

template <class T>
bool SquareMatrix<T>::isSymmetrical() const
{
    // Each pair across the diagonal is compared once, exactly and without a tolerance. A NaN in a
    // pair gives false, and matrices of size 0 or 1 have no pairs and give true.
    const Vector<T>* a = this->rows_;
    for (int j = 1; j < this->n_; ++j)
        for (int k = 0; k < j; ++k)
            if (!(a[j][k] == a[k][j])) return false;
    return true;
}

template <class T>
bool SquareMatrix<T>::isAntiSymmetrical() const
{
    const Vector<T>* a = this->rows_;
    for (int j = 1; j < this->n_; ++j)
        for (int k = 0; k < j; ++k) {
            // Floating values are compared with the negated partner instead of summed, because
            // infinity and -infinity match but add up to NaN.
            if constexpr (vorla::isFloating<T>) {
                if (!(a[j][k] == -a[k][j])) return false;
            } else {
                // The sum avoids negating the smallest int, whose opposite an int cannot hold.
                if (vorla::add(a[j][k], a[k][j]) != T(0)) return false;
            }
        }
    return true;
}

template <class T>
bool SquareMatrix<T>::isRHSystem() const
{
    // Columns that do not exist are left out; the vector product then refuses the sizes.
    const int n = this->n_ > 0 ? this->n_ : 0;
    const int available = n < 3 ? n : 3;
    // Storage is by rows, so the columns are copied out before the vector functions can work on
    // them.
    Vector<T> c[3];
    for (int j = 0; j < available; ++j) {
        c[j].setSize(n);
        for (int i = 0; i < n; ++i) c[j][i] = this->rows_[i][j];
    }
    const Vector<T> cross = c[0].vectorProduct(c[1]);
    // The triple product has the sign of the determinant of the three columns. The identity gives
    // 1 and true; with its third column negated it gives -1 and false. Linearly dependent columns,
    // with a product of 0, count as right-handed.
    return c[2].scalarProduct(cross) >= T(0);
}

template <class T>
T SquareMatrix<T>::trace() const
{
    // The sum starts from the first diagonal element, so a matrix without rows has to leave here.
    if (this->n_ <= 0) return T(0);
    T s = this->rows_[0][0];
    for (int i = 1; i < this->n_; ++i) s = vorla::add(s, this->rows_[i][i]);
    return s;
}

// ---------------------------------------------------------------------------

template class SquareMatrix<int>;
// Instantiating the whole class compiles each member for the type, so a member unsuited to one of
// these types needs a compile-time branch, as setHilbert has for int.
template class SquareMatrix<float>;
template class SquareMatrix<double>;
template class SquareMatrix<long double>;

// The other element types have only the empty state, the destructor and the size rule.
#define SQUARE_MATRIX_SIZE_RULE_ONLY(T)    \
    template SquareMatrix<T>::SquareMatrix(); \
    template SquareMatrix<T>::~SquareMatrix(); \
    template void SquareMatrix<T>::setSize(int, int);

// Matrix<T>::pinverse and solve declare empty square matrices even for types that svd refuses, so
// the constructor and destructor must exist for these too.
SQUARE_MATRIX_SIZE_RULE_ONLY(bool)
SQUARE_MATRIX_SIZE_RULE_ONLY(char)
SQUARE_MATRIX_SIZE_RULE_ONLY(unsigned char)
SQUARE_MATRIX_SIZE_RULE_ONLY(short)
SQUARE_MATRIX_SIZE_RULE_ONLY(unsigned short)
SQUARE_MATRIX_SIZE_RULE_ONLY(unsigned int)

#undef SQUARE_MATRIX_SIZE_RULE_ONLY
