#include "geometry/curve.h"

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace curvearea_test {

namespace {

template <class T>
class CurveAreaTest : public testing::Test {};
TYPED_TEST_SUITE(CurveAreaTest, GeometryTypes);

// Twice the signed area as the plain sum over the vertices in order: the closing
// edge first, then each edge from the previous vertex.
template <class T>
T plainTwiceArea(const Curve<T>& c, int i, int j)
{
    const int n = c.getNumVertices();
    const Vector<T>& first = c.vertex(0);
    const Vector<T>& last = c.vertex(n - 1);
    T sum = last[i] * first[j] - last[j] * first[i];
    for (int k = 1; k < n; ++k) {
        const Vector<T>& p = c.vertex(k - 1);
        const Vector<T>& q = c.vertex(k);
        sum = sum + (p[i] * q[j] - p[j] * q[i]);
    }
    return sum;
}

}  // namespace

// Closed curves of three dimensions appended a vertex at a time (their server in
// place), on every pair of axes, with odd and even counts, against the plain sum; and
// the same after one vertex was given an array of its own.
TYPED_TEST(CurveAreaTest, SpaceCurvesInPlaceGiveThePlainSum)
{
    using T = TypeParam;
    std::mt19937 engine(3);
    std::uniform_real_distribution<double> u(-50, 50);
    const int axes[][2] = {{0, 1}, {1, 2}, {0, 2}, {2, 0}};
    for (const int n : {3, 4, 7, 100, 1001}) {
        Curve<T> c(3, 0, 0, 0, false);
        Vector<T> v(3u);
        for (int k = 0; k < n; ++k) {
            for (int d = 0; d < 3; ++d)
                v[d] = std::is_same_v<T, int> ? static_cast<T>(static_cast<int>(u(engine))) : static_cast<T>(u(engine));
            c.append(v);
        }
        ASSERT_TRUE(c.getServer()->inPlace());
        for (const auto& a : axes) EXPECT_EQ(c.twiceArea(a[0], a[1]), plainTwiceArea(c, a[0], a[1])) << n;
        c.reverse();
        EXPECT_EQ(c.twiceArea(0, 1), plainTwiceArea(c, 0, 1)) << n;
        // A vertex of another size leaves the blocks; back at three coordinates it
        // keeps an array of its own.
        c.vertex(n / 2).setSize(4);
        c.vertex(n / 2).setSize(3);
        for (int d = 0; d < 3; ++d) c.vertex(n / 2)[d] = T(d + 1);
        for (const auto& a : axes) EXPECT_EQ(c.twiceArea(a[0], a[1]), plainTwiceArea(c, a[0], a[1])) << n;
    }
}

}  // namespace curvearea_test
