/*
 * Stores a dense matrix as an array of separate row vectors and supplies construction, resizing,
 * filling, printing and the moving of rows, columns and blocks. setSize is where the row array is
 * allocated: the sized constructors, assignment, copy and transpose go through it first and then
 * write into the rows. It leaves new elements unset, so whoever calls it has to write them. Shapes
 * that do not fit are refused with SizeError before any element is written.
 */
#include "linalg/vorlamatrix.h"
#include "linalg/vorlainstantiate.h"

#include <climits>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>

#include "foundation/exception.h"
#include "linalg/vorla.h"

// ---------------------------------------------------------------------------
// Storage and construction

template <class T>
Matrix<T>::Matrix() : n_(0), p_(0), rows_(nullptr)
{
}

template <class T>
Matrix<T>::Matrix(unsigned int n, unsigned int p) : n_(0), p_(0), rows_(nullptr)
{
    // Counts past the largest int (a negative int converted) are refused before any allocation.
    if (n > static_cast<unsigned int>(INT_MAX) || p > static_cast<unsigned int>(INT_MAX))
        raise<SizeError>("Matrix<T>::Matrix(unsigned int,unsigned int)", "Size exceeds the largest matrix size");
    // The qualified name calls this class's own setSize. An override in a derived class could not
    // run here anyway, as the derived part does not exist yet.
    Matrix<T>::setSize(static_cast<int>(n), static_cast<int>(p));
}

template <class T>
Matrix<T>::Matrix(const Matrix<T>& m) : n_(0), p_(0), rows_(nullptr)
{
    Matrix<T>::setSize(m.n_, m.p_);
    try {
        for (int i = 0; i < n_; ++i) rows_[i] = m.rows_[i];
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the rows
        // allocated by setSize have to be released here when copying one of them fails.
        delete[] rows_;
        throw;
    }
}

template <class T>
Matrix<T>::Matrix(const Vector<T>& v, bool asRow) : n_(0), p_(0), rows_(nullptr)
{
    const int s = v.getSize();
    if (asRow) {
        Matrix<T>::setSize(1, s);
        rows_[0] = v;
    } else {
        // An empty v gives a 0 x 1 matrix here, while the branch above gives a 1 x 0 matrix with
        // one empty row.
        Matrix<T>::setSize(s, 1);
        for (int i = 0; i < s; ++i) rows_[i][0] = v[i];
    }
}

template <class T>
Matrix<T>::~Matrix()
{
    delete[] rows_;
}

template <class T>
void Matrix<T>::setSize(int n, int p)
{
    // With equal counts the elements keep their old values, so callers that need known contents
    // fill afterwards, as setZeros(n, p) does. Going from 2 x 6 to 3 x 4 keeps nothing, although
    // both hold 12 elements.
    if (n == n_ && p == p_) return;
    // The old rows go before the new ones are allocated, so references and pointers into them end
    // here.
    delete[] rows_;
    rows_ = nullptr;
    // A failed allocation leaves an empty 0 x 0 matrix.
    n_ = 0;
    p_ = 0;
    // Owns the new array while its rows are sized. If one of those allocations throws, the array
    // is freed and the members still describe the empty matrix set above.
    std::unique_ptr<Vector<T>[]> fresh;
    // With n below 1 there is no array, yet the counts are stored as given. Loops over i < n_ then
    // do nothing, and code that turns a count into an unsigned size tests it for being positive
    // first.
    if (n >= 1) {
        fresh.reset(new Vector<T>[n]);
        for (int i = 0; i < n; ++i) fresh[i].setSize(p);
    }
    rows_ = fresh.release();
    n_ = n;
    p_ = p;
}

template <class T>
void Matrix<T>::setSize(const Vector<int>& size)
{
    if (size.getSize() < 2)
        raise<SizeError>("void Matrix<T>::setSize(const Vector<int>&)", "Size vector has fewer than two elements");
    setSize(size[0], size[1]);
}

template <class T>
Vector<int> Matrix<T>::getSize() const
{
    Vector<int> size(2);
    size[0] = n_;
    size[1] = p_;
    return size;
}

template <class T>
Matrix<T>& Matrix<T>::operator=(const Matrix<T>& m)
{
    if (&m == this) return *this;
    setSize(m.n_, m.p_);
    // Unlike in the copy constructor, a throw needs no clean-up here: the matrix already exists
    // and its destructor still owns the rows.
    for (int i = 0; i < n_; ++i) rows_[i] = m.rows_[i];
    return *this;
}

// A reference to a row taken earlier stays with the same row vector, which belongs to the other
// matrix afterwards.
template <class T>
void Matrix<T>::swap(Matrix<T>& m)
{
    std::swap(n_, m.n_);
    std::swap(p_, m.p_);
    std::swap(rows_, m.rows_);
}

// ---------------------------------------------------------------------------
// Fills, element mapping, printing

template <class T>
void Matrix<T>::fill(T x)
{
    for (int i = 0; i < n_; ++i) {
        Vector<T>& row = rows_[i];
        // The row's own length bounds the loop, not p_, so a row resized through operator[] is
        // still filled within its bounds.
        const int m = row.getSize();
        for (int j = 0; j < m; ++j) row[j] = x;
    }
}

template <class T>
void Matrix<T>::setZeros()
{
    fill(T(0));
}

template <class T>
void Matrix<T>::setOnes()
{
    fill(T(1));
}

template <class T>
void Matrix<T>::setZeros(int n, int p)
{
    setSize(n, p);
    fill(T(0));
}

template <class T>
void Matrix<T>::setOnes(int n, int p)
{
    setSize(n, p);
    fill(T(1));
}

template <class T>
void Matrix<T>::apply(T (*f)(T))
{
    for (int i = 0; i < n_; ++i) {
        Vector<T>& row = rows_[i];
        const int m = row.getSize();
        for (int j = 0; j < m; ++j) row[j] = f(row[j]);
    }
}

namespace {

// Switches the transpose print setting off and restores it on leaving the scope.
class RowsOnOneLine
{
public:
    RowsOnOneLine() : saved_(Vorla::getIOTranspose()) { Vorla::setIOTranspose(false); }
    ~RowsOnOneLine() { Vorla::setIOTranspose(saved_); }
    // A copy would restore the setting a second time, at the end of its own life.
    RowsOnOneLine(const RowsOnOneLine&) = delete;
    RowsOnOneLine& operator=(const RowsOnOneLine&) = delete;

private:
    bool saved_;
};

}  // namespace

template <class T>
void Matrix<T>::print(const std::string& title, std::ostream& stream) const
{
    if (!title.empty()) stream << title << std::endl;
    // Lives to the end of the function, so the shared setting comes back even when printing a row
    // throws.
    const RowsOnOneLine oneLine;
    for (int i = 0; i < n_; ++i) rows_[i].print("", stream);
}

// ---------------------------------------------------------------------------
// Rows, columns and blocks

template <class T>
Vector<T> Matrix<T>::getRow(int i) const
{
    return Vector<T>(rows_[i]);
}

template <class T>
Vector<T> Matrix<T>::getColumn(int j) const
{
    Vector<T> v(n_ > 0 ? static_cast<unsigned int>(n_) : 0u);
    for (int i = 0; i < n_; ++i) v[i] = rows_[i][j];
    return v;
}

namespace {

// Whether v's elements lie in the storage of one of the n rows.
template <class T>
bool viewsARow(const Vector<T>& v, const Vector<T>* rows, int n)
{
    // std::less orders pointers into different arrays consistently, which the built-in < does not
    // promise.
    const std::less<const T*> before;
    if (v.getSize() < 1) return false;
    for (int i = 0; i < n; ++i) {
        const T* first = rows[i].data();
        const int size = rows[i].getSize();
        // The test looks at where v starts. For a row of 4 elements, a v starting at first + 1
        // counts, one starting at first + 4 does not.
        if (size >= 1 && !before(v.data(), first) && before(v.data(), first + size)) return true;
    }
    return false;
}

}  // namespace

template <class T>
void Matrix<T>::getColumn(Vector<T>& v, int j) const
{
    if (viewsARow(v, rows_, n_)) {
        // v is (a view of) a row of this matrix: the column is read before v is written.
        v = getColumn(j);
        return;
    }
    v.setSize(n_ > 0 ? n_ : 0);
    for (int i = 0; i < n_; ++i) v[i] = rows_[i][j];
}

template <class T>
void Matrix<T>::setRow(int i, const Vector<T>& v)
{
    // Keeps every row at p_ elements, which the loops bounded by p_ rely on.
    if (v.getSize() != p_)
        raise<SizeError>("void Matrix<T>::setRow(const int,const Vector<T>&)",
                         "Incompatible matrix row and vector dimensions");
    rows_[i] = v;
}

template <class T>
void Matrix<T>::setColumn(int j, const Vector<T>& v)
{
    if (v.getSize() != n_)
        raise<SizeError>("void Matrix<T>::setColumn(const int,const Vector<T>&)",
                         "Incompatible matrix column and vector dimensions");
    if (viewsARow(v, rows_, n_)) {
        // A row of this matrix as the column: copied first, as writing the column changes it.
        const Vector<T> column(v);
        for (int i = 0; i < n_; ++i) rows_[i][j] = column[i];
        return;
    }
    for (int i = 0; i < n_; ++i) rows_[i][j] = v[i];
}

template <class T>
void Matrix<T>::paste(int i, int j, const Matrix<T>& block)
{
    const int b = block.n_;
    const int q = block.p_;
    // The sums are formed in long long, as i + b could overflow int. A block of 2 rows at row 2 of
    // a 3-row matrix gives 4 > 3 and is refused. Only the far edges are tested, so i and j must
    // not be negative.
    if (static_cast<long long>(i) + b > n_ || static_cast<long long>(j) + q > p_)
        raise<SizeError>("void Matrix<T>::paste(...)", "Cannot paste block at specified position");
    for (int r = 0; r < b; ++r) {
        const Vector<T>& source = block.rows_[r];
        Vector<T>& target = rows_[i + r];
        for (int c = 0; c < q; ++c) target[j + c] = source[c];
    }
}

namespace {

// Extent first..last (inclusive) as a count; refused when it lies outside int.
int extent(int first, int last, const char* where)
{
    // Both ends count: 2..4 gives 3, and 3..2 gives 0, an empty block. The range 0..INT_MAX would
    // give 2147483648, one more than int holds.
    const long long count = static_cast<long long>(last) - first + 1;
    if (count > INT_MAX || count < INT_MIN) raise<SizeError>(where, "Block extent exceeds the largest matrix size");
    return static_cast<int>(count);
}

}  // namespace

template <class T>
Matrix<T> Matrix<T>::copy(int r0, int r1, int c0, int c1) const
{
    const char* where = "Matrix<T> Matrix<T>::copy(int,int,int,int) const";
    const int rows = extent(r0, r1, where);
    const int columns = extent(c0, c1, where);
    Matrix<T> result;
    result.setSize(rows, columns);
    for (int r = 0; r < rows; ++r) {
        const Vector<T>& source = rows_[r0 + r];
        Vector<T>& target = result.rows_[r];
        for (int c = 0; c < columns; ++c) target[c] = source[c0 + c];
    }
    return result;
}

template <class T>
Vector<T> Matrix<T>::cat() const
{
    // Row i lands at position i * p_: in a 3 x 4 matrix row 2 starts at 8 of 12. Testing the whole
    // product first also keeps each i * p_ within int.
    const long long total = static_cast<long long>(n_) * p_;
    if (total > INT_MAX)
        raise<SizeError>("Vector<T> Matrix<T>::cat() const", "Matrix has too many elements for one vector");
    Vector<T> result(total > 0 ? static_cast<unsigned int>(total) : 0u);
    // Without columns every row goes to position 0, where only an empty row fits.
    for (int i = 0; i < n_; ++i) result.paste(p_ > 0 ? i * p_ : 0, rows_[i]);
    return result;
}

template <class T>
Matrix<T> Matrix<T>::transpose() const
{
    Matrix<T> result;
    // The counts change places, so a 0 x 3 matrix becomes 3 x 0, with three empty rows.
    result.setSize(p_, n_);
    for (int i = 0; i < n_; ++i) {
        const Vector<T>& row = rows_[i];
        for (int j = 0; j < p_; ++j) result.rows_[j][i] = row[j];
    }
    return result;
}

template <class T>
void Matrix<T>::swapRows(int i, int j)
{
    rows_[i].swap(rows_[j]);
}

// ---------------------------------------------------------------------------

VORLA_INSTANTIATE(Matrix)
