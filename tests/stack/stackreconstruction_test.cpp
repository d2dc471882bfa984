/*
 * Checks how StackReconstruction turns the pixels of stack items into 3D coordinates, with float,
 * double and long double. Helpers build slices with a known size, calibration and registration,
 * and place items on them. The maps are computed from the slices first, and r.apply or r.map then
 * reads them, so slices added afterwards count only once the maps are computed again. Early tests
 * compare with points worked out by hand, later ones with an independent calculation that must
 * agree to the last bit. Others cover empty, foreign and unmapped input, and which contours are
 * read backwards.
 */
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "geometry/curvestack.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "stack/stackreconstruction.h"
#include "tests/common/errors.h"
#include "tests/stack/itemarea.h"
#include "tests/stack/stackfixture.h"
#include "tests/stack/turningcases.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace stackreconstruction_test {

using namespace stackfixture;

namespace {

// GoogleTest builds a fresh fixture for each test and each number type, so a test starts with an
// empty stack. Since the base class depends on T, tests must reach its members through this->.
template <class T>
class StackReconstructionTest : public testing::Test
{
protected:
    // Absolute tolerance on coordinates of a few hundred units.
    static double tolerance()
    {
        // Neighbouring floats between 256 and 512 lie about 3e-5 apart, so 2e-3 leaves room for
        // some tens of rounding steps. The wider types share the tighter bound.
        if constexpr (std::is_same_v<T, float>) return 2e-3;
        return 1e-9;
    }

    // Reconstruction of one item holding the given pixels.
    std::unique_ptr<Shape<T>> mapped(const StackReconstruction<T>& r, Model* model, StackSlice* slice,
                                     const Points& points)
    {
        // The item stays in the model and on the slice after the call, so a later apply of the
        // whole model would include it. The shape that apply returns belongs to the caller, hence
        // the unique_ptr.
        ModelItem* item = addItem(model, slice, points);
        return std::unique_ptr<Shape<T>>(r.apply(*item));
    }

    // Checks vertex k against x, y and z. A failed ASSERT leaves only this helper, not the calling
    // test, but it still stops the reads below from indexing a missing vertex or coordinate.
    void expectPoint(const Vertices<T>& v, int k, double x, double y, double z)
    {
        ASSERT_GT(v.getNumVertices(), k);
        ASSERT_EQ(v.vertex(k).getSize(), 3);
        EXPECT_NEAR(static_cast<double>(v.vertex(k)[0]), x, tolerance()) << "vertex " << k;
        EXPECT_NEAR(static_cast<double>(v.vertex(k)[1]), y, tolerance()) << "vertex " << k;
        EXPECT_NEAR(static_cast<double>(v.vertex(k)[2]), z, tolerance()) << "vertex " << k;
    }

    // Tests fill this before they construct the reconstruction, because the maps are taken from
    // the slices present at that moment.
    Stack stack;
};

using RealTypes = testing::Types<float, double, long double>;
// Instantiates each TYPED_TEST below once per type in RealTypes, with TypeParam naming the current
// one.
TYPED_TEST_SUITE(StackReconstructionTest, RealTypes);

// Runs f and returns what it wrote to standard error. GoogleTest allows one stderr capture at a
// time, so f must not call this function again, nor throw, which would leave the capture open.
std::string stderrOf(const std::function<void()>& f)
{
    // Flushing first keeps text written earlier out of the capture; the flush after f makes sure
    // its last output is in it.
    std::cerr.flush();
    testing::internal::CaptureStderr();
    f();
    std::cerr.flush();
    return testing::internal::GetCapturedStderr();
}

// Compared with the entire captured text, newline included, so a second message or an additional
// prefix would fail the test.
const std::string errorLine = "invalid stack/item pair in StackReconstruction (ignored)\n";

} // namespace

// On a 512 by 512 image with unit pixels the centre is pixel (256, 256). Pixel (511, 0) therefore
// lands at x = 511 - 256 = 255 and y = -(0 - 256) = 256, and z is the slice's own position.
TYPED_TEST(StackReconstructionTest, ImageCentreGoesToTheOrigin)
{
    using T = TypeParam;
    StackSlice* s0 = addSliceAt(this->stack, 0.0f);
    StackSlice* s1 = addSliceAt(this->stack, 3.5f);
    Model* m = addModel(this->stack, "m", Polypoint);
    StackReconstruction<T> r(this->stack);
    for (auto [slice, z] : {std::pair{s0, 0.0}, std::pair{s1, 3.5}}) {
        auto shape = this->mapped(r, m, slice, {{256, 256}, {0, 0}, {511, 0}});
        const auto& v = dynamic_cast<const Vertices<T>&>(*shape);
        // y turns upwards: row 0 is the top of the image.
        this->expectPoint(v, 0, 0, 0, z);
        this->expectPoint(v, 1, -256, 256, z);
        this->expectPoint(v, 2, 255, 256, z);
    }
    ASSERT_EQ(r.getZMap().getSize(), 2);
    EXPECT_EQ(r.getZMap()[1], T(3.5));
}

// Shifts add up along the stack: a shift given on slice 0 carries over to slices 1 and 2, whose
// own registration is zero.
TYPED_TEST(StackReconstructionTest, ShiftOfTheFirstSliceMovesEverySlice)
{
    using T = TypeParam;
    SliceSpec spec;
    // The shift of 10 pixels becomes 10 * 0.5 = 5 units. Pixel (258, 252) is 2 right of the centre
    // and 4 above it, so it gives (5 + 1, 0 + 2) = (6, 2).
    spec.pixelWidth = spec.pixelHeight = 0.5f;
    spec.registration = Registration(10, 0, 0);
    StackSlice* s0 = addSlice(this->stack, spec);
    spec.registration = Registration();
    spec.z = 1;
    StackSlice* s1 = addSlice(this->stack, spec);
    spec.z = 2;
    StackSlice* s2 = addSlice(this->stack, spec);
    Model* m = addModel(this->stack, "m", Polygon);
    StackReconstruction<T> r(this->stack);
    for (StackSlice* s : {s0, s1, s2}) {
        auto shape = this->mapped(r, m, s, {{256, 256}, {258, 252}});
        const auto& v = dynamic_cast<const Vertices<T>&>(*shape);
        const double z = s->getAbsolutePosition();
        this->expectPoint(v, 0, 5, 0, z);
        this->expectPoint(v, 1, 6, 2, z);
    }
}

// A registration angle of 90 turns the image by -90 degrees in the upward y system. The rotation
// accumulates, and it also turns the shifts of the slices that follow, though not the shift of its
// own slice.
TYPED_TEST(StackReconstructionTest, RotationTurnsTheLaterShifts)
{
    using T = TypeParam;
    SliceSpec spec;
    addSlice(this->stack, spec);
    spec.z = 1;
    spec.registration = Registration(0, 0, 90);
    StackSlice* s1 = addSlice(this->stack, spec);
    spec.z = 2;
    spec.registration = Registration(10, 0, 0);
    StackSlice* s2 = addSlice(this->stack, spec);
    Model* m = addModel(this->stack, "m", Polyline);
    StackReconstruction<T> r(this->stack);
    // One pixel right of the centre and one pixel above it, turned by -90 degrees.
    auto a = this->mapped(r, m, s1, {{257, 256}, {256, 255}});
    const auto& va = dynamic_cast<const Vertices<T>&>(*a);
    // The offset (1, 0) turned by -90 degrees becomes (0, -1), and the offset (0, 1) becomes (1,
    // 0).
    this->expectPoint(va, 0, 0, -1, 1);
    this->expectPoint(va, 1, 1, 0, 1);
    // Slice 2 keeps the rotation and moves by the turned shift (0, -10).
    auto b = this->mapped(r, m, s2, {{256, 256}, {257, 256}});
    const auto& vb = dynamic_cast<const Vertices<T>&>(*b);
    this->expectPoint(vb, 0, 0, -10, 2);
    // The pixel's offset (1, 0) turns into (0, -1) and is added to the turned shift (0, -10),
    // which gives (0, -11).
    this->expectPoint(vb, 1, 0, -11, 2);
}

// A shift is counted in pixels of the slice that carries it, so it must be scaled by that slice's
// pixel size and not by the size of the slice being mapped. A positive vertical shift moves down,
// hence the minus sign.
TYPED_TEST(StackReconstructionTest, EachShiftUsesItsOwnSlicePixelSize)
{
    using T = TypeParam;
    SliceSpec spec;
    addSlice(this->stack, spec);
    spec.pixelWidth = 2;
    spec.pixelHeight = 3;
    spec.registration = Registration(10, 4, 0);
    spec.z = 1;
    addSlice(this->stack, spec);
    spec.pixelWidth = spec.pixelHeight = 1;
    spec.registration = Registration(1, 0, 0);
    spec.z = 2;
    StackSlice* s2 = addSlice(this->stack, spec);
    Model* m = addModel(this->stack, "m", Polypoint);
    StackReconstruction<T> r(this->stack);
    auto shape = this->mapped(r, m, s2, {{256, 256}});
    // (10 * 2, -4 * 3) from slice 1, then (1, 0) from slice 2.
    this->expectPoint(dynamic_cast<const Vertices<T>&>(*shape), 0, 21, -12, 2);
}

// The centre is half the size without rounding, 2.5 for a width of 5. Pixel 2 then lies at (2 -
// 2.5) * 2 = -1 and pixel 0 at -2.5 * 2 = -5; an integer division would give 0 and -4.
TYPED_TEST(StackReconstructionTest, OddWidthHasItsCentreBetweenPixels)
{
    using T = TypeParam;
    SliceSpec spec;
    spec.width = 5;
    spec.height = 4;
    spec.pixelWidth = 2;
    spec.pixelHeight = 0.5f;
    StackSlice* s = addSlice(this->stack, spec);
    Model* m = addModel(this->stack, "m", Polypoint);
    StackReconstruction<T> r(this->stack);
    auto shape = this->mapped(r, m, s, {{2, 2}, {0, 0}});
    const auto& v = dynamic_cast<const Vertices<T>&>(*shape);
    this->expectPoint(v, 0, -1, 0, 0);
    this->expectPoint(v, 1, -5, 1, 0);
}

// Inverting the axis changes the sign of z alone. Pixel (0, 0) keeps x = -256 + 3 = -253 and y =
// 256, while its depth of 2 becomes -2.
TYPED_TEST(StackReconstructionTest, InvertedZAxisNegatesDepthsOnly)
{
    using T = TypeParam;
    SliceSpec spec;
    spec.z = 2;
    spec.registration = Registration(3, 0, 0);
    StackSlice* s = addSlice(this->stack, spec);
    spec.z = 7;
    addSlice(this->stack, spec);
    // Set before the reconstruction is built, because the sign goes into the depths while the maps
    // are computed.
    this->stack.setInvertedZAxis(true);
    Model* m = addModel(this->stack, "m", Polypoint);
    StackReconstruction<T> r(this->stack);
    EXPECT_EQ(r.getZMap()[0], T(-2));
    EXPECT_EQ(r.getZMap()[1], T(-7));
    auto shape = this->mapped(r, m, s, {{0, 0}});
    this->expectPoint(dynamic_cast<const Vertices<T>&>(*shape), 0, -253, 256, -2);
}

// Accumulates random registrations over 12 slices and compares with the closed formula evaluated
// in long double. The expected values are read back from the slices and items, so they do not
// depend on which numbers the generator draws.
TYPED_TEST(StackReconstructionTest, MapsMatchTheClosedFormOnRandomStacks)
{
    using T = TypeParam;
    std::mt19937 g(7);
    std::uniform_int_distribution<int> shift(-20, 20), size(3, 600), pixel(0, 1000);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f), pw(0.1f, 3.0f);
    const int n = 12;
    Model* m = addModel(this->stack, "m", Polygon);
    std::vector<ModelItem*> items;
    for (int i = 0; i < n; ++i) {
        SliceSpec spec;
        spec.width = size(g);
        spec.height = size(g);
        spec.pixelWidth = pw(g);
        spec.pixelHeight = pw(g);
        spec.z = static_cast<float>(i) * 1.5f;
        spec.registration = Registration(shift(g), shift(g), angle(g));
        StackSlice* s = addSlice(this->stack, spec);
        // The remainder keeps the pixel inside its image. One item per slice makes level i of the
        // model the item of slice i, and two vertices enclose no area, so the contour is not read
        // backwards.
        items.push_back(addItem(m, s, {{pixel(g) % spec.width, pixel(g) % spec.height}, {0, spec.height - 1}}));
    }
    StackReconstruction<T> r(this->stack);
    std::unique_ptr<Shape<T>> model(r.apply(*m));
    const auto& cs = dynamic_cast<const CurveStack<T>&>(*model);
    ASSERT_EQ(cs.getHeight(), n);

    // x' = R(theta_i) (pw (x - cx), -ph (y - cy)) + sum over k <= i of R(theta_(k-1)) (H pw, -V ph).
    long double theta = 0, tx = 0, ty = 0;
    for (int i = 0; i < n; ++i) {
        const StackSlice& s = *this->stack.getSlice(i);
        const long double spw = s.getPixelCalibration().getPixelWidth();
        const long double sph = s.getPixelCalibration().getPixelHeight();
        const Registration& reg = s.getRegistration();
        const long double hx = reg.getHorShift() * spw, hy = -reg.getVerShift() * sph;
        // The shift is turned by theta before this slice's own angle is subtracted below, so theta
        // still holds the rotation of the slices before it. Swapping the two steps would turn each
        // shift by its own slice's angle.
        tx += std::cos(theta) * hx - std::sin(theta) * hy;
        ty += std::sin(theta) * hx + std::cos(theta) * hy;
        theta -= static_cast<long double>(reg.getRotationAngle()) * std::acos(-1.0L) / 180;
        // Size2 is the width and size1 the height. Dividing by 2.0L keeps the half pixel of odd
        // sizes.
        const long double cx = s.getImageSource().getSize2() / 2.0L, cy = s.getImageSource().getSize1() / 2.0L;
        for (int k = 0; k < 2; ++k) {
            const Vector<int>& p = items[static_cast<std::size_t>(i)]->getVertices().vertex(k);
            const long double u = spw * (p[0] - cx), v = -sph * (p[1] - cy);
            const long double x = std::cos(theta) * u - std::sin(theta) * v + tx;
            const long double y = std::sin(theta) * u + std::cos(theta) * v + ty;
            // Float error builds up over the 12 accumulated rotations and shifts, so float gets
            // ten times the usual tolerance, 2e-2 instead of 2e-3.
            const double scale = std::is_same_v<T, float> ? 10.0 : 1.0;
            const Vector<T>& got = cs.level(i).vertex(k);
            EXPECT_NEAR(static_cast<double>(got[0]), static_cast<double>(x), scale * this->tolerance()) << i;
            EXPECT_NEAR(static_cast<double>(got[1]), static_cast<double>(y), scale * this->tolerance()) << i;
            // Multiples of 1.5 this small are exact in each of the three types, so the depth is
            // compared without a tolerance.
            EXPECT_EQ(static_cast<double>(got[2]), 1.5 * i);
        }
    }
}

// The maps are a snapshot: building a reconstruction on an empty stack gives no depths, and adding
// a slice changes nothing until computeMaps runs. setStack computes them by itself, so it needs no
// further call.
TYPED_TEST(StackReconstructionTest, EmptyStackAndEmptyReconstruction)
{
    using T = TypeParam;
    StackReconstruction<T> none;
    EXPECT_EQ(none.getZMap().getSize(), 0);
    StackReconstruction<T> r(this->stack);
    EXPECT_EQ(r.getZMap().getSize(), 0);
    // A later computation follows the slices added since.
    addSliceAt(this->stack, 4.0f);
    EXPECT_EQ(r.getZMap().getSize(), 0);
    r.computeMaps();
    ASSERT_EQ(r.getZMap().getSize(), 1);
    EXPECT_EQ(r.getZMap()[0], T(4));
    none.setStack(this->stack);
    EXPECT_EQ(none.getZMap().getSize(), 1);
}

// The model's geometry picks the class of the result, for one item as well as for the whole model.
// The shape type numbers differ between the two because a model yields a stack of levels.
TYPED_TEST(StackReconstructionTest, ShapesFollowTheModelGeometry)
{
    using T = TypeParam;
    StackSlice* s = addSliceAt(this->stack, 1.0f);
    StackReconstruction<T> r(this->stack);
    const Points square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    struct Row {
        MPrimitive geometry;
        int itemType;
        int modelType;
    };
    for (const Row& row : {Row{Polygon, 0, 2}, Row{Polyline, 1, 3}, Row{Polypoint, 6, 7}}) {
        Model* m = addModel(this->stack, "m", row.geometry);
        ModelItem* item = addItem(m, s, square);
        std::unique_ptr<Shape<T>> one(r.apply(*item));
        ASSERT_TRUE(one);
        EXPECT_EQ(one->getShapeType(), row.itemType);
        EXPECT_EQ(one->getSpace(), 3);
        EXPECT_EQ(one->getNumVertices(), 4);
        // The same slice collects an item from every round, yet the model's shape holds only 4
        // vertices, so apply must take just the items of the model it is given.
        std::unique_ptr<Shape<T>> all(r.apply(*m));
        ASSERT_TRUE(all);
        EXPECT_EQ(all->getShapeType(), row.modelType);
        EXPECT_EQ(all->getSpace(), 3);
        EXPECT_EQ(all->getNumVertices(), 4);
    }
    // A geometry none of the three makes no shape.
    Model* odd = addModel(this->stack, "odd", static_cast<MPrimitive>(3));
    ModelItem* item = addItem(odd, s, square);
    EXPECT_EQ(r.apply(*item), nullptr);
    EXPECT_EQ(r.apply(*odd), nullptr);
}

// Levels are ordered by slice and then by the item order on that slice, not by the order in which
// the model received its items. Slice s1 has no item and yields no level, and the item of the
// other model is passed over.
TYPED_TEST(StackReconstructionTest, LevelsFollowSlicesAndTheirItemOrder)
{
    using T = TypeParam;
    StackSlice* s0 = addSliceAt(this->stack, 0.0f);
    StackSlice* s1 = addSliceAt(this->stack, 2.0f);
    StackSlice* s2 = addSliceAt(this->stack, 5.0f);
    Model* m = addModel(this->stack, "m", Polygon);
    Model* other = addModel(this->stack, "other", Polygon);
    // Added to the model out of slice order.
    addItem(m, s2, {{256, 256}, {257, 256}, {257, 257}});
    addItem(other, s0, {{9, 9}, {9, 10}, {10, 10}});
    addItem(m, s0, {{256, 256}, {258, 256}, {258, 258}, {256, 258}});
    addItem(m, s0, {{300, 300}, {301, 300}, {301, 301}});
    StackReconstruction<T> r(this->stack);
    std::unique_ptr<Shape<T>> shape(r.apply(*m));
    const auto& cs = dynamic_cast<const CurveStack<T>&>(*shape);
    EXPECT_FALSE(cs.isOpen());
    ASSERT_EQ(cs.getHeight(), 3);
    EXPECT_EQ(cs.level(0).getNumVertices(), 4);
    EXPECT_EQ(cs.level(1).getNumVertices(), 3);
    EXPECT_EQ(cs.level(2).getNumVertices(), 3);
    EXPECT_EQ(cs.level(0).vertex(0)[2], T(0));
    EXPECT_EQ(cs.level(1).vertex(0)[2], T(0));
    EXPECT_EQ(cs.level(2).vertex(0)[2], T(5));
    // Pixel 300 lies 300 - 256 = 44 units right of the centre. It is the first vertex of its list;
    // a contour read backwards would start at 301 and give 45.
    EXPECT_EQ(cs.level(1).vertex(0)[0], T(44));
    EXPECT_FALSE(cs.level(0).isOpen());
    // One storage owned by the result, holding exactly the 10 vertices.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cs.level(i).getServer(), cs.getServer());
    EXPECT_EQ(cs.getServer()->getSize(), 10);
    (void)s1;
}

// A model without items still gives a shape and not a null pointer. Its height is 0, but its space
// and its shape type follow the geometry as usual.
TYPED_TEST(StackReconstructionTest, ModelWithoutItemsGivesAnEmptyStack)
{
    using T = TypeParam;
    addSliceAt(this->stack, 0.0f);
    StackReconstruction<T> r(this->stack);
    for (MPrimitive g : {Polygon, Polyline, Polypoint}) {
        Model* m = addModel(this->stack, "m", g);
        std::unique_ptr<Shape<T>> shape(r.apply(*m));
        const auto& vs = dynamic_cast<const VertexStack<T>&>(*shape);
        EXPECT_EQ(vs.getHeight(), 0);
        EXPECT_EQ(vs.getSpace(), 3);
        EXPECT_EQ(vs.getShapeType(), g == Polypoint ? 7 : (g == Polyline ? 3 : 2));
    }
}

// An item whose slice belongs to another stack has no map here. Applying it reports one line and
// returns an empty polygon, while map reports the same line and writes nothing.
TYPED_TEST(StackReconstructionTest, ItemOfAnotherStackIsRefusedWithOneLine)
{
    using T = TypeParam;
    addSliceAt(this->stack, 0.0f);
    Stack otherStack;
    StackSlice* foreign = addSliceAt(otherStack, 0.0f);
    Model* m = addModel(otherStack, "m", Polygon);
    ModelItem* item = addItem(m, foreign, {{1, 1}, {2, 2}, {3, 1}});
    StackReconstruction<T> r(this->stack);

    std::unique_ptr<Shape<T>> shape;
    EXPECT_EQ(stderrOf([&] { shape.reset(r.apply(*item)); }), errorLine);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->getShapeType(), 0);
    EXPECT_EQ(shape->getNumVertices(), 0);

    // map leaves its output as it was.
    Curve<T> out(3, 2, 2, 2, false);
    // A marker value, which shows that map neither cleared nor overwrote its output when it
    // refused the item.
    out.vertex(0)[0] = T(42);
    EXPECT_EQ(stderrOf([&] { r.map(out, *item); }), errorLine);
    EXPECT_EQ(out.getNumVertices(), 2);
    EXPECT_EQ(out.vertex(0)[0], T(42));

    // The model lies on the other stack's slices: nothing is visited.
    std::unique_ptr<Shape<T>> all;
    EXPECT_EQ(stderrOf([&] { all.reset(r.apply(*m)); }), "");
    EXPECT_EQ(dynamic_cast<const CurveStack<T>&>(*all).getHeight(), 0);
}

// The late slice belongs to the right stack but has no map yet. Its item is refused alone, and
// within the model it is reported once and left out, while the item on the mapped slice still
// forms its level.
TYPED_TEST(StackReconstructionTest, SliceAddedSinceTheMapsIsNotMapped)
{
    using T = TypeParam;
    StackSlice* s0 = addSliceAt(this->stack, 0.0f);
    Model* m = addModel(this->stack, "m", Polygon);
    addItem(m, s0, {{256, 256}, {257, 256}, {257, 257}});
    StackReconstruction<T> r(this->stack);
    StackSlice* late = addSliceAt(this->stack, 1.0f);
    ModelItem* item = addItem(m, late, {{1, 1}, {2, 2}, {3, 1}});

    std::unique_ptr<Shape<T>> one;
    EXPECT_EQ(stderrOf([&] { one.reset(r.apply(*item)); }), errorLine);
    EXPECT_EQ(one->getNumVertices(), 0);
    std::unique_ptr<Shape<T>> all;
    EXPECT_EQ(stderrOf([&] { all.reset(r.apply(*m)); }), errorLine);
    const auto& cs = dynamic_cast<const CurveStack<T>&>(*all);
    ASSERT_EQ(cs.getHeight(), 1);
    EXPECT_EQ(cs.level(0).getNumVertices(), 3);

    // Recomputing takes in the late slice, so the model now yields both levels.
    r.computeMaps();
    all.reset(r.apply(*m));
    EXPECT_EQ(dynamic_cast<const CurveStack<T>&>(*all).getHeight(), 2);
}

// A slice without an image source has no size, hence no centre, and computing the maps throws
// there. The depth list already has an entry per slice by then: the first is filled in, while the
// failing slice and those after it stay 0.
TYPED_TEST(StackReconstructionTest, SliceWithoutSourceStopsTheMaps)
{
    using T = TypeParam;
    addSliceAt(this->stack, 3.0f);
    auto* bare = new StackSlice;
    bare->setStack(&this->stack);
    bare->setAbsolutePosition(4.0f);
    this->stack.addSlice(bare);
    addSliceAt(this->stack, 5.0f);
    // Built empty and given its stack afterwards, so that the object outlives the exception and
    // its depths can be examined. A throwing constructor would leave nothing to look at.
    StackReconstruction<T> r;
    EXPECT_THROW(r.setStack(this->stack), ProgramError);
    const Vector<T>& z = r.getZMap();
    ASSERT_EQ(z.getSize(), 3);
    EXPECT_EQ(z[0], T(3));
    EXPECT_EQ(z[1], T(0));
    EXPECT_EQ(z[2], T(0));
}

// Runs the same stack through both types, with shifts, angles and unequal pixel sizes accumulating
// over six slices. An open polyline keeps its vertex order, so vertices can be compared index by
// index.
TEST(StackReconstruction, FloatAndLongDoubleAgreeToFloatPrecision)
{
    Stack stack;
    Model* m = addModel(stack, "m", Polyline);
    for (int i = 0; i < 6; ++i) {
        SliceSpec spec;
        spec.pixelWidth = 0.37f;
        spec.pixelHeight = 0.41f;
        spec.z = static_cast<float>(i);
        spec.registration = Registration(3 * i - 7, 5 - i, 13.5f * static_cast<float>(i));
        addItem(m, addSlice(stack, spec), {{0, 0}, {511, 511}, {100, 400}});
    }
    StackReconstruction<float> f(stack);
    StackReconstruction<long double> l(stack);
    std::unique_ptr<Shape<float>> a(f.apply(*m));
    std::unique_ptr<Shape<long double>> b(l.apply(*m));
    const auto& ca = dynamic_cast<const CurveStack<float>&>(*a);
    const auto& cb = dynamic_cast<const CurveStack<long double>&>(*b);
    ASSERT_EQ(ca.getHeight(), cb.getHeight());
    for (int i = 0; i < ca.getHeight(); ++i)
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(ca.level(i).vertex(k)[c], static_cast<double>(cb.level(i).vertex(k)[c]), 1e-3);
}

namespace {

// The rows and depths of the maps, step by step in T as the construction defines
// them, and each vertex mapped alone through its vector: the reference every path of
// the reconstruction must give bit for bit.
template <class T>
struct PlainMaps {
    // One row per slice, holding the factors of x and y and the constant for the first coordinate,
    // then the same three for the second. An unturned 512 by 512 image with unit pixels and no
    // shift gives 1, 0, -256, 0, -1, 256, which sends pixel (0, 0) to (-256, 256).
    std::vector<std::array<T, 6>> rows;
    std::vector<T> z;

    // Rounding depends on the type and on the order of operations, so regrouping any expression
    // here, even into an algebraically equal one, can change the last bit and make the comparisons
    // fail.
    explicit PlainMaps(const Stack& stack)
    {
        T theta = 0, C = 1, S = 0, tx = 0, ty = 0;
        for (int i = 0; i < stack.getNumSlices(); ++i) {
            const StackSlice& s = *stack.getSlice(i);
            const T pw = static_cast<T>(s.getPixelCalibration().getPixelWidth());
            const T ph = static_cast<T>(s.getPixelCalibration().getPixelHeight());
            const T cx = static_cast<T>(s.getImageSource().getSize2()) / T(2);
            const T cy = static_cast<T>(s.getImageSource().getSize1()) / T(2);
            const T H = static_cast<T>(s.getRegistration().getHorShift());
            const T V = static_cast<T>(s.getRegistration().getVerShift());
            // C and S still belong to the slices before this one, because the slice's own angle
            // enters only below. The first slice's shift is thus unturned, with C = 1 and S = 0.
            tx = tx + C * (H * pw) - S * (-V * ph);
            ty = ty + S * (H * pw) + C * (-V * ph);
            // The angle is converted to radians in double and only then rounded to T. Converting
            // in T would round differently for float and long double.
            theta = theta - static_cast<T>(static_cast<double>(s.getRegistration().getRotationAngle()) *
                                           std::numbers::pi / 180.0);
            C = std::cos(theta);
            S = std::sin(theta);
            const T depth = static_cast<T>(s.getAbsolutePosition());
            z.push_back(stack.hasInvertedZAxis() ? -depth : depth);
            // Multiplies out the rotation of (pw * (x - cx), -ph * (y - cy)) plus the shift, so
            // that the centre goes into the constant terms and a vertex needs only two products
            // and two sums per coordinate.
            rows.push_back({pw * C, ph * S, tx - pw * cx * C - ph * cy * S, pw * S, -ph * C,
                            ty - pw * cx * S + ph * cy * C});
        }
    }

    // The pixel coordinates are rounded to T before the products. Only the first two coordinates
    // are read, so a vertex with a third one maps like any other.
    std::array<T, 3> map(int slice, const Vector<int>& p) const
    {
        const std::array<T, 6>& a = rows[static_cast<std::size_t>(slice)];
        const T x = static_cast<T>(p[0]);
        const T y = static_cast<T>(p[1]);
        return {a[0] * x + a[1] * y + a[2], a[3] * x + a[4] * y + a[5], z[static_cast<std::size_t>(slice)]};
    }
};

// Equality alone would accept 0.0 for -0.0, so the signs are compared too. A NaN equals nothing,
// not even itself, and therefore fails.
template <class T>
bool sameBits(T a, T b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}

// The item's vertices mapped alone, against the list given, vertex by vertex (from
// the last when reversed).
template <class T>
void expectMappedBitForBit(const PlainMaps<T>& plain, int slice, const ModelItem& item, const Vertices<T>& got,
                           const std::string& what, bool reversed = false)
{
    const Vertices<int>& pixels = item.getVertices();
    const int n = pixels.getNumVertices();
    ASSERT_EQ(got.getNumVertices(), n) << what;
    for (int k = 0; k < n; ++k) {
        // When reversed, got must hold the item's vertices from last to first: with n = 4, its
        // vertex 0 is compared with pixel 3 and its vertex 3 with pixel 0.
        const std::array<T, 3> want = plain.map(slice, pixels.vertex(reversed ? n - 1 - k : k));
        ASSERT_EQ(got.vertex(k).getSize(), 3) << what;
        for (int c = 0; c < 3; ++c)
            ASSERT_TRUE(sameBits(got.vertex(k)[c], want[static_cast<std::size_t>(c)]))
                << what << " vertex " << k << " coordinate " << c << ": " << static_cast<double>(got.vertex(k)[c])
                << " against " << static_cast<double>(want[static_cast<std::size_t>(c)]);
    }
}

} // namespace

// Random stacks with rotations, shifts and calibrations; items of random, tie-heavy and
// extreme pixels, empty items, items whose lists skip, repeat and reorder storage
// positions, and items of which a vertex left its storage block.
TYPED_TEST(StackReconstructionTest, EveryPathGivesThePlainPerVertexMapBitForBit)
{
    using T = TypeParam;
    for (unsigned seed : {3u, 11u, 29u}) {
        Stack stack;
        std::mt19937 g(seed);
        std::uniform_int_distribution<int> shift(-30, 30), size(1, 900), count(0, 300), pick(0, 9);
        std::uniform_real_distribution<float> angle(-180.0f, 180.0f), pw(0.05f, 4.0f);
        // Only one of the three seeds inverts the axis, so both signs of the depth are covered.
        stack.setInvertedZAxis(seed == 11u);
        const int n = 9;
        for (int i = 0; i < n; ++i) {
            SliceSpec spec;
            spec.width = size(g);
            spec.height = size(g);
            spec.pixelWidth = pw(g);
            // Slices 0, 3 and 6 get square pixels and the others unequal ones. On the next lines
            // slices 1 and 5 get an angle of zero, so they keep the rotation accumulated before
            // them.
            spec.pixelHeight = i % 3 == 0 ? spec.pixelWidth : pw(g);
            spec.z = static_cast<float>(i) * 0.7f - 2.0f;
            spec.registration = Registration(shift(g), shift(g), i % 4 == 1 ? 0.0f : angle(g));
            addSlice(stack, spec);
        }
        // Each seed has one geometry, so closed contours, the only ones that can be read
        // backwards, occur with seed 3 alone.
        const MPrimitive geometry = seed == 3u ? Polygon : (seed == 11u ? Polyline : Polypoint);
        Model* m = addModel(stack, "m", geometry);
        std::vector<std::pair<ModelItem*, int>> items;
        for (int j = 0; j < 40; ++j) {
            const int slice = static_cast<int>(g() % n);
            Points points;
            // Selects the sort of item: 0 is empty, 1 has ties, 2 has extremes, 3 and 4 alter the
            // list or its storage below, and 5 to 9 are plain random pixels.
            const int kind = pick(g);
            const int c = kind == 0 ? 0 : count(g);
            for (int k = 0; k < c; ++k) {
                if (kind == 1) {
                    // Ties: few distinct pixels, zeros among them.
                    points.emplace_back(static_cast<int>(g() % 3), static_cast<int>(g() % 2));
                } else if (kind == 2) {
                    // Extremes, and integers that the type cannot hold exactly.
                    const int extreme[] = {INT_MIN, INT_MAX, -1, 0, 16777217, -16777217, 1 << 30};
                    // 16777217 is 2^24 + 1 and becomes 16777216 as a float, so the reconstruction
                    // must round the coordinates just as PlainMaps does to match it.
                    points.emplace_back(extreme[g() % 7], extreme[g() % 7]);
                } else {
                    points.emplace_back(static_cast<int>(g() % 2000) - 500, static_cast<int>(g() % 2000) - 500);
                }
            }
            ModelItem* item = addItem(m, stack.getSlice(slice), points);
            if (kind == 3 && c > 4) {
                // The list skips, repeats and reorders positions of its storage.
                Vertices<int> list = item->getVertices();
                // Together these edits turn the entries v0 v1 v2 v3 v4 into p v0 v3 v3 v4. The
                // condition c > 4 makes sure that entry 3 exists when its index is copied.
                list.remove(1);
                Vector<int> p(2);
                p[0] = -7;
                p[1] = 9;
                list.insert(0, p);
                list.setIndex(2, list.getIndex(3));
                item->setVertices(list);
            } else if (kind == 4 && c > 2) {
                // One vertex of the storage takes a coordinate more, out of its block.
                Vertices<int> list = item->getVertices();
                // The third coordinate must not influence the result, which is made from the first
                // two and the depth of the slice.
                list.vertex(1).setSize(3);
                list.vertex(1)[2] = 5;
                item->setVertices(list);
            }
            items.emplace_back(item, slice);
        }
        StackReconstruction<T> r(stack);
        const PlainMaps<T> plain(stack);
        // The depths are checked first, so a wrong depth shows up here and not as a mismatch in
        // some vertex.
        for (int i = 0; i < n; ++i) ASSERT_TRUE(sameBits(r.getZMap()[i], plain.z[static_cast<std::size_t>(i)]));

        // One item at a time, through apply and through map.
        for (const auto& [item, slice] : items) {
            std::unique_ptr<Shape<T>> one(r.apply(*item));
            expectMappedBitForBit(plain, slice, *item, dynamic_cast<const Vertices<T>&>(*one), "apply(item)");
            Curve<T> out;
            r.map(out, *item);
            expectMappedBitForBit(plain, slice, *item, out, "map");
        }

        // The whole model: slices in stack order, items in each slice's order, closed
        // contours all turning the way the drawing tools make them.
        std::unique_ptr<Shape<T>> all(r.apply(*m));
        const auto& levels = dynamic_cast<const VertexStack<T>&>(*all);
        int level = 0;
        for (int i = 0; i < n; ++i) {
            const StackSlice& s = *stack.getSlice(i);
            // The stack holds only this one model, so each item on a slice accounts for one level,
            // and empty items count as well.
            for (int j = 0; j < s.getNumItems(); ++j) {
                ASSERT_LT(level, levels.getHeight());
                // The expected direction comes from the item's own isClockwise; the next test
                // checks the direction against figures whose turning is known beforehand.
                expectMappedBitForBit(plain, i, *s.getItem(j), levels[level], "apply(model)",
                                      s.getItem(j)->isClockwise());
                EXPECT_EQ(levels[level].getServer(), levels.getServer());
                ++level;
            }
        }
        EXPECT_EQ(level, levels.getHeight());
        // The storage holds as many vertices as the levels list, so positions that an item's list
        // skips are not carried over and repeated ones count each time.
        EXPECT_EQ(levels.getServer()->getSize(), levels.getNumVertices());
    }
}

// Contours of known turning, their lists on storages walked in order, backwards or
// with a vertex out of its block, on two registered slices: a closed contour's level
// is its vertices mapped, from the last exactly when the figure turns clockwise; open
// contours and point sets keep their order, and so does a contour mapped alone.
TYPED_TEST(StackReconstructionTest, ClockwiseClosedContoursAndOnlyTheyAreReadBackwards)
{
    using T = TypeParam;
    using namespace turningcases;
    const std::vector<TurningCase> cases = turningCases();
    const Storage storages[] = {Storage::InOrder, Storage::Backwards, Storage::OutOfBlock};
    for (const MPrimitive geometry : {Polygon, Polyline, Polypoint}) {
        Stack stack;
        for (int i = 0; i < 2; ++i) {
            SliceSpec spec;
            spec.pixelWidth = 0.75f + static_cast<float>(i);
            spec.pixelHeight = 1.25f;
            spec.z = static_cast<float>(i) * 3.0f;
            spec.registration = Registration(4 - 9 * i, 3, 21.5f * static_cast<float>(i + 1));
            addSlice(stack, spec);
        }
        Model* m = addModel(stack, "m", geometry);
        struct Placed {
            // Points into cases, which is constant and outlives the placed items.
            const TurningCase* turning;
            Storage storage;
            ModelItem* item;
        };
        // One list per slice, since the levels come slice by slice while the items are dealt out
        // alternately. With three storages per case, the first case goes to slices 0, 1, 0 and the
        // second to 1, 0, 1.
        std::vector<Placed> placed[2];
        int count = 0;
        for (const TurningCase& c : cases)
            for (const Storage storage : storages) {
                const int slice = count++ % 2;
                ModelItem* item = newItem(m, stack.getSlice(slice));
                item->setVertices(storedAs(c.pixels, storage));
                placed[slice].push_back({&c, storage, item});
            }
        StackReconstruction<T> r(stack);
        const PlainMaps<T> plain(stack);
        std::unique_ptr<Shape<T>> all(r.apply(*m));
        const auto& levels = dynamic_cast<const VertexStack<T>&>(*all);
        ASSERT_EQ(levels.getHeight(), count);
        int level = 0;
        for (int i = 0; i < 2; ++i)
            for (const Placed& p : placed[i]) {
                const TurningCase& c = *p.turning;
                const std::string what =
                    c.name + ", " + storageName(p.storage) + ", geometry " + std::to_string(geometry);
                // Only closed contours are turned round; a clockwise polyline or point set keeps
                // its order.
                const bool backwards = geometry == Polygon && c.clockwise;
                // The table against the plain 64-bit sum where that cannot overflow.
                const auto small = [](int v) { return -(1 << 20) < v && v < 1 << 20; };
                // Below 2^20 in magnitude, a product of two coordinates stays under 2^40, far
                // inside 64 bits. Figures with larger coordinates rely on the table alone.
                if (std::all_of(c.pixels.begin(), c.pixels.end(),
                                [&](auto q) { return small(q.first) && small(q.second); })) {
                    EXPECT_EQ(twiceSignedArea(*p.item) < 0, c.clockwise) << what;
                }
                expectMappedBitForBit(plain, i, *p.item, levels[level++], "apply(model), " + what, backwards);
                // Mapped alone, even a clockwise closed contour keeps the order of its list, so no
                // reversal is passed to the check.
                std::unique_ptr<Shape<T>> alone(r.apply(*p.item));
                expectMappedBitForBit(plain, i, *p.item, dynamic_cast<const Vertices<T>&>(*alone),
                                      "apply(item), " + what);
            }
        EXPECT_EQ(levels.getServer()->getSize(), levels.getNumVertices());
    }
}

// A model larger than one block of the result's storage: runs cross from block to block.
TYPED_TEST(StackReconstructionTest, ModelsBeyondOneStorageBlockMapBitForBit)
{
    using T = TypeParam;
    Stack stack;
    Model* m = addModel(stack, "m", Polyline);
    std::mt19937 g(17);
    for (int i = 0; i < 2; ++i) {
        SliceSpec spec;
        spec.pixelWidth = 0.3f + static_cast<float>(i);
        spec.pixelHeight = 0.45f;
        spec.z = static_cast<float>(i) * 2.5f;
        spec.registration = Registration(7 - 3 * i, 2 + i, 33.3f * static_cast<float>(i + 1));
        StackSlice* s = addSlice(stack, spec);
        // Two items of 600000 vertices make 1200000 in the result. The points start as zeros and
        // the loop overwrites them in place through references.
        Points points(600000);
        for (auto& [x, y] : points) {
            x = static_cast<int>(g() % 4096) - 1000;
            y = static_cast<int>(g() % 4096) - 1000;
        }
        addItem(m, s, points);
    }
    StackReconstruction<T> r(stack);
    const PlainMaps<T> plain(stack);
    std::unique_ptr<Shape<T>> all(r.apply(*m));
    const auto& levels = dynamic_cast<const CurveStack<T>&>(*all);
    ASSERT_EQ(levels.getHeight(), 2);
    // Each slice carries exactly one item, so level i is item 0 of slice i, and a polyline is
    // never read backwards.
    for (int i = 0; i < 2; ++i) expectMappedBitForBit(plain, i, *stack.getSlice(i)->getItem(0), levels[i], "level");
}

}  // namespace stackreconstruction_test
