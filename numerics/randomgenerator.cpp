#include "numerics/randomgenerator.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "linalg/vorlavector.h"
#include "numerics/recommendedrandomengine.h"

namespace {

// Truncation toward zero to a signed 32-bit value; NaN and values out of range
// give INT_MIN.
std::int32_t truncate32(double x)
{
    if (!(x > -2147483649.0 && x < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(x);
}

// Above this mean e^-mean comes close to the smallest normal float and the
// product of uniforms loses its meaning; larger means are split into parts.
const float poissonPartMean = 80.0f;

}  // namespace

RandomGenerator::RandomGenerator() : haveGaussian_(false), nextGaussian_(0.0), engine_(new RecommendedRandomEngine)
{
    engine_->init(-1);
}

RandomGenerator::~RandomGenerator()
{
    delete engine_;
}

void RandomGenerator::setRandomEngine(RandomEngine* engine)
{
    if (engine == engine_) return;
    delete engine_;
    engine_ = engine;
}

long RandomGenerator::init(long seed)
{
    return engine_->init(seed);
}

long RandomGenerator::uniformL()
{
    return engine_->uniformL();
}

double RandomGenerator::uniformLF()
{
    return engine_->uniformLF();
}

long RandomGenerator::uniformL(long n)
{
    const double x = uniformLF() * static_cast<double>(n);
    // The engine's real can be exactly 1; keep the result below n.
    if (n >= 1 && x >= static_cast<double>(n)) return n - 1;
    return truncate32(x);
}

long RandomGenerator::uniformL(long a, long b)
{
    const long n = static_cast<long>(static_cast<unsigned long>(b) - static_cast<unsigned long>(a) + 1UL);
    return static_cast<long>(static_cast<unsigned long>(a) + static_cast<unsigned long>(uniformL(n)));
}

double RandomGenerator::uniformLF(double x)
{
    return uniformLF() * x;
}

double RandomGenerator::uniformLF(double a, double b)
{
    return uniformLF() * (b - a) + a;
}

double RandomGenerator::gaussian()
{
    if (haveGaussian_) {
        haveGaussian_ = false;
        return nextGaussian_;
    }
    double a, b, s;
    do {
        a = uniformLF(-1.0, 1.0);
        b = uniformLF(-1.0, 1.0);
        s = a * a + b * b;
    } while (!(s < 1.0 && s != 0.0));
    const double f = std::sqrt(-2.0 * std::log(s) / s);
    nextGaussian_ = a * f;
    haveGaussian_ = true;
    return b * f;
}

double RandomGenerator::gaussian(double sigma)
{
    return gaussian() * sigma;
}

double RandomGenerator::gaussian(double mean, double sigma)
{
    return gaussian() * sigma + mean;
}

// Counts the uniforms whose running product stays above the limit.
long RandomGenerator::poissonProduct(float limit)
{
    float p = static_cast<float>(uniformLF());
    long n = 0;
    while (p > limit) {
        ++n;
        p = static_cast<float>(static_cast<double>(p) * uniformLF());
    }
    return n;
}

long RandomGenerator::poisson(float mean)
{
    if (mean > poissonPartMean && std::isfinite(mean)) {
        // A sum of independent Poisson deviates is a Poisson deviate of the
        // summed means: draw k equal parts of at most the part mean.
        const double parts = std::ceil(static_cast<double>(mean) / poissonPartMean);
        const float limit = std::exp(-static_cast<float>(static_cast<double>(mean) / parts));
        long n = 0;
        for (double i = 0.0; i < parts; i += 1.0) n += poissonProduct(limit);
        return n;
    }
    return poissonProduct(std::exp(-mean));
}

int RandomGenerator::draw(const Vector<unsigned int>& weights)
{
    const std::int32_t total = static_cast<std::int32_t>(weights.sum());
    if (total <= 0) return static_cast<int>(uniformL(static_cast<long>(weights.getSize())));
    std::int32_t r = static_cast<std::int32_t>(uniformL(1L, static_cast<long>(total)));
    const int size = weights.getSize();
    for (int i = 0; i < size; ++i) {
        r = static_cast<std::int32_t>(static_cast<std::uint32_t>(r) - weights[i]);
        if (r <= 0) return i;
    }
    // Reached only when the weights wrapped their 32-bit total.
    return size - 1;
}
