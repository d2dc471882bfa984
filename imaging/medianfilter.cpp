/*
 * Replaces each sample whose whole window lies inside the data by the median of that window, in
 * place; samples nearer an edge stay as they are. standardApply collects pointers to the window's
 * rows, then small clean windows go through a sorting network and the others through a sorted
 * table that slides along the row. Medians wait in a ring until no later window reads the input
 * they replace. The table must be sized, then reset for a row, then filled in item order. The
 * const methods modify it, so passes on one object must not overlap.
 */
#include "imaging/medianfilter.h"

#include <cstring>
#include <iomanip>
#include <iostream>
#include <limits>
#include <type_traits>
#include <utility>

#include "foundation/exception.h"
#include "imaging/extremumfilterpasses.h"
#include "imaging/pixelmatrix.h"
#include "imaging/voxelmatrix.h"

namespace {

// The sentinels bound every value of T: infinities for the reals, so that an
// infinite value cannot move past them.
template <class T>
T lowSentinel()
{
    if constexpr (std::numeric_limits<T>::has_infinity)
        return -std::numeric_limits<T>::infinity();
    else
        return std::numeric_limits<T>::lowest();
}

template <class T>
T highSentinel()
{
    if constexpr (std::numeric_limits<T>::has_infinity)
        return std::numeric_limits<T>::infinity();
    else
        return std::numeric_limits<T>::max();
}

// Windows of 3 x 3, 5 x 5 and 3 x 3 x 3 without NaN and without zeros of both signs
// have one median whatever the order of comparison, so there the median is taken by
// a selection network, element-wise over a row of outputs (built for AVX2 as well,
// chosen when the processor has it); other windows take the sorted table.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define IMAGING_MEDIAN_LANES __attribute__((target_clones("avx2", "default")))
#else
#define IMAGING_MEDIAN_LANES
#endif
#if defined(__GNUC__)
// Inlining is forced so that the helpers are compiled with the instruction set of each clone of
// networkRow instead of being called as baseline code.
#define IMAGING_MEDIAN_INLINE inline __attribute__((always_inline))
#else
#define IMAGING_MEDIAN_INLINE inline
#endif

// Indexes of two window values; after the exchange the smaller one is at low. The largest index
// needed is 26, so a byte is enough.
struct Exchange {
    unsigned char low, high;
};

// Odd-even merge sorts of 9, 25 and 27 inputs, pruned to the exchanges that reach
// the middle output.
constexpr Exchange select9[] = {
    {0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {1, 2}, {5, 6}, {0, 4}, {1, 5}, {2, 6}, {3, 7},
    {2, 4}, {3, 5}, {1, 2}, {3, 4}, {5, 6}, {0, 8}, {4, 8}, {2, 4}, {3, 5}, {3, 4}};
// The last exchange settles index 12, the middle of 25. The other outputs are left only partly
// ordered, so no other rank may be read from them.
constexpr Exchange select25[] = {
    {0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}, {12, 13}, {14, 15}, {16, 17}, {18, 19}, {20, 21},
    {22, 23}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {8, 10}, {9, 11}, {12, 14}, {13, 15}, {16, 18}, {17, 19},
    {20, 22}, {21, 23}, {1, 2}, {5, 6}, {9, 10}, {13, 14}, {17, 18}, {21, 22}, {0, 4}, {1, 5}, {2, 6}, {3, 7},
    {8, 12}, {9, 13}, {10, 14}, {11, 15}, {16, 20}, {17, 21}, {18, 22}, {19, 23}, {2, 4}, {3, 5}, {10, 12},
    {11, 13}, {18, 20}, {19, 21}, {1, 2}, {3, 4}, {5, 6}, {9, 10}, {11, 12}, {13, 14}, {17, 18}, {19, 20},
    {21, 22}, {0, 8}, {1, 9}, {2, 10}, {3, 11}, {4, 12}, {5, 13}, {6, 14}, {7, 15}, {16, 24}, {4, 8}, {5, 9},
    {6, 10}, {7, 11}, {20, 24}, {2, 4}, {3, 5}, {6, 8}, {7, 9}, {10, 12}, {11, 13}, {18, 20}, {19, 21},
    {22, 24}, {1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}, {13, 14}, {17, 18}, {19, 20}, {21, 22},
    {23, 24}, {0, 16}, {1, 17}, {2, 18}, {3, 19}, {4, 20}, {5, 21}, {6, 22}, {7, 23}, {8, 24}, {8, 16},
    {9, 17}, {10, 18}, {11, 19}, {12, 20}, {13, 21}, {6, 10}, {7, 11}, {12, 16}, {13, 17}, {10, 12}, {11, 13},
    {11, 12}
};
// Here the middle is index 13, settled by the last exchange. The order of the pairs matters, as
// each stage relies on the ones before it.
constexpr Exchange select27[] = {
    {0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}, {12, 13}, {14, 15}, {16, 17}, {18, 19}, {20, 21},
    {22, 23}, {24, 25}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {8, 10}, {9, 11}, {12, 14}, {13, 15}, {16, 18},
    {17, 19}, {20, 22}, {21, 23}, {24, 26}, {1, 2}, {5, 6}, {9, 10}, {13, 14}, {17, 18}, {21, 22}, {25, 26},
    {0, 4}, {1, 5}, {2, 6}, {3, 7}, {8, 12}, {9, 13}, {10, 14}, {11, 15}, {16, 20}, {17, 21}, {18, 22},
    {19, 23}, {2, 4}, {3, 5}, {10, 12}, {11, 13}, {18, 20}, {19, 21}, {1, 2}, {3, 4}, {5, 6}, {9, 10},
    {11, 12}, {13, 14}, {17, 18}, {19, 20}, {21, 22}, {25, 26}, {0, 8}, {1, 9}, {2, 10}, {3, 11}, {4, 12},
    {5, 13}, {6, 14}, {7, 15}, {16, 24}, {17, 25}, {18, 26}, {4, 8}, {5, 9}, {6, 10}, {7, 11}, {20, 24},
    {21, 25}, {22, 26}, {2, 4}, {3, 5}, {6, 8}, {7, 9}, {10, 12}, {11, 13}, {18, 20}, {19, 21}, {22, 24},
    {23, 25}, {1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}, {13, 14}, {17, 18}, {19, 20}, {21, 22},
    {23, 24}, {25, 26}, {0, 16}, {1, 17}, {2, 18}, {3, 19}, {4, 20}, {5, 21}, {6, 22}, {7, 23}, {8, 24},
    {9, 25}, {10, 26}, {8, 16}, {9, 17}, {10, 18}, {11, 19}, {12, 20}, {13, 21}, {14, 22}, {7, 11}, {12, 16},
    {13, 17}, {14, 18}, {11, 13}, {14, 16}, {13, 14}
};

// Works on single values and on vectors alike: for vectors the comparison gives a mask and the
// conditional picks lane by lane, without a branch. Both inputs are copied first because a is
// overwritten before b is computed. Equal values stay where they are.
template <class T>
IMAGING_MEDIAN_INLINE void exchange(T& a, T& b)
{
    const T x = a, y = b;
    a = y < x ? y : x;
    b = y < x ? x : y;
}

// The fold over the comma operator runs the exchanges strictly from left to right, as the network
// requires, and unrolls them with indexes known at compile time.
template <class T, const Exchange* net, size_t... I>
IMAGING_MEDIAN_INLINE void runNetwork(T* v, std::index_sequence<I...>)
{
    (exchange(v[net[I].low], v[net[I].high]), ...);
}

// Window values q = row * W + column offset of the output at column i.
template <class T, int W, size_t... Q>
IMAGING_MEDIAN_INLINE void gather(T* v, const T* const* rows, int i, std::index_sequence<Q...>)
{
    ((v[Q] = rows[Q / W][i + static_cast<int>(Q % W) - W / 2]), ...);
}

// The same for consecutive outputs from i on, one per lane.
template <class T, class Lanes, int W, size_t... Q>
IMAGING_MEDIAN_INLINE void gatherLanes(Lanes* v, const T* const* rows, int i, std::index_sequence<Q...>)
{
    ((std::memcpy(&v[Q], rows[Q / W] + i + static_cast<int>(Q % W) - W / 2, sizeof(Lanes))), ...);
}

// Medians of the windows of side W over D rows of C columns, at columns W / 2 to
// C - W / 2 - 1 of out: 32 bytes of outputs at a time in GCC's vectors (lanes
// without a vector type take one output at a time).
template <class T, int W, int D, const Exchange* net, size_t exchanges>
IMAGING_MEDIAN_LANES void networkRow(const T* const* rows, int C, T* out)
{
    const T* r[D];
    for (int d = 0; d < D; ++d) r[d] = rows[d];
    int i = W / 2;
#if defined(__GNUC__)
    if constexpr (!std::is_same_v<T, long double>) {
        typedef T Lanes __attribute__((vector_size(32)));
        constexpr int n = static_cast<int>(sizeof(Lanes) / sizeof(T));
        // The bound keeps the rightmost lane's window inside the row. With C = 20, W = 3 and eight
        // float lanes, i = 1 and i = 9 are taken, covering columns 1 to 16; at 17 the test 25 <=
        // 19 fails and the loop below does columns 17 and 18.
        for (; i + n <= C - W / 2; i += n) {
            Lanes v[W * D];
            gatherLanes<T, Lanes, W>(v, r, i, std::make_index_sequence<W * D>());
            runNetwork<Lanes, net>(v, std::make_index_sequence<exchanges>());
            // The middle index is 4 for 3 x 3, 12 for 5 x 5 and 13 for nine rows of three,
            // matching the output each network settles.
            std::memcpy(out + i, &v[(W * D - 1) / 2], sizeof(Lanes));
        }
    }
#endif
    for (; i < C - W / 2; ++i) {
        T v[W * D];
        gather<T, W>(v, r, i, std::make_index_sequence<W * D>());
        runNetwork<T, net>(v, std::make_index_sequence<exchanges>());
        out[i] = v[(W * D - 1) / 2];
    }
}

// Whether the surveyed rows first, first + step, ... (count of them) hold neither NaN
// nor zeros of both signs.
template <class T>
bool cleanRows(const std::vector<imaging::extremum::Survey<T>>& surveys, size_t first, size_t count, size_t step = 1)
{
    // Integers have neither NaN nor signed zeros, and the callers leave their survey vector empty,
    // so this must return before anything is indexed.
    if constexpr (std::is_integral_v<T>) {
        (void)surveys, (void)first, (void)count, (void)step;
        return true;
    } else {
        imaging::extremum::Survey<T> all;
        // The surveys are merged before the test: one row may hold only +0 and another only -0,
        // each clean alone but not together in one window.
        for (size_t k = 0; k < count; ++k) all |= surveys[first + k * step];
        return all.clean();
    }
}

}  // namespace

template <class T>
MedianFilter<T>::MedianFilter() : windowSize(0)
{
}

// The sorted table is not copied and windowSize restarts at 0; the next pass sizes the table again
// from the half size.
template <class T>
MedianFilter<T>::MedianFilter(const MedianFilter<T>& other)
    : ProgressSubject(other),
      PixelMatrixProcessing<T>(other),
      VoxelMatrixProcessing<T>(other),
      NeighbourhoodFilter(other),
      IteratedFilter(other),
      windowSize(0)
{
}

// Takes over the state of the two parameter bases only. This object's table and windowSize stay
// together as a matching pair until the next pass sets them up again.
template <class T>
MedianFilter<T>& MedianFilter<T>::operator=(const MedianFilter<T>& other)
{
    NeighbourhoodFilter::operator=(other);
    IteratedFilter::operator=(other);
    return *this;
}

template <class T>
MedianFilter<T>::~MedianFilter() = default;

// Makes room for n window items at positions 1 to n and a sentinel at each end, so a 3 x 3 window
// needs 11 entries. The size is checked before any member changes, because the index table is
// sized with an int.
template <class T>
void MedianFilter<T>::setupTable(long long n)
{
    if (n + 2 > static_cast<long long>(std::numeric_limits<int>::max()))
        raise<SizeError>("void MedianFilter<T>::setupTable(long long)", "The median window is too large");
    windowSize = static_cast<unsigned int>(n);
    sortTable.assign(static_cast<size_t>(n + 2), Entry{T(0), 0u});
    sortTableIndexes.setSize(static_cast<int>(n + 2));
}

// A half size of 23169 still passes the size check in setupTable (side 46339); 23170 does not.
template <class T>
void MedianFilter<T>::setup2DCase()
{
    const long long w = 2LL * getHalfSize() + 1;
    setupTable(w * w);
}

// The cube reaches the limit much sooner: a half size of 644 (side 1289) passes, 645 does not.
template <class T>
void MedianFilter<T>::setup3DCase()
{
    const long long w = 2LL * getHalfSize() + 1;
    setupTable(w * w * w);
}

// Puts the table in its state before the first fill: the low sentinel at 0, high values everywhere
// else, and item k at position k. Items must then be filled as 1, 2, ..., n. Item k thus starts
// just right of the k - 1 values already sorted, and the fill is an insertion sort that never
// moves a placeholder.
template <class T>
void MedianFilter<T>::resetTable() const
{
    const unsigned int n = windowSize;
    sortTable[0] = Entry{lowSentinel<T>(), 0u};
    for (unsigned int p = 1; p <= n + 1; ++p) sortTable[p] = Entry{highSentinel<T>(), 0u};
    for (unsigned int k = 0; k <= n + 1; ++k) sortTableIndexes[static_cast<int>(k)] = k;
}

// Gives item k the new value x and restores the order by shifting neighbours into the gap,
// updating their positions in the index table. With values 2, 4, 7, replacing the 2 by 5 shifts
// the 4 left and gives 4, 5, 7. The cost is the distance moved, which is short when neighbouring
// samples are similar.
template <class T>
void MedianFilter<T>::replaceItem(unsigned int k, T x) const
{
    Entry* t = sortTable.data();
    unsigned int* index = sortTableIndexes.data();
    unsigned int p = index[k];
    bool moved = false;
    // The strict comparisons stop at equal values, so even a sample equal to a sentinel stays
    // between positions 1 and n. A NaN compares false both ways: it keeps the place of the value
    // it replaces, and other values do not move past it.
    while (x > t[p + 1].value) {
        t[p] = t[p + 1];
        index[t[p].item] = p;
        ++p;
        moved = true;
    }
    // After a move to the right the left neighbour is a value just passed, smaller than x, so only
    // an unmoved item needs to look left.
    if (!moved)
        while (t[p - 1].value > x) {
            t[p] = t[p - 1];
            index[t[p].item] = p;
            --p;
        }
    t[p] = Entry{x, k};
    index[k] = p;
}

// Any count other than 1 goes to iteratedApply, where a count of 0 or less runs no pass and leaves
// the matrix as it is.
template <class T>
void MedianFilter<T>::apply(PixelMatrix<T>& matrix)
{
    if (getNumIterations() == 1)
        standardApply(matrix);
    else
        iteratedApply(matrix);
}

template <class T>
void MedianFilter<T>::apply(VoxelMatrix<T>& volume)
{
    if (getNumIterations() == 1)
        standardApply(volume);
    else
        iteratedApply(volume);
}

template <class T>
void MedianFilter<T>::standardApply(PixelMatrix<T>& matrix)
{
    const int h = getHalfSize();
    const int R = matrix.getSize1();
    const int C = matrix.getSize2();
    // Sizing comes first, so a window that is too large is refused before anything is allocated,
    // notified or written.
    if (h >= 0) setup2DCase();
    // The medians of row r go to a ring of h + 1 rows and are written back h rows
    // later, when no window needs the input row any more: the input is only read.
    const size_t ringRows = h >= 0 && R >= 2 * h + 1 && C >= 2 * h + 1 ? static_cast<size_t>(h) + 1 : 0;
    std::vector<T> ring(ringRows * static_cast<size_t>(std::max(C, 0)));
    // Row r uses slot r % (h + 1). With h = 1, rows 1 and 2 use slots 1 and 0; row 1 is written
    // back after row 2 is done, just before row 3 takes slot 1 again.
    auto slot = [&](int r) { return ring.data() + static_cast<size_t>(r % (h + 1)) * static_cast<size_t>(C); };
    auto writeBack = [&](int r) { std::copy(slot(r), slot(r) + C, matrix[r].data()); };
    this->notifyStarted("");
    // A negative half size, or too few rows or columns, leaves no output position.
    if (h >= 0 && R >= 2 * h + 1 && C >= 2 * h + 1) {
        const int w = 2 * h + 1;
        const unsigned int n = windowSize;
        std::vector<const T*> rows(static_cast<size_t>(w));
        // Surveys of the input rows, for the windows the networks can take.
        const bool networks = h == 1 || h == 2;
        // Stays empty for integers, for which cleanRows never reads it.
        std::vector<imaging::extremum::Survey<T>> surveys(networks && !std::is_integral_v<T> ? R : 0);
        for (size_t r = 0; r < surveys.size(); ++r) surveys[r].add(matrix[static_cast<int>(r)].data(), C);
        for (int r = h; r < R - h; ++r) {
            const int top = r - h;
            for (int d = 0; d < w; ++d) rows[static_cast<size_t>(d)] = matrix[top + d].data();
            T* out = slot(r);
            // The whole input row is copied first because writeBack copies all C columns: the h
            // columns at either end have no median and must keep their values.
            std::copy(rows[static_cast<size_t>(h)], rows[static_cast<size_t>(h)] + C, out);
            // The last row takes the table, which the diagnostic print shows after a pass.
            if (networks && r < R - h - 1 && cleanRows(surveys, static_cast<size_t>(top), static_cast<size_t>(w))) {
                if (h == 1)
                    networkRow<T, 3, 3, select9, std::size(select9)>(rows.data(), C, out);
                else
                    networkRow<T, 5, 5, select25, std::size(select25)>(rows.data(), C, out);
            } else {
                resetTable();
                unsigned int j = 0;
                // Filling goes column by column, so column c holds items c * w + 1 to c * w + w.
                // This grouping lets a later step drop one whole column by number.
                for (int c = 0; c < w; ++c)
                    for (int d = 0; d < w; ++d) replaceItem(++j, rows[static_cast<size_t>(d)][c]);
                out[h] = median();
                for (int i = h + 1; i < C - h; ++i) {
                    // Item numbers are reused in a cycle, and the oldest column is always next.
                    // With h = 1 and n = 9, column 3 replaces items 1 to 3, which held column 0,
                    // and column 4 replaces items 4 to 6.
                    if (j == n) j = 0;
                    for (int d = 0; d < w; ++d) replaceItem(++j, rows[static_cast<size_t>(d)][i + h]);
                    out[i] = median();
                }
            }
            // The next window starts at row top + 1, so row top may now be overwritten. Rows above
            // h have no medians and are skipped.
            if (top >= h) writeBack(top);
            this->notifyProgressed(static_cast<unsigned int>(top + 1), static_cast<unsigned int>(R - 2 * h));
        }
        // Writes the rows still in the ring. With R = 7 and h = 2 the loop above wrote back row 2
        // only, leaving rows 3 and 4. The maximum with h matters when R is below 3h.
        for (int r = std::max(h, R - 2 * h); r < R - h; ++r) writeBack(r);
    }
    this->notifyFinished("");
}

template <class T>
void MedianFilter<T>::standardApply(VoxelMatrix<T>& volume)
{
    const int h = getHalfSize();
    const int R = volume.getSize1();
    const int C = volume.getSize2();
    const int S = volume.getSize3();
    if (h >= 0) setup3DCase();
    // The medians of slice s go to a ring of h + 1 slices and are written back h
    // slices later, when no window needs the input slice any more.
    const bool any = h >= 0 && R >= 2 * h + 1 && C >= 2 * h + 1 && S >= 2 * h + 1;
    const size_t sliceSize = static_cast<size_t>(std::max(R, 0)) * static_cast<size_t>(std::max(C, 0));
    std::vector<T> ring(any ? (static_cast<size_t>(h) + 1) * sliceSize : 0);
    auto slot = [&](int s, int r) {
        return ring.data() + static_cast<size_t>(s % (h + 1)) * sliceSize + static_cast<size_t>(r) * C;
    };
    auto writeBack = [&](int s) {
        // Only rows with computed medians are copied; the ring holds nothing valid for the h rows
        // at either edge of a slice.
        for (int r = h; r < R - h; ++r) std::copy(slot(s, r), slot(s, r) + C, volume[s][r].data());
    };
    this->notifyStarted("");
    if (h >= 0 && R >= 2 * h + 1 && C >= 2 * h + 1 && S >= 2 * h + 1) {
        const int w = 2 * h + 1;
        const unsigned int n = windowSize;
        const unsigned int total = static_cast<unsigned int>(R) * static_cast<unsigned int>(S);
        unsigned int done = 0;
        std::vector<const T*> rows(static_cast<size_t>(w) * static_cast<size_t>(w));
        // Surveys of the input rows of every slice, for the windows of 3 x 3 x 3.
        const bool network = h == 1;
        std::vector<imaging::extremum::Survey<T>> surveys(network && !std::is_integral_v<T> ? S * R : 0);
        for (int k = 0; !surveys.empty() && k < S; ++k)
            for (int i = 0; i < R; ++i)
                surveys[static_cast<size_t>(k) * static_cast<size_t>(R) + static_cast<size_t>(i)].add(
                    volume[k][i].data(), C);
        for (int s = h; s < S - h; ++s) {
            const int front = s - h;
            for (int r = h; r < R - h; ++r) {
                const int top = r - h;
                for (int e = 0; e < w; ++e)
                    for (int d = 0; d < w; ++d)
                        rows[static_cast<size_t>(e * w + d)] = volume[front + e][top + d].data();
                T* out = slot(s, r);
                std::copy(volume[s][r].data(), volume[s][r].data() + C, out);
                // The last row takes the table, which the diagnostic print shows after a pass.
                bool clean = network && (s < S - h - 1 || r < R - h - 1);
                // The survey vector is empty for integers, so they must not enter this block; for
                // them clean keeps the value set above.
                if (clean && !std::is_integral_v<T>) {
                    imaging::extremum::Survey<T> window;
                    for (int e = 0; e < w; ++e)
                        for (int d = 0; d < w; ++d)
                            window |= surveys[static_cast<size_t>(front + e) * static_cast<size_t>(R) +
                                              static_cast<size_t>(top + d)];
                    clean = window.clean();
                }
                if (clean) {
                    networkRow<T, 3, 9, select27, std::size(select27)>(rows.data(), C, out);
                } else {
                    resetTable();
                    unsigned int j = 0;
                    // Each column now brings w * w items, one from every row of the window: with h
                    // = 1, column 0 fills items 1 to 9 and the first window ends at item 27.
                    for (int c = 0; c < w * 1; ++c)
                        for (size_t q = 0; q < rows.size(); ++q) replaceItem(++j, rows[q][c]);
                    out[h] = median();
                    for (int i = h + 1; i < C - h; ++i) {
                        if (j == n) j = 0;
                        for (size_t q = 0; q < rows.size(); ++q) replaceItem(++j, rows[q][i + h]);
                        out[i] = median();
                    }
                }
                this->notifyProgressed(++done, total);
            }
            // As with rows in a matrix, slice front is outside every later window and can take its
            // medians.
            if (front >= h) writeBack(front);
        }
        for (int s = std::max(h, S - 2 * h); s < S - h; ++s) writeBack(s);
    }
    this->notifyFinished("");
}

// Runs the passes through a separate filter with the same half size, each on the result of the one
// before. It relies on a new filter having an iteration count of 1, as apply would otherwise come
// back here. This object's own table is left untouched.
template <class T>
void MedianFilter<T>::iteratedApply(PixelMatrix<T>& matrix)
{
    MedianFilter<T> inner;
    inner.setHalfSize(getHalfSize());
    for (int i = 0; i < getNumIterations(); ++i) inner.apply(matrix);
}

template <class T>
void MedianFilter<T>::iteratedApply(VoxelMatrix<T>& volume)
{
    MedianFilter<T> inner;
    inner.setHalfSize(getHalfSize());
    for (int i = 0; i < getNumIterations(); ++i) inner.apply(volume);
}

// The two halves of a line are unrelated: the left shows the item and value at sorted position i,
// the right the position of item i.
template <class T>
void MedianFilter<T>::printSortTable() const
{
    const std::string dashes(42, '-');
    std::cout << dashes << std::endl << "Sort table            | Sort table indexes" << std::endl << dashes << std::endl;
    const long long w = 2LL * getHalfSize() + 1;
    // The size is converted to signed before subtracting, so an empty table gives -2 and prints no
    // lines. After a volume pass only the first w * w entries are shown.
    const long long lines = std::min<long long>(w * w, static_cast<long long>(sortTable.size()) - 2);
    for (long long i = 1; i <= lines; ++i) {
        const Entry& e = sortTable[static_cast<size_t>(i)];
        std::cout << "[" << std::setw(2) << i << "] " << std::setw(3) << e.item << std::setw(12) << e.value
                  << "  | [" << std::setw(2) << i << "] " << std::setw(3)
                  << sortTableIndexes[static_cast<int>(i)] << std::endl;
    }
}

// The member templates are defined in this source file, so the sample types that callers use must
// be instantiated here.
IMAGING_FOR_FILTER_TYPES(template, MedianFilter)
