/*
 * Turns images and volumes into gradient norms or angles, thins the norms to ridges and thresholds
 * them into binary edges. The derivatives come from hGradient, vGradient and gradient1 to
 * gradient3, which overwrite their argument, so apply and angle work on copies. The suppressions
 * take the norm with both derivatives, x along the columns and y along the rows, and zero the
 * positions that are not maximal along the gradient. Hysteresis thresholding suits such a thinned
 * norm. Suppression and thresholding change interior positions only, since each needs neighbours
 * on every side.
 */
#include "imaging/gradientoperator.h"

#include <cmath>
#include <vector>

#include "foundation/exception.h"
#include "imaging/pixelmatrix.h"
#include "imaging/voxelmatrix.h"

// The row loops are built for AVX2 as well, chosen when the processor has it: the
// same single operations in the same order, so the same roundings.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define IMAGING_GRADIENT_LANES __attribute__((target_clones("avx2", "default")))
#else
#define IMAGING_GRADIENT_LANES
#endif

namespace {

const char* const sizeWhat = "The gradient matrices differ in size";

// Two matrices without rows count as equal whatever their column counts.
template <class T>
bool sameSize(const PixelMatrix<T>& a, const PixelMatrix<T>& b)
{
    return a.getSize1() == b.getSize1() && (a.getSize1() == 0 || a.getSize2() == b.getSize2());
}

template <class T>
void checkSizes(const PixelMatrix<T>& N, const PixelMatrix<T>& gx, const PixelMatrix<T>& gy, const char* where)
{
    if (!sameSize(N, gx) || !sameSize(N, gy)) raise<SizeError>(where, sizeWhat);
}

// No __restrict here: out may be one of the inputs, because each element is read before the same
// element is written. The two-dimensional apply relies on this.
template <class T>
IMAGING_GRADIENT_LANES void normRow(const T* gx, const T* gy, int n, T* out)
{
    for (int j = 0; j < n; ++j) out[j] = std::sqrt(gx[j] * gx[j] + gy[j] * gy[j]);
}

// One interior row of the fine suppression: out[j] (1 <= j < C - 1) becomes 0 when
// the norm nc[j] is not zero, not strictly above the bilinear value one step along
// the gradient or below the value one step against it, else nc[j]. np, nc and nn
// are the norms of the previous, current and next rows. Branch free, so that it
// vectorises; the value at a zero norm is computed but never used.
template <class T>
IMAGING_GRADIENT_LANES void suppressFineRow(const T* __restrict gx, const T* __restrict gy, const T* __restrict np,
                     const T* __restrict nc, const T* __restrict nn, int C, T* __restrict out)
{
    const T one = 1;
    const T zero = 0;
    for (int j = 1; j < C - 1; ++j) {
        const T n = nc[j];
        // A zero norm makes u and v NaN or infinite here; the test on n in the last step of the
        // loop discards what follows from them.
        T u = gx[j] / n;
        T v = gy[j] / n;
        const bool ahead = u >= zero;  // the column step sx = +1
        const bool below = v >= zero;  // the row step sy = +1
        u = std::abs(u);
        v = std::abs(v);
        const T cRight = nc[j + 1], cLeft = nc[j - 1];
        const T pRight = np[j + 1], pLeft = np[j - 1];
        const T nRight = nn[j + 1], nLeft = nn[j - 1];
        const T colF = ahead ? cRight : cLeft;
        const T colB = ahead ? cLeft : cRight;
        const T rowF = below ? nn[j] : np[j];
        const T rowB = below ? np[j] : nn[j];
        const T nF = ahead ? nRight : nLeft;
        const T pF = ahead ? pRight : pLeft;
        const T nB = ahead ? nLeft : nRight;
        const T pB = ahead ? pLeft : pRight;
        const T diagF = below ? nF : pF;
        const T diagB = below ? pB : nB;
        // Bilinear weights of the cell the gradient points into: (1-u)(1-v) for the centre, u(1-v)
        // for the column neighbour, v(1-u) for the row neighbour and uv for the diagonal. A
        // gradient of (3, 4) with norm 5 gives u = 0.6, v = 0.8 and weights 0.08, 0.12, 0.32 and
        // 0.48, which add up to 1.
        const T uv = u * v;
        const T wc = u - uv;
        const T wr = v - uv;
        const T centre = (((one - u) - v) + uv) * n;
        const T forward = ((centre + wc * colF) + wr * rowF) + uv * diagF;
        const T backward = ((centre + wc * colB) + wr * rowB) + uv * diagB;
        // A tie ahead suppresses and a tie behind does not, so a plateau two samples wide leaves
        // one: with the gradient along the columns, norms 1 5 5 1 lose the first 5 and keep the
        // second. The bitwise operators evaluate both sides and so avoid a branch.
        const bool suppressed = (n <= forward) | (n < backward);
        out[j] = (suppressed & (n != zero)) ? zero : n;
    }
}

template <class T>
void copyRow(const T* from, int n, T* to)
{
    for (int j = 0; j < n; ++j) to[j] = from[j];
}

// Whether the quietRun values from v are all below low (NaN is not), without a
// branch per value.
constexpr int quietRun = 16;

// A single value at or above low, or a NaN, makes the result false, and the caller then classifies
// the run value by value.
template <class T>
inline bool allBelow(const T* v, T low)
{
    bool below = true;
    for (int k = 0; k < quietRun; ++k) below &= v[k] < low;
    return below;
}

// Row and column of an interior position waiting on one of the stacks of hysteresisThresholding.
struct Position {
    int i;
    int j;
};

}  // namespace

template <class T>
GradientOperator<T>::~GradientOperator() = default;

template <class T>
void GradientOperator<T>::apply(PixelMatrix<T>& m)
{
    // Both derivatives must start from the original samples, so one is taken on a copy before m is
    // overwritten by the other.
    PixelMatrix<T> gx = m;
    hGradient(gx);
    vGradient(m);
    // m is the vertical derivative and the output at once, which the elementwise norm allows.
    norm(m, gx, m);
}

template <class T>
void GradientOperator<T>::norm(PixelMatrix<T>& m)
{
    apply(m);
}

template <class T>
void GradientOperator<T>::angle(PixelMatrix<T>& m)
{
    PixelMatrix<T> gx = m;
    hGradient(gx);
    vGradient(m);
    angle(m, gx, m);
}

// Holds three copies of the volume at the same time. The norm is formed in g1 and swapped into v
// last, so v keeps its samples until every step has succeeded.
template <class T>
void GradientOperator<T>::apply(VoxelMatrix<T>& v)
{
    VoxelMatrix<T> g1 = v;
    gradient1(g1);
    VoxelMatrix<T> g2 = v;
    gradient2(g2);
    VoxelMatrix<T> g3 = v;
    gradient3(g3);
    norm(g1, g2, g3);
    v.swap(g1);
}

template <class T>
void GradientOperator<T>::norm(PixelMatrix<T>& out, const PixelMatrix<T>& gx, const PixelMatrix<T>& gy)
{
    if (!sameSize(gx, gy))
        raise<SizeError>("void GradientOperator<T>::norm(PixelMatrix<T>&,const PixelMatrix<T>&,const PixelMatrix<T>&)",
                         sizeWhat);
    const int R = gx.getSize1(), C = gx.getSize2();
    out.setSize(R, C);
    for (int i = 0; i < R; ++i) normRow(gx[i].data(), gy[i].data(), C, out[i].data());
}

template <class T>
void GradientOperator<T>::angle(PixelMatrix<T>& out, const PixelMatrix<T>& gx, const PixelMatrix<T>& gy)
{
    if (!sameSize(gx, gy))
        raise<SizeError>("void GradientOperator<T>::angle(PixelMatrix<T>&,const PixelMatrix<T>&,const PixelMatrix<T>&)",
                         sizeWhat);
    const int R = gx.getSize1(), C = gx.getSize2();
    out.setSize(R, C);
    for (int i = 0; i < R; ++i) {
        const T* x = gx[i].data();
        const T* y = gy[i].data();
        T* o = out[i].data();
        // The result is in radians from -pi to pi, with rows counted downwards as positive y; a
        // zero gradient gives an angle of zero or plus or minus pi, depending on the signs of its
        // zeros.
        for (int j = 0; j < C; ++j) o[j] = std::atan2(y[j], x[j]);
    }
}

// g1 is the first derivative on entry and the norm on return; the other two are only read.
template <class T>
void GradientOperator<T>::norm(VoxelMatrix<T>& g1, const VoxelMatrix<T>& g2, const VoxelMatrix<T>& g3)
{
    if (!g1.sameSizeAs(g2) || !g1.sameSizeAs(g3))
        raise<SizeError>("void GradientOperator<T>::norm(VoxelMatrix<T>&,const VoxelMatrix<T>&,const VoxelMatrix<T>&)",
                         sizeWhat);
    const int R = g1.getSize1(), C = g1.getSize2(), S = g1.getSize3();
    for (int k = 0; k < S; ++k)
        for (int i = 0; i < R; ++i) {
            T* a = g1[k][i].data();
            const T* b = g2[k][i].data();
            const T* c = g3[k][i].data();
            for (int j = 0; j < C; ++j) a[j] = std::sqrt(a[j] * a[j] + b[j] * b[j] + c[j] * c[j]);
        }
}

// N holds the norm on entry and the thinned norm on return. It must not be the same matrix as gx
// or gy, because the row loop declares its output and inputs free of overlap. The first and last
// rows and columns keep their norm.
template <class T>
void GradientOperator<T>::fineNonmaxSuppression(PixelMatrix<T>& N, const PixelMatrix<T>& gx, const PixelMatrix<T>& gy)
{
    checkSizes(N, gx, gy,
               "void GradientOperator<T>::fineNonmaxSuppression(PixelMatrix<T>&,const PixelMatrix<T>&,const "
               "PixelMatrix<T>&)");
    const int R = N.getSize1(), C = N.getSize2();
    if (R <= 2 || C <= 2) return;
    // The rows of N already overwritten, as they were passed in; row i + 1 is still intact.
    std::vector<T> prev(N[0].data(), N[0].data() + C);
    std::vector<T> cur(static_cast<size_t>(C));
    for (int i = 1; i < R - 1; ++i) {
        // The row is saved whole because it is both the centre row here and the previous row of
        // the next step, while N receives the thinned values.
        copyRow(N[i].data(), C, cur.data());
        suppressFineRow(gx[i].data(), gy[i].data(), prev.data(), cur.data(), N[i + 1].data(), C, N[i].data());
        // Hands the untouched norms of row i on as the previous row; the buffer received in
        // exchange is overwritten by the next copy.
        prev.swap(cur);
    }
}

// Same thinning without a norm matrix: gx is a derivative on entry and the thinned norm on return.
// Three rolling rows of norms replace the full matrix, and each is computed before its row of gx
// is overwritten.
template <class T>
void GradientOperator<T>::fineNonmaxSuppression(PixelMatrix<T>& gx, const PixelMatrix<T>& gy)
{
    if (!sameSize(gx, gy))
        raise<SizeError>("void GradientOperator<T>::fineNonmaxSuppression(PixelMatrix<T>&,const PixelMatrix<T>&)",
                         sizeWhat);
    const int R = gx.getSize1(), C = gx.getSize2();
    if (R == 0) return;
    const size_t c = static_cast<size_t>(C);
    std::vector<T> gxCur(c), nPrev(c), nCur(c), nNext(c);
    normRow(gx[0].data(), gy[0].data(), C, nCur.data());
    if (R == 1) {
        copyRow(nCur.data(), C, gx[0].data());
        return;
    }
    normRow(gx[1].data(), gy[1].data(), C, nNext.data());
    copyRow(nCur.data(), C, gx[0].data());
    for (int i = 1; i < R - 1; ++i) {
        // The two swaps move the window down one row: nPrev becomes row i - 1, nCur row i, and
        // nNext an outdated buffer refilled from row i + 1, whose gx is still a derivative.
        nPrev.swap(nCur);
        nCur.swap(nNext);
        normRow(gx[i + 1].data(), gy[i + 1].data(), C, nNext.data());
        T* row = gx[i].data();
        // The row is about to become the output, so its derivatives are read from a copy.
        copyRow(row, C, gxCur.data());
        // The end columns lack a neighbour and receive the plain norm, as the first and last rows
        // do; with two columns or fewer that is the whole row.
        row[0] = nCur[0];
        row[C - 1] = nCur[c - 1];
        if (C > 2) suppressFineRow(gxCur.data(), gy[i].data(), nPrev.data(), nCur.data(), nNext.data(), C, row);
    }
    // With two rows the loop never runs and nNext still holds row 1, so this line covers that case
    // too.
    copyRow(nNext.data(), C, gx[R - 1].data());
}

// Thins by linear interpolation between the two neighbours that enclose the gradient direction, on
// each side of the position. Unlike the fine form, the sample point lies on the ring of eight
// neighbours, not at distance one, and the centre has no part in the interpolated value.
template <class T>
void GradientOperator<T>::nonmaxSuppression(PixelMatrix<T>& N, const PixelMatrix<T>& gx, const PixelMatrix<T>& gy)
{
    checkSizes(N, gx, gy,
               "void GradientOperator<T>::nonmaxSuppression(PixelMatrix<T>&,const PixelMatrix<T>&,const "
               "PixelMatrix<T>&)");
    // Decisions read this copy, so a position already zeroed in N still counts with its full norm
    // for its neighbours.
    const PixelMatrix<T> M = N;
    const int R = N.getSize1(), C = N.getSize2();
    for (int i = 1; i < R - 1; ++i)
        for (int j = 1; j < C - 1; ++j) {
            const T c = gx[i][j], d = gy[i][j], B = M[i][j];
            // h is the smaller derivative over the larger in magnitude, from 0 to 1. w and v are
            // the axis and diagonal neighbours ahead, A and u the opposite ones. For c = 4 and d =
            // 2, h is 0.5 and the value ahead is the mean of the right and the lower right
            // neighbour.
            T h, w, v, A, u;
            if (c > 0) {
                if (d > 0) {
                    if (c > d) {
                        h = d / c;
                        w = M[i][j + 1], v = M[i + 1][j + 1], A = M[i][j - 1], u = M[i - 1][j - 1];
                    } else {
                        h = c / d;
                        w = M[i + 1][j], v = M[i + 1][j + 1], A = M[i - 1][j], u = M[i - 1][j - 1];
                    }
                } else if (c > -d) {
                    h = -d / c;
                    w = M[i][j + 1], v = M[i - 1][j + 1], A = M[i][j - 1], u = M[i + 1][j - 1];
                } else {
                    h = -c / d;
                    w = M[i - 1][j], v = M[i - 1][j + 1], A = M[i + 1][j], u = M[i + 1][j - 1];
                }
            } else if (d > 0) {
                if (d > -c) {
                    h = -c / d;
                    w = M[i + 1][j], v = M[i + 1][j - 1], A = M[i - 1][j], u = M[i - 1][j + 1];
                } else {
                    h = -d / c;
                    w = M[i][j - 1], v = M[i + 1][j - 1], A = M[i][j + 1], u = M[i - 1][j + 1];
                }
            } else if (c < d) {
                h = d / c;
                w = M[i][j - 1], v = M[i - 1][j - 1], A = M[i][j + 1], u = M[i + 1][j + 1];
            } else {
                // c = d = 0 gives h = 0 / 0: both values are NaN and the position survives.
                h = c / d;
                w = M[i - 1][j], v = M[i - 1][j - 1], A = M[i + 1][j], u = M[i + 1][j + 1];
            }
            const T forward = w + h * (v - w);
            const T backward = A + h * (u - A);
            // Strict on both sides, so equal neighbours all survive: a plateau 1 5 5 1 keeps both
            // fives.
            if (forward > B || backward > B) N[i][j] = 0;
        }
}

// Compares each norm with its two neighbours along the dominant axis only, without interpolation;
// equal magnitudes of x and y count as the column axis.
template <class T>
void GradientOperator<T>::nonmaxSuppressionN4(PixelMatrix<T>& N, const PixelMatrix<T>& gx, const PixelMatrix<T>& gy)
{
    checkSizes(N, gx, gy,
               "void GradientOperator<T>::nonmaxSuppressionN4(PixelMatrix<T>&,const PixelMatrix<T>&,const "
               "PixelMatrix<T>&)");
    const PixelMatrix<T> M = N;
    const int R = N.getSize1(), C = N.getSize2();
    for (int i = 1; i < R - 1; ++i)
        for (int j = 1; j < C - 1; ++j) {
            const T x = gx[i][j], y = gy[i][j], B = M[i][j];
            const T s = x < 0 ? T(-1) : T(1);
            T first, second;
            if (std::abs(y) > std::abs(x)) {
                const bool up = s * y > 0;
                first = up ? M[i - 1][j] : M[i + 1][j];
                second = up ? M[i + 1][j] : M[i - 1][j];
            } else {
                const bool right = x > 0;
                first = right ? M[i][j - 1] : M[i][j + 1];
                second = right ? M[i][j + 1] : M[i][j - 1];
            }
            // Only the second neighbour suppresses on a tie. For x > 0 and y = 0, norms 1 5 5 1
            // lose the left 5, whose second neighbour equals it, and keep the right one.
            if (first > B || second >= B) N[i][j] = 0;
        }
}

// Rounds the gradient to one of four lines through the position, horizontal, vertical or diagonal,
// and compares with the two neighbours on that line.
template <class T>
void GradientOperator<T>::nonmaxSuppressionN8(PixelMatrix<T>& N, const PixelMatrix<T>& gx, const PixelMatrix<T>& gy)
{
    checkSizes(N, gx, gy,
               "void GradientOperator<T>::nonmaxSuppressionN8(PixelMatrix<T>&,const PixelMatrix<T>&,const "
               "PixelMatrix<T>&)");
    const PixelMatrix<T> M = N;
    const int R = N.getSize1(), C = N.getSize2();
    for (int i = 1; i < R - 1; ++i)
        for (int j = 1; j < C - 1; ++j) {
            T x = gx[i][j], y = gy[i][j];
            const T B = M[i][j];
            // Reversing the vector keeps its line, and the final test treats both ends alike, so
            // only x >= 0 needs sorting into cases.
            if (x < 0) {
                x = -x;
                y = -y;
            }
            T a, b;
            // The sectors change at slopes of 2 and 1/2: (5, 2) is horizontal since 5 > 4, while
            // (3, 2) passes neither test and takes the lower right and upper left neighbours.
            if (std::abs(y) > 2 * x) {
                a = M[i + 1][j], b = M[i - 1][j];
            } else if (x > 2 * std::abs(y)) {
                a = M[i][j + 1], b = M[i][j - 1];
            } else if (y > 0) {
                a = M[i + 1][j + 1], b = M[i - 1][j - 1];
            } else {
                a = M[i - 1][j + 1], b = M[i + 1][j - 1];
            }
            if (a > B || b > B) N[i][j] = 0;
        }
}

// Turns the interior into 0 and 1: values of at least high are edges, and values between low and
// high become edges only when a chain of such neighbours, diagonals included, links them to one.
// With low 2 and high 5, a row 1 3 6 3 1 becomes 0 1 1 1 0, while a lone 3 becomes 0. Border
// values stay as they are, and a matrix without an interior is left untouched.
template <class T>
void GradientOperator<T>::hysteresisThresholding(PixelMatrix<T>& m, T low, T high)
{
    const int R = m.getSize1(), C = m.getSize2();
    if (R <= 2 || C <= 2) return;
    std::vector<Position> seeds, candidates;
    for (int i = 1; i < R - 1; ++i) {
        T* row = m[i].data();
        auto classify = [&](int j) {
            if (row[j] < low) {
                row[j] = 0;
            } else if (row[j] >= high) {
                row[j] = 1;
                seeds.push_back({i, j});
            } else {
                // -1 marks an undecided value. It cannot be confused with an input, since every
                // interior value is replaced by 0, 1 or -1 before growth starts. NaN fails both
                // tests and lands here too.
                row[j] = -1;
                candidates.push_back({i, j});
            }
        };
        // Runs of values all below low, the common case of a thinned norm, are
        // cleared in one go; the others are taken value by value.
        int j = 1;
        // The bound keeps the last index of a run at C - 2 or less: with 20 columns one run covers
        // 1 to 16, and the next loop takes 17 and 18.
        for (; j + quietRun <= C - 1; j += quietRun) {
            if (allBelow(row + j, low))
                for (int k = 0; k < quietRun; ++k) row[j + k] = 0;
            else
                for (int k = 0; k < quietRun; ++k) classify(j + k);
        }
        for (; j < C - 1; ++j) classify(j);
    }
    // Growth stays inside the interior: only there has every value been classified.
    while (!seeds.empty()) {
        const Position p = seeds.back();
        seeds.pop_back();
        for (int i = p.i - 1; i <= p.i + 1; ++i) {
            if (i < 1 || i > R - 2) continue;
            T* row = m[i].data();
            for (int j = p.j - 1; j <= p.j + 1; ++j)
                if (j >= 1 && j <= C - 2 && row[j] < 0) {
                    // Marked before it is pushed, so no position enters the stack twice and the
                    // growth ends. The order of the stack does not affect the result.
                    row[j] = 1;
                    seeds.push_back({i, j});
                }
        }
    }
    while (!candidates.empty()) {
        const Position p = candidates.back();
        candidates.pop_back();
        // Candidates reached by the growth are 1 by now; those still negative have no link to a
        // seed.
        if (m[p.i][p.j] < 0) m[p.i][p.j] = 0;
    }
}

IMAGING_FOR_REAL_TYPES(template, GradientOperator)
