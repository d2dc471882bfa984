/*
 * Checks how Matrix<T> stores, resizes, copies and exchanges its rows. Most tests fill a matrix
 * with a pattern that depends on the position, act on it, and let holds compare sizes, row state
 * and elements with that pattern. Saved row addresses tell whether storage was kept, copied or
 * handed over. EqualCounts overrides setSize to show that assignment resizes through the virtual
 * call and that a refused resize leaves the target unchanged. The last tests cover refused sizes
 * and column operations whose source or destination is a row of the same matrix.
 */
#include "linalg/vorlamatrix.h"

#include <climits>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>

#include "tests/common/matrices.h"
#include "tests/common/vectors.h"

#include "foundation/exception.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace matrixstorage_test {

namespace {

using ElementTypes = VorlaElementTypes;

// Element (i, j): i * 10 + j, or for bool whether i + j is even.
template <class T>
T value(int i, int j)
{
    // Below ten columns the numeric pattern gives each position its own value, for example (1, 2)
    // gives 12, so swapped or shifted elements are noticed.
    return std::is_same_v<T, bool> ? static_cast<T>((i + j + 1) % 2) : static_cast<T>(i * 10 + j);
}

// The shift moves the pattern down by whole rows, so two matrices of one size can differ: with
// shift 1, element (0, 2) is 12 instead of 2. For bool an odd shift inverts the pattern.
template <class T>
void fillMatrix(Matrix<T>& m, int shift = 0)
{
    for (int i = 0; i < m.getSize1(); ++i)
        for (int j = 0; j < m.getSize2(); ++j) m(i, j) = value<T>(i + shift, j);
}

// Compares sizes first, since the loops index by n and p and would leave a smaller matrix. Then
// each row must have p elements and must not be shallow, before its elements are compared.
template <class T>
testing::AssertionResult holds(const Matrix<T>& m, int n, int p, int shift = 0)
{
    if (m.getSize1() != n || m.getSize2() != p)
        return testing::AssertionFailure() << m.getSize1() << " x " << m.getSize2() << " instead of " << n << " x "
                                           << p;
    for (int i = 0; i < n; ++i) {
        if (m[i].getSize() != p || m[i].isShallow()) return testing::AssertionFailure() << "row " << i;
        for (int j = 0; j < p; ++j)
            if (m(i, j) != value<T>(i + shift, j)) return testing::AssertionFailure() << "element " << i << ", " << j;
    }
    return testing::AssertionSuccess();
}

// A derived matrix that keeps its two counts equal, refusing other sizes.
template <class T>
class EqualCounts : public Matrix<T>
{
public:
    using Matrix<T>::operator=;
    // Counts the call before checking it, so refused calls are counted too. The error is raised
    // before the base method runs, which leaves the old size and elements in place.
    void setSize(int n, int p) override
    {
        ++calls;
        if (n != p) raise<SizeError>("test setSize", "not square");
        Matrix<T>::setSize(n, p);
    }
    int calls = 0;
};

template <class T>
class MatrixStorage : public testing::Test
{
};
TYPED_TEST_SUITE(MatrixStorage, ElementTypes);

TYPED_TEST(MatrixStorage, ConstructionAndSizeQueries)
{
    using T = TypeParam;
    const Matrix<T> empty;
    EXPECT_EQ(empty.getSize1(), 0);
    EXPECT_EQ(empty.getSize2(), 0);

    const Matrix<T> wide(0, 5);  // int arguments meet a single sized constructor
    EXPECT_EQ(wide.getSize1(), 0);
    EXPECT_EQ(wide.getSize2(), 5);
    EXPECT_EQ(wide.getSize(), (vectorOf<int>({0, 5})));

    Matrix<T> m(2u, 3u);
    fillMatrix(m);
    EXPECT_TRUE(holds(m, 2, 3));
    int n = -1, p = -1;
    m.getSize(n, p);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(p, 3);
    EXPECT_EQ(m.getSize(1), 2);
    EXPECT_EQ(m.getSize(2), 3);
    // Only 1 and 2 name a dimension; other numbers answer 0 instead of raising.
    EXPECT_EQ(m.getSize(0), 0);
    EXPECT_EQ(m.getSize(3), 0);

    const Matrix<T>& c = m;
    // Addresses are compared, not values: the const and non-const accessors must refer to the same
    // stored element.
    EXPECT_EQ(&c[1], &m[1]);
    EXPECT_EQ(&c(1, 2), &m[1][2]);
    // Just the first two entries of an index vector count; the 7 is ignored.
    EXPECT_EQ(&m(vectorOf<int>({1, 2, 7})), &m[1][2]);
    EXPECT_EQ(&c(vectorOf<int>({0, 1})), &m[0][1]);
}

TYPED_TEST(MatrixStorage, Resizing)
{
    using T = TypeParam;
    Matrix<T> m(2, 3);
    fillMatrix(m);
    // Remembered to show that a resize to the current size neither reallocates the rows nor
    // disturbs their elements.
    const T* row0 = m[0].data();
    m.setSize(2, 3);
    EXPECT_EQ(m[0].data(), row0);
    EXPECT_TRUE(holds(m, 2, 3));

    m.setSize(3, 0);
    EXPECT_EQ(m.getSize1(), 3);
    EXPECT_EQ(m.getSize2(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m[i].getSize(), 0);
        EXPECT_EQ(m[i].data(), nullptr);
    }

    // setSize stores a negative count as given, unlike the constructor, whose unsigned parameters
    // turn it into a refused huge value. The next resize has to recover from this state.
    m.setSize(-2, 4);
    EXPECT_EQ(m.getSize1(), -2);
    EXPECT_EQ(m.getSize2(), 4);

    m.setSize(vectorOf<int>({4, 2, 9}));
    EXPECT_EQ(m.getSize1(), 4);
    EXPECT_EQ(m.getSize2(), 2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m[i].getSize(), 2);
    // The row count stays at 4, so this catches a resize that looks at the rows alone and leaves
    // them at 2 elements.
    m.setSize(4, 3);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m[i].getSize(), 3);
}

TYPED_TEST(MatrixStorage, CopyAndAssignment)
{
    using T = TypeParam;
    Matrix<T> source(2, 3);
    fillMatrix(source);

    Matrix<T> copy(source);
    EXPECT_TRUE(holds(copy, 2, 3));
    EXPECT_NE(copy[0].data(), source[0].data());
    copy(0, 0) = value<T>(1, 1);
    EXPECT_TRUE(holds(source, 2, 3));

    Matrix<T> big(4, 4);
    big = source;
    EXPECT_TRUE(holds(big, 2, 3));

    // Filled with shift 1 so that its elements differ from the source beforehand; the row address
    // then shows that an assignment between equal sizes reuses the storage.
    Matrix<T> same(2, 3);
    fillMatrix(same, 1);
    const T* row1 = same[1].data();
    same = source;
    EXPECT_EQ(same[1].data(), row1);
    EXPECT_TRUE(holds(same, 2, 3));

    // Self-assignment must neither free nor replace the rows it is about to read.
    same = same;
    EXPECT_TRUE(holds(same, 2, 3));
    EXPECT_EQ(same[1].data(), row1);

    Matrix<T> noRows(0, 5);
    Matrix<T> target(3, 3);
    // The column count is carried over even though there is no row to hold it.
    target = noRows;
    EXPECT_EQ(target.getSize1(), 0);
    EXPECT_EQ(target.getSize2(), 5);
}

TYPED_TEST(MatrixStorage, AssignmentResizesThroughTheVirtualSetSize)
{
    using T = TypeParam;
    EqualCounts<T> square;
    square.setSize(2, 2);
    fillMatrix(square);
    // The setSize(2, 2) above was counted as well, so the counter restarts before the assignment
    // under test.
    square.calls = 0;

    Matrix<T> oblong(2, 3);
    fillMatrix(oblong, 5);
    // Through this reference the static type is Matrix<T>, so only virtual dispatch can reach the
    // override.
    Matrix<T>& base = square;
    EXPECT_THROW(base = oblong, SizeError);
    EXPECT_EQ(square.calls, 1);
    EXPECT_TRUE(holds(square, 2, 2));
    EXPECT_THROW(base.setSize(vectorOf<int>({1, 2})), SizeError);
    EXPECT_TRUE(holds(square, 2, 2));

    Matrix<T> three(3, 3);
    fillMatrix(three, 5);
    base = three;
    EXPECT_TRUE(holds(square, 3, 3, 5));

    // A copy of a derived matrix is a plain matrix of its counts and elements.
    Matrix<T> plain(base);
    EXPECT_TRUE(holds(plain, 3, 3, 5));

    // The object is deleted through a pointer to Matrix<T>, which requires a virtual destructor;
    // the resize gives it rows to release.
    std::unique_ptr<Matrix<T>> owned = std::make_unique<EqualCounts<T>>();
    owned->setSize(4, 4);
}

TYPED_TEST(MatrixStorage, RowAndColumnFromVector)
{
    using T = TypeParam;
    const Vector<T> v = vectorOf<T>({1, 2, 3});
    const Matrix<T> row(v, true);
    ASSERT_EQ(row.getSize1(), 1);
    EXPECT_EQ(row.getSize2(), 3);
    EXPECT_EQ(row[0], v);
    // The constructor copies the elements, so the matrix does not depend on the lifetime of v.
    EXPECT_NE(row[0].data(), v.data());

    const Matrix<T> col(v, false);
    ASSERT_EQ(col.getSize1(), 3);
    EXPECT_EQ(col.getSize2(), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(col[i].getSize(), 1);
        EXPECT_EQ(col(i, 0), v[i]);
    }

    // An empty vector still gives one row, of length 0, while as a column it gives no rows and one
    // column.
    const Matrix<T> emptyRow(Vector<T>(), true);
    ASSERT_EQ(emptyRow.getSize1(), 1);
    EXPECT_EQ(emptyRow.getSize2(), 0);
    EXPECT_EQ(emptyRow[0].getSize(), 0);
    const Matrix<T> emptyCol(Vector<T>(), false);
    EXPECT_EQ(emptyCol.getSize1(), 0);
    EXPECT_EQ(emptyCol.getSize2(), 1);
}

TYPED_TEST(MatrixStorage, SwapExchangesStorage)
{
    using T = TypeParam;
    Matrix<T> a(2, 3);
    fillMatrix(a);
    Matrix<T> b(0, 7);
    const T* aRow = a[1].data();
    // The address of the row object itself, besides that of its elements: after the swap both must
    // be found in b, so neither rows nor elements were copied.
    const Vector<T>* aRows = &a[0];
    a.swap(b);
    EXPECT_EQ(a.getSize1(), 0);
    EXPECT_EQ(a.getSize2(), 7);
    EXPECT_TRUE(holds(b, 2, 3));
    EXPECT_EQ(&b[0], aRows);
    EXPECT_EQ(b[1].data(), aRow);
}

}  // namespace

namespace {

TYPED_TEST(MatrixStorage, CountsPastTheLargestIntAreRefused)
{
    using T = TypeParam;
    // 2^31, the smallest count that does not fit in an int.
    const unsigned int huge = static_cast<unsigned int>(INT_MAX) + 1u;
    // The pairs with a zero show that each count is checked by itself, although such a matrix has
    // no elements. The casts of -1 and -2 produce what negative int arguments become.
    for (const auto& counts : {std::pair{huge, 1u}, std::pair{1u, huge}, std::pair{0u, static_cast<unsigned int>(-1)},
                               std::pair{static_cast<unsigned int>(-2), 0u}}) {
        try {
            Matrix<T> m(counts.first, counts.second);
            FAIL() << counts.first << " x " << counts.second << " must be refused";
        } catch (SizeError& e) {
            EXPECT_EQ(e.getWhere(), "Matrix<T>::Matrix(unsigned int,unsigned int)");
            EXPECT_EQ(e.getWhat(), "Size exceeds the largest matrix size");
        }
    }
}

TYPED_TEST(MatrixStorage, SizeVectorNeedsTwoElements)
{
    using T = TypeParam;
    Matrix<T> m(2, 3);
    for (const Vector<int>& size : {Vector<int>(), vectorOf<int>({4})}) {
        try {
            m.setSize(size);
            FAIL() << "a size vector of " << size.getSize() << " elements must be refused";
        } catch (SizeError& e) {
            EXPECT_EQ(e.getWhere(), "void Matrix<T>::setSize(const Vector<int>&)");
            EXPECT_EQ(e.getWhat(), "Size vector has fewer than two elements");
        }
        // A refused size vector must leave the matrix at its former size.
        EXPECT_EQ(m.getSize1(), 2);
        EXPECT_EQ(m.getSize2(), 3);
    }
}

TYPED_TEST(MatrixStorage, ColumnFromOrIntoItsOwnRow)
{
    using T = TypeParam;
    // Row 0 written as column 1: the column is read before any element changes.
    Matrix<T> m = matrixOf<T>({{1, 0, 1}, {0, 0, 1}, {1, 1, 0}});
    // Row 0 is 1, 0, 1. Writing it element by element would set m(0, 1) to 1 first and then read
    // that 1 back for m(1, 1), where 0 is expected.
    m.setColumn(1, m[0]);
    EXPECT_EQ(m, (matrixOf<T>({{1, 1, 1}, {0, 0, 1}, {1, 1, 0}})));
    Matrix<T> k = matrixOf<T>({{1, 0, 1}, {0, 0, 1}, {1, 1, 0}});
    // The view shares the storage of row 1, so the overlap cannot be recognised by comparing row
    // objects. Here the element at risk is k(2, 2): it must get the old k(1, 2) = 1, which has
    // already been overwritten with 0.
    k.setColumn(2, Vector<T>::view(k[1].data(), 3));
    EXPECT_EQ(k, (matrixOf<T>({{1, 0, 0}, {0, 0, 0}, {1, 1, 1}})));
    // Column 2 read into row 1.
    Matrix<T> g = matrixOf<T>({{1, 0, 1}, {0, 0, 1}, {1, 1, 0}});
    // The destination contains g(1, 2), an element of the column being read, so it must be read
    // before position 2 of the row is written.
    g.getColumn(g[1], 2);
    EXPECT_EQ(g, (matrixOf<T>({{1, 0, 1}, {1, 1, 0}, {1, 1, 0}})));
}

}  // namespace

}  // namespace matrixstorage_test
