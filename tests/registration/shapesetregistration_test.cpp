/*
 * Runs apply on small shape sets whose right answer is known and checks the rotation, translation,
 * moved shapes and recorded errors it leaves behind. Targets are mostly copies of the moving
 * shapes carried through a rigid map, which the fit then has to find again. Shapes enter the sets
 * by address, so the effect of apply is read from the test's own locals, and starting points must
 * be saved beforehand. The errors of successive calls collect in one vector, which is why the
 * shared checker is told where a call began.
 */
#include "registration/shapesetregistration.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/constvertexiterator.h"
#include "geometry/quadmesh.h"
#include "geometry/shapeset.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"
#include "tests/common/rigidtransforms.h"
#include "tests/registration/shapesettesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace shapesetregistration_test {

namespace {

// Expected origin of errors that apply raises itself. Errors checked through expectWhat are
// compared without an origin.
const char* const kWhere = "void ShapeSetRegistration<T>::apply(ShapeSet<T>&, const ShapeSet<T>&)";

// The errors of one apply, from position from on: they never rise, and the stop rule
// fails between every two successive errors but the last two, where it holds (the
// relative change within eps, or the change or the error within rounding of the
// coordinates, at most about 10 here) unless the iteration bound ended the loop after
// that many iterations.
template <class T>
void expectDynamicsOfOneCall(const ShapeSetRegistration<T>& registration, std::size_t from)
{
    const std::vector<T>& dynamics = registration.getDynamics();
    const T eps = Vector<T>::epsilon();
    // Absolute floor below which a change counts as noise: for double, about 2.2e-13.
    const T rounding = T(1000) * std::numeric_limits<T>::epsilon();
    // One call leaves at least two errors, the one before the first iteration and the one after
    // it.
    ASSERT_GE(dynamics.size(), from + 2);
    if (registration.reachedIterationLimit()) {
        // The extra one is the error before the first iteration: a bound of 1 gives 2 errors.
        EXPECT_EQ(dynamics.size() - from, static_cast<std::size_t>(registration.getMaxIterations()) + 1);
    }
    for (std::size_t k = from + 1; k < dynamics.size(); ++k) {
        const T e = dynamics[k], old = dynamics[k - 1];
        EXPECT_LE(e, old) << "error " << k;
        // Adding eps to the divisor keeps the quotient finite when the old error is 0: 0 / (0 +
        // eps) is 0, which counts as unchanged.
        const bool changed =
            std::fabs((e - old) / (old + eps)) > eps && std::fabs(e - old) > rounding && e > rounding;
        // With errors e0, e1, e2 and no limit reached, e0 to e1 must be a real change and e1 to e2
        // must not. If the bound ended the loop, the last pair must still be a real change as
        // well.
        if (k + 1 < dynamics.size() || registration.reachedIterationLimit()) {
            EXPECT_TRUE(changed) << "error " << k;
        } else {
            EXPECT_FALSE(changed);
        }
    }
}

// Holds the rigid map p -> G p + v that the tests apply to their targets and expect back. Tests
// reach it through this-> because the base class depends on the type parameter.
template <class T>
class ShapeSetRegistrationTest : public testing::Test
{
protected:
    const Rows G = rotation3(0.45L, {1, 2, -0.5L});
    const Point v = {3, -1, 2.5L};
};

TYPED_TEST_SUITE(ShapeSetRegistrationTest, RealTypes);

TYPED_TEST(ShapeSetRegistrationTest, StartsEmpty)
{
    using T = TypeParam;
    ShapeSetRegistration<T> registration;
    EXPECT_EQ(registration.getRotationMatrix().getSize1(), 0);
    EXPECT_EQ(registration.getTranslationVector().getSize(), 0);
    EXPECT_TRUE(registration.getDynamics().empty());
    EXPECT_EQ(registration.getMaxIterations(), 1000);
    EXPECT_FALSE(registration.reachedIterationLimit());
    // A rejected bound must leave the old one in force, hence the second look at 1000 below.
    expectError<ValueError>([&] { registration.setMaxIterations(0); },
                            "void ShapeSetRegistration<T>::setMaxIterations(int)",
                            "The number of iterations must be positive");
    EXPECT_EQ(registration.getMaxIterations(), 1000);
}

// Point sets moved by a known map: the references pair by index, the non-reference
// shape moves along, and the error after the first matching is the mean of the
// references' RMS distances.
TYPED_TEST(ShapeSetRegistrationTest, PointSetsAreBroughtOntoTheirImages)
{
    using T = TypeParam;
    Vertices<T> a = pointsOf<T>(3, {{0, 0, 0}, {3, 0, 0}, {0, 2, 0}, {0, 0, 1}});
    Vertices<T> b = pointsOf<T>(3, {{2, 2, 1}, {1, 2, 1}, {-1, 0.5L, 3}});
    Vertices<T> other = pointsOf<T>(3, {{10, 0, 0}, {-4, 5, 1}});
    // apply moves the shapes in place, so their starting points are saved for the expectations.
    const std::vector<Point> a0 = pointsIn(a), b0 = pointsIn(b), other0 = pointsIn(other);
    Vertices<T> ta = pointsOf<T>(3, {{0, 0, 0}, {3, 0, 0}, {0, 2, 0}, {0, 0, 1}});
    Vertices<T> tb = pointsOf<T>(3, {{2, 2, 1}, {1, 2, 1}, {-1, 0.5L, 3}});
    Vertices<T> tOther = pointsOf<T>(3, {{100, 100, 100}});
    move(ta, this->G, this->v);
    move(tb, this->G, this->v);
    ShapeSet<T> moving, target;
    moving.addShape(&a, true);
    // The slots are deliberately out of step: a sits in slot 0 here and ta in slot 1 of the
    // target. Only counting references alone pairs a with ta and b with tb.
    moving.addShape(&other, false);
    moving.addShape(&b, true);
    target.addShape(&tOther, false);
    target.addShape(&ta, true);
    target.addShape(&tb, true);

    ShapeSetRegistration<T> registration;
    registration.apply(moving, target);
    expectNear(registration.getRotationMatrix(), this->G, tolerance<T>());
    expectNear(registration.getTranslationVector(), this->v, 10 * tolerance<T>());
    expectPoints(a, movedPoints(a0, this->G, this->v), 10 * tolerance<T>());
    expectPoints(b, movedPoints(b0, this->G, this->v), 10 * tolerance<T>());
    // The tolerance is wider because this shape reaches out to (10, 0, 0), where a small error in
    // the rotation shifts a point further than near the origin.
    expectPoints(other, movedPoints(other0, this->G, this->v), 100 * tolerance<T>());
    // Tolerance 0: the target's shapes must not move at all.
    expectPoints(tOther, {{100, 100, 100}}, 0);

    const std::vector<T>& dynamics = registration.getDynamics();
    // Uses the saved points, since a and b already lie on their targets by now.
    const long double e0 = (rms(a0, pointsIn(ta)) + rms(b0, pointsIn(tb))) / 2;
    EXPECT_NEAR(double(dynamics.front()), double(e0), double(e0 * tolerance<T>()));
    EXPECT_NEAR(double(dynamics.back()), 0.0, double(10 * tolerance<T>()));
    expectDynamicsOfOneCall(registration, 0);
}

// Closed tubes whose target has its origin turned: the matching re-originates the
// moving tube, and the fit recovers the map.
TYPED_TEST(ShapeSetRegistrationTest, ClosedTubesWithTurnedOriginsAreMatchedAndBroughtOn)
{
    using T = TypeParam;
    const int height = 4, width = 24, k = 7;
    QuadMesh<T> mesh = tube<T>(height, width);
    // Kept apart because apply both moves mesh and renumbers its points.
    const QuadMesh<T> original = tube<T>(height, width);
    Vertices<T> marker = pointsOf<T>(3, {{0, 0, 20}, {5, 5, 5}});
    // Turning only renumbers points and leaves the outline alone, so the rigid map applied next is
    // still the exact answer.
    QuadMesh<T> targetMesh = turned(tube<T>(height, width), k);
    move(targetMesh, this->G, this->v);
    Vertices<T> points = pointsOf<T>(3, {{1, 1, 1}, {-2, 3, 0}, {4, 0, 2}});
    Vertices<T> targetPoints = pointsOf<T>(3, {{1, 1, 1}, {-2, 3, 0}, {4, 0, 2}});
    move(targetPoints, this->G, this->v);
    ShapeSet<T> moving, target;
    moving.addShape(&mesh, true);
    moving.addShape(&marker, false);
    moving.addShape(&points, true);
    target.addShape(&targetMesh, true);
    target.addShape(&targetPoints, true);

    ShapeSetRegistration<T> registration;
    registration.apply(moving, target);
    expectNear(registration.getRotationMatrix(), this->G, tolerance<T>());
    expectNear(registration.getTranslationVector(), this->v, 10 * tolerance<T>());
    // Compares vertex by vertex, so a tube lying in the right place but with its old origin would
    // fail.
    expectPoints(mesh, pointsIn(targetMesh), 10 * tolerance<T>());
    expectPoints(marker, movedPoints({{0, 0, 20}, {5, 5, 5}}, this->G, this->v), 100 * tolerance<T>());
    // Curve i point j of the moved tube is point (j + k) mod width of the original.
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) {
            // With k = 7 and width 24, point 20 comes from original point 27 mod 24 = 3.
            const Point p = affine(this->G, pointOf(original[i].vertex((j + k) % width)), this->v);
            expectNear(mesh[i].vertex(j), p, 10 * tolerance<T>());
        }
    expectDynamicsOfOneCall(registration, 0);
    EXPECT_NEAR(double(registration.getDynamics().back()), 0.0, double(10 * tolerance<T>()));
}

// A second apply restarts the map from the identity and appends its errors.
TYPED_TEST(ShapeSetRegistrationTest, ASecondCallDescribesOnlyItselfAndAppends)
{
    using T = TypeParam;
    Vertices<T> a = pointsOf<T>(3, {{0, 0, 0}, {3, 0, 0}, {0, 2, 0}, {0, 0, 1}, {1, 1, 1}});
    Vertices<T> ta = pointsOf<T>(3, {{0, 0, 0}, {3, 0, 0}, {0, 2, 0}, {0, 0, 1}, {1, 1, 1}});
    move(ta, this->G, this->v);
    ShapeSet<T> moving, target;
    moving.addShape(&a, true);
    target.addShape(&ta, true);
    ShapeSetRegistration<T> registration;
    registration.apply(moving, target);
    // A copy, because the next apply adds to the registration's errors.
    const std::vector<T> first = registration.getDynamics();

    const Rows H = rotation3(-0.3L, {0, 1, 1});
    const Point w = {-1, 0, 4};
    // Moves the target on from where the first call left a. The second call must therefore report
    // H and w alone, not their composition with G and v.
    move(ta, H, w);
    registration.apply(moving, target);
    expectNear(registration.getRotationMatrix(), H, tolerance<T>());
    expectNear(registration.getTranslationVector(), w, 10 * tolerance<T>());
    const std::vector<T>& all = registration.getDynamics();
    ASSERT_GT(all.size(), first.size() + 1);
    // Earlier errors must survive bit for bit, so they are compared exactly.
    EXPECT_EQ(std::vector<T>(all.begin(), all.begin() + static_cast<long>(first.size())), first);
    // Starts at the second call's first error: the jump up from the settled first call is not a
    // step of the iteration.
    expectDynamicsOfOneCall(registration, first.size());
}

// Passing one set object as both arguments resets the map to the identity but records no error and
// moves no point. Sharing a shape between two distinct sets is a different case and raises an
// error, as the mismatch test shows.
TYPED_TEST(ShapeSetRegistrationTest, TheSameSetOnBothSidesMovesNothing)
{
    using T = TypeParam;
    Vertices<T> a = pointsOf<T>(2, {{0, 0}, {3, 1}});
    Vertices<T> ta = pointsOf<T>(2, {{1, 0}, {4, 1}});
    ShapeSet<T> set, target;
    set.addShape(&a, true);
    target.addShape(&ta, true);
    ShapeSetRegistration<T> registration;
    // Leaves a map that is not the identity, here a shift by (1, 0), and some errors, so that the
    // checks below can tell a reset from a fresh start.
    registration.apply(set, target);
    const std::vector<T> before = registration.getDynamics();
    const std::vector<Point> points = pointsIn(a);

    registration.apply(set, set);
    EXPECT_EQ(rowsOf(registration.getRotationMatrix()), identityRows(2));
    EXPECT_EQ(pointOf(registration.getTranslationVector()), (Point{0, 0}));
    EXPECT_EQ(registration.getDynamics(), before);
    EXPECT_EQ(pointsIn(a), points);
}

TYPED_TEST(ShapeSetRegistrationTest, ALoweredBoundEndsTheLoopAndIsReported)
{
    using T = TypeParam;
    // A turned copy grown by a tenth: no rigid map brings it on, so one iteration
    // cannot settle the error.
    QuadMesh<T> mesh = tube<T>(3, 16);
    QuadMesh<T> targetMesh = turned(tube<T>(3, 16), 5);
    // The growth is about the origin and comes before the rigid map.
    move(targetMesh, Rows{{1.1L, 0, 0}, {0, 1.1L, 0}, {0, 0, 1.1L}}, {0, 0, 0});
    move(targetMesh, this->G, this->v);
    ShapeSet<T> moving, target;
    moving.addShape(&mesh, true);
    target.addShape(&targetMesh, true);
    ShapeSetRegistration<T> registration;
    registration.setMaxIterations(1);
    registration.apply(moving, target);
    EXPECT_TRUE(registration.reachedIterationLimit());
    // The error before the single iteration and the one after it.
    ASSERT_EQ(registration.getDynamics().size(), 2u);
    EXPECT_LT(registration.getDynamics()[1], registration.getDynamics()[0]);

    // A call that ends on the stop rule clears the flag.
    Vertices<T> a = pointsOf<T>(3, {{2, 0, 0}, {-2, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 0.5L}, {0, 0, -0.5L}});
    Vertices<T> b = pointsOf<T>(3, {{2, 0, 0}, {-2, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 0.5L}, {0, 0, -0.5L}});
    ShapeSet<T> points, image;
    points.addShape(&a, true);
    image.addShape(&b, true);
    // The bound is still 1, and the identical points settle within that one iteration. The stop
    // rule thus takes precedence when it holds on the last iteration allowed.
    registration.apply(points, image);
    EXPECT_FALSE(registration.reachedIterationLimit());
}

// Sets that already coincide, on axes along which the fit is exact: the errors 0 and
// 0 give a quotient of 0 and the loop stops after one iteration.
TYPED_TEST(ShapeSetRegistrationTest, NoErrorBeforeAndAfterStopsAtOnce)
{
    using T = TypeParam;
    // Opposite points cancel, so the centroid is exactly 0, and all coordinates are exact in
    // binary. That allows the equality checks below in place of tolerances.
    Vertices<T> a = pointsOf<T>(3, {{2, 0, 0}, {-2, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 0.5L}, {0, 0, -0.5L}});
    Vertices<T> b = pointsOf<T>(3, {{2, 0, 0}, {-2, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 0.5L}, {0, 0, -0.5L}});
    ShapeSet<T> moving, target;
    moving.addShape(&a, true);
    target.addShape(&b, true);
    ShapeSetRegistration<T> registration;
    registration.apply(moving, target);
    EXPECT_EQ(registration.getDynamics(), (std::vector<T>{0, 0}));
    EXPECT_FALSE(registration.reachedIterationLimit());
    EXPECT_EQ(rowsOf(registration.getRotationMatrix()), identityRows(3));
    EXPECT_EQ(pointOf(registration.getTranslationVector()), (Point{0, 0, 0}));
}

// A moving set whose shapes live in different spaces takes its dimension from the
// last shape; one without any shape has none.
TYPED_TEST(ShapeSetRegistrationTest, TheDimensionIsTheLastShapesAndErrorsComeAfterIt)
{
    using T = TypeParam;
    ShapeSet<T> none, target;
    ShapeSetRegistration<T> registration;
    // Neither set has references, so their counts agree at 0, and the failure comes only from
    // averaging no distances.
    expectError<SizeError>([&] { registration.apply(none, target); }, "T Vector<T>::mean() const",
                           "This vector is empty.");
    // Without a shape there is no dimension, so the map stays empty rather than becoming an
    // identity.
    EXPECT_EQ(registration.getRotationMatrix().getSize1(), 0);
    EXPECT_EQ(registration.getTranslationVector().getSize(), 0);

    Vertices<T> flat = pointsOf<T>(2, {{0, 0}});
    Vertices<T> solid = pointsOf<T>(3, {{0, 0, 0}});
    ShapeSet<T> mixed;
    mixed.addShape(&flat, false);
    mixed.addShape(&solid, false);
    // The null slot comes last to show that it is passed over: the dimension is 3, from solid.
    mixed.addShape(nullptr, false);
    expectError<SizeError>([&] { registration.apply(mixed, target); }, "T Vector<T>::mean() const",
                           "This vector is empty.");
    // The identity is in place although the call failed, so the map is reset before the errors are
    // computed.
    EXPECT_EQ(rowsOf(registration.getRotationMatrix()), identityRows(3));
    EXPECT_EQ(pointOf(registration.getTranslationVector()), (Point{0, 0, 0}));
    EXPECT_TRUE(registration.getDynamics().empty());
}

TYPED_TEST(ShapeSetRegistrationTest, MismatchedSetsRaiseBeforeAnythingMoves)
{
    using T = TypeParam;
    Vertices<T> a = pointsOf<T>(3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    Vertices<T> b = pointsOf<T>(3, {{5, 0, 0}, {1, 4, 0}, {0, 1, 3}});
    Vertices<T> c = pointsOf<T>(3, {{5, 0, 0}, {1, 4, 0}});
    const std::vector<Point> a0 = pointsIn(a);
    QuadMesh<T> closed = tube<T>(2, 8);
    // Takes the closed tube's size and vertices, so that openness is the only difference that can
    // cause the error.
    QuadMesh<T> open(3, 2, 8, 0, 0, true);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 8; ++j) open[i].vertex(j) = closed[i].vertex(j);
    QuadMesh<T> narrow = tube<T>(2, 6);

    // The sets hold addresses of the test's locals, which outlive them; a null pointer makes an
    // empty slot.
    auto setOf = [](std::initializer_list<std::pair<Shape<T>*, bool>> slots) {
        ShapeSet<T> s;
        for (const auto& [shape, reference] : slots) s.addShape(shape, reference);
        return s;
    };
    ShapeSetRegistration<T> registration;
    {
        ShapeSet<T> moving = setOf({{&a, true}});
        expectError<SizeError>([&] { registration.apply(moving, setOf({{&b, true}, {&c, true}})); }, kWhere,
                               "The two sets have distinct numbers of reference shapes");
        // One shape on each side, but a non-reference does not count: 1 reference against 0.
        expectError<SizeError>([&] { registration.apply(moving, setOf({{&b, false}})); }, kWhere,
                               "The two sets have distinct numbers of reference shapes");
        // A null reference still counts, so the numbers agree at 1 and the empty slot itself is
        // reported.
        expectError<SizeError>([&] { registration.apply(moving, setOf({{nullptr, true}})); }, kWhere,
                               "A reference slot holds no shape");
        ShapeSet<T> withHole = setOf({{&a, true}, {nullptr, true}});
        // The same hole on the moving side, with two references in each set so that the count
        // check passes.
        expectError<SizeError>([&] { registration.apply(withHole, setOf({{&b, true}, {&c, true}})); }, kWhere,
                               "A reference slot holds no shape");
        expectWhat<SizeError>([&] { registration.apply(moving, setOf({{&c, true}})); },
                              "The two shapes have distinct sizes");
        // The sets differ, but both refer to the same shape object.
        expectWhat<ValueError>([&] { registration.apply(moving, setOf({{&a, true}})); },
                               "Argument shape is equal to this");
    }
    {
        ShapeSet<T> moving = setOf({{&closed, true}});
        expectWhat<TypeError>([&] { registration.apply(moving, setOf({{&open, true}})); },
                              "Cannot match open meshes");
        expectWhat<SizeError>([&] { registration.apply(moving, setOf({{&narrow, true}})); },
                              "Incompatible mesh dimensions");
    }
    // After all the failed calls above, a has not moved and no error was recorded.
    EXPECT_EQ(pointsIn(a), a0);
    EXPECT_TRUE(registration.getDynamics().empty());
}

} // namespace

}  // namespace shapesetregistration_test
