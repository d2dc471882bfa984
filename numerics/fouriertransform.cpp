#include "numerics/fouriertransform.h"

#include <cmath>
#include <cstddef>
#include <mutex>
#include <new>

#include <fftw3.h>

#include "foundation/exception.h"
#include "linalg/maths.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlavector.h"

namespace {

const char* const differentSizes = "Real and imaginary parts have different sizes";

template <class T>
void checkSizes(const Vector<T>& re, const Vector<T>& im, const char* where)
{
    if (re.getSize() != im.getSize()) raise<SizeError>(where, differentSizes);
}

template <class T>
void checkSizes(const Matrix<T>& re, const Matrix<T>& im, const char* where)
{
    if (re.getSize1() != im.getSize1() || re.getSize2() != im.getSize2()) raise<SizeError>(where, differentSizes);
}

// The FFTW planner keeps global state: plans of every precision are made and
// destroyed under this one lock.
std::mutex& plannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The FFTW interface of one precision.
template <class T>
struct Fftw;

template <>
struct Fftw<float>
{
    using Complex = fftwf_complex;
    using Plan = fftwf_plan;
    static void* allocate(std::size_t bytes) { return fftwf_malloc(bytes); }
    static void release(void* p) { fftwf_free(p); }
    static Plan plan(int n, Complex* b, int sign) { return fftwf_plan_dft_1d(n, b, b, sign, FFTW_ESTIMATE); }
    static Plan plan(int r, int c, Complex* b, int sign) { return fftwf_plan_dft_2d(r, c, b, b, sign, FFTW_ESTIMATE); }
    static void execute(Plan p) { fftwf_execute(p); }
    static void destroy(Plan p) { fftwf_destroy_plan(p); }
    static float atan2(float y, float x) { return ::atan2f(y, x); }
};

template <>
struct Fftw<double>
{
    using Complex = fftw_complex;
    using Plan = fftw_plan;
    static void* allocate(std::size_t bytes) { return fftw_malloc(bytes); }
    static void release(void* p) { fftw_free(p); }
    static Plan plan(int n, Complex* b, int sign) { return fftw_plan_dft_1d(n, b, b, sign, FFTW_ESTIMATE); }
    static Plan plan(int r, int c, Complex* b, int sign) { return fftw_plan_dft_2d(r, c, b, b, sign, FFTW_ESTIMATE); }
    static void execute(Plan p) { fftw_execute(p); }
    static void destroy(Plan p) { fftw_destroy_plan(p); }
    static double atan2(double y, double x) { return ::atan2(y, x); }
};

template <>
struct Fftw<long double>
{
    using Complex = fftwl_complex;
    using Plan = fftwl_plan;
    static void* allocate(std::size_t bytes) { return fftwl_malloc(bytes); }
    static void release(void* p) { fftwl_free(p); }
    static Plan plan(int n, Complex* b, int sign) { return fftwl_plan_dft_1d(n, b, b, sign, FFTW_ESTIMATE); }
    static Plan plan(int r, int c, Complex* b, int sign) { return fftwl_plan_dft_2d(r, c, b, b, sign, FFTW_ESTIMATE); }
    static void execute(Plan p) { fftwl_execute(p); }
    static void destroy(Plan p) { fftwl_destroy_plan(p); }
    static long double atan2(long double y, long double x) { return ::atan2l(y, x); }
};

// An in-place transform on its own buffer of count complex samples: the buffer is
// allocated and the plan made on construction, both released on destruction.
template <class T>
class InPlaceTransform
{
public:
    using Complex = typename Fftw<T>::Complex;

    // rows == 0 plans a 1-D transform of columns samples.
    InPlaceTransform(int rows, int columns, int sign)
    {
        const std::size_t count =
            (rows > 0 ? static_cast<std::size_t>(rows) : 1u) * static_cast<std::size_t>(columns);
        buffer_ = static_cast<Complex*>(Fftw<T>::allocate(count * sizeof(Complex)));
        if (!buffer_) throw std::bad_alloc();
        {
            std::lock_guard<std::mutex> lock(plannerMutex());
            plan_ = rows > 0 ? Fftw<T>::plan(rows, columns, buffer_, sign) : Fftw<T>::plan(columns, buffer_, sign);
        }
        // With FFTW_ESTIMATE a complex plan fails only when memory runs out.
        if (!plan_) {
            Fftw<T>::release(buffer_);
            throw std::bad_alloc();
        }
    }

    ~InPlaceTransform()
    {
        {
            std::lock_guard<std::mutex> lock(plannerMutex());
            Fftw<T>::destroy(plan_);
        }
        Fftw<T>::release(buffer_);
    }

    InPlaceTransform(const InPlaceTransform&) = delete;
    InPlaceTransform& operator=(const InPlaceTransform&) = delete;

    Complex* buffer() { return buffer_; }
    void execute() { Fftw<T>::execute(plan_); }

private:
    Complex* buffer_;
    typename Fftw<T>::Plan plan_;
};

// The in-place rearrangement of n samples with h = floor(n / 2): samples i and
// i + n - h change places for i < h; for odd n the sample then at h is carried to
// the end (forward) or to the front (inverse) by exchanges of neighbours.
template <class Exchange>
void rearrange(int n, bool forward, Exchange exchange)
{
    if (n < 2) return;
    const int h = n / 2;
    for (int i = 0; i < h; ++i) exchange(i, i + n - h);
    if (n % 2 == 0) return;
    if (forward) {
        for (int i = h; i < n - 1; ++i) exchange(i, i + 1);
    } else {
        for (int i = h; i > 0; --i) exchange(i, i - 1);
    }
}

template <class T>
void rearrangeElements(Vector<T>& v, bool forward)
{
    T* x = v.data();
    rearrange(v.getSize(), forward, [x](int i, int j) {
        const T t = x[i];
        x[i] = x[j];
        x[j] = t;
    });
}

template <class T>
void rearrangeVectors(Vector<T>& re, Vector<T>& im, bool forward)
{
    rearrangeElements(re, forward);
    rearrangeElements(im, forward);
}

// Rows change places by exchanging their storage, then each row is rearranged.
template <class T>
void rearrangeMatrix(Matrix<T>& m, bool forward)
{
    rearrange(m.getSize1(), forward, [&m](int i, int j) { m[i].swap(m[j]); });
    for (int r = 0; r < m.getSize1(); ++r) rearrangeElements(m[r], forward);
}

template <class T>
void rearrangeMatrices(Matrix<T>& re, Matrix<T>& im, bool forward)
{
    rearrangeMatrix(re, forward);
    rearrangeMatrix(im, forward);
}

template <class T>
T powerOf(T re, T im)
{
    return Maths::sqr<T>(re) + Maths::sqr<T>(im);
}

template <class T>
T angleOf(T re, T im)
{
    return Fftw<T>::atan2(im, re);
}

// out[k] = f(re[k], im[k]) after the size check; each sample is read before out's is
// written, so out may be re or im.
template <class T, class F>
void spectrum(Vector<T>& out, const Vector<T>& re, const Vector<T>& im, const char* where, F f)
{
    checkSizes(re, im, where);
    const int n = re.getSize();
    out.setSize(n);
    for (int k = 0; k < n; ++k) out[k] = f(re[k], im[k]);
}

template <class T, class F>
void spectrum(Matrix<T>& out, const Matrix<T>& re, const Matrix<T>& im, const char* where, F f)
{
    checkSizes(re, im, where);
    const int rows = re.getSize1();
    const int columns = re.getSize2();
    out.setSize(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) out[r][c] = f(re[r][c], im[r][c]);
}

const char* const computeWhere = "void FourierTransform<T>::compute(...) const";

void checkSign(int sign)
{
    if (sign != FFTW_FORWARD && sign != FFTW_BACKWARD) raise<RangeError>(computeWhere, "Sign must be -1 or +1");
}

} // namespace

template <class T>
void FourierTransform<T>::computeForward(Vector<T>& re, Vector<T>& im) const
{
    checkSizes(re, im, "void FourierTransform<T>::computeForward(...) const");
    compute(re, im, FFTW_FORWARD);
}

template <class T>
void FourierTransform<T>::computeForward(Matrix<T>& re, Matrix<T>& im) const
{
    checkSizes(re, im, "void FourierTransform<T>::computeForward(...) const");
    compute(re, im, FFTW_FORWARD);
}

template <class T>
void FourierTransform<T>::computeBackward(Vector<T>& re, Vector<T>& im) const
{
    checkSizes(re, im, "void FourierTransform<T>::computeBackward(...) const");
    compute(re, im, FFTW_BACKWARD);
}

template <class T>
void FourierTransform<T>::computeBackward(Matrix<T>& re, Matrix<T>& im) const
{
    checkSizes(re, im, "void FourierTransform<T>::computeBackward(...) const");
    compute(re, im, FFTW_BACKWARD);
}

template <class T>
void FourierTransform<T>::compute(Vector<T>& re, Vector<T>& im, int sign) const
{
    checkSizes(re, im, computeWhere);
    checkSign(sign);
    const int n = re.getSize();
    // FFTW needs at least one sample; an empty signal stays as it is.
    if (n < 1) return;
    InPlaceTransform<T> transform(0, n, sign);
    auto* b = transform.buffer();
    for (int k = 0; k < n; ++k) {
        b[k][0] = re[k];
        b[k][1] = im[k];
    }
    transform.execute();
    for (int k = 0; k < n; ++k) {
        re[k] = b[k][0];
        im[k] = b[k][1];
    }
}

template <class T>
void FourierTransform<T>::compute(Matrix<T>& re, Matrix<T>& im, int sign) const
{
    checkSizes(re, im, computeWhere);
    checkSign(sign);
    const int rows = re.getSize1();
    const int columns = re.getSize2();
    if (rows < 1 || columns < 1) return;
    InPlaceTransform<T> transform(rows, columns, sign);
    auto* b = transform.buffer();
    for (int r = 0; r < rows; ++r) {
        auto* row = b + static_cast<std::size_t>(r) * static_cast<std::size_t>(columns);
        const Vector<T>& x = re[r];
        const Vector<T>& y = im[r];
        for (int c = 0; c < columns; ++c) {
            row[c][0] = x[c];
            row[c][1] = y[c];
        }
    }
    transform.execute();
    for (int r = 0; r < rows; ++r) {
        const auto* row = b + static_cast<std::size_t>(r) * static_cast<std::size_t>(columns);
        Vector<T>& x = re[r];
        Vector<T>& y = im[r];
        for (int c = 0; c < columns; ++c) {
            x[c] = row[c][0];
            y[c] = row[c][1];
        }
    }
}

template <class T>
void FourierTransform<T>::shift(Vector<T>& re, Vector<T>& im) const
{
    checkSizes(re, im, "void FourierTransform<T>::shift(...) const");
    rearrangeVectors(re, im, true);
}

template <class T>
void FourierTransform<T>::shift(Matrix<T>& re, Matrix<T>& im) const
{
    checkSizes(re, im, "void FourierTransform<T>::shift(...) const");
    rearrangeMatrices(re, im, true);
}

template <class T>
void FourierTransform<T>::ishift(Vector<T>& re, Vector<T>& im) const
{
    checkSizes(re, im, "void FourierTransform<T>::ishift(...) const");
    rearrangeVectors(re, im, false);
}

template <class T>
void FourierTransform<T>::ishift(Matrix<T>& re, Matrix<T>& im) const
{
    checkSizes(re, im, "void FourierTransform<T>::ishift(...) const");
    rearrangeMatrices(re, im, false);
}

template <class T>
void FourierTransform<T>::powerSpectrum(Vector<T>& out, const Vector<T>& re, const Vector<T>& im) const
{
    spectrum(out, re, im, "void FourierTransform<T>::powerSpectrum(...) const", powerOf<T>);
}

template <class T>
void FourierTransform<T>::powerSpectrum(Matrix<T>& out, const Matrix<T>& re, const Matrix<T>& im) const
{
    spectrum(out, re, im, "void FourierTransform<T>::powerSpectrum(...) const", powerOf<T>);
}

template <class T>
void FourierTransform<T>::phaseAngle(Vector<T>& out, const Vector<T>& re, const Vector<T>& im) const
{
    spectrum(out, re, im, "void FourierTransform<T>::phaseAngle(...) const", angleOf<T>);
}

template <class T>
void FourierTransform<T>::phaseAngle(Matrix<T>& out, const Matrix<T>& re, const Matrix<T>& im) const
{
    spectrum(out, re, im, "void FourierTransform<T>::phaseAngle(...) const", angleOf<T>);
}

template class FourierTransform<float>;
template class FourierTransform<double>;
template class FourierTransform<long double>;
