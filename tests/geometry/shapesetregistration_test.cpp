// Principal axes and rigid registrations of whole shape sets.
#include <cmath>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/constvertexiterator.h"
#include "geometry/curvestack.h"
#include "geometry/shapeset.h"
#include "geometry/vertexiterator.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "linalg/vorlasquarematrix.h"
#include "tests/common/errors.h"
#include "tests/common/rigidtransforms.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace shapesetregistration_test {

namespace {

// M p + t, in long double.
template <class T>
Point image(const Rows& M, const Point& t, const Vector<T>& p)
{
    // Starts from the translation and adds the products row by row. The size of t sets the
    // dimension, so M must have at least that many rows and columns and p that many coordinates.
    Point q(t);
    for (std::size_t i = 0; i < q.size(); ++i)
        for (std::size_t j = 0; j < q.size(); ++j) q[i] += M[i][j] * static_cast<long double>(p[static_cast<int>(j)]);
    return q;
}

// Replaces every vertex p of the shape by M p + t, on storage of its own.
template <class T>
void move(Shape<T>& s, const Rows& M, const Point& t)
{
    // Must come before the first write: if the shape shared its vertices with the one it was
    // copied from, the loop would move that one too.
    s.detach();
    for (VertexIterator<T> it(s); it.current(); it++) {
        // The whole image is computed before a coordinate is written back, because each new
        // coordinate depends on the old values of the others.
        const Point q = image(M, t, *it.current());
        for (std::size_t i = 0; i < q.size(); ++i) (*it.current())[static_cast<int>(i)] = static_cast<T>(q[i]);
    }
}

// Levels are numbered in the order of the list. They may differ in size, as in the first shape of
// fillSample.
template <class T>
VertexStack<T> stackOf(std::initializer_list<Vertices<T>> levels)
{
    VertexStack<T> s;
    for (const Vertices<T>& l : levels) s.append(l);
    return s;
}

// Owns the shapes of a set and clears it when the test ends.
template <class T>
struct OwnedSet {
    ShapeSet<T> set;
    OwnedSet() = default;
    // Copies the set object and deletes the one passed in, so it suits the pointer returned by
    // clone(). The pointer must not be null or used again.
    explicit OwnedSet(ShapeSet<T>* s) : set(*s) { delete s; }
    OwnedSet(const OwnedSet&) = delete;
    ~OwnedSet() { set.clear(); }
};

// A set of a vertex stack of two levels, an empty slot and a closed curve stack, in
// three dimensions, spread along every axis.
template <class T>
void fillSample(ShapeSet<T>& set)
{
    // Five vertices in levels of three and two. Together with the eight of the curve stack the
    // sample has 13, a number the centroid check relies on.
    set.addShape(new VertexStack<T>(stackOf<T>({pointsOf<T>(3, {{1, 2, 3}, {-4, 0.5, 2}, {3, -1, -2}}),
                                                pointsOf<T>(3, {{0, 5, 1}, {2, 2, -3}})})),
                 true);
    // The gap in the middle makes slot numbers and gathered levels differ: the shape in slot 2
    // supplies levels 2 and 3 of the gathered stack.
    set.addShape(nullptr, false);
    const VertexStack<T> levels = stackOf<T>({pointsOf<T>(3, {{6, 1, 0}, {5, -2, 4}, {-1, -3, 1}, {7, 0, -1}}),
                                              pointsOf<T>(3, {{-2, 4, -4}, {1, 1, 6}, {0, -5, 2}, {-3, 2, 0}})});
    set.addShape(new CurveStack<T>(levels, false), false);
}

template <class T>
class ShapeSetRegistrationTest : public testing::Test
{
};
// These tests need the eigenvalue and singular value decompositions, which are refused for int;
// the last test of this source covers that type.
TYPED_TEST_SUITE(ShapeSetRegistrationTest, RealTypes);

} // namespace

TYPED_TEST(ShapeSetRegistrationTest, PrincipalAxesOfTheExampleCross)
{
    using T = TypeParam;
    const long double tol = tolerance<T>();
    OwnedSet<T> s;
    // The cross is centred at the origin and its squared extents are 1 + 1 = 2 along x and 0.25 +
    // 0.25 = 0.5 along y. Its axes are therefore already in order and the expected result is the
    // identity.
    s.set.addShape(new VertexStack<T>(stackOf<T>({pointsOf<T>(2, {{-1, 0}, {1, 0}, {0, 0.5}, {0, -0.5}})})), true);
    // Both results start with three dimensions, and t with values that cannot pass, so the test
    // also shows that computePAT replaces size and contents.
    Vector<T> t = vectorOf<T>({9, 9, 9});
    SquareMatrix<T> R(3);
    s.set.computePAT(t, R);
    expectNear(t, {0, 0}, tol);
    expectNear(R, Rows{{1, 0}, {0, 1}}, tol);

    // Rotated by 90 degrees the long axis is y: the first row follows it.
    OwnedSet<T> turned;
    turned.set.addShape(new VertexStack<T>(stackOf<T>({pointsOf<T>(2, {{0, 1}, {0, -1}, {0.5, 0}, {-0.5, 0}})})), true);
    turned.set.computePAT(t, R);
    // An axis may point either way, so the absolute value is compared.
    EXPECT_NEAR(std::fabs(static_cast<double>(R[0][1])), 1.0, static_cast<double>(tol));
    EXPECT_NEAR(static_cast<double>(R[0][0]), 0.0, static_cast<double>(tol));
    // The determinant must be +1: whatever sign the first axis has, the second is chosen to give a
    // rotation and not a reflection.
    EXPECT_NEAR(static_cast<double>(R[0][0] * R[1][1] - R[0][1] * R[1][0]), 1.0, static_cast<double>(tol));
}

TYPED_TEST(ShapeSetRegistrationTest, PrincipalAxesGatherEverySlot)
{
    using T = TypeParam;
    const long double tol = tolerance<T>();
    OwnedSet<T> s;
    fillSample(s.set);
    // The same points as one stack.
    VertexStack<T> all;
    // Appended in the order of the slots, with the empty slot 1 left out. This gives the same
    // sequence of vertices as the set is expected to gather.
    all.append(dynamic_cast<const VertexStack<T>&>(*s.set[0]));
    all.append(dynamic_cast<const VertexStack<T>&>(*s.set[2]));
    Vector<T> t, t1;
    SquareMatrix<T> R, R1;
    s.set.computePAT(t, R);
    all.computePAT(t1, R1);
    // Compared exactly and without a tolerance: the same points in the same order must go through
    // the same arithmetic.
    EXPECT_EQ(coords(t), coords(t1));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(coords(R[i]), coords(R1[i]));
    EXPECT_NEAR(static_cast<double>(det3(R)), 1.0, static_cast<double>(tol));
    // t is the negated centroid of all 13 points.
    Point c(3, 0);
    // Subtracting a thirteenth of each vertex leaves the negated mean. It is summed in long
    // double, independently of the code under test.
    for (ConstVertexIterator<T> it(all); it.current(); it++)
        for (int i = 0; i < 3; ++i) c[static_cast<std::size_t>(i)] -= static_cast<long double>((*it.current())[i]) / 13;
    expectNear(t, c, tol * 10);
}

TYPED_TEST(ShapeSetRegistrationTest, ApplyPATMovesEveryShapeIntoTheAxes)
{
    using T = TypeParam;
    const long double tol = tolerance<T>();
    OwnedSet<T> s;
    fillSample(s.set);
    // An attached shape stays where it is.
    const auto attached = std::make_unique<Vertices<T>>(pointsOf<T>(3, {{100, 100, 100}}));
    // The shape hangs on the extensions of slot 0 and is not a slot of the set. Its point far out
    // at (100, 100, 100) would shift the centroid strongly if it were gathered.
    s.set[0]->getExtensions().addShape(attached.get(), false);
    OwnedSet<T> before(s.set.clone());
    // The clones get vertices of their own before applyPAT runs, so that they still hold the old
    // positions to compare with. The empty slot must be skipped.
    for (int i = 0; i < before.set.getSize(); ++i)
        if (before.set[i]) before.set[i]->detach();
    Vector<T> t;
    SquareMatrix<T> R;
    // Taken before applyPAT, because computing the axes afterwards describes the moved set.
    s.set.computePAT(t, R);

    s.set.applyPAT();
    // Every vertex v became R (v + t).
    Rows M;
    for (int i = 0; i < 3; ++i) M.push_back(coords(R[i]));
    for (int slot : {0, 2}) {
        ConstVertexIterator<T> was(*before.set[slot]);
        // Both iterators advance together and the end is tested on one of them, which relies on
        // the clone having the same vertices in the same order.
        for (ConstVertexIterator<T> it(*s.set[slot]); it.current(); it++, was++) {
            // The translation comes first and the rotation second. R v + t would be a different
            // point, so t is added here and image() gets a zero translation.
            Vector<T> shifted = *was.current();
            shifted += t;
            expectNear(*it.current(), image(M, Point{0, 0, 0}, shifted), tol * 10);
        }
    }
    EXPECT_EQ(coords((*attached)[0]), (Point{100, 100, 100}));

    // Again: the set is now centred on its own principal axes.
    s.set.computePAT(t, R);
    // The tolerance is wider than above, since the rounding of the first pass is already in the
    // vertices that the second pass works on.
    expectNear(t, {0, 0, 0}, tol * 100);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // On the diagonal either sign is accepted, as an axis may be reversed. The zeros
            // elsewhere show that the order of the axes is kept.
            if (i == j)
                EXPECT_NEAR(std::fabs(static_cast<double>(R[i][j])), 1.0, static_cast<double>(tol * 100));
            else
                EXPECT_NEAR(static_cast<double>(R[i][j]), 0.0, static_cast<double>(tol * 100));
        }
    // With free signs on the diagonal, this check still demands that their product is +1.
    EXPECT_NEAR(static_cast<double>(det3(R)), 1.0, static_cast<double>(tol * 100));
}

TYPED_TEST(ShapeSetRegistrationTest, LeastSquaresRecoversAKnownMotion)
{
    using T = TypeParam;
    const long double tol = tolerance<T>() * 10;
    OwnedSet<T> s;
    fillSample(s.set);
    Vector<T> t;
    SquareMatrix<T> R;

    // Onto an unmoved clone: the identity and no translation.
    OwnedSet<T> same(s.set.clone());
    // The results describe the motion that carries this set onto the argument, so a vertex p of
    // this set lands on R p + t.
    s.set.computeLSRegistration(same.set, t, R);
    expectNear(R, Rows{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, tol);
    expectNear(t, {0, 0, 0}, tol * 10);

    // The motion may be large, because this method pairs vertices by their order and not by
    // nearness.
    const Rows M = rotation3(2.3L, {1, -2, 0.5});
    const Point shift{4, -3, 0.25};
    OwnedSet<T> target(s.set.clone());
    for (int i = 0; i < target.set.getSize(); ++i)
        if (target.set[i]) move(*target.set[i], M, shift);
    s.set.computeLSRegistration(target.set, t, R);
    expectNear(R, M, tol);
    expectNear(t, shift, tol * 10);

    // The empty slots need not match: only the order of the gathered points counts.
    OwnedSet<T> packed;
    // The target has its shapes in slots 0 and 1 and the gap at the end, while this set has the
    // gap in the middle. Both give the same 13 points in the same sequence.
    packed.set.addShape(target.set[0]->clone(), false);
    packed.set.addShape(target.set[2]->clone(), false);
    packed.set.addShape(nullptr, false);
    s.set.computeLSRegistration(packed.set, t, R);
    expectNear(R, M, tol);
    expectNear(t, shift, tol * 10);
}

TYPED_TEST(ShapeSetRegistrationTest, MirroredTargetStillGivesARotation)
{
    using T = TypeParam;
    const long double tol = tolerance<T>() * 10;
    OwnedSet<T> s;
    fillSample(s.set);
    OwnedSet<T> mirror(s.set.clone());
    // Changing the sign of x is a reflection with determinant -1, which no rotation can reproduce
    // for points spread in three dimensions. The best fit is thus inexact, and the test checks the
    // kind of matrix, not its values.
    for (int i = 0; i < mirror.set.getSize(); ++i)
        if (mirror.set[i]) move(*mirror.set[i], Rows{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, Point{1, 2, 3});
    Vector<T> t;
    SquareMatrix<T> R;
    s.set.computeLSRegistration(mirror.set, t, R);
    EXPECT_NEAR(static_cast<double>(det3(R)), 1.0, static_cast<double>(tol));
    // Orthonormal rows.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            long double d = 0;
            // Dot products of the rows of R: 1 for a row with itself and 0 for two different rows.
            // Together with the determinant above, this makes R a proper rotation.
            for (int k = 0; k < 3; ++k) d += static_cast<long double>(R[i][k]) * static_cast<long double>(R[j][k]);
            EXPECT_NEAR(static_cast<double>(d), i == j ? 1.0 : 0.0, static_cast<double>(tol)) << i << j;
        }

    s.set.computeICPLSRegistration(mirror.set, t, R);
    EXPECT_NEAR(static_cast<double>(det3(R)), 1.0, static_cast<double>(tol));
}

TYPED_TEST(ShapeSetRegistrationTest, NearestVertexPairsStayInTheirSlot)
{
    using T = TypeParam;
    const long double tol = tolerance<T>() * 10;
    // Slot 0 a cube at the origin, slot 1 a box along x; the motion below moves no
    // vertex by half the spacing of its shape.
    const Vertices<T> cube =
        pointsOf<T>(3, {{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}});
    // Neighbouring points are at least 2 apart, as in the cube, so a vertex moved by less than 1
    // stays nearest to its own old position.
    const Vertices<T> box = pointsOf<T>(
        3, {{7, 2, 1}, {7, -2, 1}, {5, 2, -1}, {5, -2, -1}, {7, 2, -1}, {5, -2, 1}});
    OwnedSet<T> s;
    s.set.addShape(new VertexStack<T>(stackOf<T>({cube})), true);
    s.set.addShape(new VertexStack<T>(stackOf<T>({box})), true);

    // The target moves both slightly; its slot 0 also holds, as a second level, copies
    // of the box's own points, nearer to slot 1 than anything in the target's slot 1.
    const Rows M = rotation3(0.04L, {0.3, 1, -0.2});
    // The shift is about 0.19 long, well below that limit, which leaves room for the small turn.
    // With a larger motion, vertices could find wrong partners and the exact result expected below
    // would not hold.
    const Point shift{0.1, -0.15, 0.05};
    Vertices<T> cubeMoved(cube);
    Vertices<T> boxMoved(box);
    move(cubeMoved, M, shift);
    move(boxMoved, M, shift);
    // The decoys lie exactly on the box of this set, at distance 0. If slot 1 searched the whole
    // target, its vertices would pair with these unmoved points and spoil the result.
    Vertices<T> decoys(box);
    decoys.detach();
    OwnedSet<T> target;
    target.set.addShape(new VertexStack<T>(stackOf<T>({cubeMoved, decoys})), true);
    target.set.addShape(new VertexStack<T>(stackOf<T>({boxMoved})), true);

    Vector<T> t;
    SquareMatrix<T> R;
    s.set.computeICPLSRegistration(target.set, t, R);
    // With right pairs the motion is recovered up to rounding, so the comparison can use the same
    // tolerance as the registration with known order.
    expectNear(R, M, tol);
    expectNear(t, shift, tol * 10);

    // An empty slot of this set pairs nothing, but its target levels still count.
    OwnedSet<T> gap;
    gap.set.addShape(nullptr, false);
    gap.set.addShape(new VertexStack<T>(stackOf<T>({box})), true);
    OwnedSet<T> gapTarget;
    // Gathered, the target has the decoys as level 0 and the moved box as level 1. A partner found
    // at (0, k) within slot 1 must become (1, k). Without that offset the pairs would point at the
    // decoys, which equal the box, and the result would be the identity instead of M.
    gapTarget.set.addShape(new VertexStack<T>(stackOf<T>({decoys})), true);
    gapTarget.set.addShape(new VertexStack<T>(stackOf<T>({boxMoved})), true);
    gap.set.computeICPLSRegistration(gapTarget.set, t, R);
    expectNear(R, M, tol);
    expectNear(t, shift, tol * 10);
}

TYPED_TEST(ShapeSetRegistrationTest, RefusesWhatItCannotPair)
{
    using T = TypeParam;
    OwnedSet<T> s;
    fillSample(s.set);
    Vector<T> t;
    SquareMatrix<T> R;
    const char* where =
        "void ShapeSet<T>::computeICPLSRegistration(const ShapeSet<T>&, Vector<T>&, SquareMatrix<T>&) const";

    OwnedSet<T> shorter;
    // Slot 0 could be paired, but the set ends with two slots against three.
    shorter.set.addShape(s.set[0]->clone(), true);
    shorter.set.addShape(nullptr, false);
    expectError<SizeError>([&] { s.set.computeICPLSRegistration(shorter.set, t, R); }, where,
                           "The target set has fewer slots than this set");
    // Slot 2 has vertices but the target's slot 2 none.
    shorter.set.addShape(nullptr, false);
    // The empty slot 1 raises no error, since this set has no vertex there either. The message
    // names the first slot that has vertices to pair but no candidates.
    expectError<SizeError>([&] { s.set.computeICPLSRegistration(shorter.set, t, R); }, where,
                           "Slot 2 of the target set holds no vertex");

    // Nothing to work on.
    OwnedSet<T> empty;
    const char* cog = "Vector<T> Shape<T>::cog() const";
    const char* none = "This shape contains no vertex";
    // The set has no check of its own here: a set without shapes gathers a stack without vertices,
    // and the centroid is the step that fails.
    expectError<SizeError>([&] { empty.set.computePAT(t, R); }, cog, none);
    expectError<SizeError>([&] { empty.set.applyPAT(); }, cog, none);
    expectError<SizeError>([&] { empty.set.computeLSRegistration(s.set, t, R); }, cog, none);
    // Zero slots against three satisfies the slot count check, so this call also gets as far as
    // the centroid.
    expectError<SizeError>([&] { empty.set.computeICPLSRegistration(s.set, t, R); }, cog, none);
    expectError<SizeError>([&] { s.set.computeLSRegistration(empty.set, t, R); }, cog, none);

    // Points of another dimension.
    OwnedSet<T> flat;
    flat.set.addShape(new VertexStack<T>(stackOf<T>({pointsOf<T>(2, {{0, 0}, {1, 0}, {0, 1}})})), true);
    OwnedSet<T> flatTarget(flat.set.clone());
    // Empty slot 1 and a copy of slot 2 make the target pass the slot count and vertex checks.
    // What is left is slot 0, with three-dimensional points here and two-dimensional ones in the
    // target.
    flatTarget.set.addShape(nullptr, false);
    flatTarget.set.addShape(s.set[2]->clone(), false);
    EXPECT_THROW(s.set.computeICPLSRegistration(flatTarget.set, t, R), SizeError);
}

TYPED_TEST(ShapeSetRegistrationTest, PointListsAreRefusedAsBadCasts)
{
    using T = TypeParam;
    OwnedSet<T> s;
    fillSample(s.set);
    OwnedSet<T> other(s.set.clone());
    // A plain point list is no vertex stack, and the gathering step casts the shapes to that type.
    // The failed cast reaches the caller as std::bad_cast and not as one of the library's own
    // errors.
    s.set.addShape(new Vertices<T>(pointsOf<T>(3, {{1, 2, 3}, {4, 5, 6}})), false);
    other.set.addShape(new Vertices<T>(pointsOf<T>(3, {{1, 2, 3}, {4, 5, 6}})), false);
    const std::vector<long double> first = coords((*s.set[0])[locatorOf({0, 0})]);
    Vector<T> t;
    SquareMatrix<T> R;
    EXPECT_THROW(s.set.computePAT(t, R), std::bad_cast);
    EXPECT_THROW(s.set.applyPAT(), std::bad_cast);
    EXPECT_THROW(s.set.computeLSRegistration(other.set, t, R), std::bad_cast);
    EXPECT_THROW(s.set.computeICPLSRegistration(other.set, t, R), std::bad_cast);
    // The first vertex is where it was, although the list stands in the last slot: applyPAT fails
    // before it begins to move the shapes ahead of it.
    EXPECT_EQ(coords((*s.set[0])[locatorOf({0, 0})]), first);
    // The same set can be turned into one stack by asVertexStack(), where the point list counts as
    // a level: 2 + 2 + 1 = 5. The refusal above is thus specific to the axes and registrations.
    EXPECT_EQ(s.set.asVertexStack().getHeight(), 5);

    // The target's point list is refused as well.
    OwnedSet<T> stacks(s.set.clone());
    delete stacks.set[3];
    stacks.set.removeShape(stacks.set[3]);
    // This set has no point list any more, so the failed cast must come from gathering the target.
    EXPECT_THROW(stacks.set.computeLSRegistration(other.set, t, R), std::bad_cast);
    EXPECT_THROW(stacks.set.computeICPLSRegistration(other.set, t, R), std::bad_cast);
}

TEST(ShapeSetRegistrationIntTest, DecompositionsAreNotAvailable)
{
    OwnedSet<int> s;
    fillSample(s.set);
    OwnedSet<int> target(s.set.clone());
    const std::vector<long double> first = coords((*s.set[0])[locatorOf({0, 0})]);
    Vector<int> t;
    SquareMatrix<int> R;
    const char* what = "Method not available for type 'int'";
    // The two decompositions tell the methods apart: the principal axes stop in eigenJacobi, the
    // registrations in svd. Gathering the points and pairing them come earlier and raise no error
    // for int.
    const char* eigen = "SquareMatrix<int> SquareMatrix<int>::eigenJacobi(...) const";
    const char* svd = "Matrix<int> Matrix<int>::svd(...) const";
    expectError<TypeError>([&] { s.set.computePAT(t, R); }, eigen, what);
    expectError<TypeError>([&] { s.set.applyPAT(); }, eigen, what);
    // The axes are computed before a shape is moved, so the failed applyPAT leaves the vertices as
    // they were.
    EXPECT_EQ(coords((*s.set[0])[locatorOf({0, 0})]), first);
    expectError<TypeError>([&] { s.set.computeLSRegistration(target.set, t, R); }, svd, what);
    expectError<TypeError>([&] { s.set.computeICPLSRegistration(target.set, t, R); }, svd, what);
}

}  // namespace shapesetregistration_test
