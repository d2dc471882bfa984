#include "analysis/pointgrid.h"

#include <cmath>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "analysistesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace pointgrid_test {

namespace {

template <class T>
class PointGridTest : public testing::Test
{
};
TYPED_TEST_SUITE(PointGridTest, AnalysisTypes);

template <class T>
Vertices<T> layout(int n, const std::function<std::pair<double, double>(std::mt19937&, int)>& place)
{
    std::mt19937 engine(99);
    Vertices<T> v(2, n, 0, 0);
    for (int k = 0; k < n; ++k) {
        const auto [x, y] = place(engine, k);
        v[k][0] = static_cast<T>(x);
        v[k][1] = static_cast<T>(y);
    }
    return v;
}

// The grid search gives exactly the squared distances of the exhaustive one.
TYPED_TEST(PointGridTest, MatchesTheExhaustiveSearch)
{
    using T = TypeParam;
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const std::vector<std::function<std::pair<double, double>(std::mt19937&, int)>> layouts = {
        // Uniform in a square.
        [&](std::mt19937& e, int) { return std::make_pair(100 * u(e), 100 * u(e)); },
        // A thin band and a far cluster, with repeated points.
        [&](std::mt19937& e, int k) {
            if (k % 5 == 0) return std::make_pair(1e4 + std::floor(3 * u(e)), -7.0);
            return std::make_pair(1000 * u(e), 0.01 * u(e));
        },
        // On one horizontal line, then on one vertical line.
        [&](std::mt19937& e, int) { return std::make_pair(50 * u(e), 2.0); },
        [&](std::mt19937& e, int) { return std::make_pair(-3.0, 50 * u(e)); },
        // All at one place.
        [&](std::mt19937&, int) { return std::make_pair(1.25, -4.5); },
        // Tiny and huge magnitudes, whose squares leave the type's range.
        [&](std::mt19937& e, int) { return std::make_pair(1e-30 * u(e), 1e-30 * u(e)); },
        [&](std::mt19937& e, int k) { return std::make_pair((k % 2 ? 3e38 : -3e38) * u(e), 1e37 * u(e)); },
    };
    for (std::size_t l = 0; l < layouts.size(); ++l) {
        for (int n : {17, 300}) {
            const Vertices<T> points = layout<T>(n, layouts[l]);
            EXPECT_EQ(PointGrid<T>::squareNearestNeighborDistances(points), points.squareNearestNeighborDistances())
                << "layout " << l << ", " << n << " points";
            // Positions inside and far outside the points' box.
            const Vertices<T> positions = layout<T>(
                150, [&](std::mt19937& e, int k) { return k % 3 ? layouts[l](e, k) : std::make_pair(-500 * u(e), 9e3); });
            EXPECT_EQ(PointGrid<T>::squareNearestNeighborDistances(positions, points),
                      positions.squareNearestNeighborDistances(points))
                << "layout " << l << ", " << n << " points";
        }
    }
}

TYPED_TEST(PointGridTest, LeavesOtherPointsToTheExhaustiveSearch)
{
    using T = TypeParam;
    Vertices<T> solid(3, 40, 0, 0);
    for (int k = 0; k < 40; ++k) {
        solid[k][0] = T(k % 4);
        solid[k][1] = T(k / 4);
        solid[k][2] = T(k % 7);
    }
    std::vector<T> xs, ys;
    EXPECT_FALSE(PointGrid<T>::gather(solid, xs, ys));
    EXPECT_EQ(PointGrid<T>::squareNearestNeighborDistances(solid), solid.squareNearestNeighborDistances());
    Vertices<T> flat = pointsOf<T>({{0, 0}, {1, 1}});
    flat[1][0] = std::numeric_limits<T>::infinity();
    EXPECT_FALSE(PointGrid<T>::gather(flat, xs, ys));
    EXPECT_TRUE(PointGrid<T>::gather(pointsOf<T>({{0, 0}, {1, 1}}), xs, ys));
    EXPECT_EQ(xs[1], T(1));
}

}  // namespace

}  // namespace pointgrid_test
