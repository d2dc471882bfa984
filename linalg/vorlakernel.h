#ifndef LINALG_VORLAKERNEL_H
#define LINALG_VORLAKERNEL_H

// Inner loops of the dense matrix operations of float, double and long double, on
// raw row pointers. Every element receives its terms one by one in the order the
// operations define, each rounded to the element type: vector lanes and register
// tiles only let independent elements go together, so the results are the same
// bits as those of the plain loops.

#include <algorithm>
#include <cstring>
#include <memory>

namespace vorla::kernel {

// Lanes of one vector register (SSE2: 16 bytes) and the register tile of the
// multiply-add: MR rows by NV vectors of the result.
template <class T>
struct Lanes
{
    using V = T;
    static constexpr int L = 1;
    static constexpr int MR = 2;
    static constexpr int NV = 2;
};

template <>
struct Lanes<double>
{
    typedef double V __attribute__((vector_size(16)));
    static constexpr int L = 2;
    static constexpr int MR = 4;
    static constexpr int NV = 2;
};

template <>
struct Lanes<float>
{
    typedef float V __attribute__((vector_size(16)));
    static constexpr int L = 4;
    static constexpr int MR = 4;
    static constexpr int NV = 2;
};

template <class V, class T>
inline V load(const T* p)
{
    V v;
    std::memcpy(&v, p, sizeof(V));
    return v;
}

template <class V, class T>
inline void store(T* p, const V& v)
{
    std::memcpy(p, &v, sizeof(V));
}

// x in every lane.
template <class V, class T>
inline V splat(T x)
{
    if constexpr (sizeof(V) == sizeof(T))
        return x;
    else if constexpr (sizeof(V) == 2 * sizeof(T))
        return V{x, x};
    else
        return V{x, x, x, x};
}

// c[r][j] = c[r][j] + a[r][k]·b[k][j] (or - with Subtract) for k = k0 .. k1 - 1 in
// increasing order, for rows r < m and columns j < q. a[r] is indexed by k, b by k
// gives the row whose element j is used. FromZero: c starts as +0 and is only written.
template <class T, bool Subtract, bool FromZero = false>
void multiplyAdd(T* const* c, const T* const* a, const T* const* b, int m, int q, int k0, int k1)
{
    using P = Lanes<T>;
    using V = typename P::V;
    constexpr int L = P::L;
    constexpr int MR = P::MR;
    constexpr int NV = P::NV;
    constexpr int NC = L * NV;
    constexpr int KC = 128;
    constexpr int MC = 64;
    if (m <= 0 || q <= 0 || k1 <= k0) return;

    const int panels = (q + NC - 1) / NC;
    const int kmax = std::min(KC, k1 - k0);
    // Rows of b in panels of the tile width (padded with zeros), and a block of
    // rows of a with each element repeated across the lanes, both aligned.
    const std::unique_ptr<V[]> bp(new V[static_cast<std::size_t>(kmax) * panels * NV]);
    const std::unique_ptr<V[]> ap(new V[static_cast<std::size_t>(kmax) * ((MC + MR - 1) / MR) * MR]);
    for (int kb = k0; kb < k1; kb += KC) {
        const int kc = std::min(KC, k1 - kb);
        for (int jp = 0; jp < panels; ++jp) {
            const int jb = jp * NC;
            const int w = std::min(NC, q - jb);
            V* panel = bp.get() + static_cast<std::size_t>(jp) * kc * NV;
            for (int k = 0; k < kc; ++k) {
                const T* from = b[kb + k] + jb;
                if (w == NC) {
#pragma GCC unroll 8
                    for (int v = 0; v < NV; ++v) panel[k * NV + v] = load<V>(from + v * L);
                } else {
                    T tile[NC];
                    for (int j = 0; j < NC; ++j) tile[j] = j < w ? from[j] : T(0);
                    for (int v = 0; v < NV; ++v) panel[k * NV + v] = load<V>(tile + v * L);
                }
            }
        }
        // Blocks of MC rows of a stay in the second-level cache while each panel of b,
        // in the first, serves all their tiles.
        for (int mb = 0; mb < m; mb += MC) {
            const int me = std::min(m, mb + MC);
            const int tiles = (me - mb + MR - 1) / MR;
            for (int t = 0; t < tiles; ++t) {
                V* to = ap.get() + static_cast<std::size_t>(t) * kc * MR;
                for (int r = 0; r < MR; ++r) {
                    const int i = mb + t * MR + r;
                    if (i < me) {
                        const T* from = a[i] + kb;
                        for (int k = 0; k < kc; ++k) to[k * MR + r] = splat<V>(from[k]);
                    } else {
                        for (int k = 0; k < kc; ++k) to[k * MR + r] = V{};
                    }
                }
            }
            for (int jp = 0; jp < panels; ++jp) {
                const int jb = jp * NC;
                const int w = std::min(NC, q - jb);
                for (int t = 0; t < tiles; ++t) {
                    const int ib = mb + t * MR;
                    const int rows = std::min(MR, me - ib);
                    V acc[MR][NV];
#pragma GCC unroll 8
                    for (int r = 0; r < MR; ++r) {
                        if (r < rows && !(FromZero && kb == k0)) {
                            const T* from = c[ib + r] + jb;
                            if (w == NC) {
#pragma GCC unroll 8
                                for (int v = 0; v < NV; ++v) acc[r][v] = load<V>(from + v * L);
                            } else {
                                T tile[NC];
                                for (int j = 0; j < NC; ++j) tile[j] = j < w ? from[j] : T(0);
#pragma GCC unroll 8
                                for (int v = 0; v < NV; ++v) acc[r][v] = load<V>(tile + v * L);
                            }
                        } else {
#pragma GCC unroll 8
                            for (int v = 0; v < NV; ++v) acc[r][v] = V{};
                        }
                    }
                    const V* bk = bp.get() + static_cast<std::size_t>(jp) * kc * NV;
                    const V* ak = ap.get() + static_cast<std::size_t>(t) * kc * MR;
                    for (int k = 0; k < kc; ++k, bk += NV, ak += MR) {
#pragma GCC unroll 8
                        for (int r = 0; r < MR; ++r) {
#pragma GCC unroll 8
                            for (int v = 0; v < NV; ++v) {
                                if constexpr (Subtract)
                                    acc[r][v] = acc[r][v] - ak[r] * bk[v];
                                else
                                    acc[r][v] = acc[r][v] + ak[r] * bk[v];
                            }
                        }
                    }
#pragma GCC unroll 8
                    for (int r = 0; r < MR; ++r) {
                        if (r >= rows) break;
                        T* to = c[ib + r] + jb;
                        if (w == NC) {
#pragma GCC unroll 8
                            for (int v = 0; v < NV; ++v) store(to + v * L, acc[r][v]);
                        } else {
                            T tile[NC];
#pragma GCC unroll 8
                            for (int v = 0; v < NV; ++v) store(tile + v * L, acc[r][v]);
                            for (int j = 0; j < w; ++j) to[j] = tile[j];
                        }
                    }
                }
            }
        }
    }
}

// y[j] = y[j] - x·u[j] for j < q.
template <class T>
inline void subtractScaled(T* __restrict y, T x, const T* __restrict u, int q)
{
    using P = Lanes<T>;
    using V = typename P::V;
    constexpr int L = P::L;
    int j = 0;
    if constexpr (L > 1)
        for (; j + L <= q; j += L) store(y + j, load<V>(y + j) - x * load<V>(u + j));
    for (; j < q; ++j) y[j] = y[j] - x * u[j];
}

// The reflection I - beta·v·v^T applied from the left to the columns j < w of the
// rows a[0 .. m - 1]: t_j = beta·(sum of a[k][j]·v[k] for increasing k), then
// a[k][j] = a[k][j] - v[k]·t_j. Tiles of columns keep their sums in registers.
template <class T>
void reflectColumns(T* const* a, const T* v, int m, int w, T beta)
{
    using P = Lanes<T>;
    using V = typename P::V;
    constexpr int L = P::L;
    constexpr int NV = 4;
    constexpr int NC = L * NV;
    int jb = 0;
    for (; jb + NC <= w; jb += NC) {
        V t[NV];
#pragma GCC unroll 8
        for (int u = 0; u < NV; ++u) t[u] = V{};
        for (int k = 0; k < m; ++k) {
            const T x = v[k];
            const T* row = a[k] + jb;
#pragma GCC unroll 8
            for (int u = 0; u < NV; ++u) t[u] = t[u] + load<V>(row + u * L) * x;
        }
#pragma GCC unroll 8
        for (int u = 0; u < NV; ++u) t[u] = t[u] * beta;
        for (int k = 0; k < m; ++k) {
            const T x = v[k];
            T* row = a[k] + jb;
#pragma GCC unroll 8
            for (int u = 0; u < NV; ++u) store(row + u * L, load<V>(row + u * L) - x * t[u]);
        }
    }
    for (; jb < w; ++jb) {
        T t = T(0);
        for (int k = 0; k < m; ++k) t = t + a[k][jb] * v[k];
        t = t * beta;
        for (int k = 0; k < m; ++k) a[k][jb] = a[k][jb] - v[k] * t;
    }
}

// y[j] = y[j] - x[j]·t for j < q.
template <class T>
inline void subtractProducts(T* __restrict y, const T* __restrict x, T t, int q)
{
    using P = Lanes<T>;
    using V = typename P::V;
    constexpr int L = P::L;
    int j = 0;
    if constexpr (L > 1)
        for (; j + L <= q; j += L) store(y + j, load<V>(y + j) - load<V>(x + j) * t);
    for (; j < q; ++j) y[j] = y[j] - x[j] * t;
}

// The Givens rotation of two distinct rows: (a, b) becomes (c·a - s·b, b·c + a·s).
template <class T>
inline void givensRows(T* __restrict x, T* __restrict y, int q, T c, T s)
{
    using P = Lanes<T>;
    using V = typename P::V;
    constexpr int L = P::L;
    int j = 0;
    if constexpr (L > 1)
        for (; j + L <= q; j += L) {
            const V a = load<V>(x + j);
            const V b = load<V>(y + j);
            store(x + j, c * a - s * b);
            store(y + j, b * c + a * s);
        }
    for (; j < q; ++j) {
        const T a = x[j];
        const T b = y[j];
        x[j] = c * a - s * b;
        y[j] = b * c + a * s;
    }
}

}  // namespace vorla::kernel

#endif
