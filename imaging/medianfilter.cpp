#include "imaging/medianfilter.h"

#include <iomanip>
#include <iostream>
#include <limits>

#include "foundation/exception.h"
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

}  // namespace

template <class T>
MedianFilter<T>::MedianFilter() : windowSize(0)
{
}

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

template <class T>
MedianFilter<T>& MedianFilter<T>::operator=(const MedianFilter<T>& other)
{
    NeighbourhoodFilter::operator=(other);
    IteratedFilter::operator=(other);
    return *this;
}

template <class T>
MedianFilter<T>::~MedianFilter() = default;

template <class T>
void MedianFilter<T>::setupTable(long long n)
{
    if (n + 2 > static_cast<long long>(std::numeric_limits<int>::max()))
        raise<SizeError>("void MedianFilter<T>::setupTable(long long)", "The median window is too large");
    windowSize = static_cast<unsigned int>(n);
    sortTable.assign(static_cast<size_t>(n + 2), Entry{T(0), 0u});
    sortTableIndexes.setSize(static_cast<int>(n + 2));
}

template <class T>
void MedianFilter<T>::setup2DCase()
{
    const long long w = 2LL * getHalfSize() + 1;
    setupTable(w * w);
}

template <class T>
void MedianFilter<T>::setup3DCase()
{
    const long long w = 2LL * getHalfSize() + 1;
    setupTable(w * w * w);
}

template <class T>
void MedianFilter<T>::resetTable() const
{
    const unsigned int n = windowSize;
    sortTable[0] = Entry{lowSentinel<T>(), 0u};
    for (unsigned int p = 1; p <= n + 1; ++p) sortTable[p] = Entry{highSentinel<T>(), 0u};
    for (unsigned int k = 0; k <= n + 1; ++k) sortTableIndexes[static_cast<int>(k)] = k;
}

template <class T>
void MedianFilter<T>::replaceItem(unsigned int k, T x) const
{
    Entry* t = sortTable.data();
    unsigned int* index = sortTableIndexes.data();
    unsigned int p = index[k];
    bool moved = false;
    while (x > t[p + 1].value) {
        t[p] = t[p + 1];
        index[t[p].item] = p;
        ++p;
        moved = true;
    }
    if (!moved)
        while (t[p - 1].value > x) {
            t[p] = t[p - 1];
            index[t[p].item] = p;
            --p;
        }
    t[p] = Entry{x, k};
    index[k] = p;
}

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
    if (h >= 0) setup2DCase();
    PixelMatrix<T> copy(matrix);
    this->notifyStarted("");
    // A negative half size, or too few rows or columns, leaves no output position.
    if (h >= 0 && R >= 2 * h + 1 && C >= 2 * h + 1) {
        const int w = 2 * h + 1;
        const unsigned int n = windowSize;
        std::vector<const T*> rows(static_cast<size_t>(w));
        for (int r = h; r < R - h; ++r) {
            const int top = r - h;
            for (int d = 0; d < w; ++d) rows[static_cast<size_t>(d)] = matrix[top + d].data();
            resetTable();
            unsigned int j = 0;
            for (int c = 0; c < w; ++c)
                for (int d = 0; d < w; ++d) replaceItem(++j, rows[static_cast<size_t>(d)][c]);
            T* out = copy[r].data();
            out[h] = median();
            for (int i = h + 1; i < C - h; ++i) {
                if (j == n) j = 0;
                for (int d = 0; d < w; ++d) replaceItem(++j, rows[static_cast<size_t>(d)][i + h]);
                out[i] = median();
            }
            this->notifyProgressed(static_cast<unsigned int>(top + 1), static_cast<unsigned int>(R - 2 * h));
        }
    }
    this->notifyFinished("");
    matrix.Matrix<T>::swap(copy);
}

template <class T>
void MedianFilter<T>::standardApply(VoxelMatrix<T>& volume)
{
    const int h = getHalfSize();
    const int R = volume.getSize1();
    const int C = volume.getSize2();
    const int S = volume.getSize3();
    if (h >= 0) setup3DCase();
    VoxelMatrix<T> copy(volume);
    this->notifyStarted("");
    if (h >= 0 && R >= 2 * h + 1 && C >= 2 * h + 1 && S >= 2 * h + 1) {
        const int w = 2 * h + 1;
        const unsigned int n = windowSize;
        const unsigned int total = static_cast<unsigned int>(R) * static_cast<unsigned int>(S);
        unsigned int done = 0;
        std::vector<const T*> rows(static_cast<size_t>(w) * static_cast<size_t>(w));
        for (int s = h; s < S - h; ++s) {
            const int front = s - h;
            for (int r = h; r < R - h; ++r) {
                const int top = r - h;
                for (int e = 0; e < w; ++e)
                    for (int d = 0; d < w; ++d)
                        rows[static_cast<size_t>(e * w + d)] = volume[front + e][top + d].data();
                resetTable();
                unsigned int j = 0;
                for (int c = 0; c < w * 1; ++c)
                    for (size_t q = 0; q < rows.size(); ++q) replaceItem(++j, rows[q][c]);
                T* out = copy[s][r].data();
                out[h] = median();
                for (int i = h + 1; i < C - h; ++i) {
                    if (j == n) j = 0;
                    for (size_t q = 0; q < rows.size(); ++q) replaceItem(++j, rows[q][i + h]);
                    out[i] = median();
                }
                this->notifyProgressed(++done, total);
            }
        }
    }
    volume.swap(copy);
    this->notifyFinished("");
}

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

template <class T>
void MedianFilter<T>::printSortTable() const
{
    const std::string dashes(42, '-');
    std::cout << dashes << std::endl << "Sort table            | Sort table indexes" << std::endl << dashes << std::endl;
    const long long w = 2LL * getHalfSize() + 1;
    const long long lines = std::min<long long>(w * w, static_cast<long long>(sortTable.size()) - 2);
    for (long long i = 1; i <= lines; ++i) {
        const Entry& e = sortTable[static_cast<size_t>(i)];
        std::cout << "[" << std::setw(2) << i << "] " << std::setw(3) << e.item << std::setw(12) << e.value
                  << "  | [" << std::setw(2) << i << "] " << std::setw(3)
                  << sortTableIndexes[static_cast<int>(i)] << std::endl;
    }
}

IMAGING_FOR_FILTER_TYPES(template, MedianFilter)
