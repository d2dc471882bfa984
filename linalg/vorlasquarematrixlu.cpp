/*
 * Factors a square matrix into a lower and an upper triangle with row exchanges, and builds
 * solving, inversion and the determinant on that. luDecomp overwrites the matrix with both
 * triangles and records the exchanges; luSolve needs that factored matrix with the same
 * permutation, and replaces the right-hand side by the solution. inverse and det factor a copy, so
 * the caller's matrix keeps its values. A singular matrix surfaces as MathError, which inverse
 * passes on and det turns into zero.
 */
#include "linalg/vorlasquarematrix.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/exception.h"
#include "linalg/vorlaarithmetic.h"
#include "linalg/vorlakernel.h"
#include "linalg/vorlatypes.h"

namespace {

// Singularity tolerance of inverse and det: 5 * 2^-21, the same for every element type.
constexpr double luTolerance = 2.384185791015625e-6;

// Common exit of luDecomp for a zero row, a column without a usable pivot and a pivot within the
// tolerance. The exception type matters, because inverse and det catch MathError.
[[noreturn]] void raiseSingular()
{
    raise<MathError>("int SquareMatrix<T>::luDecomp(...)", "This matrix is singular");
}

// Solves L·U·x = e for the columns of the result whose unit rows idx lists: forward
// substitution through the unit lower triangle of lu, then back substitution through
// its upper triangle, in tiles of columns kept contiguous while they are solved.
template <class T>
void solveColumnTiles(const T* const* lu, const int* idx, int n, Matrix<T>& result)
{
    using P = vorla::kernel::Lanes<T>;
    using V = typename P::V;
    constexpr int L = P::L;
    constexpr int NV = 4;
    // A tile is NV vectors wide. With 4 lanes that is 16 columns, so n = 20 takes a full tile at
    // column 0 and one with w = 4 at column 16.
    constexpr int NC = L * NV;
    std::vector<T> buffer(static_cast<std::size_t>(n) * NC);
    for (int jb = 0; jb < n; jb += NC) {
        const int w = std::min(NC, n - jb);
        T* x = buffer.data();
        // Lanes from w onwards start as zero and are solved along with the rest, so the loops
        // below need no special case for a narrow last tile.
        for (int k = 0; k < n; ++k)
            for (int c = 0; c < NC; ++c) x[k * NC + c] = T(c < w && idx[k] == jb + c ? 1 : 0);
        for (int r = 0; r < n; ++r) {
            const T* a = lu[r];
            V acc[NV];
#pragma GCC unroll 8
            for (int v = 0; v < NV; ++v) acc[v] = vorla::kernel::load<V>(x + r * NC + v * L);
            // Rows above r are already solved. The lower triangle has an implied diagonal of 1, so
            // there is no division here; the stored a[r] belongs to the upper triangle.
            for (int j = 0; j < r; ++j) {
                const T f = a[j];
#pragma GCC unroll 8
                for (int v = 0; v < NV; ++v) acc[v] = acc[v] - f * vorla::kernel::load<V>(x + j * NC + v * L);
            }
#pragma GCC unroll 8
            for (int v = 0; v < NV; ++v) vorla::kernel::store(x + r * NC + v * L, acc[v]);
        }
        // Runs upwards because row r needs the final values of the rows below it, which have by
        // then replaced the forward results in the buffer.
        for (int r = n - 1; r >= 0; --r) {
            const T* a = lu[r];
            V acc[NV];
#pragma GCC unroll 8
            for (int v = 0; v < NV; ++v) acc[v] = vorla::kernel::load<V>(x + r * NC + v * L);
            for (int j = r + 1; j < n; ++j) {
                const T f = a[j];
#pragma GCC unroll 8
                for (int v = 0; v < NV; ++v) acc[v] = acc[v] - f * vorla::kernel::load<V>(x + j * NC + v * L);
            }
            const T pivot = a[r];
#pragma GCC unroll 8
            for (int v = 0; v < NV; ++v) vorla::kernel::store(x + r * NC + v * L, acc[v] / pivot);
        }
        // Copies w columns, not NC: in a narrow last tile the remaining lanes would land past the
        // end of the row.
        for (int k = 0; k < n; ++k) {
            T* to = result[k].data() + jb;
            for (int c = 0; c < w; ++c) to[c] = x[k * NC + c];
        }
    }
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

        // The scale only weighs pivot candidates; the elements themselves are not multiplied by
        // it. For rows (1, 1000) and (1, 1) the scales are 0.001 and 1, so the second row wins the
        // first column although both candidates there are 1.
        for (int i = 0; i < n; ++i) {
            T big = T(0);
            for (int k = 0; k < n; ++k) {
                const T v = std::fabs(a[i][k]);
                if (v > big) big = v;
            }
            // NaN never compares greater than big, so a row holding nothing but zeros and NaN is
            // reported here too.
            if (big == T(0)) raiseSingular();
            scale[i] = T(1) / big;
        }

        // Right-looking in panels of columns: element (i, j) receives its terms
        // a(i, k)·a(k, j) for k < min(i, j) in increasing k, as in the column-by-column
        // form, the trailing ones through register tiles.
        constexpr int panel = 32;
        std::vector<T*> row(static_cast<std::size_t>(n));
        std::vector<const T*> right(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) row[i] = a[i].data();
        int swaps = 0;
        // With n = 70 the panels cover columns 0 to 31, 32 to 63 and 64 to 69. Each is factored
        // completely before the columns to its right are updated.
        for (int jb = 0; jb < n; jb += panel) {
            const int je = std::min(n, jb + panel);
            for (int j = jb; j < je; ++j) {
                T best = T(0);
                int r = -1;
                for (int i = j; i < n; ++i) {
                    const T candidate = std::fabs(row[i][j]) * scale[i];
                    // With >= the last of several equal candidates wins, and a column of zeros
                    // still yields a row, which the tolerance test then judges. NaN fails the
                    // comparison and is passed over.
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
                    // The whole row moves, with its multipliers from earlier columns and its
                    // elements still awaiting an update. The cached pointers must follow, as all
                    // later work goes through row.
                    a[r].swap(a[j]);
                    std::swap(row[r], row[j]);
                    ++swaps;
                    // Only the displaced row needs its factor kept: later searches start below j
                    // and do not read scale[j] again.
                    scale[r] = scale[j];
                }
                permutation[j] = r;
                const T* pivotRow = row[j];
                // The test uses the plain magnitude, not the scaled one, and equality counts as
                // singular. The matrix is left partly factored when this raises.
                if (tolerance >= std::fabs(pivotRow[j])) raiseSingular();
                if (j != n - 1) {
                    const T pivot = pivotRow[j];
                    // The multipliers take the place of the eliminated elements and so form the
                    // lower triangle.
                    for (int i = j + 1; i < n; ++i) row[i][j] = row[i][j] / pivot;
                }
                // The rest of the panel's columns.
                for (int i = j + 1; i < n; ++i)
                    vorla::kernel::subtractScaled(row[i] + j + 1, row[i][j], pivotRow + j + 1, je - j - 1);
            }
            if (je == n) break;
            // The panel's rows right of it, then the trailing block.
            for (int i = jb + 1; i < je; ++i)
                for (int k = jb; k < i; ++k) vorla::kernel::subtractScaled(row[i] + je, row[i][k], row[k] + je, n - je);
            // The panel's rows are final to the right of je only now, and the trailing block
            // depends on them. Both right and trailing are shifted so that their index 0 means
            // column je, while the multipliers are read through the unshifted rows.
            for (int k = jb; k < je; ++k) right[k] = row[k] + je;
            std::vector<T*> trailing(row.begin() + je, row.end());
            for (T*& t : trailing) t += je;
            vorla::kernel::multiplyAdd<T, true>(trailing.data(), row.data() + je, right.data(), n - je, n - je, jb, je);
        }
        // The sign of the row exchanges, which det multiplies into the product of the pivots.
        return swaps % 2 != 0 ? -1 : 1;
    }
}

// For the rows (1, 2) and (4, 2), luDecomp leaves (4, 2) and (0.25, 1.5) with permutation (1, 1).
// The right-hand side (3, 6) then becomes (6, 1.5) in the forward pass and (1, 1) in the backward
// pass.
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
        // All entries are checked before b is touched, so a refused permutation leaves it
        // unchanged.
        for (int i = 0; i < n; ++i)
            if (permutation[i] < 0 || permutation[i] >= n) raise<SizeError>(where, "Permutation entry out of range");
        const Vector<T>* a = this->rows_;
        // The permutation is a sequence of exchanges, applied one per step. luDecomp stores
        // permutation[i] >= i, so an exchange does not disturb the elements of b already solved.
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
    if constexpr (vorla::isFloating<T>) {
        // The columns of the identity solved together, a few at a time across the
        // vector lanes: each element takes the steps of luSolve in the same order.
        // Row k of the permuted identity is the unit row idx[k].
        std::vector<int> idx(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) idx[k] = k;
        // Replays the exchanges in the order luDecomp made them. Permutation (2, 2, 2) turns 0, 1,
        // 2 into 2, 1, 0 and then 2, 0, 1.
        for (int k = 0; k < n; ++k) std::swap(idx[k], idx[permutation[k]]);
        std::vector<const T*> rows(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) rows[k] = lu[k].data();
        solveColumnTiles(rows.data(), idx.data(), n, result);
    } else {
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < n; ++k) column[k] = T(0);
            column[i] = T(1);
            lu.luSolve(column, permutation);
            for (int k = 0; k < n; ++k) result[k][i] = column[k];
        }
    }
    return result;
}

// Multiplies the parity by the diagonal of the upper triangle: pivots 4 and 1.5 after one exchange
// give -6. An empty matrix has parity 1 and no factors, so its determinant is 1.
template <class T>
T SquareMatrix<T>::det() const
{
    SquareMatrix<T> lu(*this);
    Vector<int> permutation;
    int parity;
    try {
        parity = lu.luDecomp(permutation, static_cast<T>(luTolerance));
    } catch (MathError&) {
        // Stands for whatever luDecomp refuses as singular, including a pivot that is small but
        // not zero.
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

// The header declares these four instantiations extern, so the members defined here must be
// instantiated here for each of them.
SQUARE_MATRIX_LU_MEMBERS(int)
SQUARE_MATRIX_LU_MEMBERS(float)
SQUARE_MATRIX_LU_MEMBERS(double)
SQUARE_MATRIX_LU_MEMBERS(long double)

#undef SQUARE_MATRIX_LU_MEMBERS
