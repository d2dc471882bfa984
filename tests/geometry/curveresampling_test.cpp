#include "geometry/curveresampling.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace curveresampling_test {

namespace {

template <class T>
class CurveResamplingTest : public testing::Test {};
using ResamplingTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(CurveResamplingTest, ResamplingTypes);

template <class T>
Curve<T> curveOf(bool open, std::initializer_list<std::initializer_list<long double>> points, int space = 2)
{
    return Curve<T>(pointsOf<T>(space, points), open);
}

using Points = std::vector<std::vector<long double>>;

template <class T>
Points pointsOfCurve(const Curve<T>& c)
{
    Points p;
    for (int k = 0; k < c.getNumVertices(); ++k) p.push_back(coords(c.vertex(k)));
    return p;
}

// Every coordinate within tolerance.
void expectNear(const Points& actual, const Points& expected, long double tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) {
        ASSERT_EQ(actual[k].size(), expected[k].size()) << "vertex " << k;
        for (std::size_t c = 0; c < actual[k].size(); ++c)
            EXPECT_NEAR(static_cast<double>(actual[k][c]), static_cast<double>(expected[k][c]),
                        static_cast<double>(tolerance))
                << "vertex " << k << " coordinate " << c;
    }
}

template <class T>
long double tolerance()
{
    return std::is_same_v<T, float> ? 1e-5L : 1e-12L;
}

const Points unitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

}  // namespace

TYPED_TEST(CurveResamplingTest, SquareAndSegmentResamplings)
{
    using T = TypeParam;
    const Curve<T> square = curveOf<T>(false, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    struct Case {
        bool open;
        int n;
        Points expected;
    };
    const std::vector<Case> cases = {
        {false, 8, {{0, 0}, {0.5, 0}, {1, 0}, {1, 0.5}, {1, 1}, {0.5, 1}, {0, 1}, {0, 0.5}}},
        {false, 3, {{0, 0}, {1, 1.0L / 3}, {1.0L / 3, 1}}},
        {false, 1, {{0, 0}}},
        // The open square: a path of length 3 with both ends kept.
        {true, 4, unitSquare},
        {true, 7, {{0, 0}, {0.5, 0}, {1, 0}, {1, 0.5}, {1, 1}, {0.5, 1}, {0, 1}}},
        {true, 2, {{0, 0}, {0, 1}}},
        {true, 1, {{0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.open ? "open" : "closed") << " n = " << c.n);
        Curve<T> source = square;
        source.setOpen(c.open);
        const Curve<T> result = source.resample(c.n);
        EXPECT_EQ(result.isOpen(), c.open);
        EXPECT_EQ(result.getSpace(), 2);
        expectNear(pointsOfCurve(result), c.expected, tolerance<T>());
        // The tool class gives the same on an empty target.
        Curve<T> target;
        CurveResampling<T>().apply(source, target, c.n);
        EXPECT_EQ(target.isOpen(), c.open);
        EXPECT_EQ(target.getSpace(), 2);
        EXPECT_EQ(pointsOfCurve(target), pointsOfCurve(result));
    }
    // The first vertex, and the open form's last one, are copied exactly.
    const Curve<T> segment = curveOf<T>(true, {{0, 0}, {10, 0}});
    expectNear(pointsOfCurve(segment.resample(6)), {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {10, 0}}, tolerance<T>());
    // The source is never changed.
    EXPECT_EQ(pointsOfCurve(square), unitSquare);
}

TYPED_TEST(CurveResamplingTest, EvenSpacingOnACircle)
{
    using T = TypeParam;
    // 97 vertices of a circle of radius 10, resampled to 40: consecutive new vertices
    // (and the last back to the first) are one perimeter step apart along the source.
    Curve<T> circle(2, 0, 0, 0, false);
    for (int k = 0; k < 97; ++k) {
        const long double a = 2 * std::numbers::pi_v<long double> * k / 97;
        circle.append(vectorOf<T>({10 * std::cos(a), 10 * std::sin(a)}));
    }
    const Curve<T> result = circle.resample(40);
    ASSERT_EQ(result.getNumVertices(), 40);
    EXPECT_EQ(coords(result.vertex(0)), coords(circle.vertex(0)));
    const long double step = static_cast<long double>(circle.length()) / 40;
    for (int k = 0; k < 40; ++k) {
        const Vector<T>& v = result.vertex(k);
        // Every new vertex lies on a chord of the source, inside the circle.
        const long double r = std::hypot(static_cast<long double>(v[0]), static_cast<long double>(v[1]));
        EXPECT_LE(r, 10 + 1e-4L);
        EXPECT_GE(r, 10 * std::cos(std::numbers::pi_v<long double> / 97) - 1e-4L);
        const Vector<T>& w = result.vertex((k + 1) % 40);
        const long double chord = std::hypot(static_cast<long double>(w[0] - v[0]), static_cast<long double>(w[1] - v[1]));
        EXPECT_NEAR(static_cast<double>(chord), static_cast<double>(step), 0.02);
    }
}

TYPED_TEST(CurveResamplingTest, RepeatedVerticesAndZeroLengthSources)
{
    using T = TypeParam;
    // Repeated vertices of a source of positive length change nothing.
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "closed");
        const Curve<T> plain = curveOf<T>(open, {{0, 0}, {3, 0}, {3, 2}, {0, 2}});
        const Curve<T> repeated = curveOf<T>(open, {{0, 0}, {0, 0}, {3, 0}, {3, 0}, {3, 0}, {3, 2}, {0, 2}, {0, 2}});
        for (int n : {1, 2, 5, 9, 23}) expectNear(pointsOfCurve(repeated.resample(n)), pointsOfCurve(plain.resample(n)), tolerance<T>());
    }
    // A source of zero length gives copies of vertex 0; the open form ends on the last.
    const Curve<T> point = curveOf<T>(false, {{2, 3}});
    expectNear(pointsOfCurve(point.resample(4)), {{2, 3}, {2, 3}, {2, 3}, {2, 3}}, 0);
    const Curve<T> still = curveOf<T>(true, {{2, 3}, {2, 3}, {2, 3}});
    expectNear(pointsOfCurve(still.resample(5)), {{2, 3}, {2, 3}, {2, 3}, {2, 3}, {2, 3}}, 0);
    expectNear(pointsOfCurve(curveOf<T>(true, {{2, 3}}).resample(3)), {{2, 3}, {2, 3}, {2, 3}}, 0);
    expectNear(pointsOfCurve(curveOf<T>(false, {{2, 3}, {2, 3}}).resample(3)), {{2, 3}, {2, 3}, {2, 3}}, 0);
}

TYPED_TEST(CurveResamplingTest, PositionsAtTheEndLandOnTheLastEdge)
{
    using T = TypeParam;
    // Steps of a third, whose sums and products round around the vertex positions;
    // a closing edge of no length and a last edge of no length must not be run past.
    const Curve<T> closed = curveOf<T>(false, {{0, 0}, {1, 0}, {1, 1}, {0, 0}});
    const Curve<T> open = curveOf<T>(true, {{0, 0}, {1, 0}, {1, 1}, {1, 1}});
    for (int n : {2, 3, 7, 30, 301, 3001}) {
        for (const Curve<T>* c : {&closed, &open}) {
            const Curve<T> r = c->resample(n);
            ASSERT_EQ(r.getNumVertices(), n);
            for (int k = 0; k < n; ++k)
                for (int i = 0; i < 2; ++i) {
                    EXPECT_TRUE(std::isfinite(static_cast<double>(r.vertex(k)[i])));
                    EXPECT_GE(r.vertex(k)[i], T(-1e-6));
                    EXPECT_LE(r.vertex(k)[i], T(1 + 1e-6));
                }
        }
    }
    expectNear(pointsOfCurve(open.resample(3)), {{0, 0}, {1, 0}, {1, 1}}, tolerance<T>());
}

TYPED_TEST(CurveResamplingTest, TargetsOfTheMembersAndTheTool)
{
    using T = TypeParam;
    const Curve<T> square = curveOf<T>(false, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // resample(Curve&): n is the target's vertex count; its server is written in place.
    Curve<T> target(2, 8, 0, 0, true);
    const Curve<T> sharer(target);
    square.resample(target);
    EXPECT_TRUE(target.isClosed());
    EXPECT_EQ(target.getServer(), sharer.getServer());
    expectNear(pointsOfCurve(sharer), {{0, 0}, {0.5, 0}, {1, 0}, {1, 0.5}, {1, 1}, {0.5, 1}, {0, 1}, {0, 0.5}},
               tolerance<T>());

    // The tool replaces a target of another space or count, keeping its open flag.
    CurveResampling<T> tool;
    Curve<T> wrong(3, 2, 0, 0, true);
    const VertexServer<T>* old = wrong.getServer();
    tool.resamplePolygon(square, wrong, 4);
    EXPECT_NE(wrong.getServer(), old);
    EXPECT_EQ(wrong.getSpace(), 2);
    EXPECT_TRUE(wrong.isOpen());
    EXPECT_EQ(pointsOfCurve(wrong), unitSquare);
    // ... and keeps one of the right size.
    Curve<T> right(2, 4, 0, 0, false);
    old = right.getServer();
    tool.apply(square, right, 4);
    EXPECT_EQ(right.getServer(), old);
    EXPECT_EQ(pointsOfCurve(right), unitSquare);

    // A target sharing the source's server reads the source as it was.
    Curve<T> shared(square);
    square.resample(shared);
    EXPECT_EQ(pointsOfCurve(shared), unitSquare);
    Curve<T> self = curveOf<T>(true, {{0, 0}, {4, 0}, {4, 4}});
    self.resample(self);
    expectNear(pointsOfCurve(self), {{0, 0}, {4, 0}, {4, 4}}, 0);
    Curve<T> line = curveOf<T>(true, {{0, 0}, {6, 0}, {6, 0}, {6, 6}});
    Curve<T> view(line);
    line.resample(view);
    expectNear(pointsOfCurve(view), {{0, 0}, {4, 0}, {6, 2}, {6, 6}}, tolerance<T>());

    // Three-dimensional curves are resampled in every coordinate.
    const Curve<T> space = curveOf<T>(true, {{0, 0, 0}, {2, 3, 6}}, 3);
    expectNear(pointsOfCurve(space.resample(3)), {{0, 0, 0}, {1, 1.5, 3}, {2, 3, 6}}, tolerance<T>());
}

TYPED_TEST(CurveResamplingTest, CountsBelowOneAndEmptySources)
{
    using T = TypeParam;
    const Curve<T> square = curveOf<T>(false, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_EQ(square.resample(0).getNumVertices(), 0);
    EXPECT_EQ(square.resample(-3).getNumVertices(), 0);
    Curve<T> target(2, 5, 0, 0, false);
    CurveResampling<T>().apply(square, target, 0);
    EXPECT_EQ(target.getNumVertices(), 0);

    const Curve<T> empty(2, 0, 0, 0, false);
    const Curve<T> emptyOpen(2, 0, 0, 0, true);
    const std::string what = "Cannot resample an empty curve";
    expectError<SizeError>([&] { empty.resample(3); }, "void Curve<T>::resamplePolygon(Curve&) const", what);
    expectError<SizeError>([&] { emptyOpen.resample(3); }, "void Curve<T>::resamplePolyline(Curve&) const", what);
    Curve<T> kept = curveOf<T>(true, {{5, 5}, {6, 6}});
    expectError<SizeError>([&] { CurveResampling<T>().apply(emptyOpen, kept, 2); },
                           "void CurveResampling<T>::resamplePolyline(const Curve<T>&, Curve<T>&, int)", what);
    expectError<SizeError>([&] { CurveResampling<T>().resamplePolygon(empty, kept, 2); },
                           "void CurveResampling<T>::resamplePolygon(const Curve<T>&, Curve<T>&, int)", what);
    EXPECT_EQ(pointsOfCurve(kept), (Points{{5, 5}, {6, 6}}));
    EXPECT_EQ(empty.resample(0).getNumVertices(), 0);
}

TEST(CurveResamplingIntTest, ClosedFormAndErrorRefused)
{
    const std::string what = "Method not available for type 'int'";
    const Curve<int> square = Curve<int>(pointsOf<int>(2, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}), false);
    expectError<TypeError>([&] { square.resample(4); }, "void Curve<T>::resamplePolygon(Curve&) const", what);
    Vector<int> errors;
    expectError<TypeError>([&] { square.resamplingError(square, errors, 0, 1); },
                           "void Curve<int>::resamplingError(...) const", what);
    // The open form writes both ends, then refuses to measure an edge.
    const Curve<int> open = Curve<int>(pointsOf<int>(2, {{0, 0}, {2, 0}, {2, 2}}), true);
    Curve<int> target(2, 3, 0, 0, true);
    for (int k = 0; k < 3; ++k) target.vertex(k).fill(9);
    expectError<TypeError>([&] { open.resample(target); }, "int Vector<int>::norm() const", what);
    EXPECT_EQ(coords(target.vertex(0)), (std::vector<long double>{0, 0}));
    EXPECT_EQ(coords(target.vertex(1)), (std::vector<long double>{9, 9}));
    EXPECT_EQ(coords(target.vertex(2)), (std::vector<long double>{2, 2}));
    // One vertex has no length to measure.
    const Curve<int> single = Curve<int>(pointsOf<int>(2, {{4, 7}}), true);
    const Curve<int> copies = single.resample(3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(coords(copies.vertex(k)), (std::vector<long double>{4, 7}));
}

TYPED_TEST(CurveResamplingTest, ResamplingError)
{
    using T = TypeParam;
    const Curve<T> square = curveOf<T>(false, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    Vector<T> errors;
    // Against itself every vertex lies on its own edge's line.
    square.resamplingError(square, errors, 0, 1);
    ASSERT_EQ(errors.getSize(), 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(errors[k], T(0));

    // The resampled square, measured against the square.
    const Curve<T> resampled = square.resample(8);
    resampled.resamplingError(square, errors, 0, 1);
    ASSERT_EQ(errors.getSize(), 8);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(static_cast<double>(errors[k]), 0.0, 1e-5);

    // A path longer than the reference goes on to the closing edge, then wraps to the
    // first edge.
    const Curve<T> reference = curveOf<T>(true, {{0, 0}, {4, 0}, {4, 4}});
    const Curve<T> walk = curveOf<T>(true, {{0, 0}, {2, 1}, {4, 1}, {3, 4}, {1, 4}, {0, 3}, {1, 0}, {3, 0.5}});
    walk.resamplingError(reference, errors, 0, 1);
    ASSERT_EQ(errors.getSize(), 8);
    // The arc positions re-anchor at each vertex: vertices 1 and 2 stay on edge
    // (0, 1), the line y = 0; vertex 3 advances to (1, 2), x = 4; vertex 4 passes its
    // end and takes the closing edge (2, 0), the line y = x, as does vertex 5; vertex
    // 6 then wraps to (0, 1) again.
    const double r2 = 3.0 / std::sqrt(2.0);
    const std::vector<double> expected = {0, 1, 1, 1, r2, r2, 0, 0.5};
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(static_cast<double>(errors[k]), expected[static_cast<std::size_t>(k)], 1e-5) << k;

    // In other coordinate planes.
    const Curve<T> lifted = curveOf<T>(true, {{0, 0, 0}, {0, 4, 0}, {0, 4, 4}}, 3);
    const Curve<T> above = curveOf<T>(true, {{0, 0, 1}, {0, 3, 1}}, 3);
    above.resamplingError(lifted, errors, 1, 2);
    EXPECT_NEAR(static_cast<double>(errors[1]), 1.0, 1e-5);

    expectError<SizeError>([&] { Curve<T>(2, 0, 0, 0, true).resamplingError(square, errors, 0, 1); },
                           "void Curve<T>::resamplingError(...) const", "The curve is empty");
    expectError<SizeError>([&] { square.resamplingError(curveOf<T>(true, {{1, 1}}), errors, 0, 1); },
                           "void Curve<T>::resamplingError(...) const", "The reference has fewer than two vertices");
}

}  // namespace curveresampling_test
