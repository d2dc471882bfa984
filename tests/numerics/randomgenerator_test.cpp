/*
 * Checks how RandomGenerator turns an engine's uniform reals into bounded integers, Gaussian and
 * Poisson deviates and weighted draws. Most tests install an engine that replays chosen reals, so
 * each result can be worked out by hand and the number of reals spent can be counted. Others use
 * the recommended engine with a fixed seed and compare sample moments or frequencies with theory.
 * The generator owns its engine, so a test may look at an engine only while the generator still
 * holds it.
 */
#include "numerics/randomgenerator.h"

#include <cmath>
#include <ctime>
#include <initializer_list>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "linalg/vorlavector.h"
#include "numerics/randomengine.h"
#include "numerics/recommendedrandomengine.h"
#include "tests/common/errors.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace randomgenerator_test {

namespace {

// Engine that hands out a script of reals (repeating its last value), counts
// every call and reports its destruction.
class ScriptedEngine : public RandomEngine
{
public:
    // The script needs at least one value, since its last one is repeated. The flag behind
    // destroyed, if given, must outlive the engine, whose destructor writes to it.
    explicit ScriptedEngine(std::initializer_list<double> script = {0.5}, bool* destroyed = nullptr)
        : script_(script), destroyed_(destroyed)
    {
    }
    ~ScriptedEngine() override
    {
        if (destroyed_) *destroyed_ = true;
    }

    long init(long seed) override
    {
        ++inits;
        // The offset shows that the caller received the engine's answer and not its own seed: 5
        // comes back as 1005.
        return seed + 1000;
    }
    long uniformL() override
    {
        ++integerCalls;
        return 42;
    }
    double uniformLF() override
    {
        // With the script {0.75, 0.25}, calls 0 and 1 return 0.75 and 0.25, and every later call
        // 0.25. The counter runs on past the end of the script, so it still gives the number of
        // reals spent.
        const std::size_t i = realCalls < script_.size() ? realCalls : script_.size() - 1;
        ++realCalls;
        return script_[i];
    }

    std::size_t realCalls = 0;
    int integerCalls = 0;
    int inits = 0;

private:
    std::vector<double> script_;
    bool* destroyed_;
};

Vector<unsigned int> weightsOf(std::initializer_list<unsigned int> values)
{
    Vector<unsigned int> v(static_cast<unsigned int>(values.size()));
    int i = 0;
    for (unsigned int x : values) v[i++] = x;
    return v;
}

// A generator over a scripted engine that the test can still inspect.
struct Scripted
{
    explicit Scripted(std::initializer_list<double> script) : engine(new ScriptedEngine(script))
    {
        // The generator takes ownership here and deletes the engine; the raw pointer is for
        // inspection and dangles once another engine is set.
        generator.setRandomEngine(engine);
    }
    RandomGenerator generator;
    ScriptedEngine* engine;
};

TEST(RandomGenerator, ForwardsToTheEngine)
{
    Scripted s({0.25});
    EXPECT_EQ(s.generator.init(5), 1005);
    EXPECT_EQ(s.engine->inits, 1);
    EXPECT_EQ(s.generator.uniformL(), 42);
    EXPECT_EQ(s.engine->integerCalls, 1);
    EXPECT_EQ(s.generator.uniformLF(), 0.25);
    // The one-argument form scales, 0.25 x 8 = 2; the two-argument form below maps onto the range,
    // -3 + 0.25 x 8 = -1.
    EXPECT_EQ(s.generator.uniformLF(8.0), 2.0);
    EXPECT_EQ(s.generator.uniformLF(-3.0, 5.0), -1.0);
    EXPECT_EQ(s.engine->realCalls, 3u);
    EXPECT_EQ(s.engine->integerCalls, 1);
}

TEST(RandomGenerator, EngineOwnership)
{
    bool firstGone = false, secondGone = false;
    {
        RandomGenerator g;
        g.setRandomEngine(new ScriptedEngine({0.5}, &firstGone));
        EXPECT_FALSE(firstGone);
        g.setRandomEngine(new ScriptedEngine({0.5}, &secondGone));
        // Replacing an engine destroys the old one at once; the last one lives until the generator
        // goes out of scope.
        EXPECT_TRUE(firstGone);
        EXPECT_FALSE(secondGone);
    }
    EXPECT_TRUE(secondGone);
}

TEST(RandomGenerator, SettingTheSameEngineKeepsIt)
{
    bool gone = false;
    RandomGenerator g;
    ScriptedEngine* engine = new ScriptedEngine({0.5}, &gone);
    g.setRandomEngine(engine);
    // Handing over the engine already held must not delete it, or the draw below would use a
    // destroyed object.
    g.setRandomEngine(engine);
    EXPECT_FALSE(gone);
    EXPECT_EQ(g.uniformLF(), 0.5);
}

TEST(RandomGenerator, IntegerDrawsTruncateTheScaledReal)
{
    struct Row
    {
        double u;
        long n;
        long expected;
    };
    // u = 1 can come from the engine; the result still stays below n.
    for (const Row& row : std::initializer_list<Row>{{0.0, 10, 0},
                                                    {0.09999, 10, 0},
                                                    {0.1, 10, 1},
                                                    {0.99999, 10, 9},
                                                    {1.0, 10, 9},
                                                    {1.0, 1, 0},
                                                    {0.7, 1, 0},
                                                    {0.7, 0, 0},
                                                    {1.0, 0, 0},
                                                    {1.0, 2147483648L, 2147483647L},
                                                    {0.5, 2147483648L, 1073741824L},
                                                    {1.0 - 0x1p-53, 2147483648L, 2147483647L}}) {
        Scripted s({row.u});
        // The product u x n is truncated and then kept below n: 0.09999 x 10 = 0.9999 gives 0,
        // while 1.0 x 10 = 10 gives 9. In the last row the product is 2^31 - 2^-22, which
        // truncates to 2147483647 without needing the limit. For n = 0 the result is 0.
        EXPECT_EQ(s.generator.uniformL(row.n), row.expected) << row.u << " x " << row.n;
        EXPECT_EQ(s.engine->realCalls, 1u);
    }
}

TEST(RandomGenerator, IntegerDrawsConvertLikeTheVectors)
{
    // Outside the callers' limits the conversion is the library's one rule for reals
    // to int: NaN gives 0, values past the int range the nearest end.
    struct Row
    {
        double u;
        long n;
        long expected;
    };
    for (const Row& row : std::initializer_list<Row>{{std::numeric_limits<double>::quiet_NaN(), 10, 0},
                                                    {0.75, 4294967296L, 2147483647L},
                                                    {0.5, -4294967296L, -2147483647L - 1},
                                                    {0.5, -10, -5}}) {
        Scripted s({row.u});
        // 0.75 x 2^32 = 3221225472 lies above the int range and gives its upper end. 0.5 x -2^32 =
        // -2^31 is the lowest int itself, and 0.5 x -10 gives -5.
        EXPECT_EQ(s.generator.uniformL(row.n), row.expected) << row.u << " x " << row.n;
    }
}

TEST(RandomGenerator, RangeDrawsIncludeBothEnds)
{
    struct Row
    {
        double u;
        long a, b, expected;
    };
    for (const Row& row : std::initializer_list<Row>{{0.0, -3, 4, -3},
                                                    {1.0, -3, 4, 4},
                                                    {0.99, -3, 4, 4},
                                                    {0.5, -3, 4, 1},
                                                    {0.0, 9, 9, 9},
                                                    {1.0, 9, 9, 9},
                                                    {0.3, -7, -7, -7}}) {
        Scripted s({row.u});
        // A range of b - a + 1 values is scaled and shifted by a. For -3 .. 4 that is 8 values: u
        // = 0.5 gives -3 + 4 = 1, u = 0.99 gives -3 + trunc(7.92) = 4, and u = 1 is held at 4. A
        // range of one value still costs one real.
        EXPECT_EQ(s.generator.uniformL(row.a, row.b), row.expected) << row.u << " in " << row.a << ".." << row.b;
        EXPECT_EQ(s.engine->realCalls, 1u);
    }
}

TEST(RandomGenerator, ShuffleLikeDrawsCostOneRealEach)
{
    // A shuffle of n elements makes 2n calls of uniformL(n).
    const long n = 37;
    Scripted s({0.0, 0.999, 1.0, 0.5});
    for (long i = 0; i < 2 * n; ++i) {
        // The script leads to 0, 36, 36 and then 18 for the rest: 0.999 x 37 = 36.96 truncates to
        // 36, and 1.0 x 37 has to be held below 37.
        const long k = s.generator.uniformL(n);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, n);
    }
    EXPECT_EQ(s.engine->realCalls, static_cast<std::size_t>(2 * n));
    EXPECT_EQ(s.engine->integerCalls, 0);
    EXPECT_EQ(s.engine->inits, 0);
}

TEST(RandomGenerator, GaussianPolarMethod)
{
    // Pairs (0.9, 0.9) and (0.5, 0.5) are rejected (s > 1 and s = 0); (0.75, 0.25)
    // gives a = 0.5, b = -0.5, s = 0.5 and the factor sqrt(4 ln 2).
    Scripted s({0.9, 0.9, 0.5, 0.5, 0.75, 0.25, 0.6});
    const double root = std::sqrt(std::log(2.0));
    // A uniform x maps to 2x - 1. The factor is sqrt(-2 ln s / s) = 2 sqrt(ln 2), so a and b
    // become +root and -root. The call returns the one from b and keeps the one from a for the
    // next call. Six reals are spent: two rejected pairs and the accepted one.
    EXPECT_NEAR(s.generator.gaussian(), -root, 1e-15);
    EXPECT_EQ(s.engine->realCalls, 6u);
    // Reseeding keeps the waiting deviate.
    s.generator.init(3);
    EXPECT_NEAR(s.generator.gaussian(), root, 1e-15);
    EXPECT_EQ(s.engine->realCalls, 6u);
    // The next call draws a new pair.
    s.generator.gaussian();
    // The repeated 0.6 gives a = b = 0.2 and s = 0.08, a pair that is accepted.
    EXPECT_GT(s.engine->realCalls, 6u);
}

TEST(RandomGenerator, GaussianVariantsShareTheWaitingDeviate)
{
    Scripted s({0.75, 0.25});
    const double root = std::sqrt(std::log(2.0));
    EXPECT_NEAR(s.generator.gaussian(2.0), -2.0 * root, 1e-14);
    // The waiting deviate is stored unscaled: the first call's factor 2 does not reach it, and
    // this call applies its own mean 10 and deviation 3.
    EXPECT_NEAR(s.generator.gaussian(10.0, 3.0), 10.0 + 3.0 * root, 1e-14);
    EXPECT_EQ(s.engine->realCalls, 2u);
}

TEST(RandomGenerator, WaitingGaussianSurvivesAnEngineChange)
{
    Scripted s({0.75, 0.25});
    s.generator.gaussian();
    // The new engine gives only 0.1, so a = b = -0.8 and s = 1.28, which is rejected. The expected
    // value can therefore come only from the waiting deviate. The old engine is gone from here on,
    // so s.engine must not be read.
    s.generator.setRandomEngine(new ScriptedEngine({0.1}));
    EXPECT_NEAR(s.generator.gaussian(), std::sqrt(std::log(2.0)), 1e-15);
}

TEST(RandomGenerator, GaussianMoments)
{
    RandomGenerator g;
    g.init(2024);
    const int n = 100000;
    double sum = 0.0, squares = 0.0;
    for (int i = 0; i < n; ++i) {
        const double x = g.gaussian(5.0, 2.0);
        sum += x;
        squares += x * x;
    }
    const double mean = sum / n, variance = squares / n - mean * mean;
    // The standard error of the mean is 2 / sqrt(100000) = 0.0063 and that of the variance about
    // 0.018, so both tolerances are near eight standard errors.
    EXPECT_NEAR(mean, 5.0, 0.05);
    EXPECT_NEAR(variance, 4.0, 0.15);
}

TEST(RandomGenerator, PoissonProductOfUniforms)
{
    // e^-1 = 0.3679: 0.9 and 0.9 x 0.5 = 0.45 stay above, 0.45 x 0.5 does not.
    Scripted s({0.9, 0.5, 0.5, 0.99});
    // The result is the number of products that stayed above e^-mean. The third product, 0.225,
    // ends the loop, so a deviate k costs k + 1 uniforms here.
    EXPECT_EQ(s.generator.poisson(1.0f), 2);
    EXPECT_EQ(s.engine->realCalls, 3u);
}

TEST(RandomGenerator, PoissonOfZeroMeanIsZero)
{
    Scripted s({1.0});
    // e^0 = 1, and even the largest uniform, 1.0, is not above it, so the first product already
    // ends the count at 0.
    EXPECT_EQ(s.generator.poisson(0.0f), 0);
    EXPECT_EQ(s.engine->realCalls, 1u);
}

TEST(RandomGenerator, PoissonRefusesMeansWithoutADeviate)
{
    for (float mean : {-0.5f, -40.0f, -std::numeric_limits<float>::min(), std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 1e19f,
                       std::numeric_limits<float>::max()}) {
        Scripted s({0.5});
        expectError<RangeError>([&] { s.generator.poisson(mean); }, "long RandomGenerator::poisson(float)",
                                "Mean must be finite, not negative and at most 4e18");
        // The mean is checked before the engine is touched, so a refused call leaves the random
        // sequence where it was. The value 1e19 is finite but beyond the stated limit.
        EXPECT_EQ(s.engine->realCalls, 0u) << mean;
    }
}

TEST(RandomGenerator, PoissonOfLargeMeansTakesBoundedWork)
{
    // The work per deviate does not grow with the mean: the rejection needs two
    // uniforms a round and accepts most rounds.
    struct CountingEngine : RecommendedRandomEngine
    {
        double uniformLF() override
        {
            ++calls;
            return RecommendedRandomEngine::uniformLF();
        }
        long calls = 0;
    };
    for (float mean : {80.5f, 1e3f, 1e6f, 1e9f, 1e12f, 1e15f, 1e18f}) {
        // The generator deletes this engine at the end of each round of the loop, so the counter
        // is read while g is still alive.
        auto* engine = new CountingEngine;
        RandomGenerator g;
        g.setRandomEngine(engine);
        g.init(11);
        const int n = 2000;
        double sum = 0.0, squares = 0.0;
        for (int i = 0; i < n; ++i) {
            // The mean is subtracted from each deviate before squaring. For a mean of 1e18 the raw
            // squares are near 1e36, where doubles are spaced wider than the variance of 1e18
            // being measured.
            const double k = static_cast<double>(g.poisson(mean)) - static_cast<double>(mean);
            sum += k;
            squares += k * k;
        }
        const double m = sum / n, variance = squares / n - m * m;
        // At two uniforms a round, fewer than 3 per deviate means fewer than 1.5 rounds on
        // average.
        EXPECT_LT(static_cast<double>(engine->calls) / n, 3.0) << mean;
        EXPECT_NEAR(m, 0.0, 6.0 * std::sqrt(static_cast<double>(mean) / n)) << mean;
        EXPECT_NEAR(variance, static_cast<double>(mean), 0.2 * static_cast<double>(mean)) << mean;
    }
}

TEST(RandomGenerator, PoissonRejectionCountsUniforms)
{
    // u = 0.75, v = 0.5: |u - 1/2| leaves 0.25 >= 0.07 and v is below the squeeze
    // bound, so the first round accepts k = floor((2a / 0.25 + b) 0.25 + mean + 0.43).
    const double mean = 100.0;
    const double b = 0.931 + 2.53 * std::sqrt(mean), a = -0.059 + 0.02483 * b;
    Scripted s({0.75, 0.5});
    // With mean 100, b = 26.231 and a = 0.5923, so the sum is about 7.74 + 100.43 = 108.17 and k =
    // 108.
    EXPECT_EQ(s.generator.poisson(100.0f), static_cast<long>(std::floor((2.0 * a / 0.25 + b) * 0.25 + mean + 0.43)));
    EXPECT_EQ(s.engine->realCalls, 2u);
    // An engine stuck at 1 never gives a usable round: the bound ends the loop.
    Scripted stuck({1.0});
    // A uniform of 1 gives |u - 1/2| = 0.5, which leaves 0 in every round.
    EXPECT_THROW(stuck.generator.poisson(100.0f), MathError);
}

TEST(RandomGenerator, PoissonMoments)
{
    // Small means, the largest drawn in one product, and means well past the point
    // where a single product of floats underflows.
    for (float mean : {0.5f, 3.5f, 80.0f, 120.0f, 1000.0f, 4321.5f}) {
        RandomGenerator g;
        g.init(77);
        const int n = 4000;
        double sum = 0.0, squares = 0.0;
        for (int i = 0; i < n; ++i) {
            const long k = g.poisson(mean);
            ASSERT_GE(k, 0);
            sum += static_cast<double>(k);
            squares += static_cast<double>(k) * static_cast<double>(k);
        }
        // The variance of a Poisson deviate equals its mean, so both estimates are held against
        // the same number. The divisor n - 1 makes this one unbiased.
        const double m = sum / n, variance = (squares - n * m * m) / (n - 1);
        // Six standard errors of the mean; the variance within 15 %.
        EXPECT_NEAR(m, mean, 6.0 * std::sqrt(mean / n)) << mean;
        EXPECT_NEAR(variance, mean, 0.15 * mean) << mean;
    }
}

TEST(RandomGenerator, DrawWalksTheCumulativeWeights)
{
    // Weights {2, 0, 3}: r = 1 + trunc(5u); r = 1, 2 give index 0, r = 3 .. 5 index 2.
    struct Row
    {
        double u;
        int expected;
    };
    for (const Row& row : std::initializer_list<Row>{{0.0, 0}, {0.25, 0}, {0.39, 0}, {0.41, 2}, {0.99, 2}, {1.0, 2}}) {
        Scripted s({row.u});
        // The cumulative sums are 2, 2 and 5, and the first one to reach r is chosen. u = 0.39
        // gives r = 1 + trunc(1.95) = 2 and index 0; u = 0.41 gives r = 1 + trunc(2.05) = 3 and
        // index 2. For u = 1 the truncated part is held at 4, so r = 5 stays within the total.
        EXPECT_EQ(s.generator.draw(weightsOf({2, 0, 3})), row.expected) << row.u;
        EXPECT_EQ(s.engine->realCalls, 1u);
    }
}

TEST(RandomGenerator, DrawNeverPicksZeroWeights)
{
    for (double u : {0.0, 0.5, 1.0}) {
        Scripted s({u});
        // Counting r from 1 is what keeps leading zeros out: with r = 0 the first sum, 0, would
        // already match. Trailing zeros are never reached because r is at most the total, which
        // index 0 covers in the second case.
        EXPECT_EQ(s.generator.draw(weightsOf({0, 0, 5})), 2);
        Scripted t({u});
        EXPECT_EQ(t.generator.draw(weightsOf({4, 0, 0})), 0);
    }
    RandomGenerator g;
    g.init(11);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(g.draw(weightsOf({0, 0, 5})), 2);
}

TEST(RandomGenerator, DrawOfZeroTotalIsUniform)
{
    Scripted low({0.0}), high({1.0}), middle({0.5});
    EXPECT_EQ(low.generator.draw(weightsOf({0, 0})), 0);
    EXPECT_EQ(high.generator.draw(weightsOf({0, 0})), 1);
    // Without any weight the index is a bounded draw over the length: 0.5 x 2 = 1 gives index 1,
    // and 1.0 x 2 is held at 1.
    EXPECT_EQ(middle.generator.draw(weightsOf({0, 0})), 1);

    RandomGenerator g;
    g.init(5);
    int counts[2] = {0, 0};
    for (int i = 0; i < 10000; ++i) {
        const int k = g.draw(weightsOf({0, 0}));
        ASSERT_TRUE(k == 0 || k == 1);
        ++counts[k];
    }
    // The count has a standard deviation of sqrt(10000 x 0.5 x 0.5) = 50, so 300 allows six of
    // them.
    EXPECT_NEAR(counts[0], 5000, 300);
}

TEST(RandomGenerator, DrawFrequenciesFollowTheWeights)
{
    RandomGenerator g;
    g.init(31);
    const Vector<unsigned int> weights = weightsOf({1, 2, 0, 3, 4});
    const int n = 100000;
    int counts[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < n; ++i) ++counts[g.draw(weights)];
    EXPECT_EQ(counts[2], 0);
    // The weights add up to 10, so the expected counts are 10000, 20000, 30000 and 40000. The
    // largest standard deviation is about 155, well inside the tolerance of 1000.
    for (int i : {0, 1, 3, 4}) EXPECT_NEAR(counts[i], n * weights[i] / 10.0, 1000.0) << i;
}

TEST(RandomGenerator, DrawOfEmptyWeightsFails)
{
    RandomGenerator g;
    g.init(1);
    try {
        g.draw(Vector<unsigned int>());
        FAIL() << "no error";
    } catch (const SizeError& e) {
        // The error names the vector's sum, so draw lets it through to the caller as it is.
        EXPECT_EQ(e.getWhere(), "T Vector<T>::sum() const");
        EXPECT_EQ(e.getWhat(), "This vector is empty.");
    }
}

TEST(RandomGenerator, SeededGeneratorsAgree)
{
    RandomGenerator a, b;
    EXPECT_EQ(a.init(7), 7);
    EXPECT_EQ(b.init(7), 7);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(a.uniformLF(), b.uniformLF());
        ASSERT_EQ(a.uniformL(), b.uniformL());
        // A Gaussian spends a varying number of reals, so mixing the three kinds of draw also
        // checks that both generators consume their engines equally.
        ASSERT_EQ(a.gaussian(), b.gaussian());
    }
    // The default engine is the recommended one.
    RecommendedRandomEngine engine;
    engine.init(9);
    a.init(9);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(a.uniformLF(), engine.uniformLF());
}

TEST(RandomGenerator, ClockSeeding)
{
    RandomGenerator g;
    for (long seed : {0L, -5L}) {
        const long before = static_cast<long>(std::time(nullptr));
        const long used = g.init(seed);
        EXPECT_GE(used, before);
        // The returned seed must be the clock value used, which lies between the readings around
        // the call.
        EXPECT_LE(used, static_cast<long>(std::time(nullptr)));
    }
}

TEST(RandomGenerator, GeneratorsOfOneSecondAgree)
{
    // Retried when the clock ticks between the two constructions.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::time_t before = std::time(nullptr);
        RandomGenerator a, b;
        // Equal readings before and after mean that both constructors ran within the same second
        // and took the same clock seed.
        if (std::time(nullptr) != before) continue;
        // Both start where a generator seeded with that second does.
        RandomGenerator c;
        c.init(static_cast<long>(before));
        for (int i = 0; i < 100; ++i) {
            const double x = c.uniformLF();
            ASSERT_EQ(a.uniformLF(), x);
            ASSERT_EQ(b.uniformLF(), x);
        }
        return;
    }
    // Reached only if the clock ticked in all five attempts; a completed comparison returns from
    // inside the loop.
    GTEST_SKIP() << "clock kept ticking";
}

}  // namespace

}  // namespace randomgenerator_test
