#include "geometry/facetests.h"

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/curve.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace facetests_test {

namespace {

template <class T>
class FaceTestsTest : public testing::Test {};
using RealTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(FaceTestsTest, RealTypes);

// Small integer polygons (repeated corners, horizontal and vertical edges, corners on
// the lattice) against lattice and half-lattice points, many of them on corners and
// edges: the polygon parity gives the closed curve's containment, point for point.
TYPED_TEST(FaceTestsTest, PolygonParityIsTheCurvesContainment)
{
    using T = TypeParam;
    std::mt19937 rng(41);
    for (int run = 0; run < 60; ++run) {
        const int n = 3 + run % 7;
        std::vector<T> xs, ys;
        Curve<T> curve(2, 0, 0, 0, false);
        for (int k = 0; k < n; ++k) {
            Vector<T> v(2);
            v[0] = static_cast<T>(static_cast<int>(rng() % 6));
            v[1] = static_cast<T>(static_cast<int>(rng() % 6));
            if (k > 0 && run % 5 == 0 && k % 3 == 0) v = curve.vertex(k - 1);
            xs.push_back(v[0]);
            ys.push_back(v[1]);
            curve.append(v);
        }
        auto corner = [&](std::size_t k, T& x, T& y) {
            x = xs[k];
            y = ys[k];
        };
        for (int a = -1; a <= 13; ++a)
            for (int b = -1; b <= 13; ++b) {
                Vector<T> p(2);
                p[0] = static_cast<T>(a) / 2;
                p[1] = static_cast<T>(b) / 2;
                EXPECT_EQ(facetests::polygonContains(static_cast<std::size_t>(n), corner, p[0], p[1]),
                          curve.contains(p, 0, 1))
                    << "run " << run << " point " << a << "/2, " << b << "/2";
            }
    }
}

// The projected triangle is the three-corner polygon of the chosen axes.
TYPED_TEST(FaceTestsTest, ProjectedTriangleIsThePolygonOfItsAxes)
{
    using T = TypeParam;
    const T v[3][3] = {{0, 1, 2}, {4, 1, 0}, {2, 5, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (i >= j) continue;
            Curve<T> curve(3, 0, 0, 0, false);
            for (const auto& c : v) {
                Vector<T> x(3);
                for (int k = 0; k < 3; ++k) x[k] = c[k];
                curve.append(x);
            }
            for (int a = -1; a <= 11; ++a)
                for (int b = -1; b <= 11; ++b) {
                    Vector<T> p(3);
                    p[i] = static_cast<T>(a) / 2;
                    p[j] = static_cast<T>(b) / 2;
                    p[3 - i - j] = 7;
                    EXPECT_EQ(facetests::projectedContains(v[0], v[1], v[2], i, j, p.data()), curve.contains(p, i, j))
                        << i << j << " point " << a << "/2, " << b << "/2";
                }
        }
}

}  // namespace

}  // namespace facetests_test
