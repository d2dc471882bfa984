/*
 * Measures items through ModelItemGeometry and checks the vertices, signed area, length and
 * isobarycentre in calibrated units. The fixture puts items on a slice with pixels of 0.5, depth 7
 * and a registration that must not show in the results. Results belong to the item last set:
 * setModelItem comes first, run() fills them, and setting a different item clears them.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "geometry/vertices.h"
#include "stack/modelitemgeometry.h"
#include "tests/common/errors.h"
#include "tests/stack/stackfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace modelitemgeometry_test {

using namespace stackfixture;

namespace {

// The stack is declared before geometry_, so the item that geometry_ points to outlives it. The
// rotation and shift of the registration would visibly alter the coordinates if they were applied.
class ModelItemGeometryTest : public testing::Test
{
protected:
    ModelItemGeometryTest()
    {
        SliceSpec spec;
        spec.pixelWidth = spec.pixelHeight = 0.5f;
        spec.z = 7.0f;
        spec.registration = Registration(30, -4, 45.0f);
        slice = addSlice(stack, spec);
    }

    // Adds a new model and item on the current slice, then measures into the shared geometry_. The
    // reference returned is the same on each call, so a second call replaces what an earlier one
    // showed.
    const ModelItemGeometry& measured(MPrimitive geometry, const Points& points)
    {
        Model* m = addModel(stack, "m", geometry);
        geometry_.setModelItem(*addItem(m, slice, points));
        geometry_.run();
        return geometry_;
    }

    Stack stack;
    StackSlice* slice;
    ModelItemGeometry geometry_;
};

} // namespace

// Halved, the vertices are (0,0), (5,0), (5,5): area 25 / 2 = 12.5, sides 5 + 5 + sqrt(50). The
// sign is positive because clockwise on a screen with rows downwards is anticlockwise in (x, y).
TEST_F(ModelItemGeometryTest, ClosedTriangleInTheSliceFrame)
{
    const ModelItemGeometry& g = measured(Polygon, {{0, 0}, {10, 0}, {10, 10}});
    ASSERT_EQ(g.getNumVertices(), 3);
    const auto& c = dynamic_cast<const Curve<double>&>(*g.getVertices());
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(c.getSpace(), 2);
    // No centring, no registration, rows still downwards.
    EXPECT_EQ(c.vertex(1)[0], 5.0);
    EXPECT_EQ(c.vertex(1)[1], 0.0);
    EXPECT_EQ(c.vertex(2)[0], 5.0);
    EXPECT_EQ(c.vertex(2)[1], 5.0);
    EXPECT_DOUBLE_EQ(g.getArea(), 12.5);
    EXPECT_DOUBLE_EQ(g.getLength(), 10.0 + std::sqrt(50.0));
    EXPECT_DOUBLE_EQ(g.getIsobarycenter()[0], 10.0 / 3);
    EXPECT_DOUBLE_EQ(g.getIsobarycenter()[1], 5.0 / 3);
    EXPECT_EQ(g.getIsobarycenter()[2], 7.0);
}

TEST_F(ModelItemGeometryTest, CounterClockwiseOnTheScreenIsNegative)
{
    const ModelItemGeometry& g = measured(Polygon, {{10, 10}, {10, 0}, {0, 0}});
    EXPECT_DOUBLE_EQ(g.getArea(), -12.5);
    EXPECT_DOUBLE_EQ(g.getLength(), 10.0 + std::sqrt(50.0));
}

// A polygon of two vertices counts its side there and back, 4 + 4 = 8, with area 0; the open
// contour of the same points gives 4. Points have neither length nor area.
TEST_F(ModelItemGeometryTest, LengthsAndAreasByGeometry)
{
    struct Row {
        MPrimitive geometry;
        Points points;
        double length;
        double area;
    };
    // Pixel size 0.5: the calibrated distances are halves.
    const Row rows[] = {
        {Polyline, {{0, 0}, {8, 0}}, 4, 0},
        {Polyline, {{0, 0}, {6, 0}, {6, 8}}, 7, 0},
        {Polygon, {{0, 0}, {8, 0}}, 8, 0},
        {Polygon, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 8, 4},
        {Polypoint, {{0, 0}, {4, 0}, {4, 4}}, 0, 0},
    };
    for (const Row& row : rows) {
        const ModelItemGeometry& g = measured(row.geometry, row.points);
        EXPECT_DOUBLE_EQ(g.getLength(), row.length) << row.geometry;
        EXPECT_DOUBLE_EQ(g.getArea(), row.area) << row.geometry;
        EXPECT_EQ(g.getNumVertices(), static_cast<int>(row.points.size()));
    }
    // c points into geometry_, so it has to be read before the next call of measured.
    const auto* c = dynamic_cast<const Curve<double>*>(measured(Polyline, {{0, 0}, {1, 1}}).getVertices());
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->isOpen());
    const Vertices<double>* points = measured(Polypoint, {{0, 0}, {4, 2}}).getVertices();
    EXPECT_EQ(points->getShapeType(), 6);
}

TEST_F(ModelItemGeometryTest, PointItemIsobarycentreTakesTheStoredDepth)
{
    // Inverting the axis leaves the depth at the stored 7. The mean x is (0 + 4 + 8) / 3 = 4
    // pixels, or 2 calibrated.
    stack.setInvertedZAxis(true);
    const ModelItemGeometry& g = measured(Polypoint, {{0, 0}, {4, 2}, {8, 10}});
    EXPECT_DOUBLE_EQ(g.getIsobarycenter()[0], 2.0);
    EXPECT_DOUBLE_EQ(g.getIsobarycenter()[1], 2.0);
    EXPECT_EQ(g.getIsobarycenter()[2], 7.0);
    EXPECT_EQ(g.getLength(), 0.0);
    EXPECT_EQ(g.getArea(), 0.0);
}

TEST_F(ModelItemGeometryTest, UnequalPixelSides)
{
    SliceSpec spec;
    spec.pixelWidth = 2;
    spec.pixelHeight = 3;
    // Replaces the slice that measured uses. One pixel is now 2 by 3: area 6, length 2 * (2 + 3) =
    // 10.
    slice = addSlice(stack, spec);
    const ModelItemGeometry& g = measured(Polygon, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_DOUBLE_EQ(g.getArea(), 6.0);
    EXPECT_DOUBLE_EQ(g.getLength(), 10.0);
}

TEST_F(ModelItemGeometryTest, SettingAnotherItemDiscardsTheResults)
{
    Model* m = addModel(stack, "m", Polygon);
    ModelItem* a = addItem(m, slice, {{0, 0}, {10, 0}, {10, 10}});
    ModelItem* b = addItem(m, slice, {{0, 0}, {2, 0}, {2, 2}});
    ModelItemGeometry g;
    EXPECT_EQ(g.getModelItem(), nullptr);
    EXPECT_EQ(g.getVertices(), nullptr);
    EXPECT_EQ(g.getIsobarycenter().getSize(), 3);
    g.setModelItem(*a);
    g.run();
    // Setting the same item again keeps its results; only a different one clears them.
    g.setModelItem(*a);
    EXPECT_DOUBLE_EQ(g.getArea(), 12.5);
    g.setModelItem(*b);
    EXPECT_EQ(g.getModelItem(), b);
    EXPECT_EQ(g.getArea(), 0.0);
    EXPECT_EQ(g.getLength(), 0.0);
    EXPECT_EQ(g.getNumVertices(), 0);
    EXPECT_EQ(g.getVertices(), nullptr);
    EXPECT_EQ(g.getIsobarycenter()[0], 0.0);
}

TEST_F(ModelItemGeometryTest, ItemWithoutVerticesAndMissingItem)
{
    ModelItemGeometry g;
    expectError<ProgramError>([&] { g.run(); }, "void ModelItemGeometry::run()", "No model item to measure");
    Model* m = addModel(stack, "m", Polygon);
    g.setModelItem(*addItem(m, slice, {}));
    // run() stores the empty vertex list before the isobarycentre fails, so getVertices is not
    // null afterwards while the depth is still 0.
    expectError<SizeError>([&] { g.run(); }, "Vector<T> Shape<T>::cog() const", "This shape contains no vertex");
    ASSERT_NE(g.getVertices(), nullptr);
    EXPECT_EQ(g.getNumVertices(), 0);
    EXPECT_EQ(g.getLength(), 0.0);
    EXPECT_EQ(g.getIsobarycenter()[2], 0.0);
}

}  // namespace modelitemgeometry_test
