/*
 * Measures small models built by hand and compares vertex and contour counts, tiled area, volume,
 * barycentre and principal axes with values worked out on paper. The tests put slices at chosen
 * depths into a stack, add contours to a model and run the measurement through one fixture helper.
 * Volumes come from contour area times slab thickness, areas from the surface between contours on
 * neighbouring slices. Where a slice holds two contours or an empty one, area and volume are -1
 * while the counts remain valid.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/curvestack.h"
#include "stack/modelmorphometry.h"
#include "tests/common/errors.h"
#include "tests/stack/stackfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace modelmorphometry_test {

using namespace stackfixture;

namespace {

// An axis-aligned square of side s pixels around the image centre (256, 256),
// clockwise on the screen.
Points square(int s)
{
    // For s = 10 the corners run from 251 to 261. An even s is needed for exact centring, because
    // s / 2 is an integer division.
    const int a = 256 - s / 2, b = a + s;
    return {{a, a}, {b, a}, {b, b}, {a, b}};
}

class ModelMorphometryTest : public testing::Test
{
protected:
    // The model has to be set before run(), which throws without one. The returned reference is to
    // the fixture's single object, so the next call overwrites what an earlier reference shows.
    const ModelMorphometry& measured(const Model* model)
    {
        morphometry.setModel(*model);
        morphometry.run();
        return morphometry;
    }

    // Declared before the measuring object and so destroyed after it, which keeps the models alive
    // as long as something refers to them.
    Stack stack;
    ModelMorphometry morphometry;
};

} // namespace

TEST_F(ModelMorphometryTest, OneContourHasNoSurfaceAndOneSlab)
{
    // This slice stays empty but still counts for depth: it gives the contour's slice its
    // thickness of 2.5.
    addSliceAt(stack, 0.0f);
    StackSlice* s = addSliceAt(stack, 2.5f);
    Model* m = addModel(stack, "m", Polygon);
    addItem(m, s, square(10));
    const ModelMorphometry& g = measured(m);
    EXPECT_EQ(g.getNumVertices(), 4);
    EXPECT_EQ(g.getNumContours(), 1);
    // A surface needs two contours to span, so a single one gives 0 and not the -1 of an
    // unavailable result.
    EXPECT_EQ(g.getArea(), 0.0);
    EXPECT_DOUBLE_EQ(g.getVolume(), 100 * 2.5);
}

TEST_F(ModelMorphometryTest, SlabVolumesOverThreeSlices)
{
    // Depths 0, 2 and 5: the last slice's relative position is 3.
    StackSlice* s0 = addSliceAt(stack, 0.0f);
    StackSlice* s1 = addSliceAt(stack, 2.0f);
    StackSlice* s2 = addSliceAt(stack, 5.0f);
    Model* m = addModel(stack, "m", Polygon);
    addItem(m, s0, square(10));
    addItem(m, s1, square(20));
    // Counter-clockwise: the sign does not count.
    Points reversed = square(30);
    // Exchanging the second and fourth corners reverses the direction of travel and keeps the same
    // square.
    std::swap(reversed[1], reversed[3]);
    addItem(m, s2, reversed);
    stack.setInvertedZAxis(true);
    const ModelMorphometry& g = measured(m);
    // The slabs are 2, 3 and 3 thick, the last slice reusing its distance to the one before: 200 +
    // 1200 + 2700 = 4100. The inverted z axis set above must not change the sign.
    EXPECT_DOUBLE_EQ(g.getVolume(), 100 * 2 + 400 * 3 + 900 * 3);
    EXPECT_EQ(g.getNumContours(), 3);
    EXPECT_EQ(g.getNumVertices(), 12);
}

TEST_F(ModelMorphometryTest, TiledAreaOfAPrismAndOfAStrip)
{
    // The pixel size 0.5 turns the 20 pixel squares into 10 by 10 units, so each contour has area
    // 100.
    StackSlice* s0 = addSliceAt(stack, 0.0f, 0.5f);
    StackSlice* s1 = addSliceAt(stack, 3.0f, 0.5f);
    Model* prism = addModel(stack, "prism", Polygon);
    addItem(prism, s0, square(20));
    addItem(prism, s1, square(20));
    // Four faces of 10 by 3.
    EXPECT_NEAR(measured(prism).getArea(), 4 * 10 * 3, 1e-9);
    // Reads the results of the run made for the prism on the previous line, so it has to come
    // before the strip is measured.
    EXPECT_DOUBLE_EQ(morphometry.getVolume(), 100 * 3 + 100 * 3);

    Model* strip = addModel(stack, "strip", Polyline);
    // Three vertices face two, so the tiling must cope with unequal counts. The strip is 20 pixels
    // or 10 units wide and 3 high, area 30, and an open line encloses no volume.
    addItem(strip, s0, {{0, 0}, {10, 0}, {20, 0}});
    addItem(strip, s1, {{0, 0}, {20, 0}});
    const ModelMorphometry& g = measured(strip);
    EXPECT_NEAR(g.getArea(), 10 * 3, 1e-9);
    EXPECT_EQ(g.getVolume(), 0.0);
}

TEST_F(ModelMorphometryTest, TwoContoursOnOneSliceAreNotAvailable)
{
    StackSlice* s0 = addSliceAt(stack, 0.0f);
    StackSlice* s1 = addSliceAt(stack, 1.0f);
    // Closed and open contours are both tried, since the refusal depends on the number of contours
    // on a slice and not on the geometry.
    for (MPrimitive geometry : {Polygon, Polyline}) {
        Model* m = addModel(stack, "m", geometry);
        addItem(m, s0, square(10));
        addItem(m, s1, square(10));
        addItem(m, s1, square(20));
        const ModelMorphometry& g = measured(m);
        EXPECT_EQ(g.getArea(), -1.0);
        EXPECT_EQ(g.getVolume(), -1.0);
        EXPECT_TRUE(std::isnan(g.getEquivRadius()));
        EXPECT_EQ(g.getNumContours(), 3);
    }
}

TEST_F(ModelMorphometryTest, ContourWithoutVerticesIsNotSimple)
{
    StackSlice* s0 = addSliceAt(stack, 0.0f);
    StackSlice* s1 = addSliceAt(stack, 1.0f);
    Model* m = addModel(stack, "m", Polygon);
    addItem(m, s0, square(10));
    // The empty item counts as a contour but adds no vertex, hence 2 contours and 4 vertices.
    addItem(m, s1, {});
    const ModelMorphometry& g = measured(m);
    EXPECT_EQ(g.getArea(), -1.0);
    EXPECT_EQ(g.getVolume(), -1.0);
    EXPECT_EQ(g.getNumContours(), 2);
    EXPECT_EQ(g.getNumVertices(), 4);
}

TEST_F(ModelMorphometryTest, SimpleCurveStack)
{
    ModelMorphometry g;
    CurveStack<double> one(3, 1, 2, 0, 0, false);
    // Component 2 is z. The levels pass with z values 1 and 2 and are refused once both are 1,
    // since that puts two contours at one depth.
    one.level(0).vertex(0)[2] = 1;
    EXPECT_TRUE(g.simpleCurveStack(one));
    CurveStack<double> two(3, 2, 2, 0, 0, false);
    two.level(0).vertex(0)[2] = 1;
    two.level(1).vertex(0)[2] = 2;
    EXPECT_TRUE(g.simpleCurveStack(two));
    two.level(1).vertex(0)[2] = 1;
    EXPECT_FALSE(g.simpleCurveStack(two));
    CurveStack<double> holed(3, 2, 0, 0, 0, false);
    EXPECT_FALSE(g.simpleCurveStack(holed));
}

TEST_F(ModelMorphometryTest, PointModelAlongTheZAxis)
{
    Model* m = addModel(stack, "points", Polypoint);
    for (int i = 0; i < 5; ++i) addItem(m, addSliceAt(stack, static_cast<float>(i)), {{256, 256}});
    const ModelMorphometry& g = measured(m);
    EXPECT_EQ(g.getNumContours(), 5);
    EXPECT_EQ(g.getNumVertices(), 5);
    EXPECT_EQ(g.getArea(), 0.0);
    EXPECT_EQ(g.getVolume(), 0.0);
    EXPECT_EQ(g.getIsobarycenter()[0], 0.0);
    EXPECT_EQ(g.getIsobarycenter()[1], 0.0);
    // The mean of the depths 0 to 4. The pixel (256, 256) is the origin in x and y, so those two
    // are exactly 0.
    EXPECT_EQ(g.getIsobarycenter()[2], 2.0);
    ASSERT_EQ(g.getMainAxesLengths().getSize(), 3);
    // Depths 0 to 4: variance 2 along z, none across.
    EXPECT_DOUBLE_EQ(g.getMainAxesLengths()[0], std::sqrt(2.0));
    EXPECT_EQ(g.getMainAxesLengths()[1], 0.0);
    // The axes are the columns of the matrix, so (2, 0) is the z component of the first. Its sign
    // is arbitrary, hence the absolute value.
    EXPECT_EQ(std::fabs(g.getMainAxes()(2, 0)), 1.0);
    EXPECT_EQ(g.getMainAxes()(0, 0), 0.0);
    EXPECT_EQ(g.getMainAxes()(1, 0), 0.0);
    ASSERT_EQ(g.getMatchingCoordinateAxes().getSize(), 3);
    EXPECT_EQ(g.getMatchingCoordinateAxes()[0], 2);
}

TEST_F(ModelMorphometryTest, PrincipalAxesOfAnElongatedContour)
{
    StackSlice* s = addSliceAt(stack, 0.0f);
    Model* m = addModel(stack, "m", Polygon);
    // Corners of a 40 by 10 rectangle: standard deviations 20 along x and 5 along y.
    addItem(m, s, {{236, 251}, {276, 251}, {276, 261}, {236, 261}});
    const ModelMorphometry& g = measured(m);
    // The corners lie at 20 and 5 units either side of the centre, so the deviations equal these
    // distances. The lengths are ordered from largest to smallest.
    EXPECT_NEAR(g.getMainAxesLengths()[0], 20, 1e-12);
    EXPECT_NEAR(g.getMainAxesLengths()[1], 5, 1e-12);
    EXPECT_EQ(g.getMainAxesLengths()[2], 0.0);
    EXPECT_EQ(g.getMatchingCoordinateAxes()[0], 0);
    EXPECT_EQ(g.getMatchingCoordinateAxes()[1], 1);
    EXPECT_EQ(g.getMatchingCoordinateAxes()[2], 2);
    EXPECT_NEAR(g.getIsobarycenter()[0], 0, 1e-12);
    EXPECT_NEAR(g.getIsobarycenter()[1], 0, 1e-12);
}

TEST_F(ModelMorphometryTest, ModelWithoutItemsAndClearing)
{
    StackSlice* s = addSliceAt(stack, 0.0f);
    Model* points = addModel(stack, "points", Polypoint);
    addItem(points, s, {{0, 0}, {512, 512}});
    Model* empty = addModel(stack, "empty", Polygon);
    measured(points);
    // Kept as a plain number, because the run for the empty model below uses the same measuring
    // object.
    const double axis = morphometry.getMainAxesLengths()[0];
    EXPECT_GT(axis, 0.0);
    // The same model again keeps the results.
    morphometry.setModel(*points);
    // Read without a new run(): had setModel() cleared the results for an unchanged model, this
    // would not be 2.
    EXPECT_EQ(morphometry.getNumVertices(), 2);
    const ModelMorphometry& g = measured(empty);
    EXPECT_EQ(g.getModel(), empty);
    EXPECT_EQ(g.getNumVertices(), 0);
    EXPECT_EQ(g.getNumContours(), 0);
    EXPECT_EQ(g.getArea(), 0.0);
    EXPECT_EQ(g.getVolume(), 0.0);
    EXPECT_EQ(g.getIsobarycenter()[0], 0.0);
    // The main axes stay those of the last run that computed them.
    EXPECT_EQ(g.getMainAxesLengths()[0], axis);

    ModelMorphometry fresh;
    // Before any model is set the axis lengths have no entries, while the barycentre already has
    // its three components.
    EXPECT_EQ(fresh.getModel(), nullptr);
    EXPECT_EQ(fresh.getMainAxesLengths().getSize(), 0);
    EXPECT_EQ(fresh.getIsobarycenter().getSize(), 3);
    expectError<ProgramError>([&] { fresh.run(); }, "void ModelMorphometry::run()", "No model to measure");
}

TEST_F(ModelMorphometryTest, EquivalentRadiusOfTheUnitSphereVolume)
{
    // A 2 by 2 contour whose slice lies 4 pi / 12 after the one before it.
    addSliceAt(stack, 0.0f);
    StackSlice* s = addSliceAt(stack, static_cast<float>(std::numbers::pi / 3));
    Model* m = addModel(stack, "m", Polygon);
    addItem(m, s, square(2));
    const ModelMorphometry& g = measured(m);
    // Area 4 times thickness pi / 3 gives 4 pi / 3, the volume of a sphere of radius 1. The depth
    // is rounded to float, which makes an error of some 1e-7, so the tolerance is wider than
    // elsewhere.
    EXPECT_NEAR(g.getVolume(), 4 * std::numbers::pi / 3, 1e-6);
    EXPECT_NEAR(g.getEquivRadius(), 1.0, 1e-7);
}

}  // namespace modelmorphometry_test
