// The optimised loops of products, LU, inverse, Jacobi, Householder, Givens, SVD and
// pseudo-inverse against plain forms of the same loops kept here: every element
// must come out with the same bits.

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/matrices.h"

#include "foundation/exception.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlasquarematrix.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace referenceloops_test {

namespace {

using FloatingTypes = testing::Types<float, double, long double>;

// Significant bytes of an element: the x87 long double has six bytes of padding.
template <class T>
constexpr std::size_t valueBytes = std::is_same_v<T, long double> ? 10 : sizeof(T);

// Compares representations, not values: +0 and -0 differ here although == calls them equal, and a
// NaN matches a NaN with the same bits. Padding bytes are left out because their content is
// indeterminate.
template <class T>
bool sameBits(T a, T b)
{
    return std::memcmp(&a, &b, valueBytes<T>) == 0;
}

template <class T>
testing::AssertionResult sameBits(const Matrix<T>& a, const Matrix<T>& b)
{
    // Sizes come first, since the loop indexes b with the bounds of a.
    if (a.getSize1() != b.getSize1() || a.getSize2() != b.getSize2())
        return testing::AssertionFailure() << "sizes differ";
    // Stops at the first difference. The message converts to double, so two long double values
    // that differ in their last bits may print as the same number.
    for (int i = 0; i < a.getSize1(); ++i)
        for (int j = 0; j < a.getSize2(); ++j)
            if (!sameBits(a(i, j), b(i, j)))
                return testing::AssertionFailure() << "element (" << i << ", " << j << "): " << double(a(i, j))
                                                   << " against " << double(b(i, j));
    return testing::AssertionSuccess();
}

// The vector counterpart: sizes first, then the index of the first element whose bits differ.
template <class T>
testing::AssertionResult sameBits(const Vector<T>& a, const Vector<T>& b)
{
    if (a.getSize() != b.getSize()) return testing::AssertionFailure() << "sizes differ";
    for (int i = 0; i < a.getSize(); ++i)
        if (!sameBits(a[i], b[i]))
            return testing::AssertionFailure() << "element " << i << ": " << double(a[i]) << " against " << double(b[i]);
    return testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------
// Reference forms

template <class T>
Matrix<T> refProduct(const Matrix<T>& a, const Matrix<T>& b)
{
    // Needs a.getSize2() equal to b.getSize1(); nothing here checks it.
    Matrix<T> r(static_cast<unsigned int>(a.getSize1()), static_cast<unsigned int>(b.getSize2()));
    for (int i = 0; i < a.getSize1(); ++i)
        for (int j = 0; j < b.getSize2(); ++j) {
            // The sum starts at +0 and adds the terms in ascending k. Floating-point addition is
            // not associative, so another order could change the last bits, and starting from the
            // first product instead would let a lone -0 survive.
            T s = T(0);
            for (int k = 0; k < a.getSize2(); ++k) s = s + a(i, k) * b(k, j);
            r(i, j) = s;
        }
    return r;
}

// Crout with implicit row scaling and partial pivoting; false where it finds the matrix singular.
template <class T>
bool refLuDecomp(Matrix<T>& a, Vector<int>& permutation, T tolerance, int& parity)
{
    const int n = a.getSize1();
    permutation.setSize(n);
    std::vector<T> scale(n);
    // Each row gets the reciprocal of its largest magnitude, used below to compare pivots as if
    // the rows were of equal size. A row of zeros has no such factor and makes the matrix
    // singular; a has not been modified at that point.
    for (int i = 0; i < n; ++i) {
        T big = T(0);
        for (int k = 0; k < n; ++k) big = std::fabs(a(i, k)) > big ? std::fabs(a(i, k)) : big;
        if (big == T(0)) return false;
        scale[i] = T(1) / big;
    }
    int swaps = 0;
    // Works column by column and stores both factors in a: the upper factor on and above the
    // diagonal, the multipliers of the lower one below it. The lower factor's unit diagonal is
    // implied and not stored.
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            T s = a(i, j);
            for (int k = 0; k < i; ++k) s -= a(i, k) * a(k, j);
            a(i, j) = s;
        }
        // Because best starts at zero and the comparison is >=, a tie goes to the lower row and a
        // column of zeros still yields a row. r stays -1 only when every candidate compares false,
        // as NaN does.
        T best = T(0);
        int r = -1;
        for (int i = j; i < n; ++i) {
            T s = a(i, j);
            for (int k = 0; k < j; ++k) s -= a(i, k) * a(k, j);
            a(i, j) = s;
            if (std::fabs(s) * scale[i] >= best) {
                best = std::fabs(s) * scale[i];
                r = i;
            }
        }
        if (r < 0) return false;
        // Whole rows are exchanged, so multipliers already stored move along. The scale of the
        // displaced row follows it to position r; scale[j] needs no update because later columns
        // look only at rows below j.
        if (r != j) {
            a.swapRows(r, j);
            ++swaps;
            scale[r] = scale[j];
        }
        permutation[j] = r;
        // With tolerance 0 this rejects just an exactly zero pivot, before the division below
        // would use it.
        if (tolerance >= std::fabs(a(j, j))) return false;
        // Divides every multiplier by the pivot. Multiplying by a reciprocal would round twice and
        // could alter the last bit.
        for (int i = j + 1; i < n && j != n - 1; ++i) a(i, j) = a(i, j) / a(j, j);
    }
    // The sign of the row permutation: 3 exchanges give -1, 2 give 1. It is written on success
    // only, so a caller must not rely on it after false.
    parity = swaps % 2 != 0 ? -1 : 1;
    return true;
}

// Solves in place from the factors and permutation left by refLuDecomp; b goes in as the
// right-hand side and comes out as the solution.
template <class T>
void refLuSolve(const Matrix<T>& a, Vector<T>& b, const Vector<int>& permutation)
{
    const int n = a.getSize1();
    // Forward substitution that applies the exchanges on the way, in the order they were made.
    // With permutation[0] = 2, b[2] is taken out, b[0] moves to position 2, and the saved value
    // ends up in b[0]. No division is needed because of the unit diagonal.
    for (int i = 0; i < n; ++i) {
        const int ip = permutation[i];
        T s = b[ip];
        b[ip] = b[i];
        for (int j = 0; j < i; ++j) s -= a(i, j) * b[j];
        b[i] = s;
    }
    // Back substitution runs upwards since row i needs the finished unknowns below it; here the
    // stored diagonal is divided out.
    for (int i = n - 1; i >= 0; --i) {
        T s = b[i];
        for (int j = i + 1; j < n; ++j) s -= a(i, j) * b[j];
        b[i] = s / a(i, i);
    }
}

// Factors a copy once and solves for each unit vector, giving the inverse one column at a time.
// The input must pass refLuDecomp with the tolerance used here: a failed expectation is reported
// but does not stop the solves.
template <class T>
Matrix<T> refInverse(const Matrix<T>& m)
{
    const int n = m.getSize1();
    Matrix<T> lu(m);
    Vector<int> permutation;
    int parity;
    EXPECT_TRUE(refLuDecomp(lu, permutation, static_cast<T>(2.384185791015625e-6), parity));
    Matrix<T> result(static_cast<unsigned int>(n), static_cast<unsigned int>(n));
    Vector<T> column(static_cast<unsigned int>(n));
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n; ++k) column[k] = T(i == k ? 1 : 0);
        refLuSolve(lu, column, permutation);
        for (int k = 0; k < n; ++k) result(k, i) = column[k];
    }
    return result;
}

// Rotates one pair of elements. With tau = s / (1 + c), g - s * (h + g * tau) equals c * g - s * h
// in exact arithmetic, but it rounds differently, so the form must not be simplified. Both
// elements are read before either is written.
template <class T>
void refJacobiRotate(Matrix<T>& m, int i, int j, int k, int l, T s, T tau)
{
    const T g = m(i, j);
    const T h = m(k, l);
    m(i, j) = g - s * (h + g * tau);
    m(k, l) = h + s * (g - h * tau);
}

// Cyclic Jacobi without the sweep bound (the inputs here converge).
template <class T>
void refEigenJacobi(const Matrix<T>& input, Vector<T>& d, Matrix<T>& v)
{
    using W = std::conditional_t<std::is_same_v<T, float>, double, T>;
    // Only the diagonal and upper triangle of the input are used, so it has to be symmetric. W
    // makes float compute its angles in double, and the places of the casts decide where rounding
    // happens.
    const int n = input.getSize1();
    Matrix<T> a(input);
    std::vector<T> b(n), z(n);
    d.setSize(n);
    v.setSize(n, n);
    // v starts as the identity and collects the rotations. b keeps the diagonal as of the start of
    // the sweep, while z gathers the changes made during it.
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) v(i, j) = T(i == j ? 1 : 0);
        z[i] = T(0);
        b[i] = d[i] = a(i, i);
    }
    for (int sweep = 1; sweep <= 50; ++sweep) {
        for (int p = 0; p < n - 1; ++p)
            for (int q = p + 1; q < n; ++q) {
                const T apq = a(p, q);
                // An element that is already zero needs no rotation, and it would be the divisor
                // of theta.
                if (apq == T(0)) continue;
                // t is the smaller root of t * t + 2 * theta * t - 1 = 0, which keeps the angle
                // within 45 degrees. For theta = 0.75 the root is 1.25 and t is 1 / 2 = 0.5; theta
                // = 0 takes the second branch and gives t = -1.
                const T theta = static_cast<T>(static_cast<W>(d[q] - d[p]) * W(0.5) / static_cast<W>(apq));
                const W root = std::sqrt(static_cast<W>(theta * theta) + W(1));
                const T t = theta > T(0) ? static_cast<T>(W(1) / (static_cast<W>(theta) + root))
                                         : static_cast<T>(W(1) / (static_cast<W>(theta) - root));
                const T c = static_cast<T>(W(1) / std::sqrt(static_cast<W>(t * t) + W(1)));
                const T s = t * c;
                const T tau = static_cast<T>(static_cast<W>(s) / (W(1) + static_cast<W>(c)));
                const T h = t * apq;
                a(p, q) = T(0);
                z[p] -= h;
                z[q] += h;
                d[p] -= h;
                d[q] += h;
                // The range of k is split at p and q so that every access stays in the upper
                // triangle. For p = 1, q = 3, n = 5, k = 0 pairs (0, 1) with (0, 3), k = 2 pairs
                // (1, 2) with (2, 3), and k = 4 pairs (1, 4) with (3, 4).
                for (int k = 0; k < p; ++k) refJacobiRotate(a, k, p, k, q, s, tau);
                for (int k = p + 1; k < q; ++k) refJacobiRotate(a, p, k, k, q, s, tau);
                for (int k = q + 1; k < n; ++k) refJacobiRotate(a, p, k, q, k, s, tau);
                // The eigenvectors are the columns of v, so columns p and q are rotated over their
                // full length.
                for (int k = 0; k < n; ++k) refJacobiRotate(v, k, p, k, q, s, tau);
            }
        // Rebuilds the diagonal from the start-of-sweep values plus the summed changes, which
        // limits the rounding error piled up in d by the many single updates.
        for (int i = 0; i < n; ++i) {
            b[i] += z[i];
            d[i] = b[i];
            z[i] = T(0);
        }
        // Finishes only when the upper triangle is exactly zero, with no tolerance. A diagonal or
        // 1 x 1 input returns after the first sweep with its diagonal as the eigenvalues.
        T off = T(0);
        for (int p = 0; p < n - 1; ++p)
            for (int q = p + 1; q < n; ++q) off += std::fabs(a(p, q));
        if (off == T(0)) return;
    }
    ADD_FAILURE() << "reference Jacobi did not converge";
}

// Subtracts beta * v * (v^T * A) from the block of rows i1 to i2 and columns j1 to j2, bounds
// inclusive. v[0] belongs to row i1, so v needs at least i2 - i1 + 1 elements. The block is
// changed column by column, each with its own dot product t.
template <class T>
void refLeftHouseholder(Matrix<T>& a, const Vector<T>& v, T beta, int i1, int i2, int j1, int j2)
{
    const int m = i2 - i1 + 1;
    for (int j = j1; j <= j2; ++j) {
        T t = T(0);
        for (int k = 0; k < m; ++k) t = t + a(i1 + k, j) * v[k];
        t = t * beta;
        for (int k = 0; k < m; ++k) a(i1 + k, j) = a(i1 + k, j) - v[k] * t;
    }
}

// The mirror image for a product from the right: v[0] belongs to column j1, and each row from i1
// to i2 gets its own dot product.
template <class T>
void refRightHouseholder(Matrix<T>& a, const Vector<T>& v, T beta, int i1, int i2, int j1, int j2)
{
    const int m = j2 - j1 + 1;
    for (int r = i1; r <= i2; ++r) {
        T t = T(0);
        for (int k = 0; k < m; ++k) t = t + a(r, j1 + k) * v[k];
        t = t * beta;
        for (int k = 0; k < m; ++k) a(r, j1 + k) = a(r, j1 + k) - v[k] * t;
    }
}

// c and s by reference, reread at every element.
template <class T>
void refLeftGivens(Matrix<T>& m, const T& c, const T& s, int i, int k)
{
    // a and b are copied because the first write replaces one of them. The order of the two writes
    // matters as well: if c or s refers to an element of row i, the write to m(i, j) changes it
    // before m(k, j) is computed.
    for (int j = 0; j < m.getSize2(); ++j) {
        const T a = m(i, j);
        const T b = m(k, j);
        m(i, j) = c * a - s * b;
        m(k, j) = b * c + a * s;
    }
}

// Does for columns i and k what refLeftGivens does for rows, with the same dependence on the order
// of the writes.
template <class T>
void refRightGivens(Matrix<T>& m, const T& c, const T& s, int i, int k)
{
    for (int r = 0; r < m.getSize1(); ++r) {
        const T a = m(r, i);
        const T b = m(r, k);
        m(r, i) = c * a - s * b;
        m(r, k) = b * c + a * s;
    }
}

// Brings a vector with extreme elements near 1 before householderVector sees it, since squares of
// such elements could overflow or vanish. Only the copy handed to householderVector is scaled; the
// matrix keeps its magnitude.
template <class T>
void refScaleReflectionSource(Vector<T>& x)
{
    T m = T(0);
    for (int i = 0; i < x.getSize(); ++i) m = std::fabs(x[i]) > m ? std::fabs(x[i]) : m;
    // A zero vector or an infinite maximum offers no usable exponent and is left as it is.
    if (!(m > T(0)) || !std::isfinite(m)) return;
    const T eps = Vector<T>::epsilon();
    const T low = std::sqrt(std::numeric_limits<T>::min()) / (eps * eps);
    const T high = std::sqrt(std::numeric_limits<T>::max()) * eps;
    if (m >= low && m <= high) return;
    // Moves the largest magnitude into [1, 2): for m = 1.5 * 2^-100, k is 100 and the element
    // becomes 1.5. A power of two changes exponents alone, so no significand is rounded unless a
    // result becomes subnormal.
    const int k = -std::ilogb(m);
    for (int i = 0; i < x.getSize(); ++i) x[i] = std::ldexp(x[i], k);
}

template <class T>
void refIdentity(Matrix<T>& m, int n)
{
    m.setSize(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) m(i, j) = T(i == j ? 1 : 0);
}

// Reduces a in place to upper bidiagonal form by alternating reflections from the left and the
// right. Needs at least as many rows as columns. U collects the left reflections as rows and V the
// right ones as columns, so that U * input * V gives the result; a null pointer skips that factor.
template <class T>
void refBidiag(Matrix<T>& a, Matrix<T>* U, Matrix<T>* V)
{
    const int n = a.getSize1();
    const int p = a.getSize2();
    if (U) refIdentity(*U, n);
    if (V) refIdentity(*V, p);
    T beta;
    for (int j = 0; j < p; ++j) {
        Vector<T> x(static_cast<unsigned int>(n - j));
        for (int i = j; i < n; ++i) x[i - j] = a(i, j);
        refScaleReflectionSource(x);
        x.householderVector(beta);
        refLeftHouseholder(a, x, beta, j, n - 1, j, p - 1);
        // Rounding leaves small residues where the reflection should produce zeros, so exact zeros
        // are written.
        for (int i = j + 1; i < n; ++i) a(i, j) = T(0);
        if (U) refLeftHouseholder(*U, x, beta, j, n - 1, 0, n - 1);
        // The last two columns have nothing to the right of the superdiagonal, so no right
        // reflection is made for them. With p = 4 this runs for j = 0 and j = 1.
        if (j < p - 2) {
            Vector<T> y(static_cast<unsigned int>(p - 1 - j));
            for (int k = j + 1; k < p; ++k) y[k - j - 1] = a(j, k);
            refScaleReflectionSource(y);
            y.householderVector(beta);
            refRightHouseholder(a, y, beta, j, n - 1, j + 1, p - 1);
            for (int k = j + 2; k < p; ++k) a(j, k) = T(0);
            if (V) refRightHouseholder(*V, y, beta, 0, p - 1, j + 1, p - 1);
        }
    }
}

// Gives the power of two for scaling a whole matrix, where 0 means leave it alone. An out-of-range
// maximum of 1.5 * 2^k gives -k, which brings it to 1.5; refSvd applies the opposite exponent to
// the singular values at the end.
template <class T>
int refSvdScaleExponent(T m, T eps)
{
    if (!(m > T(0)) || !std::isfinite(m)) return 0;
    const T low = std::sqrt(std::numeric_limits<T>::min()) / (eps * eps);
    const T high = std::sqrt(std::numeric_limits<T>::max()) * eps;
    if (m >= low && m <= high) return 0;
    return -std::ilogb(m);
}

// Golub-Kahan-Reinsch with full U (n x n) and V (p x p); p <= n, p >= 1.
template <class T>
Vector<T> refSvd(const Matrix<T>& input, Matrix<T>& U, Matrix<T>& V)
{
    const T eps = Vector<T>::epsilon();
    const int n = input.getSize1();
    const int p = input.getSize2();
    Matrix<T> W(input);
    T largest = T(0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j) largest = std::fabs(W(i, j)) > largest ? std::fabs(W(i, j)) : largest;
    const int scale = refSvdScaleExponent(largest, eps);
    if (scale != 0)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < p; ++j) W(i, j) = std::ldexp(W(i, j), scale);
    refBidiag(W, &U, &V);
    // With U and V held separately, the iteration needs just the top p x p block; refBidiag has
    // zeroed the rows below it.
    Matrix<T> B = W.copy(0, p - 1, 0, p - 1);
    T normB2 = T(0);
    for (int j = 0; j < p; ++j) normB2 = normB2 + B(j, j) * B(j, j);
    T upper2 = T(0);
    for (int j = 0; j + 1 < p; ++j) upper2 = upper2 + B(j, j + 1) * B(j, j + 1);
    // Diagonal elements smaller than eps times the Frobenius norm of the bidiagonal count as zero
    // below.
    const T delta = eps * std::sqrt(normB2 + upper2);
    T c, s;
    while (p > 1) {
        // Drops a superdiagonal element that is negligible beside its two diagonal neighbours.
        // This is what splits the problem into blocks and lets the loop end.
        for (int j = 0; j + 1 < p; ++j)
            if (eps * (std::fabs(B(j + 1, j + 1)) + std::fabs(B(j, j))) > std::fabs(B(j, j + 1))) B(j, j + 1) = T(0);
        // q becomes the last column whose superdiagonal element is not zero; if there is none, B
        // is diagonal and the work is done.
        int q = 0;
        for (int j = p - 1; j >= 1; --j)
            if (B(j - 1, j) != T(0)) {
                q = j;
                break;
            }
        if (q == 0) break;
        // Extends the active block upwards while the superdiagonal is nonzero. If, for p = 5, only
        // (1, 2) and (2, 3) are nonzero, then q = 3 and h goes from 2 to 1.
        int h = q - 1;
        while (h > 0 && B(h - 1, h) != T(0)) --h;
        bool chased = false;
        // A negligible diagonal element inside the block lets its row be cleared. Rotating row k
        // with each row j below it removes B(k, j) but creates B(k, j + 1), which the next step
        // removes, until the fill leaves at the right edge. U takes the same rotations.
        for (int k = h; k < q; ++k) {
            if (!(std::fabs(B(k, k)) < delta)) continue;
            for (int j = k + 1; j < p; ++j) {
                Matrix<T>::givens(c, s, B(j, j), B(k, j));
                B(j, j) = c * B(j, j) - s * B(k, j);
                B(k, j) = T(0);
                if (j < p - 1) {
                    B(k, j + 1) = s * B(j, j + 1);
                    B(j, j + 1) = c * B(j, j + 1);
                }
                refLeftGivens(U, c, s, j, k);
            }
            chased = true;
        }
        // If the negligible element is the last of the block, column q is cleared instead. Column
        // rotations push the fill upwards from row q - 1 to row 0, and V takes them.
        if (std::fabs(B(q, q)) < delta) {
            for (int t = q - 1; t >= 0; --t) {
                Matrix<T>::givens(c, s, B(t, t), B(t, q));
                B(t, t) = c * B(t, t) - s * B(t, q);
                B(t, q) = T(0);
                if (t > 0) {
                    B(t - 1, q) = s * B(t - 1, t);
                    B(t - 1, t) = c * B(t - 1, t);
                }
                refRightGivens(V, c, s, t, q);
            }
            continue;
        }
        // The chase changed the superdiagonal, so q and h have to be found again before a shifted
        // step.
        if (chased) continue;
        // t11, t12 and t22 form the trailing 2 x 2 corner of B^T * B for the active block. For q =
        // 1 there is no element above B(0, 0), hence the zero for fq2.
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
        // R is sqrt(X * X + Y * Y) with the larger magnitude factored out, which avoids squaring
        // large values. X = 3 and Y = 4 give 4 * sqrt(1 + 9 / 16) = 5.
        T R;
        if (X == T(0) && Y == T(0))
            R = T(0);
        else if (std::fabs(X) > std::fabs(Y))
            R = std::fabs(X) * std::sqrt(T(1) + (Y / X) * (Y / X));
        else
            R = std::fabs(Y) * std::sqrt(T(1) + (X / Y) * (X / Y));
        // The two eigenvalues of the corner; the shift is the one closer to t22. For t11 = 5, t12
        // = 2, t22 = 2, S is 7 and R is 5, so mu1 = 6, mu2 = 1, and mu = 1 is chosen.
        const T mu1 = (S + R) / T(2);
        const T mu2 = (S - R) / T(2);
        const T mu = std::fabs(mu1 - t22) < std::fabs(mu2 - t22) ? mu1 : mu2;
        // y and z are the first two entries of the first column of B^T * B - mu * I, so the shift
        // is applied without ever forming that product.
        T y = B(h, h) * B(h, h) - mu;
        T z = B(h, h) * B(h, h + 1);
        // The right rotation creates an element below the diagonal at (k + 1, k); the left
        // rotation removes it and creates one at (k, k + 2), which becomes z for the next column.
        // At k = q - 1 there is no such element, so the chase ends.
        for (int k = h; k < q; ++k) {
            Matrix<T>::givens(c, s, y, z);
            refRightGivens(B, c, s, k, k + 1);
            refRightGivens(V, c, s, k, k + 1);
            y = B(k, k);
            z = B(k + 1, k);
            Matrix<T>::givens(c, s, y, z);
            refLeftGivens(B, c, s, k, k + 1);
            refLeftGivens(U, c, s, k, k + 1);
            if (k < q - 1) {
                y = B(k, k + 1);
                z = B(k, k + 2);
            }
        }
    }
    Vector<T> w(static_cast<unsigned int>(p));
    // Singular values must not be negative, so a negative one is flipped together with its row of
    // U, which leaves the product unchanged. The values are not sorted, and the scaling of W is
    // undone here.
    for (int j = 0; j < p; ++j) {
        w[j] = B(j, j);
        if (w[j] < T(0)) {
            w[j] = -w[j];
            for (int i = 0; i < n; ++i) U(j, i) = -U(j, i);
        }
        if (scale != 0) w[j] = std::ldexp(w[j], -scale);
    }
    return w;
}

// Builds V * diag(1 / w) * U from refSvd, using the first p rows of U because U already holds the
// left vectors as rows.
template <class T>
Matrix<T> refPinverse(const Matrix<T>& a)
{
    const int n = a.getSize1();
    const int p = a.getSize2();
    Matrix<T> U, V;
    const Vector<T> w = refSvd(a, U, V);
    const T tau = w.max() * static_cast<T>(n) * Vector<T>::epsilon();
    Matrix<T> M(static_cast<unsigned int>(p), static_cast<unsigned int>(n));
    // Singular values below tau are treated as zero and contribute nothing. The separate test for
    // zero matters for a zero matrix, where tau is 0 too and tau > w[j] is false.
    for (int j = 0; j < p; ++j)
        for (int i = 0; i < n; ++i) M(j, i) = tau > w[j] || w[j] == T(0) ? T(0) : U(j, i) / w[j];
    return refProduct(V, M);
}

// ---------------------------------------------------------------------------
// Inputs

template <class T>
Matrix<T> random(int n, int p, unsigned seed)
{
    // A fresh generator per call makes its sequence depend on the seed alone, not on which tests
    // ran before.
    std::mt19937 g(seed);
    return randomMatrix<T>(n, p, g);
}

// Mirrors the upper triangle onto the lower one, so the symmetry is exact to the bit.
template <class T>
Matrix<T> symmetric(const Matrix<T>& m)
{
    Matrix<T> s(m);
    for (int i = 0; i < s.getSize1(); ++i)
        for (int j = 0; j < i; ++j) s(i, j) = s(j, i);
    return s;
}

template <class T>
Matrix<T> hilbert(int n)
{
    // Hilbert matrices are symmetric and badly conditioned, so small differences in rounding are
    // strongly amplified.
    SquareMatrix<T> h;
    h.setHilbert(n);
    return h;
}

// Small integers with many exact zeros, negative zeros and repeated values.
template <class T>
Matrix<T> sparseIntegers(int n, int p, unsigned seed)
{
    std::mt19937 g(seed);
    Matrix<T> m(static_cast<unsigned int>(n), static_cast<unsigned int>(p));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j) {
            // r lies between -3 and 3. Odd values are kept, 2 and -2 become +0, and r = 0 draws a
            // second number to choose between -0 and +0. For example, a remainder of 5 gives r = 2
            // and so +0, while 4 gives 1.
            const int r = static_cast<int>(g() % 7) - 3;
            m(i, j) = r == 0 && g() % 2 ? -T(0) : T(r % 2 == 0 ? 0 : r);
        }
    return m;
}

// Rank k at most: the product of n x k and k x p random factors.
template <class T>
Matrix<T> lowRank(int n, int p, int k, unsigned seed)
{
    // The factors use seed and seed + 1, so they come from different sequences.
    return refProduct(random<T>(n, k, seed), random<T>(k, p, seed + 1));
}

// Takes the matrix by value, so the caller's copy keeps its elements.
template <class T>
Matrix<T> scaled(Matrix<T> m, int exponent)
{
    for (int i = 0; i < m.getSize1(); ++i)
        for (int j = 0; j < m.getSize2(); ++j) m(i, j) = std::ldexp(m(i, j), exponent);
    return m;
}

// Square inputs of sizes around the register tiles and panels of the loops.
template <class T>
std::vector<Matrix<T>> squareInputs()
{
    std::vector<Matrix<T>> inputs;
    unsigned seed = 11;
    // The sizes include and surround powers of two, such as 7, 8, 9 and 31, 33, so both full
    // blocks and leftovers of different lengths occur.
    for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 13, 16, 17, 31, 33, 64, 71}) inputs.push_back(random<T>(n, n, seed++));
    inputs.push_back(hilbert<T>(6));
    inputs.push_back(sparseIntegers<T>(12, 12, 5));
    inputs.push_back(sparseIntegers<T>(37, 37, 6));
    inputs.push_back(scaled(random<T>(10, 10, 7), 40));
    inputs.push_back(scaled(random<T>(10, 10, 8), -40));
    return inputs;
}

template <class T>
class ReferenceLoops : public testing::Test
{
};

TYPED_TEST_SUITE(ReferenceLoops, FloatingTypes);

TYPED_TEST(ReferenceLoops, ProductsKeepTheBitsOfThePlainLoop)
{
    using T = TypeParam;
    // Each shape is rows of a, shared dimension, columns of b. Single rows and columns, very thin
    // factors and sizes just past 64 and 128 are included.
    const int shapes[][3] = {{1, 1, 1}, {1, 7, 1}, {3, 5, 2}, {4, 4, 4}, {5, 9, 7}, {8, 3, 13},
                             {13, 17, 11}, {33, 1, 29}, {64, 64, 64}, {70, 45, 83}, {129, 3, 130},
                             {5, 260, 7}, {66, 131, 9}};
    unsigned seed = 100;
    for (const auto& s : shapes) {
        const Matrix<T> a = random<T>(s[0], s[1], seed++);
        const Matrix<T> b = random<T>(s[1], s[2], seed++);
        EXPECT_TRUE(sameBits(a * b, refProduct(a, b))) << s[0] << " x " << s[1] << " x " << s[2];
        // Integer factors make many sums exactly zero, where the sign of the zero depends on how
        // the sum was started.
        const Matrix<T> ai = sparseIntegers<T>(s[0], s[1], seed++);
        const Matrix<T> bi = sparseIntegers<T>(s[1], s[2], seed++);
        EXPECT_TRUE(sameBits(ai * bi, refProduct(ai, bi))) << "integers " << s[0] << " x " << s[1] << " x " << s[2];
        const Matrix<T> square = random<T>(s[1], s[1], seed++);
        // The right factor is square here, so the product has the shape of c and can be assigned
        // back to it.
        Matrix<T> c(a);
        c *= square;
        EXPECT_TRUE(sameBits(c, refProduct(a, square)));
    }
    // Products that overflow keep their infinities.
    const Matrix<T> big = scaled(random<T>(9, 9, 3), std::numeric_limits<T>::max_exponent - 2);
    // For float the exponent is 126, so every product of two elements carries a factor of 2^252,
    // while the range ends below 2^128.
    EXPECT_TRUE(sameBits(big * big, refProduct(big, big)));
}

TYPED_TEST(ReferenceLoops, LuDecompositionSolveAndInverseKeepTheirBits)
{
    using T = TypeParam;
    for (const Matrix<T>& m : squareInputs<T>()) {
        SCOPED_TRACE(m.getSize1());
        Matrix<T> expected(m);
        Vector<int> expectedPermutation;
        int parity = 0;
        // The reference decides first whether the matrix is singular. If it is, the library has to
        // throw MathError, and without factors there is nothing to solve.
        const bool regular = refLuDecomp(expected, expectedPermutation, T(0), parity);
        SquareMatrix<T> lu(m);
        Vector<int> permutation;
        if (!regular) {
            EXPECT_THROW(lu.luDecomp(permutation, T(0)), MathError);
            continue;
        }
        EXPECT_EQ(lu.luDecomp(permutation, T(0)), parity);
        EXPECT_TRUE(sameBits(static_cast<const Matrix<T>&>(lu), expected));
        EXPECT_EQ(permutation, expectedPermutation);

        Vector<T> b(static_cast<unsigned int>(m.getSize1()));
        for (int i = 0; i < b.getSize(); ++i) b[i] = static_cast<T>(std::sin(1.0 + i));
        // Copied before either solve, as both overwrite their right-hand side.
        Vector<T> expectedSolution(b);
        refLuSolve(expected, expectedSolution, expectedPermutation);
        lu.luSolve(b, permutation);
        EXPECT_TRUE(sameBits(b, expectedSolution));

        Matrix<T> tolerant(m);
        Vector<int> p2;
        // The inverse is compared only when the factorisation also passes the stricter tolerance,
        // which is the one refInverse itself expects to succeed.
        if (refLuDecomp(tolerant, p2, static_cast<T>(2.384185791015625e-6), parity)) {
            EXPECT_TRUE(sameBits(static_cast<const Matrix<T>&>(SquareMatrix<T>(m).inverse()), refInverse(m)));
        }
    }
}

TYPED_TEST(ReferenceLoops, JacobiEigenDecompositionKeepsItsBits)
{
    using T = TypeParam;
    std::vector<Matrix<T>> inputs;
    unsigned seed = 200;
    // The reference reads just the upper triangle, so the inputs are made symmetric to give both
    // sides the same problem.
    for (int n : {1, 2, 3, 4, 5, 8, 9, 16, 17, 33}) inputs.push_back(symmetric(random<T>(n, n, seed++)));
    inputs.push_back(hilbert<T>(7));
    inputs.push_back(symmetric(sparseIntegers<T>(14, 14, 9)));
    for (const Matrix<T>& m : inputs) {
        SCOPED_TRACE(m.getSize1());
        Vector<T> expectedValues;
        Matrix<T> expectedVectors;
        refEigenJacobi(m, expectedValues, expectedVectors);
        Vector<T> values;
        SquareMatrix<T> vectors;
        SquareMatrix<T>(m).eigenJacobi(values, vectors, false);
        // Values are compared in place, not as a set: the reference does not sort, so the order is
        // part of the result.
        EXPECT_TRUE(sameBits(values, expectedValues));
        EXPECT_TRUE(sameBits(static_cast<const Matrix<T>&>(vectors), expectedVectors));
    }
}

TYPED_TEST(ReferenceLoops, HouseholderAndGivensKeepTheirBits)
{
    using T = TypeParam;
    unsigned seed = 300;
    for (int n : {1, 2, 3, 5, 8, 13, 31}) {
        SCOPED_TRACE(n);
        const Matrix<T> m = random<T>(n + 2, n + 1, seed++);
        // v and beta are arbitrary and need not form a true reflection, since the arithmetic is
        // compared and not orthogonality.
        Vector<T> v(static_cast<unsigned int>(n));
        for (int k = 0; k < n; ++k) v[k] = static_cast<T>(std::cos(0.3 + k));
        const T beta = static_cast<T>(0.75);

        Matrix<T> left(m), expected(m);
        // Rows 1 to n take part, so rows 0 and n + 1 must come through untouched; the right
        // transform below spares column 0 in the same way.
        left.leftHouseholderTransform(v, beta, 1, n, 0, n);
        refLeftHouseholder(expected, v, beta, 1, n, 0, n);
        EXPECT_TRUE(sameBits(left, expected));

        Matrix<T> right(m);
        expected = m;
        right.rightHouseholderTransform(v, beta, 0, n + 1, 1, n);
        refRightHouseholder(expected, v, beta, 0, n + 1, 1, n);
        EXPECT_TRUE(sameBits(right, expected));

        // 0.64 + 0.36 = 1, so this is a proper rotation up to rounding. The column call below
        // passes i = n and k = 0, so the pair is also tried in descending order.
        const T c = static_cast<T>(0.8), s = static_cast<T>(-0.6);
        Matrix<T> lg(m), rg(m), el(m), er(m);
        lg.leftGivensRotate(c, s, 0, n + 1);
        refLeftGivens(el, c, s, 0, n + 1);
        EXPECT_TRUE(sameBits(lg, el));
        rg.rightGivensRotate(c, s, n, 0);
        refRightGivens(er, c, s, n, 0);
        EXPECT_TRUE(sameBits(rg, er));

        // c and s taken from the rows being rotated change as the rotation goes.
        Matrix<T> la(m), ea(m);
        // c is the first element written, so the new value already applies to the second write in
        // column 0. In the column version s is overwritten in row 0 and changes the rotation from
        // row 1 on. Caching either argument would give other bits.
        la.leftGivensRotate(la(0, 0), la(n + 1, n), 0, n + 1);
        refLeftGivens(ea, ea(0, 0), ea(n + 1, n), 0, n + 1);
        EXPECT_TRUE(sameBits(la, ea));
        Matrix<T> ra(m), era(m);
        ra.rightGivensRotate(ra(n + 1, 0), ra(0, n), 0, n);
        refRightGivens(era, era(n + 1, 0), era(0, n), 0, n);
        EXPECT_TRUE(sameBits(ra, era));
    }
}

TYPED_TEST(ReferenceLoops, BidiagonalisationSvdAndPseudoInverseKeepTheirBits)
{
    using T = TypeParam;
    std::vector<Matrix<T>> inputs;
    unsigned seed = 400;
    // No shape has more columns than rows, which refBidiag and refSvd require.
    const int shapes[][2] = {{1, 1}, {2, 1}, {2, 2}, {3, 3}, {5, 2}, {7, 7}, {9, 4}, {16, 16}, {17, 13}, {40, 20}, {33, 33}};
    for (const auto& s : shapes) inputs.push_back(random<T>(s[0], s[1], seed++));
    inputs.push_back(hilbert<T>(8));
    inputs.push_back(sparseIntegers<T>(11, 9, 12));
    // A rank of at most 4 in a 12 x 10 matrix leaves singular values near zero, which exercises
    // the cut-off in the pseudo-inverse.
    inputs.push_back(lowRank<T>(12, 10, 4, 13));
    inputs.push_back(scaled(random<T>(8, 6, 14), 60));
    inputs.push_back(scaled(random<T>(8, 6, 15), -60));
    for (const Matrix<T>& m : inputs) {
        SCOPED_TRACE(std::to_string(m.getSize1()) + " x " + std::to_string(m.getSize2()));
        Matrix<T> bidiag(m), expectedBidiag(m), expectedU, expectedV;
        SquareMatrix<T> U, V;
        bidiag.householderBidiag(&U, &V);
        refBidiag(expectedBidiag, &expectedU, &expectedV);
        // The whole matrix is compared, so the zeros outside the bidiagonal must be exact as well.
        EXPECT_TRUE(sameBits(bidiag, expectedBidiag));
        EXPECT_TRUE(sameBits(static_cast<const Matrix<T>&>(U), expectedU));
        EXPECT_TRUE(sameBits(static_cast<const Matrix<T>&>(V), expectedV));

        // The factors from the step before can be reused because refBidiag resets them to the
        // identity first.
        const Vector<T> expectedW = refSvd(m, expectedU, expectedV);
        EXPECT_TRUE(sameBits(m.svd(&U, &V), expectedW));
        EXPECT_TRUE(sameBits(static_cast<const Matrix<T>&>(U), expectedU));
        EXPECT_TRUE(sameBits(static_cast<const Matrix<T>&>(V), expectedV));
        // Leaving out the vectors must not change a single bit of the singular values.
        EXPECT_TRUE(sameBits(m.svd(), expectedW));
        EXPECT_TRUE(sameBits(m.pinverse(), refPinverse(m)));
    }
}

TEST(ReferenceLoopsInt, ProductsWrapAsThePlainLoop)
{
    // The elements span the full int range, so products and sums overflow routinely.
    std::mt19937 g(7);
    Matrix<int> a(13, 9), b(9, 6);
    for (int i = 0; i < 13; ++i)
        for (int k = 0; k < 9; ++k) a(i, k) = static_cast<int>(g());
    for (int k = 0; k < 9; ++k)
        for (int j = 0; j < 6; ++j) b(k, j) = static_cast<int>(g());
    const Matrix<int> c = a * b;
    for (int i = 0; i < 13; ++i)
        for (int j = 0; j < 6; ++j) {
            // The expected sum is formed in unsigned arithmetic, which wraps modulo 2^32 by
            // definition, while signed overflow would be undefined. For example, 46341 * 46341 =
            // 2147488281 comes out as -2147479015.
            unsigned int s = 0;
            for (int k = 0; k < 9; ++k) s += static_cast<unsigned int>(a(i, k)) * static_cast<unsigned int>(b(k, j));
            EXPECT_EQ(c(i, j), static_cast<int>(s));
        }
}

}  // namespace

}  // namespace referenceloops_test
