#include "geometry/fourierdescriptors.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#ifdef __SSE__
#include <xmmintrin.h>
#endif
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "linalg/maths.h"
#include "linalg/vorlaarithmetic.h"
#include "numerics/fouriertransform.h"

namespace {

// The amplitudes a_k and their total A (the sum of a copy of a_1 .. a_(N-1), which
// refuses an empty copy).
void amplitudes(const Vector<float>& re, const Vector<float>& im, Vector<float>& a, float& total)
{
    FourierTransform<float>().powerSpectrum(a, re, im);
    const int n = a.getSize();
    for (int k = 0; k < n; ++k) a[k] = std::sqrt(a[k]);
    total = a.copy(1, n - 1).sum();
}

int clampCount(int n, int size)
{
    if (n > size - 1) n = size - 1;
    return n < 0 ? 0 : n;
}

// The fewest orders of the size amplitudes a whose partial sum reaches f total.
int countFromFidelity(const float* a, int size, float total, float f)
{
    const float target = f * total;
    if (!(target > 0.0f)) return 0;
    float sum = 0.0f;
    int n = 0;
    // A fidelity above 1 stops at the last order.
    do {
        ++n;
        sum = sum + (a[n] + a[size - n]);
    } while (sum < target && n < size - 1);
    return n;
}

// The fidelity of n orders of the size amplitudes a.
float fidelityFromCount(const float* a, int size, float total, int n)
{
    n = clampCount(n, size);
    if (n == 0 || total == 0.0f) return 0.0f;
    float sum = 0.0f;
    for (int k = 1; k <= n; ++k) sum = sum + (a[k] + a[size - k]);
    return sum / total;
}

}  // namespace

template <class T>
void FourierDescriptors<T>::computeForward(const Curve<T>& curve, Vector<float>& re, Vector<float>& im)
{
    const int n = curve.getNumVertices();
    re.setSize(n);
    im.setSize(n);
    const float count = static_cast<float>(n);
    for (int j = 0; j < n; ++j) {
        const Vector<T>& v = curve.vertex(j);
        re[j] = static_cast<float>(v[0]) / count;
        im[j] = static_cast<float>(v[1]) / count;
    }
    FourierTransform<float>().computeForward(re, im);
}

template <class T>
void FourierDescriptors<T>::computeBackward(Vector<float>& re, Vector<float>& im, Curve<T>& curve)
{
    FourierTransform<float>().computeBackward(re, im);
    const int m = re.getSize();
    if (curve.getNumVertices() != m) curve = Curve<T>(2, m, 0, 0, false);
    for (int j = 0; j < m; ++j) {
        Vector<T>& v = curve.vertex(j);
        if constexpr (std::is_same_v<T, int>) {
            v[0] = vorla::truncToInt(re[j]);
            v[1] = vorla::truncToInt(im[j]);
        } else {
            v[0] = static_cast<T>(re[j]);
            v[1] = static_cast<T>(im[j]);
        }
    }
}

template <class T>
void FourierDescriptors<T>::cut(Vector<float>& re, Vector<float>& im, int n)
{
    const int size = re.getSize();
    n = clampCount(n, size);
    for (int k = n + 1; k < size - n; ++k) {
        re[k] = 0.0f;
        im[k] = 0.0f;
    }
}

template <class T>
int FourierDescriptors<T>::numDescriptorsFromFidelity(const Vector<float>& re, const Vector<float>& im, float f)
{
    Vector<float> a;
    float total = 0.0f;
    amplitudes(re, im, a, total);
    return countFromFidelity(a.data(), a.getSize(), total, f);
}

template <class T>
float FourierDescriptors<T>::fidelityFromNumDescriptors(const Vector<float>& re, const Vector<float>& im, int n)
{
    Vector<float> a;
    float total = 0.0f;
    amplitudes(re, im, a, total);
    return fidelityFromCount(a.data(), a.getSize(), total, n);
}

namespace {

template <class T>
void refuseEmpty(const Vertices<T>& source)
{
    // The refusal of the amplitude total of a one-vertex curve (which stays unchanged).
    if (source.getNumVertices() < 2) raise<SizeError>("T Vector<T>::sum() const", "This vector is empty.");
}

// The amplitudes a_k = sqrt(re_k^2 + im_k^2) of n >= 2 interleaved coefficients and
// their total a_1 + ... + a_(n-1), summed in that order. Four roots at a time where
// the instructions exist (each correctly rounded, as std::sqrt), the sum running
// alongside.
float amplitudesAndTotal(const float* z, float* a, int n)
{
    float total = 0.0f;
    auto add = [&](int k) {
        if (k == 1)
            total = a[1];
        else if (k >= 2)
            total = total + a[k];
    };
    int k = 0;
#ifdef __SSE__
    for (; k + 4 <= n; k += 4) {
        const __m128 p = _mm_loadu_ps(z + 2 * k);
        const __m128 q = _mm_loadu_ps(z + 2 * k + 4);
        const __m128 re = _mm_shuffle_ps(p, q, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 im = _mm_shuffle_ps(p, q, _MM_SHUFFLE(3, 1, 3, 1));
        _mm_storeu_ps(a + k, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im))));
        for (int m = k; m < k + 4; ++m) add(m);
    }
#endif
    for (; k < n; ++k) {
        a[k] = std::sqrt(Maths::sqr(z[2 * k]) + Maths::sqr(z[2 * k + 1]));
        add(k);
    }
    return total;
}

// The coefficients of the source into the transform buffer of the thread, returned:
// the coordinates go in once, each divided by N.
template <class T>
float* forwardIntoBuffer(const Vertices<T>& source)
{
    const int size = source.getNumVertices();
    float* z = FourierTransform<float>::threadSamples(size);
    for (int j = 0; j < size; ++j) {
        const Vector<T>& v = source.vertex(j);
        z[2 * j] = static_cast<float>(v[0]);
        z[2 * j + 1] = static_cast<float>(v[1]);
    }
    // Four quotients at a time where the instructions exist (each correctly rounded,
    // as one division).
    const float count = static_cast<float>(size);
    int k = 0;
#ifdef __SSE__
    const __m128 divisor = _mm_set1_ps(count);
    for (; k + 4 <= 2 * size; k += 4) _mm_storeu_ps(z + k, _mm_div_ps(_mm_loadu_ps(z + k), divisor));
#endif
    for (; k < 2 * size; ++k) z[k] = z[k] / count;
    FourierTransform<float>().compute(z, size, -1);
    return z;
}

// The inverse of the size coefficients z, which must be the thread's transform
// buffer, into the curve, made a new closed planar curve first when its vertex count
// is another; the coordinates come back once.
template <class T>
void backwardFromBuffer(float* z, int size, Curve<T>& curve)
{
    FourierTransform<float>().compute(z, size, 1);
    if (curve.getNumVertices() != size) curve = Curve<T>(2, size, 0, 0, false);
    int j = 0;
#ifdef __SSE2__
    if constexpr (std::is_same_v<T, int>) {
        // Two vertices at a time, truncated as truncToInt does: the conversion
        // answers INT_MIN for NaN and for values out of range, the values from
        // 2^31 up take INT_MAX and NaN 0.
        const __m128 limit = _mm_set1_ps(2147483648.0f);
        for (; j + 2 <= size; j += 2) {
            const __m128 x = _mm_loadu_ps(z + 2 * j);
            __m128i r = _mm_cvttps_epi32(x);
            r = _mm_xor_si128(r, _mm_castps_si128(_mm_cmpge_ps(x, limit)));
            r = _mm_and_si128(r, _mm_castps_si128(_mm_cmpord_ps(x, x)));
            alignas(16) int t[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(t), r);
            Vector<T>& a = curve.vertex(j);
            a[0] = t[0];
            a[1] = t[1];
            Vector<T>& b = curve.vertex(j + 1);
            b[0] = t[2];
            b[1] = t[3];
        }
    }
#endif
    for (; j < size; ++j) {
        Vector<T>& v = curve.vertex(j);
        if constexpr (std::is_same_v<T, int>) {
            v[0] = vorla::truncToInt(z[2 * j]);
            v[1] = vorla::truncToInt(z[2 * j + 1]);
        } else {
            v[0] = static_cast<T>(z[2 * j]);
            v[1] = static_cast<T>(z[2 * j + 1]);
        }
    }
}

// The filters on the transform buffer of the thread, the amplitudes kept per thread;
// every value is computed with the operations of the vector steps above, in their
// order.
template <class T>
class BufferFilter
{
public:
    explicit BufferFilter(const Vertices<T>& source) : n_(source.getNumVertices()), z_(forwardIntoBuffer(source))
    {
        thread_local std::vector<float> amplitudes;
        amplitudes.resize(static_cast<std::size_t>(n_));
        a_ = amplitudes.data();
        total_ = amplitudesAndTotal(z_, a_, n_);
    }

    float fidelity(int n) const { return fidelityFromCount(a_, n_, total_, n); }
    int count(float f) const { return countFromFidelity(a_, n_, total_, f); }

    void finish(int n, Curve<T>& curve)
    {
        n = clampCount(n, n_);
        if (n + 1 < n_ - n) std::fill(z_ + 2 * (n + 1), z_ + 2 * (n_ - n), 0.0f);
        // The buffer is the thread's: nothing since the forward step has replaced it.
        backwardFromBuffer(z_, n_, curve);
    }

private:
    const int n_;
    float* z_;
    float* a_;
    float total_;
};

}  // namespace

template <class T>
float FourierDescriptors<T>::filter(Curve<T>& curve, int n)
{
    return filter(curve, curve, n);
}

template <class T>
int FourierDescriptors<T>::filter(Curve<T>& curve, float f)
{
    return filter(curve, curve, f);
}

template <class T>
float FourierDescriptors<T>::filter(const Vertices<T>& source, Curve<T>& curve, int n)
{
    refuseEmpty(source);
    BufferFilter<T> work(source);
    const float fidelity = work.fidelity(n);
    work.finish(n, curve);
    return fidelity;
}

template <class T>
int FourierDescriptors<T>::filter(const Vertices<T>& source, Curve<T>& curve, float f)
{
    refuseEmpty(source);
    BufferFilter<T> work(source);
    const int n = work.count(f);
    work.finish(n, curve);
    return n;
}

template <class T>
FourierDescriptors<T>::Spectrum::Spectrum(const Vertices<T>& source) : size_(source.getNumVertices()), total_(0.0f)
{
    refuseEmpty(source);
    const float* z = forwardIntoBuffer(source);
    coefficients_.assign(z, z + 2 * static_cast<std::size_t>(size_));
    amplitudes_.resize(static_cast<std::size_t>(size_));
    total_ = amplitudesAndTotal(coefficients_.data(), amplitudes_.data(), size_);
}

template <class T>
float FourierDescriptors<T>::Spectrum::filter(Curve<T>& curve, int n) const
{
    const float fidelity = fidelityFromCount(amplitudes_.data(), size_, total_, n);
    finish(n, curve);
    return fidelity;
}

template <class T>
int FourierDescriptors<T>::Spectrum::filter(Curve<T>& curve, float f) const
{
    const int n = countFromFidelity(amplitudes_.data(), size_, total_, f);
    finish(n, curve);
    return n;
}

template <class T>
void FourierDescriptors<T>::Spectrum::finish(int n, Curve<T>& curve) const
{
    n = clampCount(n, size_);
    float* z = FourierTransform<float>::threadSamples(size_);
    const float* c = coefficients_.data();
    // The kept orders are copied, the cut ones zeroed: one pass over the buffer.
    const int low = std::min(n + 1, size_), high = std::max(size_ - n, low);
    std::copy(c, c + 2 * low, z);
    std::fill(z + 2 * low, z + 2 * high, 0.0f);
    std::copy(c + 2 * high, c + 2 * size_, z + 2 * high);
    backwardFromBuffer(z, size_, curve);
}

GEOMETRY_INSTANTIATE(FourierDescriptors)

