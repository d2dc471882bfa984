#include "linalg/maths.h"

#include <cmath>
#include <climits>
#include <cfloat>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace maths_test {

namespace {

TEST(Maths, RoundsHalvesUpwards)
{
    EXPECT_EQ(Maths::fround(2.5), 3);
    EXPECT_EQ(Maths::fround(-2.5), -2);
    EXPECT_EQ(Maths::fround(-2.6), -3);
    EXPECT_EQ(Maths::fround(-0.5), 0);
    EXPECT_EQ(Maths::fround(-0.51), -1);
    EXPECT_EQ(Maths::fround(2.5f), 3);
    EXPECT_EQ(Maths::fround(-2.5L), -2);
    EXPECT_EQ(Maths::fround(1e6 + 0.49), 1000000);
}

TEST(Maths, RoundingPrecisionFollowsTheArgumentType)
{
    // The largest float below one half: in float the sum with 0.5 would round to 1.
    const float belowHalfF = std::nextafter(0.5f, 0.0f);
    EXPECT_EQ(belowHalfF + 0.5f, 1.0f);
    EXPECT_EQ(Maths::fround(belowHalfF), 0);

    // The largest double below one half: its double sum with 0.5 rounds to 1, the
    // extended sum does not.
    const double belowHalfD = std::nextafter(0.5, 0.0);
    EXPECT_EQ(Maths::fround(belowHalfD), 1);
    EXPECT_EQ(Maths::fround(static_cast<long double>(belowHalfD)), 0);
}

TEST(Maths, RoundsToMultiplesOfAStep)
{
    EXPECT_EQ(Maths::fround(7.3f, 0.25f), 7.25f);
    EXPECT_EQ(Maths::fround(7.375f, 0.25f), 7.5f);
    EXPECT_EQ(Maths::fround(-7.375f, 0.25f), -7.25f);
    EXPECT_EQ(Maths::fround(44.0, 15.0), 45.0);
    EXPECT_EQ(Maths::fround(-37.5L, 15.0L), -30.0L);
}

TEST(Maths, RoundsVectorsElementByElement)
{
    Vector<double> empty;
    EXPECT_EQ(Maths::fround(empty).getSize(), 0);
    EXPECT_EQ(Maths::fround(empty).data(), nullptr);
    EXPECT_EQ(Maths::fround(empty, 0.5).getSize(), 0);

    Vector<float> v(3);
    v[0] = 0.4f;
    v[1] = 0.6f;
    v[2] = -1.5f;
    const Vector<int> r = Maths::fround(v);
    ASSERT_EQ(r.getSize(), 3);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], 1);
    EXPECT_EQ(r[2], -1);
    EXPECT_FALSE(r.isShallow());

    const Vector<float> s = Maths::fround(v, 0.5f);
    ASSERT_EQ(s.getSize(), 3);
    EXPECT_EQ(s[0], 0.5f);
    EXPECT_EQ(s[1], 0.5f);
    EXPECT_EQ(s[2], -1.5f);
}

TEST(Maths, Squares)
{
    EXPECT_EQ(Maths::sqr(-7), 49);
    EXPECT_EQ(Maths::sqr(46340), 2147395600);
    EXPECT_EQ(Maths::sqr(1.5f), 2.25f);
    EXPECT_EQ(Maths::sqr(-3.0), 9.0);
    EXPECT_EQ(Maths::sqr(0.5L), 0.25L);
}

TEST(Maths, PowersOfTwo)
{
    for (int n : {0, -8, 6, 3, INT_MIN, INT_MAX}) EXPECT_FALSE(Maths::isPowerOfTwo(n)) << n;
    for (int e = 0; e <= 30; ++e) EXPECT_TRUE(Maths::isPowerOfTwo(1 << e)) << e;

    EXPECT_EQ(Maths::nextPowerOfTwo(-3), 1);
    EXPECT_EQ(Maths::nextPowerOfTwo(INT_MIN), 1);
    EXPECT_EQ(Maths::nextPowerOfTwo(0), 1);
    EXPECT_EQ(Maths::nextPowerOfTwo(1), 1);
    EXPECT_EQ(Maths::nextPowerOfTwo(5), 8);
    EXPECT_EQ(Maths::nextPowerOfTwo(8), 8);
    EXPECT_EQ(Maths::nextPowerOfTwo(1000), 1024);
    EXPECT_EQ(Maths::nextPowerOfTwo((1 << 29) + 1), 1 << 30);
    EXPECT_EQ(Maths::nextPowerOfTwo(1 << 30), 1 << 30);

    for (int n : {(1 << 30) + 1, INT_MAX}) {
        try {
            Maths::nextPowerOfTwo(n);
            ADD_FAILURE() << "no error for " << n;
        } catch (const RangeError& e) {
            EXPECT_EQ(e.getWhere(), "int Maths::nextPowerOfTwo(int)");
            EXPECT_EQ(e.getWhat(), "Next power of two out of range");
        }
    }
}

TEST(Maths, Factorials)
{
    EXPECT_EQ(Maths::logFactorial(-4), 0.0f);
    EXPECT_EQ(Maths::logFactorial(0), 0.0f);
    EXPECT_EQ(Maths::logFactorial(1), 0.0f);
    EXPECT_EQ(Maths::logFactorial(2), std::log(2.0f));
    EXPECT_EQ(Maths::logFactorial(3), std::log(2.0f) + std::log(3.0f));
    for (int n : {5, 20, 100}) EXPECT_NEAR(Maths::logFactorial(n), std::lgamma(n + 1.0), 1e-5 * std::lgamma(n + 1.0));

    int exact = 1;
    for (int n = 0; n <= 9; ++n) {
        if (n > 1) exact *= n;
        EXPECT_EQ(Maths::factorial(n), exact) << n;
    }
    EXPECT_EQ(Maths::factorial(5), 120);
}

TEST(Maths, FactorialsUpToTheLargestInt)
{
    // The float sum of logarithms stops growing once a term falls below half its
    // last place (at 2^29, from i = 25 544 583 on): every count past that gives the same value.
    const int n = 25600000;
    float reference = 0.0f;
    for (long long i = 2; i <= n; ++i) reference += std::log(static_cast<float>(i));
    EXPECT_EQ(Maths::logFactorial(n), reference);
    const float largest = Maths::logFactorial(INT_MAX);
    EXPECT_EQ(largest, reference);
    EXPECT_EQ(Maths::logFactorial(INT_MAX - 1), largest);
    EXPECT_EQ(Maths::factorial(INT_MAX), INT_MAX);
}

TEST(Maths, PoissonProbabilityStaysAProbability)
{
    // Where the single-precision sum of logarithms stops growing (or k leaves the
    // int range), k log(mean) outgrows it and the single-precision form overflows:
    // the probability is then taken from double-precision logarithms. Expected
    // values from ln P = k ln m - m - ln k!, with lgamma for ln k!.
    const struct
    {
        float mean;
        unsigned int k;
    } rows[] = {{2.0f, static_cast<unsigned int>(INT_MAX)},
                {2.0f, 4000000000u},
                {0.5f, 4294967295u},
                {1.0e9f, 1000000000u},
                {1.0e9f, 999990000u},
                {4.0e9f, 4000000000u}};
    for (const auto& row : rows) {
        const float p = Maths::pdfPoisson(row.mean, row.k);
        const double m = row.mean;
        const double k = row.k;
        const double expected = std::exp(k * std::log(m) - m - std::lgamma(k + 1.0));
        EXPECT_GE(p, 0.0f) << row.mean << " " << row.k;
        EXPECT_LE(p, 1.0f) << row.mean << " " << row.k;
        EXPECT_NEAR(p, expected, 1e-4 * expected) << row.mean << " " << row.k;
    }
    EXPECT_EQ(Maths::pdfPoisson(2.0f, static_cast<unsigned int>(INT_MAX)), 0.0f);
    // Near its mode a large mean gives about 1 / sqrt(2 pi m).
    EXPECT_NEAR(Maths::pdfPoisson(1.0e9f, 1000000000u), 1.0 / std::sqrt(2.0 * M_PI * 1.0e9), 1e-9);
    // The single-precision form stands wherever it gives a probability.
    for (const float mean : {0.5f, 2.0f, 7.25f, 100.0f})
        for (unsigned int k : {0u, 1u, 3u, 20u, 150u}) {
            float s = std::log(mean) * static_cast<float>(k);
            s = s - mean;
            s = s - Maths::logFactorial(static_cast<int>(k));
            EXPECT_EQ(Maths::pdfPoisson(mean, k), std::exp(s)) << mean << " " << k;
        }
}

TEST(Maths, PoissonProbability)
{
    for (float lambda : {0.5f, 2.0f, 7.25f}) EXPECT_EQ(Maths::pdfPoisson(lambda, 0), std::exp(-lambda));
    EXPECT_NEAR(Maths::pdfPoisson(2.0f, 1), 2.0 * std::exp(-2.0), 1e-6);
    EXPECT_NEAR(Maths::pdfPoisson(3.0f, 4), 81.0 / 24.0 * std::exp(-3.0), 1e-6);
}

TEST(Maths, AngleConversions)
{
    EXPECT_EQ(Maths::toRadians(180.0f), static_cast<float>(M_PI));
    EXPECT_EQ(Maths::toRadians(90.0f), static_cast<float>(M_PI / 2));
    EXPECT_EQ(Maths::toDegrees(static_cast<float>(M_PI)), static_cast<float>(static_cast<float>(M_PI) * 180.0 / M_PI));
    EXPECT_NEAR(Maths::toDegrees(Maths::toRadians(90.0f)), 90.0f, 90.0f * FLT_EPSILON);
    EXPECT_EQ(Maths::toRadians(0.0f), 0.0f);
    EXPECT_EQ(Maths::toDegrees(-1.0f), static_cast<float>(-180.0 / M_PI));
}

}  // namespace

}  // namespace maths_test
