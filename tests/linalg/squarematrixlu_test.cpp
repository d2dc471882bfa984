/*
 * Tests the LU decomposition of SquareMatrix, together with the solve, inverse and determinant
 * built on it, for float, double and long double, and checks that int is refused. luDecomp
 * overwrites the matrix with both triangular factors, records row exchanges in an int vector and
 * returns their parity; luSolve then needs that same matrix and vector. Small matrices worked out
 * by hand pin down exact pivots, error texts and singular limits. Larger generated ones are
 * checked by multiplying factors or inverses back, within bounds that grow with size, epsilon and
 * norm.
 */
#include "linalg/vorlasquarematrix.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tests/common/matrices.h"

#include "tests/common/errors.h"
#include "tests/common/vectors.h"

#include "foundation/exception.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace squarematrixlu_test {

namespace {

using FloatingTypes = testing::Types<float, double, long double>;

// The floating-point instances report a literal <T> here, whereas the int instance names its type,
// so the int test spells out its own expected text.
const std::string kLuWhere = "int SquareMatrix<T>::luDecomp(...)";
const std::string kSingular = "This matrix is singular";
const std::string kInverseCall = "SquareMatrix<T> SquareMatrix<T>::inverse() const";
// This is exactly 5 * 2^-21, so float, double and long double all hold the same value and the
// boundary checks on it can use exact equality.
constexpr double kTolerance = 2.384185791015625e-6;

template <class T>
SquareMatrix<T> square(std::initializer_list<std::initializer_list<double>> rows)
{
    return SquareMatrix<T>(matrixOf<T>(rows));
}

// Compares sizes first, so the element loops never index past the smaller matrix. Two NaNs at the
// same position count as equal, which == alone would deny.
template <class T>
bool same(const SquareMatrix<T>& a, const SquareMatrix<T>& b)
{
    if (a.getSize1() != b.getSize1() || a.getSize2() != b.getSize2()) return false;
    for (int i = 0; i < a.getSize1(); ++i)
        for (int j = 0; j < a.getSize2(); ++j)
            if (!(a(i, j) == b(i, j)) && !(std::isnan(a(i, j)) && std::isnan(b(i, j)))) return false;
    return true;
}

// Deterministic entries in [-1, 1]; row i is scaled by scale^i so that the implicit
// row scaling decides the pivots.
template <class T>
SquareMatrix<T> testMatrix(int n, unsigned seed, double scale)
{
    SquareMatrix<T> m(static_cast<unsigned int>(n));
    std::uint32_t state = seed * 2654435761u + 1u;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Unsigned arithmetic wraps modulo 2^32, so the same seed gives the same sequence on
            // every run.
            state = state * 1664525u + 1013904223u;
            // Dropping the low 8 bits leaves 24, so u is a multiple of 2^-24 in [0, 1). Then 2u -
            // 1 fits a float exactly, and with power-of-two scales all three types get identical
            // entries.
            const double u = static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
            m(i, j) = static_cast<T>((2.0 * u - 1.0) * std::pow(scale, i));
        }
    return m;
}

// Returns the largest absolute row sum, accumulated in long double. An empty matrix gives 0, and a
// row whose sum is NaN is passed over because the comparison is false.
template <class T>
long double normInf(const SquareMatrix<T>& m)
{
    long double best = 0;
    for (int i = 0; i < m.getSize1(); ++i) {
        long double s = 0;
        for (int j = 0; j < m.getSize2(); ++j) s += std::fabs(static_cast<long double>(m(i, j)));
        if (s > best) best = s;
    }
    return best;
}

// Widened to long double so that the error bounds built from it are computed in long double,
// whatever T is.
template <class T>
long double eps()
{
    return std::numeric_limits<T>::epsilon();
}

// Passes only if f throws a MathError with the singular message raised in luDecomp and exactly
// this trail. An exception of another type is not caught here and fails the calling test.
template <class F>
void expectSingular(F f, const std::string& callStack)
{
    try {
        f();
        ADD_FAILURE() << "no MathError";
    } catch (const MathError& e) {
        EXPECT_EQ(e.getWhere(), kLuWhere);
        EXPECT_EQ(e.getWhat(), kSingular);
        EXPECT_EQ(e.callStack(), callStack);
    }
}

// These two are built at start-up from the strings above and must stay below them, since
// initialization within a source runs in order of definition. Entry [0] is the place of the throw;
// [1] is added when inverse passes the error on.
const std::string kLuOnly = "[0] " + kLuWhere;
const std::string kLuThenInverse = "[0] " + kLuWhere + "\n[1] " + kInverseCall;

template <class T>
class SquareMatrixLU : public testing::Test
{
};
TYPED_TEST_SUITE(SquareMatrixLU, FloatingTypes);

// Both rows have ratio 1/1 in column 0, and the later one wins. The exchange gives {1, 1}, {1, 0};
// eliminating with factor 1 leaves 0 - 1 = -1, so the packed result is {1, 1}, {1, -1} with parity
// -1. For b = {1, 2} the solve exchanges to {2, 1}, goes forward to {2, -1} and back to {1, 1}.
// The determinant is -1 * (1 * -1) = 1.
TYPED_TEST(SquareMatrixLU, TiesGoToTheLaterRow)
{
    using T = TypeParam;
    SquareMatrix<T> m = square<T>({{1, 0}, {1, 1}});
    const SquareMatrix<T> original = m;
    Vector<int> p;
    EXPECT_EQ(m.luDecomp(p, T(0)), -1);
    EXPECT_EQ(p, vectorOf<int>({1, 1}));
    EXPECT_TRUE(same(m, square<T>({{1, 1}, {1, -1}})));
    Vector<T> b = vectorOf<T>({1, 2});
    m.luSolve(b, p);
    EXPECT_EQ(b, vectorOf<T>({1, 1}));
    // One decomposition serves several right-hand sides.
    Vector<T> c = vectorOf<T>({3, 5});
    m.luSolve(c, p);
    EXPECT_EQ(c, vectorOf<T>({3, 2}));
    EXPECT_EQ(original.det(), T(1));
}

TYPED_TEST(SquareMatrixLU, ScaledPivotChoiceDeterminantAndInverse)
{
    using T = TypeParam;
    const SquareMatrix<T> m = square<T>({{2, 1}, {1, 3}});
    SquareMatrix<T> lu = m;
    Vector<int> p;
    // The scaled candidates are 2/2 = 1 and 1/3, so row 0 stays and the parity is 1. Elimination
    // leaves 3 - 0.5 * 1 = 2.5, hence the determinant 2 * 2.5 = 5.
    EXPECT_EQ(lu.luDecomp(p, T(kTolerance)), 1);
    EXPECT_EQ(p, vectorOf<int>({0, 1}));
    EXPECT_EQ(m.det(), T(5));
    const SquareMatrix<T> inv = m.inverse();
    const double expected[2][2] = {{0.6, -0.2}, {-0.2, 0.4}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_NEAR(static_cast<double>(inv(i, j)), expected[i][j], 4 * eps<T>());
    EXPECT_TRUE(same(m, square<T>({{2, 1}, {1, 3}})));
}

// After an exchange the moved row keeps its own scale factor: row 2 (old row 0, largest
// element 100) must lose column 1 to row 1, 99.5 / 100 < 1 / 1.
TYPED_TEST(SquareMatrixLU, ScaleFactorsFollowTheExchangedRows)
{
    using T = TypeParam;
    // Column 0 compares 1/100, 0/1 and 2/2, so rows 0 and 2 are exchanged. If the factors stayed
    // behind, the moved row would be judged as 99.5 / 2 and win column 1, making p[1] equal to 2.
    // The final pivot is -99.5, so the determinant is -(2 * 1 * -99.5) = 199.
    const SquareMatrix<T> m = square<T>({{1, 100, 0}, {0, 1, 1}, {2, 1, 0}});
    SquareMatrix<T> lu = m;
    Vector<int> p;
    EXPECT_EQ(lu.luDecomp(p, T(0)), -1);
    EXPECT_EQ(p, vectorOf<int>({2, 1, 2}));
    EXPECT_NEAR(static_cast<double>(m.det()), 199.0, 199 * 16 * eps<T>());
}

// With no rows there is nothing to pivot: the stale three-entry p must shrink to size 0, the
// parity is 1, and the determinant is the empty product 1.
TYPED_TEST(SquareMatrixLU, EmptyMatrix)
{
    using T = TypeParam;
    SquareMatrix<T> m;
    Vector<int> p = vectorOf<int>({7, 7, 7});
    EXPECT_EQ(m.luDecomp(p, T(0)), 1);
    EXPECT_EQ(p.getSize(), 0);
    EXPECT_EQ(m.det(), T(1));
    const SquareMatrix<T> inv = m.inverse();
    EXPECT_EQ(inv.getSize1(), 0);
    EXPECT_EQ(inv.getSize2(), 0);
}

// A row of zeros has no largest element to scale by, so the failure comes before any exchange and
// the matrix is intact, though p already has its size. det turns the same error into 0, while
// inverse lets it through with one more trail entry.
TYPED_TEST(SquareMatrixLU, ZeroRowIsSingularBeforeAnythingChanges)
{
    using T = TypeParam;
    const SquareMatrix<T> m = square<T>({{0, 0}, {1, 2}});
    SquareMatrix<T> work = m;
    Vector<int> p;
    expectSingular([&] { work.luDecomp(p, T(0)); }, kLuOnly);
    EXPECT_TRUE(same(work, m));
    EXPECT_EQ(p.getSize(), 2);
    EXPECT_EQ(m.det(), T(0));
    expectSingular([&] { (void)m.inverse(); }, kLuThenInverse);
    EXPECT_TRUE(same(m, square<T>({{0, 0}, {1, 2}})));
}

TYPED_TEST(SquareMatrixLU, FixedToleranceOfInverseAndDeterminant)
{
    using T = TypeParam;
    const T limit = static_cast<T>(kTolerance);
    EXPECT_EQ(static_cast<double>(limit), kTolerance);
    // The limit itself still counts as singular, and the sign of the pivot does not matter.
    for (T x : {T(1e-6), limit, -limit, T(0)}) {
        const SquareMatrix<T> m = square<T>({{static_cast<double>(x)}});
        EXPECT_EQ(m.det(), T(0)) << static_cast<double>(x);
        expectSingular([&] { (void)m.inverse(); }, kLuThenInverse);
    }
    // The next representable value above the limit is accepted, which fixes the comparison as "at
    // most the tolerance is singular". It is stored directly in T, because going through the
    // double rows of square() would round a long double.
    const T above = std::nextafter(limit, T(1));
    SquareMatrix<T> justAbove(1);
    justAbove(0, 0) = above;
    EXPECT_EQ(justAbove.det(), above);
    EXPECT_EQ(justAbove.inverse()(0, 0), T(1) / above);

    const SquareMatrix<T> m = square<T>({{1e-5}});
    EXPECT_EQ(m.det(), T(1e-5));
    const SquareMatrix<T> inv = m.inverse();
    ASSERT_EQ(inv.getSize(), 1);
    EXPECT_EQ(inv(0, 0), T(1) / T(1e-5));

    // Called directly with tolerance 0, only an exact zero pivot is singular.
    SquareMatrix<T> tiny = square<T>({{1e-30}});
    Vector<int> p;
    EXPECT_EQ(tiny.luDecomp(p, T(0)), 1);
    // The same matrix that decomposes at tolerance 0 has determinant 0 here, because det applies
    // its own fixed tolerance and 1e-30 lies below it.
    EXPECT_EQ(square<T>({{1e-30}}).det(), T(0));
}

// Both candidates are 0, and the tie again goes to the later row. The exchange happens before the
// pivot is found to be zero, so unlike the zero-row case the caller is left with a changed matrix.
// Only p[0] is checked, since the failure comes before column 1 is reached.
TYPED_TEST(SquareMatrixLU, ZeroColumnTakesTheLastRowThenFails)
{
    using T = TypeParam;
    SquareMatrix<T> m = square<T>({{0, 1}, {0, 2}});
    Vector<int> p;
    expectSingular([&] { m.luDecomp(p, T(0)); }, kLuOnly);
    ASSERT_EQ(p.getSize(), 2);
    EXPECT_EQ(p[0], 1);
    EXPECT_TRUE(same(m, square<T>({{0, 2}, {0, 1}})));
}

// A column whose every candidate is NaN has no pivot row: reported as singular.
TYPED_TEST(SquareMatrixLU, NotANumberColumnsAreSingular)
{
    using T = TypeParam;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The NaNs sit in the first column, in the last, in a middle one reached after a valid pivot,
    // and finally in a whole row beside a finite one.
    for (const SquareMatrix<T>& m : {square<T>({{nan, 1}, {nan, 1}}), square<T>({{1, nan}, {1, nan}}),
                                     square<T>({{2, 1, 0}, {1, nan, 1}, {0, nan, 2}}),
                                     square<T>({{nan, nan}, {1, 2}})}) {
        SquareMatrix<T> work = m;
        Vector<int> p;
        expectSingular([&] { work.luDecomp(p, T(0)); }, kLuOnly);
        EXPECT_EQ(m.det(), T(0));
        expectSingular([&] { (void)m.inverse(); }, kLuThenInverse);
    }
}

TYPED_TEST(SquareMatrixLU, FactorsReplayToThePermutedMatrix)
{
    using T = TypeParam;
    for (int n = 1; n <= 7; ++n)
        for (double scale : {1.0, 10.0, 0.125}) {
            SCOPED_TRACE(testing::Message() << "n = " << n << ", scale " << scale);
            const SquareMatrix<T> a = testMatrix<T>(n, static_cast<unsigned>(n * 7 + 3), scale);
            SquareMatrix<T> lu = a;
            Vector<int> p;
            const int parity = lu.luDecomp(p, T(0));
            ASSERT_EQ(p.getSize(), n);

            // Replay the exchanges in order on A and count them.
            SquareMatrix<T> pa = a;
            int exchanges = 0;
            // Entry j means "exchange row j with row p[j]" at step j, not the final position of a
            // row, so order matters. For example {1, 2, 2} turns rows 0, 1, 2 into 1, 2, 0;
            // replayed backwards it would give 2, 0, 1.
            for (int j = 0; j < n; ++j) {
                ASSERT_GE(p[j], j);
                ASSERT_LT(p[j], n);
                if (p[j] != j) {
                    pa[j].swap(pa[p[j]]);
                    ++exchanges;
                }
            }
            EXPECT_EQ(parity, exchanges % 2 == 0 ? 1 : -1);

            for (int i = 0; i < n; ++i) {
                // The bound is taken per row because scaling makes rows differ widely: at scale 10
                // and n = 7 the last row reaches 10^6 while the first stays within 1.
                const long double rowNorm = [&] {
                    long double s = 0;
                    for (int j = 0; j < n; ++j) s += std::fabs(static_cast<long double>(pa(i, j)));
                    return s;
                }();
                for (int j = 0; j < n; ++j) {
                    // Multiplies the packed factors. Below the diagonal lu holds the lower factor,
                    // whose unit diagonal is not stored, hence the 1 at k == i; the diagonal and
                    // above hold the upper factor. Terms with k beyond i or j are zero and are
                    // skipped.
                    long double s = 0;
                    for (int k = 0; k <= i && k <= j; ++k)
                        s += (k == i ? 1.0L : static_cast<long double>(lu(i, k))) * static_cast<long double>(lu(k, j));
                    EXPECT_NEAR(static_cast<double>(s), static_cast<double>(pa(i, j)),
                                static_cast<double>(8 * n * eps<T>() * rowNorm))
                        << i << ", " << j;
                }
            }
        }
}

TYPED_TEST(SquareMatrixLU, InverseTimesMatrixIsTheIdentity)
{
    using T = TypeParam;
    for (int n = 1; n <= 8; ++n)
        for (double scale : {1.0, 4.0}) {
            SCOPED_TRACE(testing::Message() << "n = " << n << ", scale " << scale);
            const SquareMatrix<T> a = testMatrix<T>(n, static_cast<unsigned>(n + 11), scale);
            const SquareMatrix<T> before = a;
            const SquareMatrix<T> inv = a.inverse();
            EXPECT_TRUE(same(a, before));
            ASSERT_EQ(inv.getSize(), n);
            // The product of the two norms is the condition number of a, so a badly conditioned
            // matrix is allowed a proportionally larger error.
            const long double bound = 16 * n * eps<T>() * normInf(a) * normInf(inv);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    // Both products are formed, so the result is tested as a right and as a left
                    // inverse.
                    long double left = 0, right = 0;
                    for (int k = 0; k < n; ++k) {
                        left += static_cast<long double>(a(i, k)) * static_cast<long double>(inv(k, j));
                        right += static_cast<long double>(inv(i, k)) * static_cast<long double>(a(k, j));
                    }
                    const double unit = i == j ? 1.0 : 0.0;
                    EXPECT_NEAR(static_cast<double>(left), unit, static_cast<double>(bound)) << i << ", " << j;
                    EXPECT_NEAR(static_cast<double>(right), unit, static_cast<double>(bound)) << i << ", " << j;
                }
        }
}

TYPED_TEST(SquareMatrixLU, DeterminantsOfTriangularAndPermutedMatrices)
{
    using T = TypeParam;
    // Upper triangular: no exchange and no elimination, the product of the diagonal exactly.
    const SquareMatrix<T> upper = square<T>({{2, 7, -1, 3}, {0, -3, 5, 1}, {0, 0, 0.5, -2}, {0, 0, 0, 4}});
    EXPECT_EQ(upper.det(), T(-12));

    // The transpose has the same determinant but needs elimination, whose quotients may round, so
    // it is compared within a tolerance instead of exactly.
    SquareMatrix<T> lower(4);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) lower(i, j) = upper(j, i);
    EXPECT_NEAR(static_cast<double>(lower.det()), -12.0, 64 * eps<T>() * 12);

    // Row permutations multiply the determinant by their sign.
    const int permutations[][4] = {{1, 0, 2, 3}, {1, 2, 0, 3}, {3, 0, 1, 2}, {3, 2, 1, 0}, {2, 3, 0, 1}};
    const int signs[] = {-1, 1, -1, 1, 1};
    // Row i of permuted is row permutations[c][i] of upper. The first case is one exchange, so its
    // sign is -1; the second is a cycle of three, equal to two exchanges, so its sign is 1. A bare
    // permutation matrix holds only 0 and 1, so its determinant is compared exactly.
    for (int c = 0; c < 5; ++c) {
        SquareMatrix<T> permuted(4), permutation(4);
        permutation.setZeros(4);
        for (int i = 0; i < 4; ++i) {
            permuted[i] = upper[permutations[c][i]];
            permutation(i, permutations[c][i]) = T(1);
        }
        EXPECT_EQ(permutation.det(), T(signs[c])) << c;
        EXPECT_NEAR(static_cast<double>(permuted.det()), -12.0 * signs[c], 64 * eps<T>() * 12) << c;
    }

    // Scaling one row scales the determinant.
    const SquareMatrix<T> a = testMatrix<T>(5, 3, 1.0);
    SquareMatrix<T> b = a;
    for (int j = 0; j < 5; ++j) b(2, j) = b(2, j) * T(-4);
    const long double da = a.det();
    // The absolute term keeps the bound above zero should the determinant itself be close to 0.
    EXPECT_NEAR(static_cast<double>(b.det()), static_cast<double>(-4 * da),
                static_cast<double>(256 * eps<T>() * std::fabs(da) + 64 * eps<T>()));
}

TEST(SquareMatrixLUInt, IsRefused)
{
    SquareMatrix<int> m(2);
    m(0, 0) = 2;
    m(0, 1) = 1;
    m(1, 0) = 1;
    m(1, 1) = 3;
    const SquareMatrix<int> original = m;
    const std::string what = "Method not available for type 'int'";
    const std::string where = "int SquareMatrix<int>::luDecomp(...)";
    // The size and values differ from anything a decomposition of a 2 by 2 matrix could store, so
    // the later comparison shows that the refusal comes before p is resized or written.
    Vector<int> p = vectorOf<int>({4, 5, 6});
    try {
        m.luDecomp(p, 0);
        ADD_FAILURE() << "luDecomp accepted int";
    } catch (const TypeError& e) {
        EXPECT_EQ(e.getWhere(), where);
        EXPECT_EQ(e.getWhat(), what);
    }
    EXPECT_EQ(p, vectorOf<int>({4, 5, 6}));
    Vector<int> b = vectorOf<int>({1, 2});
    try {
        m.luSolve(b, vectorOf<int>({0, 1}));
        ADD_FAILURE() << "luSolve accepted int";
    } catch (const TypeError& e) {
        EXPECT_EQ(e.getWhere(), "void SquareMatrix<int>::luSolve(...) const");
        EXPECT_EQ(e.getWhat(), what);
    }
    EXPECT_EQ(b, vectorOf<int>({1, 2}));
    // inverse and det catch only MathError: the refusal passes unchanged, without a trail entry.
    try {
        (void)m.inverse();
        ADD_FAILURE() << "inverse accepted int";
    } catch (const TypeError& e) {
        EXPECT_EQ(e.getWhere(), where);
        EXPECT_EQ(e.callStack(), "[0] " + where);
    }
    try {
        (void)m.det();
        ADD_FAILURE() << "det accepted int";
    } catch (const TypeError& e) {
        EXPECT_EQ(e.getWhere(), where);
        EXPECT_EQ(e.getWhat(), what);
    }
    // None of the four refused calls may have altered the matrix.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(m[i], original[i]);
}

}  // namespace

namespace {

TYPED_TEST(SquareMatrixLU, SolveRefusesShortRightHandSidesAndPermutations)
{
    using T = TypeParam;
    SquareMatrix<T> m = square<T>({{2, 1, 0}, {1, 3, 1}, {0, 1, 4}});
    Vector<int> p;
    m.luDecomp(p, T(0));
    const std::string where = "void SquareMatrix<T>::luSolve(...) const";
    struct Row
    {
        Vector<T> b;
        Vector<int> permutation;
        const char* what;
    };
    // The cases cover a short and an empty right-hand side, a short permutation, and entries just
    // outside 0..2 on either side for n = 3. The copy b is compared afterwards because a refused
    // solve must leave the right-hand side as it was.
    for (const Row& row : {Row{vectorOf<T>({1, 2}), p, "Right-hand side shorter than the system"},
                           Row{Vector<T>(), p, "Right-hand side shorter than the system"},
                           Row{vectorOf<T>({1, 2, 3}), vectorOf<int>({0, 1}), "Permutation shorter than the system"},
                           Row{vectorOf<T>({1, 2, 3}), vectorOf<int>({0, 3, 2}), "Permutation entry out of range"},
                           Row{vectorOf<T>({1, 2, 3}), vectorOf<int>({-1, 1, 2}), "Permutation entry out of range"}}) {
        Vector<T> b = row.b;
        expectError<SizeError>([&] { m.luSolve(b, row.permutation); }, where, row.what);
        EXPECT_EQ(b, row.b);
    }
    // Longer vectors are allowed: only the first n entries take part.
    Vector<T> b = vectorOf<T>({3, 5, 5, 9});
    // The row sums of m are 3, 5 and 5, so the solution is all ones. The extra permutation entry 7
    // would be out of range for n = 3 but is ignored, and b[3] keeps its 9.
    m.luSolve(b, vectorOf<int>({p[0], p[1], p[2], 7}));
    EXPECT_NEAR(static_cast<double>(b[0]), 1.0, 1e-5);
    EXPECT_NEAR(static_cast<double>(b[1]), 1.0, 1e-5);
    EXPECT_NEAR(static_cast<double>(b[2]), 1.0, 1e-5);
    EXPECT_EQ(b[3], T(9));
}

}  // namespace

}  // namespace squarematrixlu_test
