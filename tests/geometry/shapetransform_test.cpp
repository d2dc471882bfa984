/*
 * Exercises how a ShapeTransform walks over single shapes, sets, attached shapes and stacks, for
 * float, double and long double. Two small transforms supply the per-point work, one shifting and
 * one doubling, while the base class does the traversal. A recorder registered as a monitor turns
 * the progress calls into a list of strings, so a test can compare their order and nesting as well
 * as the moved coordinates. Counters in the transforms show how many points or sets passed through
 * the virtual calls.
 */
#include "geometry/shapetransform.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "foundation/progressmonitor.h"
#include "geometry/shapeset.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace shapetransform_test {

namespace {

// Adds 1 to the first coordinate; invalid where the first coordinate is negative.
// Throws at a first coordinate of exactly 100, to test an interrupted pass.
template <class T>
class ShiftX : public ShapeTransform<T>
{
public:
    using ShapeTransform<T>::apply;
    // Overriding one overload hides the base's others, so the using-declaration above is what lets
    // tests call apply on shapes and sets.
    void apply(Vector<T>& p) const override
    {
        // The throw comes before the addition and the count, so the offending point stays at 100
        // and is not counted.
        if (p[0] == T(100)) raise<ValueError>("ShiftX", "stop");
        p[0] += T(1);
        ++points;
    }
    bool isValidAt(const Vector<T>& p) const override { return p[0] >= T(0); }
    // Mutable because the point overload is const; it accumulates over every apply made with the
    // same object.
    mutable int points = 0;
};

// Keeps the base validity test and counts the sets it is given.
template <class T>
class Scale2 : public ShapeTransform<T>
{
public:
    void apply(Vector<T>& p) const override
    {
        for (int i = 0; i < p.getSize(); ++i) p[i] *= T(2);
    }
    // Redeclared since the point override would hide it; the qualified call runs the base
    // traversal instead of recursing.
    void apply(Shape<T>& s) override { ShapeTransform<T>::apply(s); }
    void apply(ShapeSet<T>& set) override
    {
        ++sets;
        ShapeTransform<T>::apply(set);
    }
    int sets = 0;
};

// Logs each notification in arrival order, so nested frames show up as a start inside another
// start.
class Recorder : public ProgressMonitor
{
public:
    void subjectStarted(const std::string& m) override { log.push_back("start[" + m + "]"); }
    void subjectFinished(const std::string& m) override { log.push_back("finish[" + m + "]"); }
    void subjectCanceled(const std::string&) override { log.push_back("cancel"); }
    void subjectProgressed(unsigned int done, unsigned int total) override
    {
        log.push_back(std::to_string(done) + "/" + std::to_string(total));
    }
    std::vector<std::string> log;
};

// Reads the first coordinates through the index list, so a slot named twice appears twice.
// Widening to long double lets one set of expected values serve all the scalar types.
template <class T>
std::vector<long double> xs(const Vertices<T>& v)
{
    std::vector<long double> r;
    for (int i = 0; i < v.getSize(); ++i) r.push_back(static_cast<long double>(v[i][0]));
    return r;
}

using Values = std::vector<long double>;
using Log = std::vector<std::string>;

} // namespace

template <class T>
class ShapeTransformTest : public testing::Test
{
};
using TransformTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(ShapeTransformTest, TransformTypes);

// A null slot advances the progress like a shape does, although there is nothing in it to move.
TYPED_TEST(ShapeTransformTest, SetProgressCountsEverySlotAndMovesOnlyShapes)
{
    using T = TypeParam;
    ShiftX<T> shift;
    Recorder rec;
    shift.addMonitor(rec);

    ShapeSet<T> empty;
    shift.apply(empty);
    // Even a set without slots opens and closes its frame, with no step between.
    EXPECT_EQ(rec.log, (Log{"start[]", "finish[]"}));

    rec.log.clear();
    Vertices<T> a = pointsOf<T>(2, {{0, 5}, {1, 5}});
    Vertices<T> c = pointsOf<T>(2, {{4, 0}});
    ShapeSet<T> set;
    set.addShape(&a, true);
    set.addShape(nullptr, false);
    set.addShape(&c, false);
    shift.apply(set);
    EXPECT_EQ(rec.log, (Log{"start[]", "1/3", "2/3", "3/3", "finish[]"}));
    EXPECT_EQ(xs(a), (Values{1, 2}));
    EXPECT_EQ(xs(c), (Values{5}));
    EXPECT_EQ(static_cast<long double>(a[0][1]), 5);
    // Two points of a and one of c; the null slot adds none.
    EXPECT_EQ(shift.points, 3);
}

// The flag is raised before the pass, yet both shapes move, the flag stays up and the monitor sees
// no cancel event.
TYPED_TEST(ShapeTransformTest, CancelFlagDoesNotStopASet)
{
    using T = TypeParam;
    ShiftX<T> shift;
    Recorder rec;
    shift.addMonitor(rec);
    Vertices<T> a = pointsOf<T>(1, {{0}});
    Vertices<T> b = pointsOf<T>(1, {{10}});
    ShapeSet<T> set;
    set.addShape(&a, false);
    set.addShape(&b, false);
    shift.cancel();
    shift.apply(set);
    EXPECT_TRUE(shift.isCanceled());
    EXPECT_EQ(xs(a), (Values{1}));
    EXPECT_EQ(xs(b), (Values{11}));
    EXPECT_EQ(rec.log, (Log{"start[]", "1/2", "2/2", "finish[]"}));
}

TYPED_TEST(ShapeTransformTest, AttachedShapesMoveOnceInANestedFrame)
{
    using T = TypeParam;
    Scale2<T> scale;
    Recorder rec;
    scale.addMonitor(rec);
    Vertices<T> shape = pointsOf<T>(2, {{1, 2}});
    Vertices<T> attached = pointsOf<T>(2, {{3, 4}, {5, 6}});
    shape.getExtensions().addShape(&attached, false);

    // The cast picks the overload taking a Shape, which also carries the transform to the attached
    // shapes.
    scale.apply(static_cast<Shape<T>&>(shape));
    EXPECT_EQ(coords(shape[0]), (Values{2, 4}));
    EXPECT_EQ(coords(attached[0]), (Values{6, 8}));
    EXPECT_EQ(coords(attached[1]), (Values{10, 12}));
    EXPECT_EQ(scale.sets, 1); // the attached set went through the virtual set slot
    // The frame belongs to the attached set; transforming the shape itself reports nothing.
    EXPECT_EQ(rec.log, (Log{"start[]", "1/1", "finish[]"}));

    rec.log.clear();
    ShapeSet<T> set;
    set.addShape(&shape, false);
    scale.apply(set);
    EXPECT_EQ(coords(attached[1]), (Values{20, 24}));
    // The attached set's whole frame lies inside the outer one, and the outer 1/1 follows only
    // when the shape and its attachments are done.
    EXPECT_EQ(rec.log, (Log{"start[]", "start[]", "1/1", "finish[]", "1/1", "finish[]"}));
}

// Unlike an empty set, a lone shape with no vertices and no attachments produces no start or
// finish.
TYPED_TEST(ShapeTransformTest, ShapeWithoutVerticesNotifiesNothing)
{
    using T = TypeParam;
    ShiftX<T> shift;
    Recorder rec;
    shift.addMonitor(rec);
    Vertices<T> none(3, 0, 0, 0);
    shift.apply(static_cast<Shape<T>&>(none));
    EXPECT_TRUE(rec.log.empty());
    EXPECT_EQ(shift.points, 0);
}

// A slot named twice by one index list, by two shapes of a set, or by two levels of a
// stack is one vertex: it moves once per apply.
TYPED_TEST(ShapeTransformTest, SharedStorageMovesEachSlotOnce)
{
    using T = TypeParam;
    ShiftX<T> shift;

    Vertices<T> twice = pointsOf<T>(1, {{0}, {10}});
    // Both positions now name slot 0, so a double move would show as 2 instead of 1.
    twice.setIndex(1, 0);
    shift.apply(static_cast<Shape<T>&>(twice));
    EXPECT_EQ(xs(twice), (Values{1, 1}));

    Vertices<T> a = pointsOf<T>(1, {{0}, {10}});
    std::unique_ptr<Shape<T>> b(a.clone());
    ShapeSet<T> set;
    set.addShape(&a, false);
    set.addShape(b.get(), false);
    shift.apply(set);
    // The clone shares the storage of a; moving per shape instead of per slot would give 2 and 12.
    EXPECT_EQ(xs(a), (Values{1, 11}));

    // A second apply is a new pass: every slot moves again.
    shift.apply(set);
    EXPECT_EQ(xs(a), (Values{2, 12}));

    // An attached shape sharing its shape's storage.
    Vertices<T> host = pointsOf<T>(1, {{0}});
    Vertices<T> copy(host);
    host.getExtensions().addShape(&copy, false);
    shift.apply(static_cast<Shape<T>&>(host));
    EXPECT_EQ(xs(host), (Values{1}));

    // Two levels of a stack on the same slots.
    ShapeSet<T> pair;
    Vertices<T> level = pointsOf<T>(1, {{0}, {5}});
    Vertices<T> again(level);
    pair.addShape(&level, false);
    pair.addShape(&again, false);
    VertexStack<T> stack = pair.asVertexStack();
    // Two levels of two vertices make four positions, but only two slots lie behind them, hence 1
    // and 6 below.
    ASSERT_EQ(stack.getNumVertices(), 4);
    shift.apply(static_cast<Shape<T>&>(stack));
    EXPECT_EQ(xs(level), (Values{1, 6}));
}

// The record of moved slots must be dropped when a pass throws, or the next pass would skip the
// slots already moved.
TYPED_TEST(ShapeTransformTest, FailedPassLeavesNoRecordBehind)
{
    using T = TypeParam;
    ShiftX<T> shift;
    Vertices<T> a = pointsOf<T>(1, {{0}, {100}});
    ShapeSet<T> set;
    set.addShape(&a, false);
    EXPECT_THROW(shift.apply(set), ValueError);
    // There is no rollback: the first point was moved before the second one threw.
    EXPECT_EQ(xs(a), (Values{1, 100}));
    a[1][0] = T(7);
    shift.apply(set);
    // Both move: 1 becomes 2 and the replaced 7 becomes 8. A leftover record would have kept the
    // first at 1.
    EXPECT_EQ(xs(a), (Values{2, 8}));
}

TYPED_TEST(ShapeTransformTest, JacobianErrorsCountInvalidVerticesWithAttachedShapes)
{
    using T = TypeParam;
    Vertices<T> shape = pointsOf<T>(1, {{-1}, {2}, {-3}});
    Vertices<T> attached = pointsOf<T>(1, {{4}, {-5}});
    shape.getExtensions().addShape(&attached, false);

    Scale2<T> base;
    // The base validity test accepts every vertex here, negative coordinates included.
    EXPECT_EQ(base.jacobianErrors(shape), 0);

    ShiftX<T> shift;
    Recorder rec;
    shift.addMonitor(rec);
    // The vertices at -1 and -3 plus the attached one at -5.
    EXPECT_EQ(shift.jacobianErrors(shape), 3);
    EXPECT_EQ(rec.log, (Log{"start[]", "1/1", "finish[]"}));

    rec.log.clear();
    Vertices<T> other = pointsOf<T>(1, {{-7}});
    ShapeSet<T> set;
    set.addShape(&shape, false);
    set.addShape(nullptr, false);
    set.addShape(&other, false);
    // The three from the first shape and its attachment, none from the null slot, and one for -7.
    EXPECT_EQ(shift.jacobianErrors(set), 4);
    EXPECT_EQ(base.jacobianErrors(set), 0);
    // Only shift has a monitor, so the count made with base leaves no entries.
    EXPECT_EQ(rec.log, (Log{"start[]", "start[]", "1/1", "finish[]", "1/3", "2/3", "3/3", "finish[]"}));
    EXPECT_EQ(xs(shape), (Values{-1, 2, -3})); // counting moves nothing
}

}  // namespace shapetransform_test
