#include "linalg/maths.h"

#include "foundation/exception.h"
#include "linalg/vorlavector.h"

template <class T>
Vector<int> Maths::fround(const Vector<T>& v)
{
    const int n = v.getSize() > 0 ? v.getSize() : 0;
    Vector<int> result(static_cast<unsigned int>(n));
    for (int i = 0; i < n; ++i) result[i] = fround<T>(v[i]);
    return result;
}

template <class T>
Vector<T> Maths::fround(const Vector<T>& v, T step)
{
    const int n = v.getSize() > 0 ? v.getSize() : 0;
    Vector<T> result(static_cast<unsigned int>(n));
    for (int i = 0; i < n; ++i) result[i] = fround<T>(v[i], step);
    return result;
}

int Maths::nextPowerOfTwo(int n)
{
    if (n > (1 << 30)) raise<RangeError>("int Maths::nextPowerOfTwo(int)", "Next power of two out of range");
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

float Maths::logFactorial(int n)
{
    float s = 0.0f;
    if (n < 2) return s;
    // Once the largest term no longer changes the float sum, no smaller one does:
    // the rest of the loop would leave s as it is.
    const float largest = std::log(static_cast<float>(n));
    for (long long i = 2; i <= n; ++i) {
        if (s + largest == s) break;
        s += std::log(static_cast<float>(i));
    }
    return s;
}

int Maths::factorial(int n)
{
    const float e = std::exp(logFactorial(n));
    return vorla::truncToInt(std::floor(static_cast<double>(e) + 0.5));
}

namespace {

// ln k! in double precision: summed up to 20, Stirling's series beyond (its
// error there is below 1e-13).
double logFactorialDouble(unsigned int k)
{
    if (k <= 20) {
        double s = 0.0;
        for (unsigned int i = 2; i <= k; ++i) s += std::log(static_cast<double>(i));
        return s;
    }
    const double n = k;
    const double inverse = 1.0 / n;
    const double inverse2 = inverse * inverse;
    return (n + 0.5) * std::log(n) - n + 0.5 * std::log(2.0 * 3.141592653589793) +
           inverse * (1.0 / 12.0 - inverse2 * (1.0 / 360.0 - inverse2 / 1260.0));
}

} // namespace

float Maths::pdfPoisson(float lambda, unsigned int k)
{
    float s = std::log(lambda) * static_cast<float>(k);
    s = s - lambda;
    s = s - logFactorial(static_cast<int>(k));
    const float p = std::exp(s);
    if (p >= 0.0f && p <= 1.0f) return p;
    // The single-precision terms no longer cancel (ln k! stops growing in float,
    // or k leaves the int range): the same probability from double logarithms.
    if (!(lambda >= 0.0f) || std::isinf(lambda)) return 0.0f;
    if (lambda == 0.0f) return k == 0 ? 1.0f : 0.0f;
    const double m = lambda;
    const double logP = static_cast<double>(k) * std::log(m) - m - logFactorialDouble(k);
    return logP >= 0.0 ? 1.0f : static_cast<float>(std::exp(logP));
}

namespace {
constexpr double pi = 3.141592653589793;
}

float Maths::toRadians(float degrees)
{
    return static_cast<float>(static_cast<double>(degrees) * pi / 180.0);
}

float Maths::toDegrees(float radians)
{
    return static_cast<float>(static_cast<double>(radians) * 180.0 / pi);
}

template Vector<int> Maths::fround<float>(const Vector<float>&);
template Vector<int> Maths::fround<double>(const Vector<double>&);
template Vector<int> Maths::fround<long double>(const Vector<long double>&);
template Vector<float> Maths::fround<float>(const Vector<float>&, float);
template Vector<double> Maths::fround<double>(const Vector<double>&, double);
template Vector<long double> Maths::fround<long double>(const Vector<long double>&, long double);
