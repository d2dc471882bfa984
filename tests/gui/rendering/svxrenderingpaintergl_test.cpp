/*
 * Checks how a model and its items become painters, and how those painters follow later edits. The
 * first tests call the property conversion and the contour check directly; the others build a
 * stack in memory, pass a model to SVXRenderingPainterGL and inspect the resulting shapes, painter
 * classes and attributes. An edit takes two steps: the test changes the model, then tells the
 * painter through an add, remove or process call, and the expected values hold after the second
 * step.
 */
#include "tests/gui/rendering/renderingfixture.h"

#include <algorithm>
#include <cmath>

#include "foundation/exception.h"
#include "geometry/boundingbox.h"
#include "geometry/curve.h"
#include "geometry/curvestack.h"
#include "geometry/quadmesh.h"
#include "gui/rendering/convertproperties.h"
#include "gui/rendering/svxmodelitempaintergl.h"
#include "gui/rendering/svxmodelpaintergl.h"
#include "render/curvepaintergl.h"
#include "render/curvestackpaintergl.h"
#include "render/quadmeshpaintergl.h"
#include "render/verticespaintergl.h"
#include "stack/modelitemproperties.h"
#include "stack/modelproperties.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxrenderingpaintergl_test {

using namespace renderingtest;

namespace {

Vector<int> colour(int r, int g, int b)
{
    Vector<int> c(3);
    c[0] = r;
    c[1] = g;
    c[2] = b;
    return c;
}

// Reads through modelPainter(), which is null for a model without items or a point model, so a
// model painter must be known to exist before the call.
const ShapePainterAttributesGL& modelAttributes(const SVXRenderingPainterGL& p)
{
    return p.modelPainter()->getPainter()->getAttributes();
}

} // namespace

// A value set on the item wins, a value it leaves unset comes from the defaults, and attributes
// that neither supplies keep what a new attribute set starts with.
TEST(ConvertProperties, ItemValuesOverDefaultsAndTheSymbolTable)
{
    ModelItemProperties defaults;
    defaults.setDefaults();
    defaults.setColor(colour(1, 2, 3));
    defaults.setPointSize(7);
    defaults.setLineWidth(2);

    ModelItemProperties none;
    ShapePainterAttributesGL a = convertProperties(none, defaults);
    EXPECT_EQ(a.getColor(), colour(1, 2, 3));
    EXPECT_EQ(a.getSymbolSize(), 7.0f);
    EXPECT_EQ(a.getLineWidth(), 2.0f);
    EXPECT_TRUE(a.getVisibility());
    EXPECT_EQ(a.getVertexSymbol(), SymbolSphere);
    // The fresh set's own values stay.
    EXPECT_EQ(a.getTransparency(), 255.0f);
    EXPECT_EQ(a.getShininess(), 32.0f);
    EXPECT_EQ(a.getDisplayMode(), DisplayNone);

    ModelItemProperties item;
    item.setColor(colour(9, 8, 7));
    item.setPointSize(3);
    item.setLineWidth(5);
    item.setRenderingVisibility(false);
    a = convertProperties(item, defaults);
    EXPECT_EQ(a.getColor(), colour(9, 8, 7));
    EXPECT_EQ(a.getSymbolSize(), 3.0f);
    EXPECT_EQ(a.getLineWidth(), 5.0f);
    EXPECT_FALSE(a.getVisibility());

    // Symbols are held as integers because 6 and -1 lie outside the six values with a mapping of
    // their own; both fall back to the dot, the same result as 1.
    const struct {
        int symbol;
        VertexSymbolGL expected;
    } table[] = {{0, SymbolCube},        {1, SymbolDot},  {2, SymbolDiamond}, {3, SymbolSphere},
                 {4, SymbolTetrahedron}, {5, SymbolNone}, {6, SymbolDot},     {-1, SymbolDot}};
    for (const auto& row : table) {
        item.setVertexSymbol(static_cast<VertexSymbol>(row.symbol));
        EXPECT_EQ(convertProperties(item, defaults).getVertexSymbol(), row.expected) << row.symbol;
    }
}

// Opacity and shininess pass through unscaled, 128 as 128.0 and 70 as 70.0. A cap flag can also be
// undefined, which must stay distinct from false: the end cap below is defined and false.
TEST(ConvertProperties, ModelOpacityShininessAndCapsWhenDefined)
{
    ModelItemProperties defaults;
    defaults.setDefaults();
    ModelProperties model;
    model.setSurfaceOpacity(128);
    model.setSurfaceShininess(70);
    ShapePainterAttributesGL a = convertProperties(model, defaults, defaults);
    EXPECT_EQ(a.getTransparency(), 128.0f);
    EXPECT_EQ(a.getShininess(), 70.0f);
    EXPECT_FALSE(a.hasBeginCapFlag());
    EXPECT_FALSE(a.hasEndCapFlag());
    model.setBeginCapFlag(true);
    model.setEndCapFlag(false);
    a = convertProperties(model, defaults, defaults);
    ASSERT_TRUE(a.hasBeginCapFlag());
    ASSERT_TRUE(a.hasEndCapFlag());
    EXPECT_TRUE(a.getBeginCapFlag());
    EXPECT_FALSE(a.getEndCapFlag());
}

// An empty stack passes, and so does one contour at depth 0 followed by one at depth 1. A second
// contour at depth 1 turns the answer to false.
TEST(SVXModelPainterGL, SimpleCurveStackNeedsOneContourPerDepth)
{
    auto level = [](std::initializer_list<float> zs) {
        Curve<float> v(3, 0, 4, 4, false);
        Vector<float> p(3);
        for (float z : zs) {
            p[0] = 1;
            p[1] = 2;
            p[2] = z;
            v.append(p);
        }
        return v;
    };
    CurveStack<float> stack(3, 0, 0, 0, 0, false);
    EXPECT_TRUE(SVXModelPainterGL::simpleCurveStack(stack));
    stack.append(level({0, 0}));
    stack.append(level({1}));
    EXPECT_TRUE(SVXModelPainterGL::simpleCurveStack(stack));
    stack.append(level({1}));
    EXPECT_FALSE(SVXModelPainterGL::simpleCurveStack(stack));

    CurveStack<float> withEmpty(3, 0, 0, 0, 0, false);
    withEmpty.append(level({0}));
    // The neighbours lie at different depths, 0 and 2, so the contour without vertices is what
    // makes the answer false.
    withEmpty.append(level({}));
    withEmpty.append(level({2}));
    EXPECT_FALSE(SVXModelPainterGL::simpleCurveStack(withEmpty));
}

class SVXRenderingPainterTest : public RenderingTest
{
};

// A surface model without items is in model mode but has no model painter and an empty box. Its
// first item must build the surface through addItem, without another setModel.
TEST_F(SVXRenderingPainterTest, ModelWithoutItemsThenItsFirstItemMakesASurfaceOfHeightOne)
{
    auto stack = newStack("s", 3);
    Model* model = stackfixture::addModel(*stack, "empty", Polygon);
    model->getItemProperties().setDefaults();
    SVXRenderingPainterGL painter;
    painter.setModel(*model);
    EXPECT_TRUE(painter.modelMode());
    EXPECT_FALSE(painter.itemMode());
    EXPECT_EQ(painter.modelPainter(), nullptr);
    EXPECT_EQ(painter.numItemPainters(), 0);
    EXPECT_TRUE(emptyBox(painter.boundingBox()));
    EXPECT_TRUE(painter.isOpaque());
    painter.glDraw();

    ModelItem* item = stackfixture::addItem(model, stack->getSlice(1), polygon(50, 50, 10));
    painter.addItem(*item);
    ASSERT_NE(painter.modelPainter(), nullptr);
    const auto* mesh = dynamic_cast<const QuadMesh<float>*>(painter.modelPainter()->getShape());
    ASSERT_NE(mesh, nullptr);
    // One contour gives one curve. The test sets no mesh size, so 100 is the default width; the
    // next test sets 20 instead.
    EXPECT_EQ(mesh->getHeight(), 1);
    EXPECT_EQ(mesh->getWidth(), 100);
    EXPECT_EQ(modelAttributes(painter).getDisplayMode(), DisplaySurface);
    EXPECT_NE(dynamic_cast<const QuadMeshPainterGL<float>*>(painter.modelPainter()->getPainter()), nullptr);
    const BoundingBox<float> box = painter.boundingBox();
    ASSERT_FALSE(emptyBox(box));
    EXPECT_FLOAT_EQ(box.getVertex1()[2], 1.0f);
    EXPECT_FLOAT_EQ(box.getVertex2()[2], 1.0f);
}

// Contours that turn different ways on successive slices give the surface the
// contours would give all turning one way: point j of every curve of the mesh at
// about the angle of point j of the first.
TEST_F(SVXRenderingPainterTest, ContoursTurningEitherWayMakeAnUntwistedSurface)
{
    auto stack = newStack("s", 3);
    Model* model = stackfixture::addModel(*stack, "mixed", Polygon);
    model->getItemProperties().setDefaults();
    model->getProperties().setQuadMeshWidth(20);
    model->getProperties().setQuadMeshHeight(8);
    for (int i = 0; i < 3; ++i) {
        Points points = polygon(256, 256, 40 + 10 * i, 48);
        // Reversing the points flips the turning direction and also moves the start to the former
        // last point, so the surface has to even out both.
        if (i == 1) std::reverse(points.begin(), points.end());
        stackfixture::addItem(model, stack->getSlice(i), points);
    }
    SVXRenderingPainterGL painter;
    painter.setModel(*model);
    ASSERT_NE(painter.modelPainter(), nullptr);
    const auto* mesh = dynamic_cast<const QuadMesh<float>*>(painter.modelPainter()->getShape());
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getWidth(), 20);
    for (int i = 1; i < mesh->getHeight(); ++i)
        for (int j = 0; j < 20; ++j) {
            // Angles are taken about the origin, so the check relies on contours placed at 256,
            // 256 ending up around the origin in the mesh.
            const Vector<float>& a = (*mesh)[0].vertex(j);
            const Vector<float>& b = (*mesh)[i].vertex(j);
            // std::remainder folds the difference into -pi to pi, so 179 and -179 degrees count as
            // 2 degrees apart, not 358. The limit is one and a half point steps, 1.5 * 360 / 20 =
            // 27 degrees; a curve turning the wrong way would have point 5 near -90 instead of 90
            // degrees.
            const double d = std::remainder(std::atan2(b[1], b[0]) - std::atan2(a[1], a[0]), 2 * M_PI);
            EXPECT_LT(std::abs(d), 1.5 * 2 * M_PI / 20) << "curve " << i << " point " << j;
        }
}

// Two contours at one depth rule out a surface, so the model painter holds the contours
// themselves. Removing the extra one brings the mesh back without another setModel.
TEST_F(SVXRenderingPainterTest, TwoContoursOnOneSliceFallBackToContoursUntilOneGoes)
{
    auto stack = newStack("s", 3);
    Model* model = contourModel(*stack, "m", 100, 20);
    ModelItem* extra = stackfixture::addItem(model, stack->getSlice(1), polygon(200, 100, 10));
    SVXRenderingPainterGL painter;
    painter.setModel(*model);
    ASSERT_NE(painter.modelPainter(), nullptr);
    EXPECT_NE(dynamic_cast<const CurveStackPainterGL<float>*>(painter.modelPainter()->getPainter()), nullptr);
    EXPECT_EQ(dynamic_cast<const QuadMeshPainterGL<float>*>(painter.modelPainter()->getPainter()), nullptr);
    EXPECT_EQ(modelAttributes(painter).getDisplayMode(), DisplayCurve);
    // Three contours from contourModel plus the extra one, at 12 points each, make 48 vertices.
    EXPECT_EQ(painter.modelPainter()->getShape()->getNumVertices(), 4 * 12);

    // The order matters: detaching first lets the rebuild in removeItem find one contour per slice
    // in the model, and the item must stay alive until that call returns, so it is deleted last.
    extra->detach();
    painter.removeItem(*extra);
    delete extra;
    const auto* mesh = dynamic_cast<const QuadMesh<float>*>(painter.modelPainter()->getShape());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getHeight(), 8);
    EXPECT_EQ(mesh->getWidth(), 20);
    EXPECT_EQ(modelAttributes(painter).getDisplayMode(), DisplaySurface);

    model->getProperties().setRenderingMode(WireframeRendering);
    painter.processModelAttributeChange();
    EXPECT_EQ(modelAttributes(painter).getDisplayMode(), DisplayMesh);
}

// A point model in surface mode reports both item mode and model mode, yet gets no model painter:
// its items are drawn as symbols by their own painters.
TEST_F(SVXRenderingPainterTest, PointModelInSurfaceModeIsDrawnPointByPoint)
{
    auto stack = newStack("s", 2, 0.5f);
    Model* model = pointModel(*stack, "p", {{10, 10}, {20, 30}});
    stackfixture::addItem(model, stack->getSlice(1), {{40, 40}});
    model->getItemProperties().setPointSize(6);
    model->getItem(1)->getProperties().setVertexSymbol(static_cast<VertexSymbol>(5));
    model->getProperties().setSurfaceOpacity(128);
    SVXRenderingPainterGL painter;
    painter.setModel(*model);
    EXPECT_TRUE(painter.itemMode());
    EXPECT_TRUE(painter.modelMode());
    EXPECT_EQ(painter.modelPainter(), nullptr);
    ASSERT_EQ(painter.numItemPainters(), 2);
    for (int i = 0; i < 2; ++i) {
        const ShapePainterGL<float>* inner = painter.itemPainter(i).getPainter();
        EXPECT_NE(dynamic_cast<const VerticesPainterGL<float>*>(inner), nullptr);
        EXPECT_EQ(dynamic_cast<const CurvePainterGL<float>*>(inner), nullptr);
        EXPECT_EQ(inner->getAttributes().getDisplayMode(), DisplaySymbol);
        // The point size counts pixels: 6 times the pixel size 0.5 gives 3. convertProperties
        // turns 7 into 7.0, so the scaling happens outside it.
        EXPECT_EQ(inner->getAttributes().getSymbolSize(), 3.0f);
        // The item painters take no model opacity.
        EXPECT_EQ(inner->getAttributes().getTransparency(), 255.0f);
    }
    EXPECT_EQ(painter.itemPainter(0).getPainter()->getAttributes().getVertexSymbol(), SymbolSphere);
    EXPECT_EQ(painter.itemPainter(1).getPainter()->getAttributes().getVertexSymbol(), SymbolNone);
    // The box of the item shapes: x from 10 to 40 pixels of 0.5, depth 0 to 1.
    const BoundingBox<float> box = painter.boundingBox();
    EXPECT_FLOAT_EQ(box.getVertex2()[0] - box.getVertex1()[0], 15.0f);
    EXPECT_FLOAT_EQ(box.getVertex2()[2] - box.getVertex1()[2], 1.0f);
}

TEST_F(SVXRenderingPainterTest, ContourItemsInDotAndCurveModes)
{
    auto stack = newStack("s", 2);
    Model* model = contourModel(*stack, "m", 100, 20);
    const struct {
        RenderingMode mode;
        DisplayModeGL expected;
    } table[] = {{DotRendering, DisplaySymbol}, {CurveRendering, DisplayCurve}};
    for (const auto& row : table) {
        model->getProperties().setRenderingMode(row.mode);
        // A new painter per row keeps item painters made for the previous mode out of the counts.
        SVXRenderingPainterGL painter;
        painter.setModel(*model);
        EXPECT_EQ(painter.displayMode(), row.expected);
        EXPECT_TRUE(painter.itemMode());
        EXPECT_FALSE(painter.modelMode());
        ASSERT_EQ(painter.numItemPainters(), 2);
        const ShapePainterGL<float>* inner = painter.itemPainter(0).getPainter();
        EXPECT_NE(dynamic_cast<const CurvePainterGL<float>*>(inner), nullptr);
        EXPECT_EQ(inner->getAttributes().getDisplayMode(), row.expected);
    }
}

TEST_F(SVXRenderingPainterTest, ItemChangesReplaceOnePainterOrRebuildTheModel)
{
    auto stack = newStack("s", 3);
    Model* model = contourModel(*stack, "m", 100, 20);
    model->getProperties().setRenderingMode(CurveRendering);
    SVXRenderingPainterGL painter;
    painter.setModel(*model);
    ModelItem* first = model->getItem(0);
    // The item's old painter goes and a new one is appended, so the item moves from index 0 to 2
    // while the count stays 3. Painter order then differs from item order.
    painter.processItemVertexChange(*first);
    ASSERT_EQ(painter.numItemPainters(), 3);
    EXPECT_EQ(painter.itemPainter(2).getItem(), first);
    first->getProperties().setColor(colour(0, 0, 255));
    painter.processItemAttributeChange(*first);
    EXPECT_EQ(painter.itemPainter(2).getPainter()->getAttributes().getColor(), colour(0, 0, 255));
    // The item leaves the painter but is not detached from the model, so the model still has it
    // when the surface is built below.
    painter.removeItem(*first);
    EXPECT_EQ(painter.numItemPainters(), 2);

    // As a surface, an item's colour changes nothing; the model's default colour does.
    model->getProperties().setRenderingMode(SurfaceRendering);
    painter.processModelAttributeChange();
    const SVXModelPainterGL* before = painter.modelPainter();
    ASSERT_NE(before, nullptr);
    painter.processItemAttributeChange(*first);
    // The same pointer shows that the painter was not replaced, and the red comes from the model's
    // defaults, not from the blue item.
    EXPECT_EQ(painter.modelPainter(), before);
    EXPECT_EQ(modelAttributes(painter).getColor(), colour(255, 0, 0));
    model->getItemProperties().setColor(colour(0, 200, 0));
    painter.processModelAttributeChange();
    EXPECT_EQ(modelAttributes(painter).getColor(), colour(0, 200, 0));
}

// setModel raises on an unknown mode but keeps the model. Item calls then do nothing and raise
// nothing, and once the mode is valid processModelAttributeChange builds the painter without a
// second setModel.
TEST_F(SVXRenderingPainterTest, UnknownRenderingModeRaisesInSetModelAndDrawsNothing)
{
    auto stack = newStack("s", 2);
    Model* model = contourModel(*stack, "m", 100, 20);
    model->getProperties().setRenderingMode(static_cast<RenderingMode>(7));
    SVXRenderingPainterGL painter;
    try {
        painter.setModel(*model);
        ADD_FAILURE() << "no error";
    } catch (const ValueError& e) {
        EXPECT_EQ(e.getWhere(), "DisplayModeGL SVXRenderingPainterGL::displayMode() const");
        EXPECT_EQ(e.getWhat(), "Unexpected model rendering mode");
    }
    EXPECT_EQ(painter.modelPainter(), nullptr);
    EXPECT_EQ(painter.numItemPainters(), 0);
    EXPECT_TRUE(emptyBox(painter.boundingBox()));
    painter.addItem(*model->getItem(0));
    painter.processItemVertexChange(*model->getItem(0));
    EXPECT_EQ(painter.modelPainter(), nullptr);
    EXPECT_EQ(painter.numItemPainters(), 0);
    model->getProperties().setRenderingMode(SurfaceRendering);
    painter.processModelAttributeChange();
    EXPECT_NE(painter.modelPainter(), nullptr);
}

}  // namespace svxrenderingpaintergl_test
