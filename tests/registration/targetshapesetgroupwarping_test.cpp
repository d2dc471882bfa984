/*
 * Checks the warping of each set in a group onto a target set. A warp is fitted from the reference
 * shapes and then applied to all shapes of the set, in place, so the tests compare the moved
 * points with the target's and read the evaluation and Jacobian error counts of the last call. The
 * fixed point lists give each set seven reference vertices and two others. The target must be set
 * before apply, and a failure part way leaves the earlier sets warped.
 */
#include "registration/targetshapesetgroupwarping.h"

#include <gtest/gtest.h>

#include "geometry/shapeset.h"
#include "geometry/shapesetgroup.h"
#include "tests/common/errors.h"
#include "tests/foundation/progressrecorder.h"
#include "tests/registration/warptesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace targetshapesetgroupwarping_test {

namespace {

// These four points do not lie in one plane, so their images alone determine an affine map of
// space.
const PointList kReference0 = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 1}};
const PointList kReference1 = {{1, 1, 2}, {-1, 2, 0.5L}, {2, 2, 2}};
const PointList kOther = {{5, -1, 2}, {0.5L, 0.5L, 0.5L}};

PointList shifted(const PointList& points, const Point& v)
{
    return mapped(identityRows(3), v, points);
}

// A set of two reference shapes and one other shape, the points mapped by p -> M p + t.
template <class T>
struct Set
{
    // The set receives the addresses of this object's own members, so the object has to stay where
    // it was built while the set is in use. An empty t means no translation.
    Set(const Rows& M, const Point& t)
        : r0(listOf<T>(mapped(M, t, kReference0))), r1(listOf<T>(mapped(M, t, kReference1))),
          other(listOf<T>(mapped(M, t, kOther)))
    {
        set.addShape(&r0, true);
        // The other shape sits between the references, so a fit that paired shapes by position
        // alone would use the wrong one.
        set.addShape(&other, false);
        set.addShape(&r1, true);
    }
    Vertices<T> r0, r1, other;
    ShapeSet<T> set;
};

template <class T>
class TargetShapeSetGroupWarpingTest : public testing::Test
{
};

TYPED_TEST_SUITE(TargetShapeSetGroupWarpingTest, RealTypes);

TYPED_TEST(TargetShapeSetGroupWarpingTest, EmptyGroupReportsOneStep)
{
    using T = TypeParam;
    Set<T> target(identityRows(3), {});
    TargetShapeSetGroupWarping<T> warping;
    EXPECT_EQ(warping.getTargetShapeSet(), nullptr);
    warping.setTargetShapeSet(target.set);
    EXPECT_EQ(warping.getTargetShapeSet(), &target.set);
    ProgressRecorder recorder;
    warping.addMonitor(recorder);
    ShapeSetGroup<T> group;
    warping.apply(group, 1);
    // The number of steps is the number of sets plus one, so even an empty group reports one.
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"started ", "progressed 1/1", "finished "}));
    EXPECT_EQ(warping.numEvaluations(), 0);
    EXPECT_EQ(warping.numJacobianErrors(), 0);
}

TYPED_TEST(TargetShapeSetGroupWarpingTest, WarpsEachSetOntoTheTarget)
{
    using T = TypeParam;
    const Rows I = identityRows(3);
    const Rows mirror = {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The determinant is about 1.009, so this map and its inverse keep orientation, and the set
    // adds no Jacobian errors.
    const Rows M = {{1.2L, 0.3L, -0.1L}, {0.2L, 0.9L, 0.4L}, {-0.3L, 0.1L, 1.1L}};
    Set<T> target(I, {});
    Set<T> same(I, {}), mirrored(mirror, {}), general(M, {1, -2, 0.5L});
    ShapeSetGroup<T> group;
    group.addShapeSet(same.set);
    group.addShapeSet(mirrored.set);
    group.addShapeSet(general.set);
    TargetShapeSetGroupWarping<T> warping;
    warping.setTargetShapeSet(target.set);
    ProgressRecorder recorder;
    warping.addMonitor(recorder);
    warping.apply(group, 1);

    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"started ", "progressed 1/4", "progressed 2/4",
                                                         "progressed 3/4", "progressed 4/4", "finished "}));
    // The set already lies on the target, so its displacements are zero and the points must come
    // back unchanged to the last bit.
    EXPECT_EQ(pointsIn(same.r0), pointsIn(target.r0));
    EXPECT_EQ(pointsIn(same.other), pointsIn(target.other));
    // Affine images of the target are carried back onto it, every shape of the set.
    for (Set<T>* s : {&mirrored, &general}) {
        const PointList got = pointsIn(s->other);
        for (std::size_t k = 0; k < kOther.size(); ++k) expectPointNear(got[k], kOther[k], tolerance<T>() * 50);
        const PointList got1 = pointsIn(s->r1);
        for (std::size_t k = 0; k < kReference1.size(); ++k) expectPointNear(got1[k], kReference1[k], tolerance<T>() * 50);
    }
    // Each set has 4 + 3 + 2 = 9 vertices and the warp is evaluated once at each, references and
    // others alike: 3 · 9 = 27.
    EXPECT_EQ(warping.numEvaluations(), 27);
    // The mirror's warp reverses orientation at every vertex.
    EXPECT_EQ(warping.numJacobianErrors(), 9);

    // A second call replaces the counts.
    ShapeSetGroup<T> one;
    one.addShapeSet(general.set);
    warping.apply(one, 1);
    // The counts cover this call's single set only; a running total would give 36 evaluations and
    // still 9 errors.
    EXPECT_EQ(warping.numEvaluations(), 9);
    EXPECT_EQ(warping.numJacobianErrors(), 0);
}

TYPED_TEST(TargetShapeSetGroupWarpingTest, DegreeZeroMovesEachSetByItsMeanDisplacement)
{
    using T = TypeParam;
    Set<T> target(identityRows(3), {});
    // Only the first reference vertex is off: the mean displacement is a seventh of it.
    Set<T> moving(identityRows(3), {});
    // The vertex is changed after its shape was entered in the set, which sees the change because
    // it refers to the shape itself. The displacements are -7 once and 0 six times, so the mean
    // over the seven reference vertices is -1.
    moving.r0[0][0] = T(7);
    ShapeSetGroup<T> group;
    group.addShapeSet(moving.set);
    TargetShapeSetGroupWarping<T> warping;
    warping.setTargetShapeSet(target.set);
    warping.apply(group, 0);
    const PointList got = pointsIn(moving.other);
    const PointList expected = shifted(kOther, {-1, 0, 0});
    for (std::size_t k = 0; k < kOther.size(); ++k) expectPointNear(got[k], expected[k], tolerance<T>());
    // The whole set shifts by the mean, so the displaced vertex goes from 7 to 6 and not to its
    // target at 0.
    expectPointNear(pointsIn(moving.r0)[0], {6, 0, 0}, tolerance<T>());
    EXPECT_EQ(warping.numJacobianErrors(), 0);
}

TYPED_TEST(TargetShapeSetGroupWarpingTest, Errors)
{
    using T = TypeParam;
    Set<T> target(identityRows(3), {}), first(identityRows(3), {1, 0, 0});
    // Seven vertices equal the target's total of 4 + 3, but they form one planar reference and not
    // two in space, so the set cannot be matched.
    Vertices<T> flat = listOf<T>({{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {0, 2}, {3, 3}}, 2);
    ShapeSet<T> planar;
    planar.addShape(&flat, true);
    ShapeSetGroup<T> group;
    // The valid set goes first, so that the failure of the second shows what a partly completed
    // call leaves behind.
    group.addShapeSet(first.set);
    group.addShapeSet(planar);
    TargetShapeSetGroupWarping<T> warping;
    expectError<UsageError>([&] { warping.apply(group, 1); },
                            "void TargetShapeSetGroupWarping<T>::apply(ShapeSetGroup<T>&, int)",
                            "No target shape set was given");
    // The missing target is noticed before any set is touched.
    EXPECT_EQ(pointsIn(first.r0), shifted(kReference0, {1, 0, 0}));

    warping.setTargetShapeSet(target.set);
    ProgressRecorder recorder;
    warping.addMonitor(recorder);
    EXPECT_THROW(warping.apply(group, 1), SizeError);
    // The first set is warped and counted; no finished report.
    for (std::size_t k = 0; k < kReference0.size(); ++k)
        expectPointNear(pointsIn(first.r0)[k], kReference0[k], tolerance<T>() * 50);
    EXPECT_EQ(warping.numEvaluations(), 9);
    // Two of three steps are reported although only one set was warped, so a progress count is not
    // the number of finished sets.
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"started ", "progressed 1/3", "progressed 2/3"}));
}

} // namespace

}  // namespace targetshapesetgroupwarping_test
