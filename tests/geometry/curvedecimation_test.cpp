#include "geometry/curvedecimation.h"

#include <pthread.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "geometry/douglaspeuckercurvedecimation.h"
#include "geometry/edge.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace curvedecimation_test {

namespace {

using Points = std::vector<std::vector<long double>>;

template <class T>
Curve<T> curveOf(bool open, std::initializer_list<std::initializer_list<long double>> points)
{
    return Curve<T>(pointsOf<T>(2, points), open);
}

template <class T>
Points pointsOfCurve(const Curve<T>& c)
{
    Points p;
    for (int k = 0; k < c.getNumVertices(); ++k) p.push_back(coords(c.vertex(k)));
    return p;
}

template <class T>
class DouglasPeuckerTest : public testing::Test {};
TYPED_TEST_SUITE(DouglasPeuckerTest, GeometryTypes);

}  // namespace

TEST(CurveDecimationTest, CollinearRemoval)
{
    CurveDecimation<int> tool;
    EXPECT_FALSE(tool.isRecursive());
    // An open straight polyline keeps its two ends; the server is not touched.
    Curve<int> line = curveOf<int>(true, {{0, 0}, {1, 1}, {2, 2}, {5, 5}, {7, 7}});
    const VertexServer<int>* server = line.getServer();
    tool.apply(line);
    EXPECT_EQ(pointsOfCurve(line), (Points{{0, 0}, {7, 7}}));
    EXPECT_EQ(line.getServer(), server);
    EXPECT_TRUE(line.isOpen());
    // The closed square with extra vertices on two sides.
    Curve<int> square = curveOf<int>(false, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {0, 2}});
    tool.apply(square);
    EXPECT_EQ(pointsOfCurve(square), (Points{{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
    // Vertex 0 in the middle of a side is never tested.
    Curve<int> middle = curveOf<int>(false, {{1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});
    tool.apply(middle);
    EXPECT_EQ(pointsOfCurve(middle), (Points{{1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}));
    // Two vertices: the closed curve loses the second, the open one is unchanged.
    Curve<int> two = curveOf<int>(false, {{0, 0}, {3, 1}});
    tool.apply(two);
    EXPECT_EQ(pointsOfCurve(two), (Points{{0, 0}}));
    Curve<int> openTwo = curveOf<int>(true, {{0, 0}, {3, 1}});
    tool.apply(openTwo);
    EXPECT_EQ(openTwo.getNumVertices(), 2);
    // Large coordinates are compared exactly.
    Curve<int> big = curveOf<int>(true, {{0, 0}, {1000000, 1000001}, {2000000, 2000002}, {2000000, 0}});
    tool.apply(big);
    EXPECT_EQ(pointsOfCurve(big), (Points{{0, 0}, {2000000, 2000002}, {2000000, 0}}));
}

TEST(CurveDecimationTest, RecursivePasses)
{
    // Vertex 2 is not collinear with its neighbours until vertex 1 (a spike back to
    // the start) is gone: only a second pass removes it.
    const Curve<int> source = curveOf<int>(true, {{0, 0}, {1, 1}, {0, 0}, {5, 0}});
    Curve<int> once = source;
    once.detach();
    CurveDecimation<int> tool;
    tool.apply(once);
    EXPECT_EQ(pointsOfCurve(once), (Points{{0, 0}, {0, 0}, {5, 0}}));
    CurveDecimation<int> repeating;
    repeating.setRecursive(true);
    EXPECT_TRUE(repeating.isRecursive());
    Curve<int> all = source;
    all.detach();
    repeating.apply(all);
    EXPECT_EQ(pointsOfCurve(all), (Points{{0, 0}, {5, 0}}));
    Curve<int> zigzag = curveOf<int>(false, {{0, 0}, {2, 1}, {4, 2}, {4, 2}, {6, 3}, {6, 0}, {3, 0}});
    repeating.apply(zigzag);
    EXPECT_EQ(pointsOfCurve(zigzag), (Points{{0, 0}, {6, 3}, {6, 0}}));
    // No tested vertex of the result is collinear with its neighbours.
    const int n = all.getNumVertices();
    for (int b = 1; b < n - 1; ++b) {
        const Vector<int>& A = all.vertex(b + 1);
        const Vector<int>& B = all.vertex(b);
        const Vector<int>& C = all.vertex(b - 1);
        EXPECT_NE((B[0] - A[0]) * (C[1] - B[1]), (B[1] - A[1]) * (C[0] - B[0]));
    }
}

TYPED_TEST(DouglasPeuckerTest, PolylinesAndTolerances)
{
    using T = TypeParam;
    DouglasPeuckerCurveDecimation<T> tool;
    struct Case {
        int tolerance;
        bool open;
        Points input;
        Points expected;
    };
    const std::vector<Case> cases = {
        // The middle vertex lies at distance 1 exactly; the test is strictly greater.
        {1, true, {{0, 0}, {4, 1}, {8, 0}}, {{0, 0}, {8, 0}}},
        {0, true, {{0, 0}, {4, 1}, {8, 0}}, {{0, 0}, {4, 1}, {8, 0}}},
        {-5, true, {{0, 0}, {4, 1}, {8, 0}}, {{0, 0}, {4, 1}, {8, 0}}},
        {0, true, {{0, 0}, {1, 0}, {2, 0}, {7, 0}}, {{0, 0}, {7, 0}}},
        // Two interior vertices at the same largest distance: the lower index splits,
        // and the other then lies within the tolerance of the new chord.
        {1, true, {{0, 0}, {2, 2}, {3, 2}, {8, 0}}, {{0, 0}, {2, 2}, {8, 0}}},
        // A vertex beyond the chord's ends is measured to the chord's line.
        {1, true, {{0, 0}, {12, 1}, {8, 0}}, {{0, 0}, {8, 0}}},
        // Closed: the last vertex lies on the line through vertices 0 and n - 2.
        {1, false, {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 2}}, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
        // Closed: vertex 0 lies on the line through vertices 1 and n - 1.
        {1, false, {{2, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, {{4, 0}, {4, 4}, {0, 4}, {0, 0}}},
        // A traced rectangle ending on its first vertex keeps its four corners.
        {0, false, {{0, 0}, {3, 0}, {6, 0}, {6, 2}, {6, 4}, {3, 4}, {0, 4}, {0, 2}, {0, 0}},
         {{0, 0}, {6, 0}, {6, 4}, {0, 4}}},
        {0, true, {{0, 0}, {3, 0}, {6, 0}, {6, 2}, {6, 4}, {3, 4}, {0, 4}, {0, 2}, {0, 0}},
         {{0, 0}, {6, 0}, {6, 4}, {0, 4}, {0, 0}}},
        // Unchanged: an empty curve, one vertex, two vertices.
        {0, true, {{5, 5}}, {{5, 5}}},
        {0, true, {{5, 5}, {6, 6}}, {{5, 5}, {6, 6}}},
        {0, false, {{5, 5}}, {{5, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tolerance " << c.tolerance << (c.open ? " open " : " closed ")
                                        << c.input.size() << " vertices");
        Curve<T> curve(2, 0, 0, 0, c.open);
        for (const auto& p : c.input) curve.append(vectorOf<T>({p[0], p[1]}));
        tool.setTolerance(c.tolerance);
        tool.apply(curve);
        EXPECT_EQ(curve.isOpen(), c.open);
        EXPECT_EQ(pointsOfCurve(curve), c.expected);
    }
    Curve<T> empty(2, 0, 0, 0, false);
    tool.apply(empty);
    EXPECT_EQ(empty.getNumVertices(), 0);
}

TYPED_TEST(DouglasPeuckerTest, NoisyCircleAndItsOwnServer)
{
    using T = TypeParam;
    // Every vertex dropped lies within the tolerance of the chord between the kept
    // vertices around it; the result has space 2 and a server of its own.
    Curve<T> circle(3, 0, 0, 0, false);
    for (int k = 0; k < 400; ++k) {
        const double a = 2 * std::numbers::pi * k / 400;
        const double r = 100 + 3 * std::sin(37.0 * a);
        circle.append(vectorOf<T>({r * std::cos(a), r * std::sin(a), 1.0}));
    }
    const Curve<T> original(circle);
    DouglasPeuckerCurveDecimation<T> tool;
    tool.setTolerance(2);
    tool.apply(circle);
    EXPECT_NE(circle.getServer(), original.getServer());
    EXPECT_EQ(circle.getSpace(), 2);
    EXPECT_LT(circle.getNumVertices(), 400);
    EXPECT_GT(circle.getNumVertices(), 10);
    EXPECT_EQ(original.getNumVertices(), 400);
    // Float distance of a vertex to the segment of an edge.
    const Edge<T> edge(pointsOf<T>(2, {{0, 0}, {4, 0}}), 0, 1);
    EXPECT_EQ(tool.findVertexDistance(vectorOf<T>({9, 3}), edge), 3.0f);
    const Edge<T> point(pointsOf<T>(2, {{1, 1}, {1, 1}}), 0, 1);
    EXPECT_EQ(tool.findVertexDistance(vectorOf<T>({4, 5}), point), 5.0f);
}

namespace {

// Runs f on a thread whose stack holds 256 KiB: a split that recursed once per kept
// vertex would overflow it long before the curves below are done.
template <class F>
void onSmallStack(F f)
{
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
    pthread_t thread;
    auto run = [](void* p) -> void* {
        (*static_cast<F*>(p))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, &f), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// The split as written: recursive, with the distances of the range in floats.
template <class T>
void referenceSplit(const Curve<T>& c, std::vector<bool>& keep, int a, int b, float tol)
{
    float d = 0;
    int p = 0;
    for (int k = a + 1; k < b; ++k) {
        const float dk = DouglasPeuckerCurveDecimation<T>().findVertexDistance(
            c.vertex(k), Edge<T>(Vertices<T>(c), a, b));
        if (dk > d) {
            d = dk;
            p = k;
        }
    }
    if (!(d > tol)) return;
    keep[static_cast<std::size_t>(p)] = true;
    referenceSplit(c, keep, a, p, tol);
    referenceSplit(c, keep, p, b, tol);
}

}  // namespace

TYPED_TEST(DouglasPeuckerTest, SplitsKeepTheRecursiveResultWithoutRecursing)
{
    using T = TypeParam;
    // Vertices alternating on the two axes at growing distances from the first one:
    // every split keeps the vertex just before its end, so the ranges nest one
    // vertex shorter each time and all vertices stay.
    const int n = 20000;
    Curve<T> ladder(2, 0, 0, 0, true);
    ladder.append(vectorOf<T>({0, 0}));
    for (int k = 1; k < n; ++k) ladder.append(k % 2 ? vectorOf<T>({0, T(k)}) : vectorOf<T>({T(k), 0}));
    int kept = 0;
    onSmallStack([&] {
        DouglasPeuckerCurveDecimation<T> tool;
        tool.setTolerance(0);
        tool.apply(ladder);
        kept = ladder.getNumVertices();
    });
    EXPECT_EQ(kept, n);

    // Noisy open curves against the recursive split.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> step(-20, 20);
    for (int trial = 0; trial < 20; ++trial) {
        Curve<T> curve(2, 0, 0, 0, true);
        int x = 0, y = 0;
        for (int k = 0; k < 300; ++k) {
            x += step(random) + 10;
            y += step(random);
            curve.append(vectorOf<T>({T(x), T(y)}));
        }
        const int tolerance = trial % 5;
        std::vector<bool> keep(300, false);
        keep.front() = keep.back() = true;
        referenceSplit(curve, keep, 0, 299, static_cast<float>(tolerance));
        Points expected;
        for (int k = 0; k < 300; ++k)
            if (keep[static_cast<std::size_t>(k)]) expected.push_back(coords(curve.vertex(k)));
        DouglasPeuckerCurveDecimation<T> tool;
        tool.setTolerance(tolerance);
        tool.apply(curve);
        EXPECT_EQ(pointsOfCurve(curve), expected) << "trial " << trial;
    }
    // A curve without ordinates.
    Curve<T> line(1, 3, 0, 0, true);
    DouglasPeuckerCurveDecimation<T> tool;
    EXPECT_THROW(tool.apply(line), SizeError);
}

}  // namespace curvedecimation_test
