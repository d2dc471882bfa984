#ifndef IMAGING_MORPHOLOGYPASSES_H
#define IMAGING_MORPHOLOGYPASSES_H

// Internal to voxelmatrixerosion.cpp and voxelmatrixdilatation.cpp: the bordered
// work volume and the row-wise evaluation of grey-level erosion and dilatation by
// a non-flat structuring element.

#include <type_traits>
#include <vector>

#include "foundation/exception.h"
#include "foundation/progresssubject.h"
#include "imaging/voxelmatrix.h"
#include "linalg/vorlavector.h"

namespace imaging::morphology {

// a - b and a + b in T, wrapping modulo 2^n for the integer types (int through
// unsigned arithmetic, the 16-bit types through the modular conversion).
template <class T>
inline T minus(T a, T b)
{
    if constexpr (std::is_same_v<T, int>)
        return static_cast<T>(static_cast<unsigned int>(a) - static_cast<unsigned int>(b));
    else
        return static_cast<T>(a - b);
}

template <class T>
inline T plus(T a, T b)
{
    if constexpr (std::is_same_v<T, int>)
        return static_cast<T>(static_cast<unsigned int>(a) + static_cast<unsigned int>(b));
    else
        return static_cast<T>(a + b);
}

// The contiguous bordered copy: slice-major, row-major, rows of w2 samples.
template <class T>
struct WorkVolume {
    std::vector<T> data;
    int w1 = 0, w2 = 0, w3 = 0;

    const T& at(int i, int j, int k) const
    {
        return data[(static_cast<std::size_t>(k) * w1 + i) * w2 + j];
    }
    void release()
    {
        std::vector<T>().swap(data);
        w1 = w2 = w3 = 0;
    }
};

template <class T>
void checkElement(const VoxelMatrix<T>& element, const char* where)
{
    if (element.getSize().sum() == 0) raise<SizeError>(where, "Empty structuring element");
    if (element.getSize1() % 2 == 0 || element.getSize2() % 2 == 0 || element.getSize3() % 2 == 0)
        raise<SizeError>(where, "Structuring element with even size(s)");
}

// One candidate of the extreme; strict, so ties and NaN keep the running value.
struct Erode {
    template <class T>
    static T pick(T m, T w, T e)
    {
        const T x = minus(w, e);
        return x < m ? x : m;
    }
};

struct Dilate {
    template <class T>
    static T pick(T m, T w, T e)
    {
        const T x = plus(w, e);
        return x > m ? x : m;
    }
};

// The extreme at volume voxel (i, j, k), element voxels in row, column, slice order.
template <class Op, class T>
T localExtreme(const WorkVolume<T>& work, const VoxelMatrix<T>& element, T border, int i, int j, int k)
{
    T m = border;
    for (int a = 0; a < element.getSize1(); ++a)
        for (int b = 0; b < element.getSize2(); ++b)
            for (int c = 0; c < element.getSize3(); ++c) m = Op::pick(m, work.at(i + a, j + b, k + c), element(a, b, c));
    return m;
}

template <class Op, class T>
void run(VoxelMatrix<T>& volume, const VoxelMatrix<T>& element, WorkVolume<T>& work, T border,
         ProgressSubject& subject, const char* where)
{
    const int e1 = element.getSize1(), e2 = element.getSize2(), e3 = element.getSize3();
    if (e1 + e2 + e3 == 0) raise<ProgramError>(where, "No structuring element set");
    const int s1 = volume.getSize1(), s2 = volume.getSize2(), s3 = volume.getSize3();
    const int r1 = (e1 - 1) / 2, r2 = (e2 - 1) / 2, r3 = (e3 - 1) / 2;
    const unsigned int total = static_cast<unsigned int>(s1) * static_cast<unsigned int>(s2);

    subject.notifyStarted("");
    work.w1 = s1 + e1 - 1;
    work.w2 = s2 + e2 - 1;
    work.w3 = s3 + e3 - 1;
    work.data.assign(static_cast<std::size_t>(work.w1) * work.w2 * work.w3, border);
    for (int k = 0; k < s3; ++k)
        for (int i = 0; i < s1; ++i) {
            const T* src = volume[k][i].data();
            T* dst = work.data.data() + (static_cast<std::size_t>(k + r3) * work.w1 + i + r1) * work.w2 + r2;
            for (int j = 0; j < s2; ++j) dst[j] = src[j];
        }

    // The element in row, column, slice order, as the candidates are taken.
    std::vector<T> values;
    std::vector<std::size_t> offsets;
    for (int a = 0; a < e1; ++a)
        for (int b = 0; b < e2; ++b)
            for (int c = 0; c < e3; ++c) {
                values.push_back(element(a, b, c));
                offsets.push_back((static_cast<std::size_t>(c) * work.w1 + a) * work.w2 + b);
            }
    const std::size_t count = values.size();

    for (int i = 0; i < s1; ++i) {
        for (int k = 0; k < s3; ++k) {
            T* out = volume[k][i].data();
            const T* base = work.data.data() + (static_cast<std::size_t>(k) * work.w1 + i) * work.w2;
            for (int j = 0; j < s2; ++j) out[j] = border;
            for (std::size_t n = 0; n < count; ++n) {
                const T* src = base + offsets[n];
                const T e = values[n];
                for (int j = 0; j < s2; ++j) out[j] = Op::pick(out[j], src[j], e);
            }
        }
        for (int j = 0; j < s2; ++j)
            subject.notifyProgressed(static_cast<unsigned int>(i) * static_cast<unsigned int>(s2) + j + 1, total);
    }
    subject.notifyFinished("");
    work.release();
}

}  // namespace imaging::morphology

#endif
