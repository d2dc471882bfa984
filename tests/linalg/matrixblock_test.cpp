/*
 * Checks how Matrix<T> hands out and takes in rows, columns and blocks, and how it flattens,
 * transposes and swaps rows, over ten element types. Inputs come from patterned() and column(),
 * whose elements are computed by value(), so an expected element can be worked out again from its
 * indices. Where a test is about copying, keeping or exchanging storage, it compares data()
 * addresses as well as values. Refused calls go through expectError with the exact location and
 * message. Two tests force unusual states with makeShallow and Counts, and put the matrix back
 * before it is destroyed.
 */
#include "linalg/vorlamatrix.h"

#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>

#include "tests/common/errors.h"

#include "foundation/exception.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace matrixblock_test {

namespace {

using ElementTypes = testing::Types<bool, char, unsigned char, short, unsigned short, int, unsigned int, float,
                                    double, long double>;

// Element (i, j): i * 10 + j, or for bool whether i + j is even.
template <class T>
T value(int i, int j)
{
    // Row 1, column 2 gives 12, or for bool (1 + 2 + 1) % 2 = 0, so false. The largest value used
    // in these tests is 83, which still fits a signed char.
    return std::is_same_v<T, bool> ? static_cast<T>((i + j + 1) % 2) : static_cast<T>(i * 10 + j);
}

// The shift moves the row index, so patterned<T>(1, 4, 7) holds 70, 71, 72, 73, which differ from
// the rows of a small unshifted matrix. For bool an even shift repeats the unshifted pattern.
template <class T>
Matrix<T> patterned(int n, int p, int shift = 0)
{
    Matrix<T> m(n, p);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j) m(i, j) = value<T>(i + shift, j);
    return m;
}

// Column index 9 lies beyond the widths used here, so column<T>(3, 4) gives 49, 59, 69, numbers
// that no unshifted matrix of these tests contains.
template <class T>
Vector<T> column(int n, int shift)
{
    Vector<T> v(static_cast<unsigned int>(n));
    for (int i = 0; i < n; ++i) v[i] = value<T>(i + shift, 9);
    return v;
}

// Replaces row i of m by a view on the given memory, and back by an owned row.
template <class T>
void makeShallow(Matrix<T>& m, int i, T* memory, int n)
{
    // Placement new starts a new object in the slot without ending the old one, so the destructor
    // has to run first or the storage owned by the row would leak.
    m[i].~Vector<T>();
    new (&m[i]) Vector<T>(Vector<T>::view(memory, n));
}

// The new row has n elements whose values are not set here. It is meant for the end of a test,
// when the contents no longer matter.
template <class T>
void makeOwned(Matrix<T>& m, int i, int n)
{
    m[i].~Vector<T>();
    new (&m[i]) Vector<T>(static_cast<unsigned int>(n));
}

// Gives a matrix without rows counts whose product does not fit an int.
template <class T>
class Counts : public Matrix<T>
{
public:
    // Writes the counts alone and allocates no rows, so no element may be touched until they are
    // set back to zero.
    void pretend(int n, int p)
    {
        this->n_ = n;
        this->p_ = p;
    }
};

template <class T>
class MatrixBlock : public testing::Test
{
};
TYPED_TEST_SUITE(MatrixBlock, ElementTypes);

TYPED_TEST(MatrixBlock, RowsAndColumnsOut)
{
    using T = TypeParam;
    const Matrix<T> m = patterned<T>(3, 4);
    for (int i = 0; i < 3; ++i) {
        // getRow must return an owned copy: equal elements at another address, and no view into
        // the matrix.
        const Vector<T> row = m.getRow(i);
        EXPECT_EQ(row, m[i]);
        EXPECT_NE(row.data(), m[i].data());
        EXPECT_FALSE(row.isShallow());
    }
    for (int j = 0; j < 4; ++j) {
        const Vector<T> c = m.getColumn(j);
        ASSERT_EQ(c.getSize(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(c[i], value<T>(i, j));
    }
    // Without rows a column is an empty vector, although index 2 is still within the four columns.
    EXPECT_EQ(Matrix<T>(0, 4).getColumn(2).getSize(), 0);

    // A destination of the right length keeps its storage.
    Vector<T> v(3);
    const T* storage = v.data();
    m.getColumn(v, 2);
    EXPECT_EQ(v.data(), storage);
    EXPECT_EQ(v, m.getColumn(2));
    // Five elements against a column of three: equality below shows that the call also corrected
    // the length.
    Vector<T> wrong(5);
    m.getColumn(wrong, 1);
    EXPECT_EQ(wrong, m.getColumn(1));

    // A view of the right length needs no resize, so the column is written through it into the
    // array: 3, 13, 23 for int.
    T memory[3] = {};
    Vector<T> view = Vector<T>::view(memory, 3);
    m.getColumn(view, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(memory[i], value<T>(i, 3));
    // Two elements cannot take a column of three, and a view cannot grow. The expected location is
    // setSize, where the resize is refused.
    Vector<T> shortView = Vector<T>::view(memory, 2);
    expectError<UsageError>([&] { m.getColumn(shortView, 0); }, "void Vector<T>::setSize(const int)",
                            "This is a shallow vector (cannot be resized)");
    EXPECT_EQ(shortView.getSize(), 2);
}

TYPED_TEST(MatrixBlock, RowsAndColumnsIn)
{
    using T = TypeParam;
    Matrix<T> m = patterned<T>(3, 4);
    const Vector<T> fresh = patterned<T>(1, 4, 7)[0];
    // The address is taken first to show that setRow copies the elements into the existing row and
    // does not replace its storage.
    const T* row1 = m[1].data();
    m.setRow(1, fresh);
    EXPECT_EQ(m[1], fresh);
    EXPECT_EQ(m[1].data(), row1);
    EXPECT_EQ(m[0], patterned<T>(1, 4, 0)[0]);

    const Matrix<T> before = m;
    // The source is the destination row itself, which must come through unchanged.
    m.setRow(2, m[2]);
    EXPECT_EQ(m, before);

    // Both refusals, five elements for a row of four and two for a column of three, must happen
    // before anything is written. The comparison with before checks that.
    expectError<SizeError>([&] { m.setRow(0, patterned<T>(1, 5)[0]); },
                           "void Matrix<T>::setRow(const int,const Vector<T>&)",
                           "Incompatible matrix row and vector dimensions");
    expectError<SizeError>([&] { m.setColumn(0, column<T>(2, 0)); },
                           "void Matrix<T>::setColumn(const int,const Vector<T>&)",
                           "Incompatible matrix column and vector dimensions");
    EXPECT_EQ(m, before);

    m.setColumn(3, column<T>(3, 4));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m(i, 3), value<T>(i + 4, 9));
        for (int j = 0; j < 3; ++j) EXPECT_EQ(m(i, j), before(i, j));
    }
}

TYPED_TEST(MatrixBlock, PasteAndCopy)
{
    using T = TypeParam;
    Matrix<T> m = patterned<T>(4, 5);
    const Matrix<T> block = patterned<T>(2, 3, 6);
    m.paste(2, 2, block);  // ends on the last row and the last column
    // For int, m(2, 2) becomes value(6, 0) = 60, while m(1, 1) outside the block stays 11.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(m(i, j), i >= 2 && j >= 2 ? value<T>(i - 2 + 6, j - 2) : value<T>(i, j)) << i << ", " << j;

    const Matrix<T> before = m;
    // The 2 x 3 block overruns the 4 x 5 matrix by rows (3 + 2 = 5), then by columns (3 + 3 = 6),
    // then by both.
    for (const auto& at : {std::pair{3, 2}, std::pair{2, 3}, std::pair{3, 3}})
        expectError<SizeError>([&] { m.paste(at.first, at.second, block); }, "void Matrix<T>::paste(...)",
                               "Cannot paste block at specified position");
    // An empty block may start just past the last row or column, since 4 + 0 rows and 5 + 0
    // columns still fit.
    m.paste(4, 5, Matrix<T>(0, 0));
    m.paste(1, 5, Matrix<T>(3, 0));
    m.paste(4, 1, Matrix<T>(0, 4));
    EXPECT_EQ(m, before);
    // The row count is checked even when the block has no elements: 2 + 3 = 5 exceeds the four
    // rows.
    expectError<SizeError>([&] { m.paste(2, 0, Matrix<T>(3, 0)); }, "void Matrix<T>::paste(...)",
                           "Cannot paste block at specified position");

    // The block that paste wrote comes back out with copy.
    EXPECT_EQ(m.copy(2, 3, 2, 4), block);
    // copy takes first row, last row, first column and last column, with both ends included, so
    // 1..2 and 0..1 give 2 x 2.
    const Matrix<T> sub = patterned<T>(3, 3).copy(1, 2, 0, 1);
    ASSERT_EQ(sub.getSize1(), 2);
    ASSERT_EQ(sub.getSize2(), 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_EQ(sub(i, j), value<T>(i + 1, j));

    // A last index one below the first means an empty range: 1 - 2 + 1 = 0 rows, while the two
    // columns are still counted.
    const Matrix<T> noRows = m.copy(2, 1, 0, 1);
    EXPECT_EQ(noRows.getSize1(), 0);
    EXPECT_EQ(noRows.getSize2(), 2);
    const Matrix<T> noColumns = m.copy(1, 3, 2, 1);
    ASSERT_EQ(noColumns.getSize1(), 3);
    EXPECT_EQ(noColumns.getSize2(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(noColumns[i].getSize(), 0);
}

TYPED_TEST(MatrixBlock, CatAndTranspose)
{
    using T = TypeParam;
    const Matrix<T> m = patterned<T>(3, 4);
    const Vector<T> flat = m.cat();
    ASSERT_EQ(flat.getSize(), 12);
    // The flat order is row by row, so element (2, 1) of this 3 x 4 matrix lands at 2 * 4 + 1 = 9.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(flat[i * 4 + j], m(i, j));
    EXPECT_EQ(Matrix<T>(0, 4).cat().getSize(), 0);
    EXPECT_EQ(Matrix<T>(3, 0).cat().getSize(), 0);
    Matrix<T> negative;
    negative.setSize(-2, 4);
    EXPECT_EQ(negative.cat().getSize(), 0);

    const Matrix<T> t = m.transpose();
    ASSERT_EQ(t.getSize1(), 4);
    ASSERT_EQ(t.getSize2(), 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(t(j, i), m(i, j));
    EXPECT_EQ(t.transpose(), m);

    // The counts change places even when there are no elements, so 0 x 3 becomes three rows of
    // length zero and not 0 x 0.
    const Matrix<T> tall = Matrix<T>(0, 3).transpose();
    ASSERT_EQ(tall.getSize1(), 3);
    EXPECT_EQ(tall.getSize2(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tall[i].getSize(), 0);
    const Matrix<T> wide = Matrix<T>(3, 0).transpose();
    EXPECT_EQ(wide.getSize1(), 0);
    EXPECT_EQ(wide.getSize2(), 3);
}

TYPED_TEST(MatrixBlock, CatRefusesWhatNoVectorHolds)
{
    using T = TypeParam;
    // A row resized through the accessor no longer fits its place.
    Matrix<T> m = patterned<T>(2, 3);
    // Two rows of three columns make a vector of 6. Row 1 starts at offset 3, and 3 + 4 = 7 no
    // longer fits.
    m[1].setSize(4);
    expectError<SizeError>([&] { m.cat(); }, "Vector Vector<T>::paste(...)",
                           "Vector to large to be pasted at specified position");

    Counts<T> huge;
    // 65536 * 32768 is 2147483648, one more than the largest 32-bit int.
    huge.pretend(65536, 32768);
    expectError<SizeError>([&] { huge.cat(); }, "Vector<T> Matrix<T>::cat() const",
                           "Matrix has too many elements for one vector");
    // No rows stand behind the pretended counts, so they return to zero before the destructor
    // runs.
    huge.pretend(0, 0);
}

TYPED_TEST(MatrixBlock, SwapRows)
{
    using T = TypeParam;
    Matrix<T> m = patterned<T>(3, 4);
    m.swapRows(1, 1);
    EXPECT_EQ(m, patterned<T>(3, 4));

    // Two owned rows exchange their storage, so a pointer taken before the swap follows the
    // elements to the other row index.
    const T* row0 = m[0].data();
    const T* row2 = m[2].data();
    m.swapRows(0, 2);
    EXPECT_EQ(m[0].data(), row2);
    EXPECT_EQ(m[2].data(), row0);
    EXPECT_EQ(m[0], patterned<T>(3, 4)[2]);
    EXPECT_EQ(m[2], patterned<T>(3, 4)[0]);
    EXPECT_EQ(m[1], patterned<T>(3, 4)[1]);

    // Owned rows of different lengths exchange them.
    m[1].setSize(2);
    m[1].fill(value<T>(5, 5));
    // Row 2 has held the original row 0 since the swap above, so that is what row 1 must show
    // afterwards.
    m.swapRows(1, 2);
    EXPECT_EQ(m[2].getSize(), 2);
    EXPECT_EQ(m[1], patterned<T>(3, 4)[0]);
}

TYPED_TEST(MatrixBlock, SwapRowsWithAShallowRow)
{
    using T = TypeParam;
    Matrix<T> m = patterned<T>(3, 4);
    T memory[4];
    for (int j = 0; j < 4; ++j) memory[j] = value<T>(8, j);
    makeShallow(m, 0, memory, 4);
    const T* row1 = m[1].data();
    // With a view involved the elements are exchanged and both addresses stay. For int, memory
    // receives 10 to 13 and row 1 receives 80 to 83.
    m.swapRows(0, 1);
    EXPECT_TRUE(m[0].isShallow());
    EXPECT_EQ(m[0].data(), memory);
    EXPECT_EQ(m[1].data(), row1);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(memory[j], value<T>(1, j));
        EXPECT_EQ(m(1, j), value<T>(8, j));
    }

    // Three elements against a view of four cannot be exchanged one by one, so the swap must
    // refuse and leave the lengths alone.
    m[2].setSize(3);
    expectError<UsageError>([&] { m.swapRows(2, 0); }, "void Vector<T>::swap(Vector&)",
                            "Vector size differ and at least one of them is shallow");
    EXPECT_EQ(m[2].getSize(), 3);
    // The array is declared after m and so goes out of scope first. The view has to be replaced
    // before m is destroyed.
    makeOwned(m, 0, 4);
}

}  // namespace

}  // namespace matrixblock_test
