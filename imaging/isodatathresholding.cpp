/*
 * Finds a threshold by the isodata iteration and binarises a matrix with it. The matrix is reduced
 * to a histogram, the iteration works on bin indexes alone, and binEdge() turns the resulting bin
 * back into an element value. The histogram and binEdge() must use the same first, width and
 * count, so setBins() belongs before the threshold is computed.
 */
#include "imaging/isodatathresholding.h"

#include <cstdint>
#include <type_traits>

#include "foundation/exception.h"
#include "imaging/pixelmatrix.h"
#include "imaging/voxelmatrix.h"
#include "linalg/vorlavector.h"

template <class T>
IsodataThresholding<T>::IsodataThresholding() : first(std::is_integral_v<T> ? T(0) : T(-0.5)), width(1), count(256)
{
}

template <class T>
IsodataThresholding<T>::~IsodataThresholding() = default;

template <class T>
void IsodataThresholding<T>::setBins(const T& f, const T& w, unsigned int n)
{
    first = f;
    width = w;
    count = n;
}

template <class T>
unsigned int IsodataThresholding<T>::computeThreshold(const Vector<unsigned int>& h) const
{
    const long long n = h.getSize();
    long long j = 0;
    while (j < n && h[static_cast<int>(j)] == 0) ++j;
    if (j >= n) return 0;
    // Needs no lower bound: bin j is occupied, so the search stops there at the latest.
    long long i = n - 1;
    while (h[static_cast<int>(i)] == 0) --i;
    if (i == j) return static_cast<unsigned int>(j);

    // Keeps t in j + 1 to i. Bin j then falls in the lower class and bin i in the upper one, so
    // neither n1 nor n2 is 0 in the divisions below.
    auto clamp = [i, j](long long t) { return t < j + 1 ? j + 1 : (t > i ? i : t); };
    long long t = clamp((i + j) / 2);
    // The sums are 64-bit, so that large counts cannot wrap.
    for (long long step = 0; step < n; ++step) {
        std::uint64_t n1 = 0;
        std::uint64_t n2 = 0;
        double s1 = 0.0;
        double s2 = 0.0;
        for (long long k = j; k < t; ++k) {
            const std::uint64_t c = h[static_cast<int>(k)];
            n1 += c;
            // The product is formed in 64 bits: a bin index below 2^31 times a 32-bit count fits.
            s1 += static_cast<double>(static_cast<std::uint64_t>(k) * c);
        }
        for (long long k = t; k <= i; ++k) {
            const std::uint64_t c = h[static_cast<int>(k)];
            n2 += c;
            s2 += static_cast<double>(static_cast<std::uint64_t>(k) * c);
        }
        const double m1 = s1 / static_cast<double>(n1);
        const double m2 = s2 / static_cast<double>(n2);
        const long long next = clamp(static_cast<long long>(0.5 * (m1 + m2)));
        if (next == t) return static_cast<unsigned int>(t);
        t = next;
    }
    raise<MathError>("unsigned int IsodataThresholding<T>::computeThreshold(const Vector<unsigned int>&) const",
                     "The isodata iteration does not settle");
}

// With the default bins, bin 128 gives 128 for int and 127.5 for the real types.
template <class T>
T IsodataThresholding<T>::binEdge(unsigned int bin) const
{
    if constexpr (std::is_integral_v<T>) {
        // Wraps like the unsigned arithmetic it is computed in.
        using U = std::make_unsigned_t<T>;
        return static_cast<T>(static_cast<U>(first) + static_cast<U>(bin) * static_cast<U>(width));
    } else {
        return first + static_cast<T>(bin) * width;
    }
}

template <class T>
T IsodataThresholding<T>::computeThreshold(const PixelMatrix<T>& m) const
{
    return binEdge(computeThreshold(m.histogram(first, width, count)));
}

template <class T>
T IsodataThresholding<T>::computeThreshold(const VoxelMatrix<T>& m) const
{
    return binEdge(computeThreshold(m.histogram(first, width, count)));
}

template <class T>
void IsodataThresholding<T>::apply(PixelMatrix<T>& m)
{
    // The threshold is stored in the base class and stays set after the call.
    this->setThreshold(computeThreshold(m));
    // The qualified name calls the base version directly; a virtual call would come back to this
    // method.
    Thresholding<T>::apply(m);
}

template <class T>
void IsodataThresholding<T>::apply(VoxelMatrix<T>& m)
{
    this->setThreshold(computeThreshold(m));
    Thresholding<T>::apply(m);
}

template class IsodataThresholding<int>;
template class IsodataThresholding<float>;
template class IsodataThresholding<double>;
template class IsodataThresholding<long double>;
