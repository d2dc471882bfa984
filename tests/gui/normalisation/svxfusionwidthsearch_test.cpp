#include <cmath>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "gui/normalisation/svxfusionwidthsearch.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxfusionwidthsearch_test {

namespace {

using Evaluation = SVXFusionWidthSearch::Evaluation;

// An evaluation of widths by a function, the level count being the width plus one,
// that counts how often each width is asked for.
struct Counted {
    explicit Counted(std::function<float(int)> f) : error(std::move(f)) {}
    SVXFusionWidthSearch::Evaluator evaluator()
    {
        return [this](int w) {
            ++calls[w];
            return Evaluation{error(w), w + 1};
        };
    }
    std::function<float(int)> error;
    std::map<int, int> calls;
};

} // namespace

TEST(SVXFusionWidthSearchTest, EndsAtTheSmallestWidthThatReachesTheError)
{
    struct Case {
        const char* what;
        std::function<float(int)> error;
        int start;
        float wished;
        int width;
        bool bounded;
    };
    const auto falling = [](int w) { return 100.0f / static_cast<float>(w); };
    const Case cases[] = {
        // Doubling 16 -> 32 -> 64 -> 128, then bisection between 64 and 128.
        {"falling, wished 1", falling, 16, 1.0f, 100, false},
        {"falling, wished 0.9", falling, 16, 0.9f, 112, false},
        // Met at the start: bisection down from the start.
        {"falling, met at start", falling, 300, 1.0f, 100, false},
        // 3 points meet it at once.
        {"start 3 met", falling, 3, 50.0f, 3, false},
        {"start below 3 met", falling, 1, 50.0f, 3, false},
        // Met from the start down to 3.
        {"met everywhere", [](int) { return 0.0f; }, 40, 0.5f, 3, false},
        // The last two candidates, 3 and 4, err alike: the smaller wins.
        {"equal last two", [](int w) { return w <= 4 ? 0.25f : 0.1f; }, 8, 0.3f, 3, false},
        // ... and the larger when it errs less.
        {"larger errs less", [](int w) { return w == 3 ? 0.28f : 0.25f; }, 8, 0.3f, 4, false},
        // Exactly the wished error at a midpoint ends there: 3 .. 16, 9 misses, 12 is it.
        {"exact at mid", [](int w) { return w >= 10 ? 1.0f : 2.0f; }, 16, 1.0f, 12, false},
        // Never reached: ends at the largest width, with its error.
        {"never", falling, 16, 1e-6f, 1000, true},
        {"never, start beyond", falling, 1200, 1e-6f, 1200, true},
        // An error that does not compare cannot loop.
        {"not comparable", [](int w) { return w > 20 ? std::nanf("") : 5.0f; }, 16, 1.0f, 24, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Counted counted(c.error);
        SVXFusionWidthSearch search(counted.evaluator(), c.start);
        const SVXFusionWidthSearch::Result r = search.find(c.wished);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.width + 1);
        EXPECT_EQ(r.bounded, c.bounded);
        if (!std::isnan(c.error(r.width))) {
            EXPECT_EQ(r.error, c.error(r.width));
        }
        // Each width asked for once.
        for (const auto& [w, n] : counted.calls) EXPECT_EQ(n, 1) << "width " << w;
        EXPECT_EQ(search.getNumEvaluations(), static_cast<int>(counted.calls.size()));
    }
}

TEST(SVXFusionWidthSearchTest, EvaluatesALogarithmicNumberOfWidths)
{
    // Doubling 3 -> 6 -> ... -> 768 -> 1000: 10 widths.
    Counted never([](int) { return 1.0f; });
    SVXFusionWidthSearch bounded(never.evaluator(), 3);
    EXPECT_TRUE(bounded.find(0.5f).bounded);
    EXPECT_EQ(bounded.getNumEvaluations(), 10);
    EXPECT_EQ(never.calls.rbegin()->first, 1000);

    // A threshold at 700: doubling to 768, bisection over (384, 768].
    Counted step([](int w) { return w >= 700 ? 0.0f : 1.0f; });
    SVXFusionWidthSearch search(step.evaluator(), 3);
    EXPECT_EQ(search.find(0.5f).width, 700);
    EXPECT_LE(search.getNumEvaluations(), 9 + 9);
}

}  // namespace svxfusionwidthsearch_test
