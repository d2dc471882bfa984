/*
 * Stores a volume as an array of separately allocated PixelMatrix slices, which the volume owns
 * through a raw pointer. setSize is where that array is built; constructors and assignment go
 * through it, and releaseSlices frees it. Fills and scalar arithmetic walk the rows through
 * forEachRow, while sums and differences of two volumes are handed to the slices. The calibration
 * travels with assignment and swap but plays no part in comparison or in a change of size.
 */
#include "imaging/voxelmatrix.h"

#include <climits>
#include <iostream>
#include <memory>
#include <utility>

#include "foundation/exception.h"

// ---------------------------------------------------------------------------
// Storage and sizes

template <class T>
VoxelMatrix<T>::VoxelMatrix() : size1(0), size2(0), size3(0), slices(nullptr), numSlices(0)
{
}

template <class T>
VoxelMatrix<T>::VoxelMatrix(int s1, int s2, int s3) : VoxelMatrix()
{
    setSize(s1, s2, s3);
}

template <class T>
VoxelMatrix<T>::VoxelMatrix(const VoxelMatrix<T>& m) : VoxelMatrix()
{
    *this = m;
}

template <class T>
VoxelMatrix<T>::~VoxelMatrix()
{
    releaseSlices();
}

// Leaves size1 to size3 as they are, so a caller that goes on using the volume must set them
// itself, as setSize does.
template <class T>
void VoxelMatrix<T>::releaseSlices()
{
    delete[] slices;
    slices = nullptr;
    numSlices = 0;
}

// The same sizes return at once and keep the contents; any other size discards them, since nothing
// is copied over to the new slices.
template <class T>
void VoxelMatrix<T>::setSize(int s1, int s2, int s3)
{
    if (s1 == size1 && s2 == size2 && s3 == size3) return;
    // Raised before anything is released, so the volume keeps its old contents. For example, 2000
    // x 2000 x 600 is 2400000000 elements, above the 2147483647 an int can hold.
    if (s1 > 0 && s2 > 0 && s3 > 0 && static_cast<long long>(s1) * s2 * s3 > INT_MAX)
        raise<SizeError>("void VoxelMatrix<T>::setSize(const int, const int, const int)",
                         "Volume has more elements than an int can count");
    // Freeing the old slices before allocating the new ones keeps the two from occupying memory
    // together.
    releaseSlices();
    // A failed allocation leaves an empty 0 x 0 x 0 volume.
    size1 = size2 = size3 = 0;
    // Owns the new slices until each has its size; if an allocation throws in the loop, they are
    // freed on the way out.
    std::unique_ptr<PixelMatrix<T>[]> fresh;
    if (s3 > 0) {
        fresh.reset(new PixelMatrix<T>[s3]);
        for (int k = 0; k < s3; ++k) fresh[k].setSize(s1, s2);
    }
    slices = fresh.release();
    // The length of the array, never negative, while size3 records s3 as given. Walks over the
    // array therefore go by numSlices.
    numSlices = s3 > 0 ? s3 : 0;
    size1 = s1;
    size2 = s2;
    size3 = s3;
}

template <class T>
void VoxelMatrix<T>::setSize(const Vector<int>& sizes)
{
    setSize(sizes[0], sizes[1], sizes[2]);
}

template <class T>
Vector<int> VoxelMatrix<T>::getSize() const
{
    Vector<int> s(3u);
    s[0] = size1;
    s[1] = size2;
    s[2] = size3;
    return s;
}

// Dimensions count from 1 here, unlike the indices of the vector returned by getSize().
template <class T>
int VoxelMatrix<T>::getSize(int dim) const
{
    switch (dim) {
    case 1: return size1;
    case 2: return size2;
    case 3: return size3;
    default:
        raise<ValueError>("unsigned int VoxelMatrix<T>::getSize(...) const",
                          "Invalid argument value (neither 1, 2 or 3)");
    }
}

template <class T>
bool VoxelMatrix<T>::sameSizeAs(const VoxelMatrix<T>& m) const
{
    return size1 == m.size1 && size2 == m.size2 && size3 == m.size3;
}

// Volumes of equal size keep their slice array and only have its contents overwritten. The self
// test comes first because assignment to itself has nothing to do.
template <class T>
VoxelMatrix<T>& VoxelMatrix<T>::operator=(const VoxelMatrix<T>& m)
{
    if (&m == this) return *this;
    setSize(m.size1, m.size2, m.size3);
    // The smaller count keeps the loop inside both arrays.
    const int count = numSlices < m.numSlices ? numSlices : m.numSlices;
    for (int k = 0; k < count; ++k) slices[k] = m.slices[k];
    voxelCalibration = m.voxelCalibration;
    return *this;
}

// Exchanges pointers and sizes without copying an element, so the cost does not depend on the
// volume. A reference to a slice stays valid but belongs to the other volume afterwards.
template <class T>
void VoxelMatrix<T>::swap(VoxelMatrix<T>& m)
{
    std::swap(size1, m.size1);
    std::swap(size2, m.size2);
    std::swap(size3, m.size3);
    std::swap(slices, m.slices);
    std::swap(numSlices, m.numSlices);
    std::swap(voxelCalibration, m.voxelCalibration);
}

// Compares sizes and elements, not calibrations. For the reals a NaN differs from itself, so a
// volume holding one is unequal to its copy, yet equal to itself through the address test.
template <class T>
bool VoxelMatrix<T>::operator==(const VoxelMatrix<T>& m) const
{
    if (&m == this) return true;
    if (!sameSizeAs(m) || numSlices != m.numSlices) return false;
    for (int k = 0; k < numSlices; ++k) {
        const PixelMatrix<T>& a = slices[k];
        const PixelMatrix<T>& b = m.slices[k];
        // Checked per slice, and per row below, so that the pointer loop cannot run past the
        // shorter of two rows.
        if (a.getSize1() != b.getSize1() || a.getSize2() != b.getSize2()) return false;
        for (int i = 0; i < a.getSize1(); ++i) {
            const int n = a[i].getSize();
            if (b[i].getSize() != n) return false;
            const T* x = a[i].data();
            const T* y = b[i].data();
            for (int j = 0; j < n; ++j)
                if (!(x[j] == y[j])) return false;
        }
    }
    return true;
}

template <class T>
bool VoxelMatrix<T>::operator!=(const VoxelMatrix<T>& m) const
{
    return !(*this == m);
}

// ---------------------------------------------------------------------------
// Walks over every element: slice by slice, each slice's own rows and row lengths,
// one row pointer per row.

namespace {

// Calls f once per row with a pointer and a length, so the loop over the elements stays inside f.
// Without slices f is not called.
template <class T, class F>
void forEachRow(PixelMatrix<T>* slices, int numSlices, F f)
{
    for (int k = 0; k < numSlices; ++k) {
        PixelMatrix<T>& s = slices[k];
        const int rows = s.getSize1();
        for (int i = 0; i < rows; ++i) {
            Vector<T>& row = s[i];
            f(row.data(), row.getSize());
        }
    }
}

}  // namespace

template <class T>
void VoxelMatrix<T>::fill(const T& v)
{
    const T x = v;
    forEachRow(slices, numSlices, [x](T* row, int n) {
        for (int j = 0; j < n; ++j) row[j] = x;
    });
}

template <class T>
void VoxelMatrix<T>::setZeros()
{
    fill(T(0));
}

template <class T>
void VoxelMatrix<T>::setOnes()
{
    fill(T(1));
}

template <class T>
void VoxelMatrix<T>::apply(T (*f)(T))
{
    forEachRow(slices, numSlices, [f](T* row, int n) {
        for (int j = 0; j < n; ++j) row[j] = f(row[j]);
    });
}

template <class T>
void VoxelMatrix<T>::reverse()
{
    // Stops before the middle: of 5 slices, 0 swaps with 4 and 1 with 3, and 2 stays. The
    // qualified call uses the swap of the Matrix base.
    for (int k = 0; k < numSlices - 1 - k; ++k) slices[k].Matrix<T>::swap(slices[numSlices - 1 - k]);
}

template <class T>
void VoxelMatrix<T>::operator+=(const T& v)
{
    // The copy matters when v refers to an element of this volume. If the first voxel is 5 and is
    // passed as v, it becomes 10, and without the copy the following voxels would get 10 added
    // instead of 5. The other scalar operators copy for the same reason.
    const T x = v;
    forEachRow(slices, numSlices, [x](T* row, int n) {
        for (int j = 0; j < n; ++j) row[j] = vorla::add(row[j], x);
    });
}

template <class T>
void VoxelMatrix<T>::operator-=(const T& v)
{
    const T x = v;
    forEachRow(slices, numSlices, [x](T* row, int n) {
        for (int j = 0; j < n; ++j) row[j] = vorla::sub(row[j], x);
    });
}

template <class T>
void VoxelMatrix<T>::operator*=(const T& v)
{
    const T x = v;
    forEachRow(slices, numSlices, [x](T* row, int n) {
        for (int j = 0; j < n; ++j) row[j] = vorla::mul(row[j], x);
    });
}

template <class T>
void VoxelMatrix<T>::operator/=(const T& v)
{
    const T x = v;
    forEachRow(slices, numSlices, [x](T* row, int n) {
        for (int j = 0; j < n; ++j) row[j] = vorla::div(row[j], x);
    });
}

// The sizes are compared before the first slice changes, so a mismatch leaves this volume
// untouched.
template <class T>
void VoxelMatrix<T>::operator+=(const VoxelMatrix<T>& m)
{
    if (!sameSizeAs(m))
        raise<SizeError>("void VoxelMatrix<T>::operator+=(const VoxelMatrix&)",
                         "This matrix and matrix argument differ in size");
    const int count = numSlices < m.numSlices ? numSlices : m.numSlices;
    for (int k = 0; k < count; ++k) slices[k] += m.slices[k];
}

template <class T>
void VoxelMatrix<T>::operator-=(const VoxelMatrix<T>& m)
{
    if (!sameSizeAs(m))
        raise<SizeError>("void VoxelMatrix<T>::operator-=(const VoxelMatrix&)",
                         "This matrix and matrix argument differ in size");
    const int count = numSlices < m.numSlices ? numSlices : m.numSlices;
    for (int k = 0; k < count; ++k) slices[k] -= m.slices[k];
}

// Multiplies element by element, not as a matrix product of the slices. Unlike the sum and the
// difference it loops by size1, size2 and size3, so each slice must really have those sizes.
// Passing the volume itself squares each element.
template <class T>
void VoxelMatrix<T>::operator*=(const VoxelMatrix<T>& m)
{
    if (!sameSizeAs(m))
        raise<SizeError>("void VoxelMatrix<T>::operator*=(const VoxelMatrix&)",
                         "This matrix and matrix argument differ in size");
    for (int k = 0; k < size3; ++k)
        for (int i = 0; i < size1; ++i) {
            T* row = slices[k][i].data();
            const T* other = m.slices[k][i].data();
            for (int j = 0; j < size2; ++j) row[j] = vorla::mul(row[j], other[j]);
        }
}

template <class T>
void VoxelMatrix<T>::print(const std::string& title) const
{
    if (!title.empty()) std::cout << title << std::endl;
    // A volume without slices prints its title at most.
    for (int k = 0; k < numSlices; ++k) {
        std::cout << "-- Plane " << k << std::endl;
        slices[k].print("", std::cout);
    }
}

IMAGING_FOR_VOXEL_TYPES(template, VoxelMatrix)
