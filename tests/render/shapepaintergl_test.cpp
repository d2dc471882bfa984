/*
 * Checks what the base class ShapePainterGL does around the drawing of a shape: visibility, the
 * OpenGL state set before drawing and left afterwards, the solid symbols, and the bounding box.
 * ProbePainter overrides glDrawShape to draw one point and record the state in force at that
 * moment, so a test can compare the state during drawing with the state after glDraw returns.
 * Drawing goes through capture, which hands back the primitives. The symbol tests call the glDraw
 * functions of the solids directly, without a shape. Each test runs for float, double and long
 * double.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "geometry/quadmesh.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "render/shapepaintergl.h"
#include "rendertest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace shapepaintergl_test {

using namespace rendertest;

namespace {

// Draws one point at the origin and records the state it finds.
template <class T>
class ProbePainter : public ShapePainterGL<T>
{
public:
    // The state is read before glBegin, because OpenGL does not allow these queries between
    // glBegin and glEnd.
    void glDrawShape() const override
    {
        colorMaterial = glIsEnabled(GL_COLOR_MATERIAL);
        color = getFloat4(GL_CURRENT_COLOR);
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        glEnd();
    }
    // Mutable because glDrawShape is const and still has to store what it finds.
    mutable GLboolean colorMaterial = GL_FALSE;
    mutable std::array<float, 4> color{};
};

// Adds nothing to RenderTest; typed tests need a fixture that is a template over the scalar type.
template <class T>
class ShapePainterGLTest : public RenderTest
{
};

using Types = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(ShapePainterGLTest, Types);

} // namespace

TYPED_TEST(ShapePainterGLTest, NoShapeOrInvisibleDrawsNothing)
{
    using T = TypeParam;
    Vertices<T> points(3, 1, 0, 0);
    points[0] = vec<T>(1, 2, 3);
    ProbePainter<T> painter;
    ShapePainterAttributesGL a;
    // Colour and symbol size are set on purpose, so that a state call made for an undrawn painter
    // would show up in the checks below.
    a.setColor(rgb(10, 20, 30));
    a.setSymbolSize(4);
    painter.setAttributes(a);
    EXPECT_TRUE(capture([&] { painter.glDraw(); }).empty());
    // Without a shape the box has corners of length 0. That differs from an empty shape, whose box
    // has the corners (0, 0, 0).
    EXPECT_EQ(painter.boundingBox().getVertex1().getSize(), 0);

    painter.setShape(points);
    a.setVisibility(false);
    painter.setAttributes(a);
    EXPECT_FALSE(painter.isVisible());
    EXPECT_TRUE(capture([&] { painter.glDraw(); }).empty());
    // No call at all: the state is untouched.
    EXPECT_EQ(getFloat4(GL_CURRENT_COLOR), (std::array<float, 4>{1, 1, 1, 1}));
    // 1 is OpenGL's initial point size; the attribute asks for 4, so that value would show here if
    // it had been passed on.
    EXPECT_EQ(getFloat(GL_POINT_SIZE), 1.0f);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));

    // The counterpart to the empty captures: the same painter and shape draw their point once
    // visibility is back.
    a.setVisibility(true);
    painter.setAttributes(a);
    EXPECT_EQ(tokens(capture([&] { painter.glDraw(); })), "P");
    EXPECT_EQ(painter.boundingBox().getVertex1(), vec<T>(1, 2, 3));
    EXPECT_TRUE(painter.isOpaque());
}

TYPED_TEST(ShapePainterGLTest, PreDrawSetsColourMaterialSizes)
{
    using T = TypeParam;
    Vertices<T> points(3, 1, 0, 0);
    points[0] = vec<T>(0, 0, 0);
    ProbePainter<T> painter;
    painter.setShape(points);
    ShapePainterAttributesGL a;
    a.setColor(rgb(10, 20, 30));
    // The fraction shows that the alpha is truncated: 127.9 has to arrive as 127 / 255, about
    // 0.498. Rounding to 128 would give about 0.502, far outside the tolerance.
    a.setTransparency(127.9f);
    a.setShininess(50);
    a.setSymbolSize(4);
    a.setLineWidth(3);
    painter.setAttributes(a);
    capture([&] { painter.glDraw(); });
    // Recorded by the probe while drawing; the later query of the same flag sees it after glDraw
    // has returned.
    EXPECT_TRUE(painter.colorMaterial);
    EXPECT_NEAR(painter.color[0], 10 / 255.0f, 1e-6);
    EXPECT_NEAR(painter.color[1], 20 / 255.0f, 1e-6);
    EXPECT_NEAR(painter.color[2], 30 / 255.0f, 1e-6);
    EXPECT_NEAR(painter.color[3], 127 / 255.0f, 1e-6);
    // Taken down: only the colour material; sizes and material stay.
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_EQ(getFloat(GL_POINT_SIZE), 4.0f);
    EXPECT_EQ(getFloat(GL_LINE_WIDTH), 3.0f);
    // OpenGL's initial specular colour is black, so white on both faces shows that the painter set
    // it.
    EXPECT_EQ(getMaterial(GL_FRONT, GL_SPECULAR), (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(getMaterial(GL_BACK, GL_SPECULAR), (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(getMaterial(GL_BACK, GL_SHININESS)[0], 50.0f);

    // Without transparency the alpha is 255.
    ShapePainterAttributesGL b;
    b.setColor(rgb(10, 20, 30));
    // Removes the default transparency of 255 and the colour with it, so the colour has to be set
    // again.
    b.clear();
    b.setColor(rgb(10, 20, 30));
    painter.setAttributes(b);
    capture([&] { painter.glDraw(); });
    EXPECT_EQ(painter.color[3], 1.0f);
}

TYPED_TEST(ShapePainterGLTest, TransparencyWithoutColourMakesNoColourCall)
{
    using T = TypeParam;
    Vertices<T> points(3, 1, 0, 0);
    points[0] = vec<T>(0, 0, 0);
    ProbePainter<T> painter;
    painter.setShape(points);
    ShapePainterAttributesGL a;
    a.setTransparency(100);
    painter.setAttributes(a);
    // Enabled beforehand, so that a painter which switched colour material off after drawing would
    // be noticed.
    glEnable(GL_COLOR_MATERIAL);
    // These components are exact in binary, so they can be compared without a tolerance.
    glColor4f(0.5f, 0.25f, 0.75f, 1);
    capture([&] { painter.glDraw(); });
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_EQ(getFloat4(GL_CURRENT_COLOR), (std::array<float, 4>{0.5f, 0.25f, 0.75f, 1}));
    glDisable(GL_COLOR_MATERIAL);
}

TYPED_TEST(ShapePainterGLTest, SizesOpenGLRefusesAreNotHandedOver)
{
    using T = TypeParam;
    Vertices<T> points(3, 1, 0, 0);
    points[0] = vec<T>(0, 0, 0);
    ProbePainter<T> painter;
    painter.setShape(points);
    // Valid sizes other than the initial 1, so the checks can tell an untouched value from a reset
    // one.
    glPointSize(3);
    glLineWidth(2);
    // OpenGL answers sizes of zero or less with GL_INVALID_VALUE. NaN is listed too because it
    // compares false with everything, so a test such as size <= 0 would not catch it.
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        ShapePainterAttributesGL a;
        a.setSymbolSize(bad);
        a.setLineWidth(bad);
        painter.setAttributes(a);
        capture([&] { painter.glDraw(); });  // checks glGetError
        EXPECT_EQ(getFloat(GL_POINT_SIZE), 3.0f) << bad;
        EXPECT_EQ(getFloat(GL_LINE_WIDTH), 2.0f) << bad;
    }
}

namespace {

// The faces of the Part's corner lists, each a list of corners in order.
std::vector<std::vector<Point>> cubeFaces(float h)
{
    // h is half the edge, so the volume is 8 h^3. The corners of each face run counter-clockwise
    // seen from outside.
    return {{{h, h, h}, {-h, h, h}, {-h, -h, h}, {h, -h, h}},     {{h, h, h}, {h, -h, h}, {h, -h, -h}, {h, h, -h}},
            {{h, h, -h}, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}}, {{-h, h, -h}, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}},
            {{h, h, h}, {h, h, -h}, {-h, h, -h}, {-h, h, h}},     {{h, -h, h}, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}}};
}

std::vector<std::vector<Point>> diamondFaces(float s)
{
    // Two pyramids over a square of side 2s, with tips at z = s and z = -s. Their joint volume is
    // 8 s^3 / 3.
    return {{{0, 0, s}, {s, s, 0}, {-s, s, 0}},    {{0, 0, s}, {-s, s, 0}, {-s, -s, 0}},
            {{0, 0, s}, {-s, -s, 0}, {s, -s, 0}},  {{0, 0, s}, {s, -s, 0}, {s, s, 0}},
            {{0, 0, -s}, {-s, s, 0}, {s, s, 0}},   {{0, 0, -s}, {s, s, 0}, {s, -s, 0}},
            {{0, 0, -s}, {s, -s, 0}, {-s, -s, 0}}, {{0, 0, -s}, {-s, -s, 0}, {-s, s, 0}}};
}

std::vector<std::vector<Point>> tetrahedronFaces(float c, float b, float e)
{
    // The base lies at z = -e and the tip at 3e, which puts the centroid at the origin. Base area
    // 3bc times height 4e over three gives the volume 4bce.
    const Point A{-c, -b, -e}, B{0, 2 * b, -e}, C{c, -b, -e}, D{0, 0, 3 * e};
    return {{A, B, C}, {D, B, A}, {D, C, B}, {D, A, C}};
}

// Whether the captured polygons are the faces in order (a quad may come split in
// two triangles of the same corners).
void expectFaces(const std::vector<Primitive>& got, const std::vector<std::vector<Point>>& faces)
{
    // Both sides are flattened into plain corner lists, so whole quads and split quads can be
    // compared by the same loop.
    std::vector<Point> flat;
    for (const Primitive& p : got) flat.insert(flat.end(), p.vertices.begin(), p.vertices.end());
    std::vector<Point> want;
    for (const auto& f : faces) {
        // Twice as many primitives as faces means that each quad arrived as two triangles, 0-1-3
        // and 1-2-3. For the cube that is 12 primitives with 36 corners instead of 6 with 24.
        if (f.size() == 4 && got.size() == 2 * faces.size()) {
            want.insert(want.end(), {f[0], f[1], f[3], f[1], f[2], f[3]});
        } else {
            want.insert(want.end(), f.begin(), f.end());
        }
    }
    // Stops before the loop could index past the shorter list. It leaves only this helper; the
    // calling test continues.
    ASSERT_EQ(flat.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(near(flat[i], want[i])) << i << ": " << flat[i][0] << ' ' << flat[i][1] << ' ' << flat[i][2];
}

} // namespace

TYPED_TEST(ShapePainterGLTest, SolidsHaveTheCornersAndTheSphereVolume)
{
    using T = TypeParam;
    const double pi = std::acos(-1.0);
    // The first pass has no symbol size at all and expects radius 1; the second sets 2, which
    // scales lengths by 2 and volumes by 8.
    for (const bool sized : {false, true}) {
        ProbePainter<T> painter;
        ShapePainterAttributesGL a;
        a.clear();
        if (sized) a.setSymbolSize(2);
        painter.setAttributes(a);
        const float r = sized ? 2.0f : 1.0f;
        const double sphereVolume = 4.0 / 3.0 * pi * r * r * r;

        const std::vector<Primitive> cube = capture([&] { painter.glDrawCube(); });
        expectFaces(cube, cubeFaces(sized ? 1.611992f : 0.805996f));
        // The solids are sized to match the sphere of the same radius: 8 * 0.805996^3 is about
        // 4.18879, which is 4/3 pi.
        EXPECT_NEAR(volume(cube), sphereVolume, 1e-3 * sphereVolume);

        const std::vector<Primitive> diamond = capture([&] { painter.glDrawDiamond(); });
        expectFaces(diamond, diamondFaces(r * 1.1624473f));
        EXPECT_NEAR(volume(diamond), sphereVolume, 1e-3 * sphereVolume);

        const std::vector<Primitive> tetra = capture([&] { painter.glDrawTetrahedron(); });
        expectFaces(tetra, tetrahedronFaces(r * 1.6439488f, r * 0.9491343f, r * 0.6711393f));
        EXPECT_NEAR(volume(tetra), sphereVolume, 1e-3 * sphereVolume);

        // 8 slices, 6 stacks: every corner on the sphere, faces outward.
        const std::vector<Primitive> sphere = capture([&] { painter.glDrawSphere(); });
        ASSERT_FALSE(sphere.empty());
        for (const Primitive& p : sphere)
            for (const Point& v : p.vertices) EXPECT_NEAR(distance(v, {0, 0, 0}), r, 2e-3);
        // A polyhedron with its corners on the sphere encloses less than the sphere. A positive
        // volume also requires the faces to point outward on balance, since inward ones count
        // negative.
        EXPECT_GT(volume(sphere), 0.6 * sphereVolume);
        EXPECT_LT(volume(sphere), sphereVolume);
    }
}

TYPED_TEST(ShapePainterGLTest, DrawSymbolDispatchesOnTheSymbol)
{
    using T = TypeParam;
    ProbePainter<T> painter;
    const struct {
        VertexSymbolGL symbol;
        std::size_t faces;
    } cases[] = {{SymbolNone, 0}, {SymbolDot, 0}, {SymbolCube, 6}, {SymbolTetrahedron, 4}, {SymbolDiamond, 8}};
    for (const auto& c : cases) {
        ShapePainterAttributesGL a;
        a.setVertexSymbol(c.symbol);
        a.setSymbolSize(1);
        painter.setAttributes(a);
        std::vector<Primitive> got = capture([&] { painter.glDrawSymbol(); });
        // A cube split into triangles arrives as 12 primitives; cutting the list to 6 lets both
        // forms meet the expected face count.
        if (c.symbol == SymbolCube && got.size() == 12) got.resize(6);
        EXPECT_EQ(got.size(), c.faces) << c.symbol;
    }
    ShapePainterAttributesGL a;
    a.setVertexSymbol(SymbolSphere);
    painter.setAttributes(a);
    // The sphere is compared with a direct glDrawSphere call, so no polygon count has to be
    // written down here.
    EXPECT_EQ(capture([&] { painter.glDrawSymbol(); }).size(), capture([&] { painter.glDrawSphere(); }).size());
}

TYPED_TEST(ShapePainterGLTest, BoxOfEachShapeKindFollowsSetShape)
{
    using T = TypeParam;
    // A point list whose index list no longer covers its whole server.
    Vertices<T> points(3, 4, 0, 0);
    points[0] = vec<T>(1, 2, 3), points[1] = vec<T>(-5, 7, 0), points[2] = vec<T>(100, 100, 100), points[3] = vec<T>(0, -1, 9);
    // Takes out (100, 100, 100), which would otherwise set the upper corner. The expected maximum
    // is therefore (1, 7, 9).
    points.remove(2);
    // A stack with an empty level between two others.
    VertexStack<T> stack(3, 3, 2, 0, 0);
    stack[0][0] = vec<T>(4, 4, 4), stack[0][1] = vec<T>(6, 3, 5);
    // The empty level must add nothing to the box: the expected minimum (4, 3, -2) comes from the
    // levels around it alone.
    stack[1].setSize(0, false);
    stack[2][0] = vec<T>(5, 8, -2), stack[2][1] = vec<T>(5, 5, 5);
    // Four points of the circle of radius 2 on each of three levels z = 0, 1, 2.
    QuadMesh<T> mesh(3, 3, 4, 0, 0, false);
    VertexStack<T>& levels = mesh;
    for (int l = 0; l < 3; ++l)
        levels[l][0] = vec<T>(2, 0, l), levels[l][1] = vec<T>(0, 2, l), levels[l][2] = vec<T>(-2, 0, l),
        levels[l][3] = vec<T>(0, -2, l);
    const Vertices<T> none(3, 0, 0, 0);
    const struct {
        const Shape<T>* shape;
        Vector<T> low, high;
    } cases[] = {
        {&points, vec<T>(-5, -1, 0), vec<T>(1, 7, 9)},
        {&stack, vec<T>(4, 3, -2), vec<T>(6, 8, 5)},
        {&mesh, vec<T>(-2, -2, 0), vec<T>(2, 2, 2)},
        {&none, vec<T>(0, 0, 0), vec<T>(0, 0, 0)},
    };
    // One painter serves all rows, so a box left over from the previous shape would fail the next
    // row.
    ProbePainter<T> painter;
    for (const auto& c : cases) {
        painter.setShape(*c.shape);
        const BoundingBox<T> box = painter.boundingBox();
        EXPECT_EQ(box.getVertex1(), c.low) << c.shape->getShapeType();
        EXPECT_EQ(box.getVertex2(), c.high) << c.shape->getShapeType();
        EXPECT_EQ(box.getVertex1(), c.shape->boundingBox().getVertex1());
        EXPECT_EQ(box.getVertex2(), c.shape->boundingBox().getVertex2());
    }

    // Moved vertices count once the shape is set again.
    painter.setShape(points);
    EXPECT_EQ(painter.boundingBox().getVertex2(), vec<T>(1, 7, 9));
    points[0] = vec<T>(50, -20, 3);
    // Point 0 moved from (1, 2, 3) to (50, -20, 3). The lower y goes from -1 to -20 and the upper
    // x from 1 to 50, while the other bounds still come from the remaining points.
    painter.setShape(points);
    EXPECT_EQ(painter.boundingBox().getVertex1(), vec<T>(-5, -20, 0));
    EXPECT_EQ(painter.boundingBox().getVertex2(), vec<T>(50, 7, 9));
}

}  // namespace shapepaintergl_test
