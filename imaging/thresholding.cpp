#include "imaging/thresholding.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "imaging/boundarytrace.h"
#include "imaging/pixelmatrix.h"
#include "imaging/voxelmatrix.h"

namespace {

// The element-wise loops are built for AVX2 as well, chosen when the processor has
// it; comparisons and bit masks give the same results on either.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define IMAGING_THRESHOLD_LANES __attribute__((target_clones("avx2", "default")))
#else
#define IMAGING_THRESHOLD_LANES
#endif

// Unsigned integers of the size of float and double, for the select as bit masks.
template <class T>
using BitsOf = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;

template <class T>
constexpr bool selectsByMask = std::is_floating_point_v<T> && (sizeof(T) == 4 || sizeof(T) == 8);

// One row in place: a single comparison and a store per element. For float and
// double the comparison becomes a mask of all ones or zeros that picks the bits of
// low or high, so the row compiles to compares, ands and ors.
template <class T>
IMAGING_THRESHOLD_LANES void binariseRow(T* __restrict row, int n, T threshold, T low, T high)
{
    if constexpr (selectsByMask<T>) {
        using U = BitsOf<T>;
        U lowBits, highBits;
        std::memcpy(&lowBits, &low, sizeof(U));
        std::memcpy(&highBits, &high, sizeof(U));
        const U flip = lowBits ^ highBits;
        for (int j = 0; j < n; ++j) {
            const U below = U(0) - static_cast<U>(row[j] < threshold);
            const U bits = highBits ^ (flip & below);
            std::memcpy(row + j, &bits, sizeof(U));
        }
    } else {
        for (int j = 0; j < n; ++j) row[j] = row[j] < threshold ? low : high;
    }
}

template <class T>
void maskRow(T* row, int n, T value, T set, T unset)
{
    for (int j = 0; j < n; ++j) row[j] = row[j] == value ? set : unset;
}

}  // namespace

template <class T>
Thresholding<T>::Thresholding() : threshold(0), foreground(255), background(0), above_(true)
{
}

template <class T>
Thresholding<T>::~Thresholding() = default;

template <class T>
void Thresholding<T>::apply(PixelMatrix<T>& m)
{
    const T low = above_ ? background : foreground;
    const T high = above_ ? foreground : background;
    const T t = threshold;
    const int rows = m.getSize1();
    const int columns = m.getSize2();
    this->notifyStarted("");
    for (int r = 0; r < rows; ++r) {
        if (columns > 0) binariseRow(m[r].data(), columns, t, low, high);
        this->notifyProgressed(static_cast<unsigned int>(r + 1), static_cast<unsigned int>(rows));
    }
    this->notifyFinished("");
}

template <class T>
void Thresholding<T>::apply(VoxelMatrix<T>& m)
{
    const T low = above_ ? background : foreground;
    const T high = above_ ? foreground : background;
    const T t = threshold;
    const int size1 = m.getSize1();
    const int size2 = m.getSize2();
    const int size3 = m.getSize3();
    this->notifyStarted("");
    // Row index outermost; the rows of every slice are contiguous.
    for (int i = 0; i < size1; ++i) {
        if (size2 > 0)
            for (int k = 0; k < size3; ++k) binariseRow(m[k][i].data(), size2, t, low, high);
        this->notifyProgressed(static_cast<unsigned int>(i + 1), static_cast<unsigned int>(size1));
    }
    this->notifyFinished("");
}

template <class T>
void Thresholding<T>::levelSetMask(PixelMatrix<T>& m, T value)
{
    const int rows = m.getSize1();
    const int columns = m.getSize2();
    if (columns <= 0) return;
    for (int r = 0; r < rows; ++r) maskRow(m[r].data(), columns, value, foreground, background);
}

template <class T>
void Thresholding<T>::levelSetMask(VoxelMatrix<T>& m, T value)
{
    if (m.getSize1() <= 0 || m.getSize2() <= 0) return;
    for (int k = 0; k < m.getSize3(); ++k) levelSetMask(m[k], value);
}

template <class T>
void Thresholding<T>::contours(PixelMatrix<T>& m) const
{
    const int rows = m.getSize1();
    const int columns = m.getSize2();
    if (rows < 3 || columns < 3) return;
    const T fg = foreground;
    // The original values of the row above and of the current row; the row below
    // is still untouched when the current one is processed.
    std::vector<T> above(m[0].data(), m[0].data() + columns);
    std::vector<T> current(static_cast<std::size_t>(columns));
    for (int i = 1; i < rows - 1; ++i) {
        T* row = m[i].data();
        const T* below = m[i + 1].data();
        current.assign(row, row + columns);
        for (int j = 1; j < columns - 1; ++j) {
            bool inner = true;
            for (int d = -1; d <= 1 && inner; ++d)
                inner = above[j + d] == fg && current[j + d] == fg && below[j + d] == fg;
            if (inner) row[j] = background;
        }
        above.swap(current);
    }
}

template <class T>
void Thresholding<T>::extractCurve(Curve<int>& curve, int i, int j, const PixelMatrix<T>& m, int tolerance) const
{
    if (!m.contains(i, j))
        raise<UsageError>("void Thresholding<T>::extractCurve(Curve<int>&, int, int, const PixelMatrix<T>&, int) const",
                          "The start pixel lies outside the matrix");
    const int rows = m.getSize1();
    const int columns = m.getSize2();
    const T fg = foreground;
    auto isSet = [&](int r, int c) { return r >= 0 && r < rows && c >= 0 && c < columns && m[r][c] == fg; };
    boundarytrace::follow(i, j, columns, isSet, boundarytrace::Recorder(curve, i, j, tolerance));
}

template class Thresholding<int>;
template class Thresholding<float>;
template class Thresholding<double>;
template class Thresholding<long double>;
