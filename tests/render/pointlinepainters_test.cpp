/*
 * Checks what the painters of vertices, curves and their stacks emit for each display mode, in
 * three scalar types. Shapes are filled from the same few points, drawn through capture(), and the
 * result is compared twice: as a string of primitive kinds and as a flat list of vertices in
 * drawing order. The painters read the shape given to setShape() when they draw, so a shape has to
 * outlive its use. Changed attributes take effect once they are handed back through
 * setAttributes().
 */
#include <gtest/gtest.h>

#include "geometry/curve.h"
#include "geometry/curvestack.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "render/curvepaintergl.h"
#include "render/curvestackpaintergl.h"
#include "render/vertexstackpaintergl.h"
#include "render/verticespaintergl.h"
#include "rendertest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace pointlinepainters_test {

using namespace rendertest;

namespace {

// Empty because typed tests need a template fixture; the inherited SetUp skips without a context
// and otherwise resets the OpenGL state before each test.
template <class T>
class PointLinePaintersTest : public RenderTest
{
};

using Types = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(PointLinePaintersTest, Types);

const DisplayModeGL allModes[] = {DisplayNone, DisplaySymbol, DisplayCurve, DisplaySymbolCurve, DisplayMesh,
                                  DisplaySurface};

// Writes into existing slots, so v must already have been constructed with at least points.size()
// vertices.
template <class T>
void fill(Vertices<T>& v, const std::vector<Point>& points)
{
    for (std::size_t i = 0; i < points.size(); ++i) v[static_cast<int>(i)] = vec<T>(points[i][0], points[i][1], points[i][2]);
}

// Flattens the primitives in drawing order. A vertex shared by two line segments therefore appears
// twice, which the expected lists repeat.
std::vector<Point> vertices(const std::vector<Primitive>& ps)
{
    std::vector<Point> out;
    for (const Primitive& p : ps) out.insert(out.end(), p.vertices.begin(), p.vertices.end());
    return out;
}

void expectPoints(const std::vector<Point>& got, const std::vector<Point>& want)
{
    // A wrong count leaves this helper before got is indexed out of range; the calling test itself
    // goes on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(near(got[i], want[i])) << i;
}

// Also moved up by 2 in z, these points stay inside the cube of half width 8 that reset() sets, so
// clipping alters none of them.
const std::vector<Point> triangle = {{1, 2, 3}, {4, -1, 0.5f}, {-2, -3, -1}};

} // namespace

// Three points come out whatever the mode, DisplayNone included, and whether the symbol attribute
// is cleared, SymbolNone or SymbolDot. For absent = true the symbol loop merely repeats the same
// setup.
TYPED_TEST(PointLinePaintersTest, VerticesAsPointsInEveryMode)
{
    using T = TypeParam;
    Vertices<T> points(3, 3, 0, 0);
    fill(points, triangle);
    VerticesPainterGL<T> painter;
    EXPECT_EQ(painter.getAttributes().getDisplayMode(), DisplaySymbol);
    painter.setShape(points);
    for (const bool absent : {false, true}) {
        for (const VertexSymbolGL symbol : {SymbolNone, SymbolDot}) {
            for (const DisplayModeGL mode : allModes) {
                ShapePainterAttributesGL a;
                if (absent) a.clear();
                else a.setVertexSymbol(symbol);
                a.setDisplayMode(mode);
                painter.setAttributes(a);
                const std::vector<Primitive> got = capture([&] { painter.glDraw(); });
                EXPECT_EQ(tokens(got), "PPP") << mode;
                expectPoints(vertices(got), triangle);
            }
        }
    }
    Vertices<T> empty(3, 0, 0, 0);
    painter.setShape(empty);
    EXPECT_TRUE(capture([&] { painter.glDraw(); }).empty());
}

// Drawn as cubes, the vertices are expected to show front faces alone. Feedback comes after
// culling, so a culled face leaves no primitive and the number of primitives reveals whether
// culling was on.
TYPED_TEST(PointLinePaintersTest, VerticesAsCulledSolids)
{
    using T = TypeParam;
    Vertices<T> points(3, 3, 0, 0);
    fill(points, triangle);
    VerticesPainterGL<T> painter;
    painter.setShape(points);
    ShapePainterAttributesGL a;
    a.setVertexSymbol(SymbolCube);
    a.setSymbolSize(0.5f);
    painter.setAttributes(a);
    // A view in which three faces of a cube face the eye.
    glRotatef(35, 1, 0, 0);
    glRotatef(45, 0, 1, 0);
    // capture() does not undo the model-view matrix, so the expected centres have to be turned by
    // this same matrix.
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const std::vector<Primitive> got = capture([&] { painter.glDraw(); });
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    // Integer division; the next check fails if the three cubes did not yield equal shares.
    const std::size_t perCube = got.size() / 3;
    ASSERT_EQ(got.size(), 3 * perCube);
    EXPECT_TRUE(perCube == 3 || perCube == 6) << perCube;  // quads possibly split in two
    // Half the cube's edge, about 0.403, so that each corner lies 0.403 * sqrt(3), about 0.698,
    // from the centre.
    const float h = 0.5f * 0.5f * 1.6119920015335083f;
    for (std::size_t k = 0; k < 3; ++k) {
        const Point& p = triangle[k];
        // OpenGL stores matrices by column, so m[0], m[4], m[8] form the first row. The
        // translation is left out because only rotations followed reset().
        const Point c{m[0] * p[0] + m[4] * p[1] + m[8] * p[2], m[1] * p[0] + m[5] * p[1] + m[9] * p[2],
                      m[2] * p[0] + m[6] * p[1] + m[10] * p[2]};
        for (std::size_t f = k * perCube; f < (k + 1) * perCube; ++f)
            for (const Point& v : got[f].vertices) EXPECT_NEAR(distance(v, c), h * std::sqrt(3.0f), 2e-3);
    }
    // The back faces were culled: half the cube's faces drawn.
    Vertices<T> one(3, 1, 0, 0);
    one[0] = vec<T>(0, 0, 0);
    painter.setShape(one);
    EXPECT_EQ(capture([&] { painter.glDraw(); }).size(), perCube);
    glDisable(GL_CULL_FACE);
    // Called directly with culling off, glDrawSymbol yields the back faces too: six faces against
    // the three from glDraw.
    EXPECT_EQ(capture([&] { painter.glDrawSymbol(); }).size(), 2 * perCube);
}

// The line is expected in each listed mode but DisplaySymbol, even in DisplayNone and
// DisplaySurface. DisplaySymbolCurve gives the line first and the points after it.
TYPED_TEST(PointLinePaintersTest, CurveByDisplayMode)
{
    using T = TypeParam;
    Curve<T> curve(3, 3, 0, 0, false);
    fill(curve, triangle);
    CurvePainterGL<T> painter;
    EXPECT_EQ(painter.getAttributes().getDisplayMode(), DisplayCurve);
    painter.setShape(curve);
    // Closed, three vertices make three segments, the last returning to the first vertex; open,
    // they make two.
    const std::vector<Point> loop = {triangle[0], triangle[1], triangle[1], triangle[2], triangle[2], triangle[0]};
    const std::vector<Point> strip = {triangle[0], triangle[1], triangle[1], triangle[2]};
    const struct {
        DisplayModeGL mode;
        bool open;
        std::string tokens;
        std::vector<Point> points;
    } cases[] = {
        {DisplayNone, false, "LLL", loop},
        {DisplayCurve, false, "LLL", loop},
        {DisplayMesh, false, "LLL", loop},
        {DisplaySurface, false, "LLL", loop},
        {DisplayCurve, true, "LL", strip},
        {DisplaySymbol, false, "PPP", triangle},
        {DisplaySymbolCurve, false, "LLLPPP", {triangle[0], triangle[1], triangle[1], triangle[2], triangle[2],
                                                triangle[0], triangle[0], triangle[1], triangle[2]}},
    };
    for (const auto& c : cases) {
        // The curve changes after setShape() and is not set again: the open case passes only if
        // the painter reads the caller's curve.
        curve.setOpen(c.open);
        ShapePainterAttributesGL a = painter.getAttributes();
        a.setDisplayMode(c.mode);
        painter.setAttributes(a);
        const std::vector<Primitive> got = capture([&] { painter.glDraw(); });
        EXPECT_EQ(tokens(got), c.tokens) << c.mode << ' ' << c.open;
        expectPoints(vertices(got), c.points);
    }
    Curve<T> empty(3, 0, 0, 0, false);
    painter.setShape(empty);
    EXPECT_TRUE(capture([&] { painter.glDraw(); }).empty());
}

// Levels are expected in index order, each drawn as a curve or point set of its own, with nothing
// joining one level to the next.
TYPED_TEST(PointLinePaintersTest, StacksDrawEveryLevel)
{
    using T = TypeParam;
    CurveStack<T> stack(3, 2, 3, 0, 0, false);
    fill(stack[0], triangle);
    std::vector<Point> upper = triangle;
    for (Point& p : upper) p[2] += 2;
    fill(stack[1], upper);
    std::vector<Point> all = triangle;
    all.insert(all.end(), upper.begin(), upper.end());

    VertexStack<T> points(3, 2, 3, 0, 0);
    fill(points[0], triangle);
    fill(points[1], upper);
    VertexStackPainterGL<T> pointPainter;
    EXPECT_EQ(pointPainter.getAttributes().getDisplayMode(), DisplaySymbol);
    pointPainter.setShape(points);
    for (const DisplayModeGL mode : allModes) {
        ShapePainterAttributesGL a = pointPainter.getAttributes();
        a.setDisplayMode(mode);
        a.setColor(rgb(1, 2, 3));
        pointPainter.setAttributes(a);
        const std::vector<Primitive> got = capture([&] { pointPainter.glDraw(); });
        EXPECT_EQ(tokens(got), "PPPPPP");
        expectPoints(vertices(got), all);
        // Drawing with a colour attribute must not leave colour material enabled for whatever is
        // drawn next.
        EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    }

    CurveStackPainterGL<T> curvePainter;
    EXPECT_EQ(curvePainter.getAttributes().getDisplayMode(), DisplayCurve);
    curvePainter.setShape(stack);
    // Two closed levels of three vertices give 2 * 3 = 6 segments.
    const std::vector<Primitive> loops = capture([&] { curvePainter.glDraw(); });
    EXPECT_EQ(tokens(loops), "LLLLLL");
    expectPoints(vertices(loops), {triangle[0], triangle[1], triangle[1], triangle[2], triangle[2], triangle[0],
                                   upper[0], upper[1], upper[1], upper[2], upper[2], upper[0]});
    ShapePainterAttributesGL a = curvePainter.getAttributes();
    a.setDisplayMode(DisplaySymbol);
    curvePainter.setAttributes(a);
    const std::vector<Primitive> symbols = capture([&] { curvePainter.glDraw(); });
    EXPECT_EQ(tokens(symbols), "PPPPPP");
    expectPoints(vertices(symbols), all);
    a.setVisibility(false);
    curvePainter.setAttributes(a);
    EXPECT_TRUE(capture([&] { curvePainter.glDraw(); }).empty());

    CurveStack<T> open(3, 1, 3, 0, 0, true);
    fill(open[0], triangle);
    // The attributes still carry the false visibility of the step before, which would hide the
    // open stack as well.
    a.setVisibility(true);
    a.setDisplayMode(DisplaySymbolCurve);
    curvePainter.setAttributes(a);
    curvePainter.setShape(open);
    // One open level of three vertices: two segments, then its three points.
    EXPECT_EQ(tokens(capture([&] { curvePainter.glDraw(); })), "LLPPP");

    // A default-constructed stack has to draw nothing rather than fail.
    CurveStack<T> none;
    curvePainter.setShape(none);
    EXPECT_TRUE(capture([&] { curvePainter.glDraw(); }).empty());
}

}  // namespace pointlinepainters_test
