#include "numerics/fouriertransform.h"

#include <cmath>
#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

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
    using Real = float;
    static void* allocate(std::size_t bytes) { return fftwf_malloc(bytes); }
    static void release(void* p) { fftwf_free(p); }
    static Plan plan(int n, Complex* b, int sign) { return fftwf_plan_dft_1d(n, b, b, sign, FFTW_ESTIMATE); }
    static Plan plan(int r, int c, Complex* b, int sign) { return fftwf_plan_dft_2d(r, c, b, b, sign, FFTW_ESTIMATE); }
    static void execute(Plan p, Complex* b) { fftwf_execute_dft(p, b, b); }
    static int alignmentOf(Complex* b) { return fftwf_alignment_of(reinterpret_cast<Real*>(b)); }
    static void destroy(Plan p) { fftwf_destroy_plan(p); }
    static float atan2(float y, float x) { return ::atan2f(y, x); }
};

template <>
struct Fftw<double>
{
    using Complex = fftw_complex;
    using Plan = fftw_plan;
    using Real = double;
    static void* allocate(std::size_t bytes) { return fftw_malloc(bytes); }
    static void release(void* p) { fftw_free(p); }
    static Plan plan(int n, Complex* b, int sign) { return fftw_plan_dft_1d(n, b, b, sign, FFTW_ESTIMATE); }
    static Plan plan(int r, int c, Complex* b, int sign) { return fftw_plan_dft_2d(r, c, b, b, sign, FFTW_ESTIMATE); }
    static void execute(Plan p, Complex* b) { fftw_execute_dft(p, b, b); }
    static int alignmentOf(Complex* b) { return fftw_alignment_of(reinterpret_cast<Real*>(b)); }
    static void destroy(Plan p) { fftw_destroy_plan(p); }
    static double atan2(double y, double x) { return ::atan2(y, x); }
};

template <>
struct Fftw<long double>
{
    using Complex = fftwl_complex;
    using Plan = fftwl_plan;
    using Real = long double;
    static void* allocate(std::size_t bytes) { return fftwl_malloc(bytes); }
    static void release(void* p) { fftwl_free(p); }
    static Plan plan(int n, Complex* b, int sign) { return fftwl_plan_dft_1d(n, b, b, sign, FFTW_ESTIMATE); }
    static Plan plan(int r, int c, Complex* b, int sign) { return fftwl_plan_dft_2d(r, c, b, b, sign, FFTW_ESTIMATE); }
    static void execute(Plan p, Complex* b) { fftwl_execute_dft(p, b, b); }
    static int alignmentOf(Complex* b) { return fftwl_alignment_of(reinterpret_cast<Real*>(b)); }
    static void destroy(Plan p) { fftwl_destroy_plan(p); }
    static long double atan2(long double y, long double x) { return ::atan2l(y, x); }
};

// Plans kept per precision, shape, sign and buffer alignment. An FFTW_ESTIMATE plan
// does not depend on the buffer's contents, and executed on another buffer of the
// same alignment it runs the same steps, so a kept plan gives the bits of a plan made
// for the call. Planning and destruction happen under the planner lock; a plan in
// use by another thread stays alive through its shared holder when it is evicted.
template <class T>
class PlanCache
{
public:
    using Plan = typename Fftw<T>::Plan;
    using Complex = typename Fftw<T>::Complex;

    struct Holder
    {
        Plan plan = nullptr;
        ~Holder()
        {
            if (!plan) return;
            std::lock_guard<std::mutex> lock(plannerMutex());
            Fftw<T>::destroy(plan);
        }
    };

    // The plan for an in-place transform of buffer (rows == 0: 1-D of columns samples).
    static std::shared_ptr<Holder> get(int rows, int columns, int sign, Complex* buffer)
    {
        const int alignment = Fftw<T>::alignmentOf(buffer);
        // Both are released after the lock: a holder destroys its plan under it.
        std::shared_ptr<Holder> holder, evicted;
        std::lock_guard<std::mutex> lock(plannerMutex());
        std::vector<Entry>& entries = instance();
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const Entry& e = entries[k];
            if (e.rows == rows && e.columns == columns && e.sign == sign && e.alignment == alignment) {
                // The most recent use moves to the back; the front is the oldest.
                const auto at = entries.begin() + static_cast<std::ptrdiff_t>(k);
                std::rotate(at, at + 1, entries.end());
                return entries.back().holder;
            }
        }
        holder = std::make_shared<Holder>();
        holder->plan = rows > 0 ? Fftw<T>::plan(rows, columns, buffer, sign) : Fftw<T>::plan(columns, buffer, sign);
        // With FFTW_ESTIMATE a complex plan fails only when memory runs out.
        if (!holder->plan) throw std::bad_alloc();
        entries.reserve(capacity);
        if (entries.size() >= capacity) {
            evicted = std::move(entries.front().holder);
            entries.erase(entries.begin());
        }
        entries.push_back(Entry{rows, columns, sign, alignment, holder});
        return holder;
    }

private:
    static constexpr std::size_t capacity = 64;

    struct Entry
    {
        int rows, columns, sign, alignment;
        std::shared_ptr<Holder> holder;
    };

    static std::vector<Entry>& instance()
    {
        // Never destroyed, so that static objects torn down late still find it.
        static std::vector<Entry>* entries = new std::vector<Entry>();
        return *entries;
    }
};

// The transform buffer of the calling thread, grown as needed and kept.
template <class T>
typename Fftw<T>::Complex* threadBuffer(std::size_t count)
{
    struct Buffer
    {
        typename Fftw<T>::Complex* data = nullptr;
        std::size_t size = 0;
        ~Buffer() { Fftw<T>::release(data); }
    };
    thread_local Buffer buffer;
    if (buffer.size < count) {
        auto* data = static_cast<typename Fftw<T>::Complex*>(Fftw<T>::allocate(count * sizeof(typename Fftw<T>::Complex)));
        if (!data) throw std::bad_alloc();
        Fftw<T>::release(buffer.data);
        buffer.data = data;
        buffer.size = count;
    }
    return buffer.data;
}

// The in-place transform of count = rows x columns (rows == 0: columns) samples.
template <class T>
void executeInPlace(int rows, int columns, int sign, typename Fftw<T>::Complex* buffer)
{
    const auto holder = PlanCache<T>::get(rows, columns, sign, buffer);
    Fftw<T>::execute(holder->plan, buffer);
}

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
    auto* b = threadBuffer<T>(static_cast<std::size_t>(n));
    const T* x = re.data();
    const T* y = im.data();
    for (int k = 0; k < n; ++k) {
        b[k][0] = x[k];
        b[k][1] = y[k];
    }
    executeInPlace<T>(0, n, sign, b);
    T* xo = re.data();
    T* yo = im.data();
    for (int k = 0; k < n; ++k) {
        xo[k] = b[k][0];
        yo[k] = b[k][1];
    }
}

template <class T>
void FourierTransform<T>::compute(T* samples, int n, int sign) const
{
    checkSign(sign);
    if (n < 1) return;
    executeInPlace<T>(0, n, sign, reinterpret_cast<typename Fftw<T>::Complex*>(samples));
}

template <class T>
void FourierTransform<T>::compute(Matrix<T>& re, Matrix<T>& im, int sign) const
{
    checkSizes(re, im, computeWhere);
    checkSign(sign);
    const int rows = re.getSize1();
    const int columns = re.getSize2();
    if (rows < 1 || columns < 1) return;
    auto* b = threadBuffer<T>(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    for (int r = 0; r < rows; ++r) {
        auto* row = b + static_cast<std::size_t>(r) * static_cast<std::size_t>(columns);
        const Vector<T>& x = re[r];
        const Vector<T>& y = im[r];
        for (int c = 0; c < columns; ++c) {
            row[c][0] = x[c];
            row[c][1] = y[c];
        }
    }
    executeInPlace<T>(rows, columns, sign, b);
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
T* FourierTransform<T>::threadSamples(int n)
{
    return reinterpret_cast<T*>(threadBuffer<T>(n > 0 ? static_cast<std::size_t>(n) : 1u));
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
