/*
 * Supplies repeatable random sources and short builders for point lists and curves to the analysis
 * tests. A test can script the reals a generator draws and read their number afterwards, or take a
 * generator with a fixed seed. The builders take double pairs and cast them to the coordinate type
 * under test.
 */
#ifndef TESTS_ANALYSIS_ANALYSISTESTING_H
#define TESTS_ANALYSIS_ANALYSISTESTING_H

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/curve.h"
#include "geometry/vertices.h"
#include "numerics/randomengine.h"
#include "numerics/randomgenerator.h"
#include "numerics/recommendedrandomengine.h"

using AnalysisTypes = testing::Types<float, double, long double>;

// Replays a fixed cycle of reals (or, without any, a seeded engine's) and counts
// the reals drawn.
class CountingEngine : public RandomEngine
{
public:
    explicit CountingEngine(std::vector<double> reals, long* count) : reals_(std::move(reals)), count_(count)
    {
        // The inner engine is seeded just when it will be drawn from, with a constant so that runs
        // repeat.
        if (reals_.empty()) inner_.init(12345);
    }
    long init(long seed) override { return seed; }
    long uniformL() override { return 0; }
    double uniformLF() override
    {
        ++*count_;
        if (reals_.empty()) return inner_.uniformLF();
        const double u = reals_[next_];
        // Wraps to the start: reals 0.1 and 0.7 come out as 0.1, 0.7, 0.1. The empty case has
        // returned above, so the modulus is not zero.
        next_ = (next_ + 1) % reals_.size();
        return u;
    }

private:
    std::vector<double> reals_;
    std::size_t next_ = 0;
    long* count_;
    RecommendedRandomEngine inner_;
};

// A generator over a counting engine.
struct CountingGenerator
{
    // The engine keeps the address of draws, so a copied or moved object would still count into
    // the original one.
    explicit CountingGenerator(std::vector<double> reals = {}) { generator.setRandomEngine(new CountingEngine(std::move(reals), &draws)); }
    long draws = 0;
    RandomGenerator generator;
};

// A generator seeded alike for every call with the same seed.
inline std::unique_ptr<RandomGenerator> seededGenerator(long seed)
{
    auto g = std::make_unique<RandomGenerator>();
    g->init(seed);
    return g;
}

template <class T>
Vertices<T> pointsOf(std::initializer_list<std::pair<double, double>> points)
{
    Vertices<T> v(2, static_cast<int>(points.size()), 0, 0);
    int k = 0;
    for (const auto& [x, y] : points) {
        v[k][0] = static_cast<T>(x);
        v[k][1] = static_cast<T>(y);
        ++k;
    }
    return v;
}

template <class T>
Curve<T> curveOf(std::initializer_list<std::pair<double, double>> points, bool open = false)
{
    return Curve<T>(pointsOf<T>(points), open);
}

#endif
