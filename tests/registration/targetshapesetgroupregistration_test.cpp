/*
 * Checks the pairwise error of a group of shape sets, and the registration that moves each set
 * rigidly onto one target set. The tests enter the addresses of shapes in sets and the sets in a
 * group, call apply, then read the outcome from the shapes, which move in place, and from the maps
 * and errors the registration keeps. A target has to be set before apply. The group itself must
 * also yield at least two distances, since apply takes their mean and unbiased standard error
 * before it moves anything.
 */
#include "registration/targetshapesetgroupregistration.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/quadmesh.h"
#include "geometry/shapeset.h"
#include "geometry/shapesetgroup.h"
#include "geometry/vertices.h"
#include "tests/common/errors.h"
#include "tests/foundation/progressrecorder.h"
#include "tests/geometry/shapes.h"
#include "tests/common/rigidtransforms.h"
#include "tests/registration/shapesettesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace targetshapesetgroupregistration_test {

namespace {

// Origin text expected with the errors that errorType1 raises itself. The cases of unequal vertex
// counts and of a set paired with itself give no origin and are checked by message alone.
const char* const kErrorWhere = "Vector<T> ShapeSetGroupRegistration<T>::errorType1(const ShapeSetGroup<T>&)";
// The reference checks are expected from apply under its own signature, so apply has to make them
// itself and not leave them to errorType1.
const char* const kApplyWhere = "void TargetShapeSetGroupRegistration<T>::apply(ShapeSetGroup<T>&)";

// Shapes with fixed addresses for the sets of one test.
template <class T>
struct Shapes
{
    // The vector may reallocate as it grows, but each shape stays at its own heap address, so
    // pointers already handed to a set remain valid. The shapes live as long as this object, which
    // must therefore outlast the use of the sets.
    std::vector<std::unique_ptr<Shape<T>>> owned;
    // Stores a heap copy of the argument and returns a reference to that copy. Callers must go on
    // with the returned reference, because changes to the object they passed in no longer reach
    // the set.
    template <class S>
    S& keep(S shape)
    {
        owned.push_back(std::make_unique<S>(shape));
        // The downcast is valid because the element just appended was created as an S.
        return static_cast<S&>(*owned.back());
    }
};

template <class T>
class GroupErrorTest : public testing::Test
{
};

TYPED_TEST_SUITE(GroupErrorTest, RealTypes);

// One one-vertex reference per set at x = 0, 3 and 7: the pairs (0,1), (0,2), (1,2)
// are 3, 7 and 4 apart; their mean 14/3 and unbiased standard error
// sqrt(26/3) / sqrt(3 · 2) = sqrt(13) / 3 are what a target registration records first.
TYPED_TEST(GroupErrorTest, ThreeOneVertexSetsGiveTheirPairwiseDistances)
{
    using T = TypeParam;
    Vertices<T> a = pointsOf<T>(3, {{0, 0, 0}}), b = pointsOf<T>(3, {{3, 0, 0}}), c = pointsOf<T>(3, {{7, 0, 0}});
    // The marker is far away and comes first in s0, so it would show up if shapes were paired by
    // position and not by their reference flag: the first distance would then be |100 - 3| = 97
    // and not 3.
    Vertices<T> marker = pointsOf<T>(3, {{100, 0, 0}});
    ShapeSet<T> s0, s1, s2;
    s0.addShape(&marker, false);
    s0.addShape(&a, true);
    s1.addShape(&b, true);
    s2.addShape(&c, true);
    ShapeSetGroup<T> group;
    group.addShapeSet(s0);
    group.addShapeSet(s1);
    group.addShapeSet(s2);
    // The error is a static function of the group alone; it needs no target and no earlier apply.
    const Vector<T> e = ShapeSetGroupRegistration<T>::errorType1(group);
    EXPECT_EQ(pointOf(e), (Point{3, 7, 4}));

    TargetShapeSetGroupRegistration<T> registration;
    registration.setTargetShapeSet(s0);
    // One call records two entries, the error before the moves and the error after them, which is
    // why both lists are expected to hold two values.
    registration.apply(group);
    std::vector<T> means, errors;
    registration.getDynamics(means, errors);
    ASSERT_EQ(means.size(), 2u);
    ASSERT_EQ(errors.size(), 2u);
    // The deviations from 14/3 are -5/3, 7/3 and -2/3, with squares summing to 78/9 = 26/3.
    // Dividing by 3 - 1 gives 13/3, by 3 again 13/9, and the root is 1.20185.
    EXPECT_NEAR(double(means[0]), 4.666667, 1e-6);
    EXPECT_NEAR(double(errors[0]), 1.201850, 1e-6);
    // The decimal checks above guard the formulas themselves; these two repeat them at the
    // precision of T.
    EXPECT_NEAR(double(means[0]), double(14.0L / 3), double(tolerance<T>()));
    EXPECT_NEAR(double(errors[0]), double(std::sqrt(13.0L) / 3), double(tolerance<T>()));
    // Every vertex is moved onto the target's.
    EXPECT_NEAR(double(means[1]), 0.0, double(10 * tolerance<T>()));
    // The overload without arguments returns the means only, without the standard errors.
    EXPECT_EQ(registration.getDynamics(), means);
}

// Several references of many vertices (point lists and a closed mesh), and
// non-reference shapes between them: the vector runs over the pairs of sets, then the
// references, and each value is the RMS distance of the vertices of equal index, to
// the last bit that the set comparison gives.
TYPED_TEST(GroupErrorTest, PairsRunInOrderAndAgreeWithTheSetComparison)
{
    using T = TypeParam;
    // Five sets form 5 · 4 / 2 = 10 pairs, and with three references each the vector must hold 30
    // values.
    const int n = 5, count = 700, r = 3;
    Shapes<T> shapes;
    std::vector<ShapeSet<T>> sets(n);
    std::vector<std::vector<std::vector<Point>>> points(n);
    ShapeSetGroup<T> group;
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 2; ++k) {
            // Points are appended through the reference to the stored copy, so the set later
            // receives the address of the filled list.
            Vertices<T>& v = shapes.keep(Vertices<T>(3, 0, 0, 0));
            // The two lists have 700 and 710 vertices. Lengths agree between sets for the same k
            // but differ between references, so pairing the wrong references would also pair
            // shapes of different sizes.
            for (int m = 0; m < count + 10 * k; ++m) {
                const long double x = std::sin(0.37L * m + i) * (3 + i), y = std::cos(0.11L * m * (k + 1)) + i,
                                  z = 0.01L * m - k;
                v.append(vectorOf<T>({x, y, z}));
            }
            // The points are saved in the order in which the references are added, so points[i][k]
            // belongs to reference k of set i whatever other shapes lie between.
            points[i].push_back(pointsIn(v));
            // Set 2 gets an unflagged shape before each list, which puts its references at shape
            // positions 1, 3 and 4, while the other sets have them at 0, 1 and 2.
            if (i == 2) sets[i].addShape(&shapes.keep(pointsOf<T>(3, {{1, 2, 3}})), false);
            sets[i].addShape(&v, true);
        }
        QuadMesh<T>& mesh = shapes.keep(tube<T>(4, 30));
        // Each set turns and shifts its mesh by a different amount, growing with i, so that the
        // mesh distance differs from zero for each pair.
        move(mesh, rotation3(0.1L * i, {0, 0, 1}), {0.3L * i, 0, -0.2L * i});
        points[i].push_back(pointsIn(mesh));
        sets[i].addShape(&mesh, true);
        group.addShapeSet(sets[i]);
    }
    const Vector<T> e = ShapeSetGroupRegistration<T>::errorType1(group);
    ASSERT_EQ(e.getSize(), r * n * (n - 1) / 2);
    int index = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            // Reference distances of this one pair, computed by the set comparison directly; the
            // group's values must equal them bit for bit.
            const Vector<T> plain = sets[i].referenceShapeSet().rmsDistances(sets[j].referenceShapeSet());
            // The index runs on across pairs with the reference changing fastest: pair (0,1) fills
            // 0 to 2, pair (0,2) fills 3 to 5, and pair (1,2), the fifth, starts at 12.
            for (int k = 0; k < r; ++k, ++index) {
                const long double expected = rms(points[i][k], points[j][k]);
                // The tolerance is scaled by the expected distance, so this is a relative bound;
                // the check below it is exact.
                EXPECT_NEAR(double(e[index]), double(expected), double(expected * tolerance<T>()));
                EXPECT_EQ(e[index], plain[k]) << "pair " << i << "," << j << " reference " << k;
            }
        }
}

TYPED_TEST(GroupErrorTest, SmallGroupsAndGroupsWithoutReferences)
{
    using T = TypeParam;
    Vertices<T> a = pointsOf<T>(2, {{0, 0}, {1, 1}}), b = pointsOf<T>(2, {{3, 4}, {1, 1}});
    ShapeSet<T> s0, s1, none0, none1;
    s0.addShape(&a, true);
    s1.addShape(&b, true);
    // The same shapes are references in s0 and s1 but not here: the flag belongs to the entry in
    // the set and not to the shape.
    none0.addShape(&a, false);
    none1.addShape(&b, false);
    ShapeSetGroup<T> empty, one, two, unflagged;
    one.addShapeSet(s0);
    two.addShapeSet(s0);
    two.addShapeSet(s1);
    unflagged.addShapeSet(none0);
    unflagged.addShapeSet(none1);
    // No pair exists for zero sets or one set, and the unflagged group has one pair but no
    // reference to compare. All three give an empty vector and no error.
    EXPECT_EQ(ShapeSetGroupRegistration<T>::errorType1(empty).getSize(), 0);
    EXPECT_EQ(ShapeSetGroupRegistration<T>::errorType1(one).getSize(), 0);
    EXPECT_EQ(ShapeSetGroupRegistration<T>::errorType1(unflagged).getSize(), 0);
    // sqrt((25 + 0) / 2)
    const Vector<T> e = ShapeSetGroupRegistration<T>::errorType1(two);
    // One pair with one reference gives one value. The first vertices are 5 apart, the second
    // coincide, so the result is sqrt(25 / 2), about 3.54.
    ASSERT_EQ(e.getSize(), 1);
    EXPECT_NEAR(double(e[0]), std::sqrt(12.5), double(tolerance<T>()));
}

TYPED_TEST(GroupErrorTest, MismatchedReferencesAreRejected)
{
    using T = TypeParam;
    Vertices<T> a = pointsOf<T>(3, {{0, 0, 0}, {1, 0, 0}}), b = pointsOf<T>(3, {{0, 1, 0}, {1, 2, 0}});
    Vertices<T> c = pointsOf<T>(3, {{0, 1, 0}});
    // Takes the sets by reference, so the objects entered in the group belong to the caller and
    // outlive the returned group.
    auto groupOf = [](std::vector<ShapeSet<T>>& sets) {
        ShapeSetGroup<T> g;
        for (ShapeSet<T>& s : sets) g.addShapeSet(s);
        return g;
    };
    {
        std::vector<ShapeSet<T>> sets(2);
        sets[0].addShape(&a, true);
        sets[1].addShape(&b, true);
        // The first references match in size, so only the extra one, a count of 2 against 1, can
        // cause the error.
        sets[1].addShape(&c, true);
        expectError<SizeError>([&] { ShapeSetGroupRegistration<T>::errorType1(groupOf(sets)); }, kErrorWhere,
                               "The shape sets have distinct numbers of reference shapes");
    }
    {
        std::vector<ShapeSet<T>> sets(2);
        sets[0].addShape(&a, true);
        // An empty slot flagged as reference still counts as one. The counts therefore agree at 1
        // and the error has to come from the check of the slot's content.
        sets[1].addShape(nullptr, true);
        expectError<SizeError>([&] { ShapeSetGroupRegistration<T>::errorType1(groupOf(sets)); }, kErrorWhere,
                               "A reference slot holds no shape");
    }
    {
        std::vector<ShapeSet<T>> sets(2);
        sets[0].addShape(&a, true);
        // Counts agree and both slots are filled; what differs is the number of vertices, 2
        // against 1.
        sets[1].addShape(&c, true);
        expectWhat<SizeError>([&] { ShapeSetGroupRegistration<T>::errorType1(groupOf(sets)); },
                              "The two shapes have distinct sizes");
    }
    {
        // A set listed twice compares its shapes with themselves.
        std::vector<ShapeSet<T>> sets(1);
        sets[0].addShape(&a, true);
        ShapeSetGroup<T> g;
        g.addShapeSet(sets[0]);
        g.addShapeSet(sets[0]);
        expectWhat<ValueError>([&] { ShapeSetGroupRegistration<T>::errorType1(g); },
                               "Argument shape is equal to this");
    }
}

// Supplies two rigid maps p -> G p + v, kept in long double so that the expected values are finer
// than the types under test. Both matrices are rotations, which lets the tests use the transpose
// as the inverse. The typed tests reach these members through this-> because the base class
// depends on the type parameter.
template <class T>
class TargetShapeSetGroupRegistrationTest : public testing::Test
{
protected:
    const Rows G1 = rotation3(0.4L, {1, 2, -0.5L});
    const Point v1 = {3, -1, 2.5L};
    const Rows G2 = rotation3(-0.7L, {0, 1, 1});
    const Point v2 = {-2, 4, 1};
};

TYPED_TEST_SUITE(TargetShapeSetGroupRegistrationTest, RealTypes);

TYPED_TEST(TargetShapeSetGroupRegistrationTest, StartsEmpty)
{
    using T = TypeParam;
    TargetShapeSetGroupRegistration<T> registration;
    EXPECT_EQ(registration.getTargetShapeSet(), nullptr);
    EXPECT_TRUE(registration.getRotationMatrices().empty());
    EXPECT_TRUE(registration.getTranslationVectors().empty());
    EXPECT_TRUE(registration.getDynamics().empty());
    // The lists start with unequal, leftover contents to show that getDynamics replaces what it is
    // given and does not append.
    std::vector<T> means = {1, 2}, errors = {3};
    registration.getDynamics(means, errors);
    EXPECT_TRUE(means.empty());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(registration.getMaxShapeSetIterations(), 1000);
    expectError<ValueError>([&] { registration.setMaxShapeSetIterations(0); },
                            "void ShapeSetGroupRegistration<T>::setMaxShapeSetIterations(int)",
                            "The number of iterations must be positive");
    // A rejected bound leaves the previous one in force.
    EXPECT_EQ(registration.getMaxShapeSetIterations(), 1000);
}

// Two sets of a closed tube and a point list each, the second a rigid copy of the
// first, its tube turned: the copy moves onto the target member by the inverse map,
// the target keeps the identity; a second call appends two more errors.
TYPED_TEST(TargetShapeSetGroupRegistrationTest, ARigidCopyMovesOntoTheTargetMember)
{
    using T = TypeParam;
    QuadMesh<T> mesh0 = tube<T>(3, 12);
    // The turn is not part of the rigid map: the test expects the plain inverse of G1 and v1 and
    // yet wants this mesh to end on target0, so the registration has to undo the turn in the mesh
    // itself.
    QuadMesh<T> mesh1 = turned(tube<T>(3, 12), 4);
    Vertices<T> points0 = pointsOf<T>(3, {{1, 1, 1}, {-2, 3, 0}, {4, 0, 2}});
    Vertices<T> points1 = pointsOf<T>(3, {{1, 1, 1}, {-2, 3, 0}, {4, 0, 2}});
    Vertices<T> marker = pointsOf<T>(3, {{0, 0, 9}, {5, -5, 5}});
    move(mesh1, this->G1, this->v1);
    move(points1, this->G1, this->v1);
    move(marker, this->G1, this->v1);
    // Copies of the target's points, taken now because apply moves shapes in place and the target
    // must later be shown unmoved.
    const std::vector<Point> target0 = pointsIn(mesh0), targetPoints = pointsIn(points0);
    ShapeSet<T> target, copy;
    target.addShape(&mesh0, true);
    target.addShape(&points0, true);
    copy.addShape(&mesh1, true);
    // The marker stands between the references and is not flagged. It takes no part in the pairing
    // but has to be carried along with its set.
    copy.addShape(&marker, false);
    copy.addShape(&points1, true);
    ShapeSetGroup<T> group;
    group.addShapeSet(target);
    group.addShapeSet(copy);
    // The group has one pair with two references, so the first recorded mean is the average of
    // these two distances. It has to be computed before apply changes the points.
    const long double before = (rms(pointsIn(mesh1), target0) + rms(pointsIn(points1), targetPoints)) / 2;

    TargetShapeSetGroupRegistration<T> registration;
    registration.setMaxShapeSetIterations(40);
    ProgressRecorder recorder;
    registration.addMonitor(recorder);
    registration.setTargetShapeSet(target);
    EXPECT_EQ(registration.getTargetShapeSet(), &target);
    registration.apply(group);

    // Warnings are filtered out because reaching the bound of 40 iterations is allowed here; if
    // one appears, it must name set 1, since set 0 is the target and does not iterate.
    EXPECT_EQ(withoutWarnings(recorder.lines),
              (std::vector<std::string>{"started ", "progressed 1/2", "progressed 2/2", "finished "}));
    for (const std::string& w : warningsOf(recorder.lines))
        EXPECT_EQ(w, "warning Shape-set registration of set 1 stopped after 40 iterations");
    ASSERT_EQ(registration.getRotationMatrices().size(), 2u);
    ASSERT_EQ(registration.getTranslationVectors().size(), 2u);
    // Compared exactly: the target member's map is expected to be the identity itself, not a
    // fitted approximation to it.
    EXPECT_EQ(rowsOf(registration.getRotationMatrices()[0]), identityRows(3));
    EXPECT_EQ(pointOf(registration.getTranslationVectors()[0]), (Point{0, 0, 0}));
    // The inverse of p -> G p + v is p -> G^T p - G^T v.
    Rows Gt(3, Point(3));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) Gt[i][j] = this->G1[j][i];
    // With an empty shift this is G^T v; its negative is the translation of the inverse map.
    const Point back = affine(Gt, this->v1, {});
    expectNear(registration.getRotationMatrices()[1], Gt, tolerance<T>());
    expectNear(registration.getTranslationVectors()[1], {-back[0], -back[1], -back[2]}, 10 * tolerance<T>());
    expectPoints(mesh0, target0, 0);
    expectPoints(points1, targetPoints, 10 * tolerance<T>());
    expectPoints(marker, {{0, 0, 9}, {5, -5, 5}}, 100 * tolerance<T>());
    expectPoints(mesh1, target0, 10 * tolerance<T>());

    std::vector<T> means, errors;
    registration.getDynamics(means, errors);
    ASSERT_EQ(means.size(), 2u);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NEAR(double(means[0]), double(before), double(before * tolerance<T>()));
    EXPECT_GT(means[0], T(0));
    EXPECT_NEAR(double(means[1]), 0.0, double(10 * tolerance<T>()));

    // The group is already aligned, so both new entries are near zero. The lists passed in still
    // hold two values each and must come back with four, not six, because they are refilled with
    // the whole record.
    registration.apply(group);
    registration.getDynamics(means, errors);
    ASSERT_EQ(means.size(), 4u);
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_NEAR(double(means[2]), 0.0, double(10 * tolerance<T>()));
    EXPECT_NEAR(double(means[3]), 0.0, double(10 * tolerance<T>()));
}

// A target outside the group: every set moves onto it by the inverse of its own map.
TYPED_TEST(TargetShapeSetGroupRegistrationTest, EverySetMovesOntoATargetOutsideTheGroup)
{
    using T = TypeParam;
    const std::vector<Point> base = {{0, 0, 0}, {3, 0, 0}, {0, 2, 0}, {0, 0, 1}, {1, -1, 2}};
    // The second reference is needed for the call to complete. The target is not part of the
    // group, so sa and sb form the only pair, and one reference would give a single value, for
    // which the standard error fails.
    const std::vector<Point> base2 = {{-1, 0, 0}, {2, 2, 2}};
    auto listOf = [&](const std::vector<Point>& points, const Rows& G, const Point& v) {
        Vertices<T> list(3, 0, 0, 0);
        for (const Point& p : movedPoints(points, G, v)) list.append(vectorOf<T>({p[0], p[1], p[2]}));
        return list;
    };
    Vertices<T> t = listOf(base, identityRows(3), {0, 0, 0}), t2 = listOf(base2, identityRows(3), {0, 0, 0});
    Vertices<T> a = listOf(base, this->G1, this->v1), b = listOf(base, this->G2, this->v2);
    Vertices<T> a2 = listOf(base2, this->G1, this->v1), b2 = listOf(base2, this->G2, this->v2);
    ShapeSet<T> target, sa, sb;
    target.addShape(&t, true);
    target.addShape(&t2, true);
    sa.addShape(&a, true);
    sa.addShape(&a2, true);
    sb.addShape(&b, true);
    sb.addShape(&b2, true);
    ShapeSetGroup<T> group;
    group.addShapeSet(sa);
    group.addShapeSet(sb);
    TargetShapeSetGroupRegistration<T> registration;
    registration.setMaxShapeSetIterations(40);
    registration.setTargetShapeSet(target);
    registration.apply(group);
    // Entry i holds the map that made set i of the group, in the order in which the sets were
    // added.
    const Rows* maps[2] = {&this->G1, &this->G2};
    const Point* shifts[2] = {&this->v1, &this->v2};
    for (int i = 0; i < 2; ++i) {
        // R G = I and R v + t = 0.
        const Rows RG = [&] {
            Rows r(3, Point(3, 0));
            const Rows R = rowsOf(registration.getRotationMatrices()[static_cast<std::size_t>(i)]);
            for (int p = 0; p < 3; ++p)
                for (int q = 0; q < 3; ++q)
                    for (int s = 0; s < 3; ++s) r[p][q] += R[p][s] * (*maps[i])[s][q];
            return r;
        }();
        for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q) EXPECT_NEAR(double(RG[p][q]), p == q ? 1.0 : 0.0, double(tolerance<T>()));
        const Point end = affine(rowsOf(registration.getRotationMatrices()[static_cast<std::size_t>(i)]), *shifts[i],
                                 pointOf(registration.getTranslationVectors()[static_cast<std::size_t>(i)]));
        for (long double x : end) EXPECT_NEAR(double(x), 0.0, double(10 * tolerance<T>()));
    }
    expectPoints(a, base, 10 * tolerance<T>());
    expectPoints(b, base, 10 * tolerance<T>());
    expectPoints(b2, base2, 10 * tolerance<T>());
    // The outside target serves as a fixed goal and must keep its points exactly.
    expectPoints(t, base, 0);
}

// Fewer than two sets: the lists take the group's size, the start is reported, and
// the mean of no error fails before anything moves. Two sets of one reference: the
// mean is recorded, its unbiased standard error fails.
TYPED_TEST(TargetShapeSetGroupRegistrationTest, TheStatesLeftByAnEmptyGroupAndByOneValue)
{
    using T = TypeParam;
    Vertices<T> a = pointsOf<T>(3, {{0, 0, 0}, {1, 0, 0}}), b = pointsOf<T>(3, {{0, 4, 0}, {1, 4, 0}});
    ShapeSet<T> sa, sb;
    sa.addShape(&a, true);
    sb.addShape(&b, true);
    TargetShapeSetGroupRegistration<T> registration;
    ProgressRecorder recorder;
    registration.addMonitor(recorder);
    registration.setTargetShapeSet(sa);

    // The target lies outside this group and does not count towards the pairs, so one set leaves
    // the error vector empty.
    ShapeSetGroup<T> one;
    one.addShapeSet(sb);
    expectError<SizeError>([&] { registration.apply(one); }, "T Vector<T>::mean() const", "This vector is empty.");
    // The failure comes after the start report, so monitors see a start without a matching finish.
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"started "}));
    ASSERT_EQ(registration.getRotationMatrices().size(), 1u);
    // The lists already have the group's length, but their entries are still empty, 0 by 0 and of
    // size 0. A caller that catches the error must not take them for identity maps.
    EXPECT_EQ(registration.getRotationMatrices()[0].getSize1(), 0);
    ASSERT_EQ(registration.getTranslationVectors().size(), 1u);
    EXPECT_EQ(registration.getTranslationVectors()[0].getSize(), 0);
    EXPECT_TRUE(registration.getDynamics().empty());
    expectPoints(b, {{0, 4, 0}, {1, 4, 0}}, 0);

    recorder.lines.clear();
    ShapeSetGroup<T> empty;
    expectError<SizeError>([&] { registration.apply(empty); }, "T Vector<T>::mean() const", "This vector is empty.");
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"started "}));
    // Each call resizes the lists to its own group, so the single entry left by the previous call
    // is gone.
    EXPECT_TRUE(registration.getRotationMatrices().empty());
    EXPECT_TRUE(registration.getTranslationVectors().empty());

    recorder.lines.clear();
    ShapeSetGroup<T> two;
    two.addShapeSet(sa);
    two.addShapeSet(sb);
    // Both vertices of sb lie 4 from those of sa, so the pair gives the single value 4.
    expectError<SizeError>([&] { registration.apply(two); }, "T Vector<T>::sem(const bool) const",
                           "This vector contains a single value.");
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"started "}));
    std::vector<T> means, errors;
    registration.getDynamics(means, errors);
    // The mean is stored before the standard error is computed, so this failure leaves the two
    // lists with different lengths. That only one mean is present also shows that the two earlier
    // failed calls recorded nothing.
    EXPECT_EQ(means, (std::vector<T>{4}));
    EXPECT_TRUE(errors.empty());
    expectPoints(b, {{0, 4, 0}, {1, 4, 0}}, 0);
}

TYPED_TEST(TargetShapeSetGroupRegistrationTest, AMissingTargetOrMismatchedReferencesChangeNothing)
{
    using T = TypeParam;
    Vertices<T> a = pointsOf<T>(3, {{0, 0, 0}, {1, 0, 0}}), b = pointsOf<T>(3, {{0, 4, 0}, {1, 4, 0}});
    Vertices<T> c = pointsOf<T>(3, {{0, 4, 0}, {1, 4, 0}});
    ShapeSet<T> sa, sb, target;
    sa.addShape(&a, true);
    sb.addShape(&b, true);
    target.addShape(&c, true);
    // Entering the same shape twice gives the target two references against one in each group
    // member, enough to fail the count check.
    target.addShape(&c, true);
    ShapeSetGroup<T> group;
    group.addShapeSet(sa);
    group.addShapeSet(sb);
    TargetShapeSetGroupRegistration<T> registration;
    ProgressRecorder recorder;
    registration.addMonitor(recorder);
    // A missing target is a usage error, raised before the start report.
    expectError<UsageError>([&] { registration.apply(group); }, kApplyWhere, "No target shape set was set");
    registration.setTargetShapeSet(target);
    expectError<SizeError>([&] { registration.apply(group); }, kApplyWhere,
                           "The shape sets have distinct numbers of reference shapes");
    ShapeSet<T> holed;
    holed.addShape(nullptr, true);
    group.addShapeSet(holed);
    // With sa as target each set has one reference slot, so the count check passes and the null
    // slot in the third set is what fails.
    registration.setTargetShapeSet(sa);
    expectError<SizeError>([&] { registration.apply(group); }, kApplyWhere, "A reference slot holds no shape");
    // These checks run before the start report and before the lists are resized, unlike the
    // failures of the mean and the standard error, which leave both behind.
    EXPECT_TRUE(recorder.lines.empty());
    EXPECT_TRUE(registration.getRotationMatrices().empty());
    EXPECT_TRUE(registration.getDynamics().empty());
    expectPoints(a, {{0, 0, 0}, {1, 0, 0}}, 0);
    expectPoints(b, {{0, 4, 0}, {1, 4, 0}}, 0);
}

// One iteration cannot settle the error of a turned, grown copy: the bound is reported for
// that set, before its progress; the target member never iterates.
TYPED_TEST(TargetShapeSetGroupRegistrationTest, AShapeSetRegistrationOnItsBoundIsReported)
{
    using T = TypeParam;
    QuadMesh<T> mesh0 = tube<T>(3, 12);
    QuadMesh<T> mesh1 = turned(tube<T>(3, 12), 5);
    Vertices<T> points0 = pointsOf<T>(3, {{1, 1, 1}, {-2, 3, 0}}), points1 = pointsOf<T>(3, {{1, 1, 1}, {-2, 3, 0}});
    // Grown by a tenth, the copy is not rigid: one iteration cannot settle its error.
    const Rows grow = {{1.1L, 0, 0}, {0, 1.1L, 0}, {0, 0, 1.1L}};
    // The growth comes before the rigid map so that the shift v1 is not scaled by 1.1 as well.
    move(mesh1, grow, {0, 0, 0});
    move(points1, grow, {0, 0, 0});
    move(mesh1, this->G1, this->v1);
    move(points1, this->G1, this->v1);
    ShapeSet<T> target, copy;
    target.addShape(&mesh0, true);
    target.addShape(&points0, true);
    copy.addShape(&mesh1, true);
    copy.addShape(&points1, true);
    ShapeSetGroup<T> group;
    group.addShapeSet(target);
    group.addShapeSet(copy);
    TargetShapeSetGroupRegistration<T> registration;
    registration.setMaxShapeSetIterations(1);
    ProgressRecorder recorder;
    registration.addMonitor(recorder);
    registration.setTargetShapeSet(target);
    registration.apply(group);
    // The whole log is compared here, warnings included. Set 0 is the target and goes straight to
    // its progress line; the warning for set 1 precedes that set's progress, and the run still
    // finishes normally.
    EXPECT_EQ(recorder.lines,
              (std::vector<std::string>{"started ", "progressed 1/2",
                                        "warning Shape-set registration of set 1 stopped after 1 iterations",
                                        "progressed 2/2", "finished "}));
}

} // namespace

}  // namespace targetshapesetgroupregistration_test
