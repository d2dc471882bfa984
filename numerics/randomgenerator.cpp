#include "numerics/randomgenerator.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "foundation/exception.h"
#include "linalg/vorlaarithmetic.h"
#include "linalg/vorlavector.h"
#include "numerics/recommendedrandomengine.h"

namespace {

// The product of uniforms serves means up to this one; larger means, where e^-mean
// nears the smallest normal float, take the transformed rejection.
const float poissonProductMean = 80.0f;

// Draws of larger means would not fit a long.
const double poissonLargestMean = 4.0e18;

// (1 + x) ln(1 + x) - x, without cancellation for small x.
double poissonDeviance(double x)
{
    if (std::fabs(x) < 1e-3) return x * x * (0.5 + x * (-1.0 / 6.0 + x * (1.0 / 12.0 - x / 20.0)));
    return (1.0 + x) * std::log1p(x) - x;
}

// ln of the Poisson probability of k for mean m; past small k through Stirling's
// series around the mean, which keeps the nearly cancelling terms apart.
double poissonLogProbability(double k, double m)
{
    if (k < 30.0) return -m + k * std::log(m) - std::lgamma(k + 1.0);
    const double correction = (1.0 / 12.0 - 1.0 / (360.0 * k * k) + 1.0 / (1260.0 * k * k * k * k)) / k;
    return -m * poissonDeviance((k - m) / m) - 0.5 * std::log(2.0 * std::numbers::pi * k) - correction;
}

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
    return vorla::truncToInt(x);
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
    if (!std::isfinite(mean) || mean < 0.0f || static_cast<double>(mean) > poissonLargestMean)
        raise<RangeError>("long RandomGenerator::poisson(float)",
                          "Mean must be finite, not negative and at most 4e18");
    if (mean <= poissonProductMean) return poissonProduct(std::exp(-mean));
    return poissonRejection(static_cast<double>(mean));
}

// Transformed rejection with squeeze (Hoermann, 1993): a bounded expected number
// of uniforms per deviate whatever the mean.
long RandomGenerator::poissonRejection(double mean)
{
    const double root = std::sqrt(mean);
    const double b = 0.931 + 2.53 * root;
    const double a = -0.059 + 0.02483 * b;
    const double logAlpha = std::log(1.1239 + 1.1328 / (b - 3.4));
    const double vr = 0.9277 - 3.6224 / (b - 2.0);
    // Each round accepts with probability above 0.9: the bound only stops a broken engine.
    for (int round = 0; round < 1000; ++round) {
        const double u = uniformLF() - 0.5;
        const double v = uniformLF();
        const double us = 0.5 - std::fabs(u);
        if (!(us > 0.0)) continue;
        const double k = std::floor((2.0 * a / us + b) * u + mean + 0.43);
        if (!(k >= 0.0 && k <= 2.0 * poissonLargestMean)) continue;
        if (us >= 0.07 && v <= vr) return static_cast<long>(k);
        if (us < 0.013 && v > us) continue;
        if (std::log(v) + logAlpha - std::log(a / (us * us) + b) <= poissonLogProbability(k, mean))
            return static_cast<long>(k);
    }
    raise<MathError>("long RandomGenerator::poisson(float)", "No deviate accepted in 1000 rounds");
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
