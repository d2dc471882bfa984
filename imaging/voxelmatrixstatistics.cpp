/*
 * Reduces, cuts, flattens and converts voxel matrices held in memory. The projections min, max and
 * sum share project and differ only in the fold they pass, while range and the histograms combine
 * the results of the PixelMatrix slices. copy and paste check their bounds in 64-bit arithmetic
 * before touching elements. Apart from paste, which writes into this matrix, the functions leave
 * it unchanged and return a new object.
 */
#include "imaging/voxelmatrix.h"

#include <climits>

#include "foundation/exception.h"

// ---------------------------------------------------------------------------
// Projections along the slices: slice 0 starts every accumulator, then each later
// slice is folded in row by row, so each element keeps its order of accumulation.

namespace {

template <class T, class F>
PixelMatrix<T> project(const PixelMatrix<T>* slices, int size1, int size2, int size3, const char* where, F fold)
{
    // Refused because slice 0 seeds the result, and an empty volume has no element to start from.
    if (size1 <= 0 || size2 <= 0 || size3 <= 0) raise<SizeError>(where, "This matrix is empty");
    PixelMatrix<T> result(size1, size2);
    for (int i = 0; i < size1; ++i) {
        const T* source = slices[0][i].data();
        T* target = result[i].data();
        for (int j = 0; j < size2; ++j) target[j] = source[j];
    }
    for (int k = 1; k < size3; ++k)
        for (int i = 0; i < size1; ++i) {
            const T* source = slices[k][i].data();
            T* target = result[i].data();
            for (int j = 0; j < size2; ++j) target[j] = fold(target[j], source[j]);
        }
    return result;
}

}  // namespace

// A NaN compares false, so one in a later slice is passed over, while one in slice 0 stays in the
// result. max behaves alike.
template <class T>
PixelMatrix<T> VoxelMatrix<T>::min() const
{
    return project(slices, size1, size2, size3, "PixelMatrix<T> VoxelMatrix<T>::min() const",
                   [](T a, T x) { return x < a ? x : a; });
}

template <class T>
PixelMatrix<T> VoxelMatrix<T>::max() const
{
    return project(slices, size1, size2, size3, "PixelMatrix<T> VoxelMatrix<T>::max() const",
                   [](T a, T x) { return x > a ? x : a; });
}

// The running sum is stored in T itself, not in a wider type.
template <class T>
PixelMatrix<T> VoxelMatrix<T>::sum() const
{
    return project(slices, size1, size2, size3, "PixelMatrix<T> VoxelMatrix<T>::sum() const",
                   [](T a, T x) { return vorla::add(a, x); });
}

// ---------------------------------------------------------------------------
// Range and histograms

template <class T>
Vector<T> VoxelMatrix<T>::range() const
{
    if (size1 <= 0 || size2 <= 0 || size3 <= 0)
        raise<SizeError>("Vector<T> VoxelMatrix<T>::range() const", "This matrix is empty.");
    // Element 0 is the minimum and element 1 the maximum. Slices with ranges 2 to 9 and 0 to 5
    // give 0 to 9.
    Vector<T> result = slices[0].range();
    for (int k = 1; k < size3; ++k) {
        const Vector<T> r = slices[k].range();
        if (r[0] < result[0]) result[0] = r[0];
        if (r[1] > result[1]) result[1] = r[1];
    }
    return result;
}

template <class T>
Vector<unsigned int> VoxelMatrix<T>::histogram(T origin, T width, unsigned int n) const
{
    Vector<unsigned int> counts(n);
    // The slice histograms are added onto these counts, so they must start at zero; a matrix
    // without slices returns n zeros.
    counts.setZeros();
    for (int k = 0; k < numSlices; ++k) counts += slices[k].histogram(origin, width, n);
    return counts;
}

template <class T>
Vector<unsigned int> VoxelMatrix<T>::histogram(T origin, T width, unsigned int n, const VoxelMatrix<T>& mask) const
{
    // The slice counts are compared as well as the sizes, because the loop indexes mask.slices by
    // this matrix's count.
    if (!sameSizeAs(mask) || mask.numSlices != numSlices)
        raise<SizeError>("Vectorui VoxelMatrix<T>::histogram(...)", "Incompatible mask size");
    Vector<unsigned int> counts(n);
    counts.setZeros();
    for (int k = 0; k < numSlices; ++k) counts += slices[k].histogram(origin, width, n, mask.slices[k]);
    return counts;
}

// ---------------------------------------------------------------------------
// Sub-volumes, pasting and flattening

template <class T>
VoxelMatrix<T> VoxelMatrix<T>::copy(int i0, int i1, int j0, int j1, int k0, int k1) const
{
    const char* where = "VoxelMatrix<T> VoxelMatrix<T>::copy(...) const";
    // Bounds are inclusive: 2 to 5 gives 4 rows. The difference is taken in 64 bits so that
    // extreme bounds cannot overflow an int. An extent of 0 or less, as for 3 to 2, skips the
    // bounds check of its axis.
    const long long e1 = static_cast<long long>(i1) - i0 + 1;
    const long long e2 = static_cast<long long>(j1) - j0 + 1;
    const long long e3 = static_cast<long long>(k1) - k0 + 1;
    // Bounds outside the volume would read outside its storage.
    const bool inside = (e1 <= 0 || (i0 >= 0 && i1 < size1)) && (e2 <= 0 || (j0 >= 0 && j1 < size2)) &&
                        (e3 <= 0 || (k0 >= 0 && k1 < size3));
    if (!inside) raise<SizeError>(where, "Block bounds outside the matrix");
    VoxelMatrix<T> result;
    result.setSize(static_cast<int>(e1), static_cast<int>(e2), static_cast<int>(e3));
    for (int k = 0; k < result.size3; ++k) {
        PixelMatrix<T>& target = result.slices[k];
        const PixelMatrix<T>& source = slices[k0 + k];
        for (int i = 0; i < result.size1; ++i) {
            const T* from = source[i0 + i].data() + j0;
            T* to = target[i].data();
            for (int j = 0; j < result.size2; ++j) to[j] = from[j];
        }
    }
    // The voxels are copied one for one, so their physical size still holds.
    result.voxelCalibration = voxelCalibration;
    return result;
}

template <class T>
void VoxelMatrix<T>::paste(int i, int j, int k, const VoxelMatrix<T>& block)
{
    // A block without slices is accepted at any position, even one outside the matrix.
    if (block.size3 <= 0) return;
    // Widened before adding, so that a position near the int limit cannot wrap round and pass. A
    // block of 3 rows at i = 2 needs size1 of at least 5.
    if (i < 0 || j < 0 || k < 0 || static_cast<long long>(i) + block.size1 > size1 ||
        static_cast<long long>(j) + block.size2 > size2 || static_cast<long long>(k) + block.size3 > size3)
        raise<SizeError>("void Matrix<T>::paste(...)", "Cannot paste block at specified position");
    // A matrix pasted into itself passes the check above only at position 0, 0, 0, where nothing
    // would change.
    if (&block == this) return;
    for (int s = 0; s < block.size3; ++s) slices[k + s].paste(i, j, block.slices[s]);
}

template <class T>
Vector<T> VoxelMatrix<T>::cat() const
{
    const bool empty = size1 <= 0 || size2 <= 0 || size3 <= 0;
    const int plane = empty ? 0 : size1 * size2;
    Vector<T> result(empty ? 0u : static_cast<unsigned int>(plane) * static_cast<unsigned int>(size3));
    if (empty) return result;
    // Columns vary fastest and slices slowest: element (i, j, k) lands at (k * size1 + i) * size2
    // + j. In a 2 x 3 x 2 volume (1, 2, 1) goes to (1 * 2 + 1) * 3 + 2 = 11, the last place.
    T* out = result.data();
    for (int k = 0; k < size3; ++k)
        for (int i = 0; i < size1; ++i) {
            const T* row = slices[k][i].data();
            for (int j = 0; j < size2; ++j) *out++ = row[j];
        }
    return result;
}

// ---------------------------------------------------------------------------
// Type conversion: reals truncate toward zero, into unsigned char through int and
// its low eight bits; NaN and values beyond int take the one defined result of
// vorla::truncTo.

template <class T>
template <class U>
    requires imaging::offersConversion<T, U>
VoxelMatrix<U> VoxelMatrix<T>::toType() const
{
    // VoxelMatrix<U> is a different class with its own private members, so the result is reached
    // through its public functions.
    VoxelMatrix<U> result;
    result.setSize(size1, size2, size3);
    result.setVoxelCalibration(voxelCalibration);
    for (int k = 0; k < numSlices && k < result.getSize3(); ++k)
        for (int i = 0; i < size1; ++i) {
            const T* from = slices[k][i].data();
            U* to = result[k][i].data();
            for (int j = 0; j < size2; ++j) {
                // A plain cast of a real beyond the integer's range is undefined in C++, hence
                // truncTo. The other pairs can be cast: int 300 becomes unsigned char 44, its low
                // eight bits.
                if constexpr (std::is_floating_point_v<T> && !std::is_floating_point_v<U>)
                    to[j] = vorla::truncTo<U>(from[j]);
                else
                    to[j] = static_cast<U>(from[j]);
            }
        }
    return result;
}

// Instantiating the class does not instantiate its member template toType, so the conversion pairs
// are listed separately after it.
IMAGING_FOR_VOXEL_TYPES(template, VoxelMatrix)
IMAGING_VOXEL_CONVERSIONS(template)
