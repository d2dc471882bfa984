/*
 * Draws a box through BoundingBoxPainterGL in float, double and long double and compares the line
 * segments that OpenGL feedback returns with a list worked out by hand. boxSegments gives that
 * list in drawing order, so the sequence of the edges is checked as well as their ends. One
 * painter passes through the whole test, and each step builds on the box, colour, width and active
 * flag left by the one before.
 */
#include <gtest/gtest.h>

#include "render/boundingboxpaintergl.h"
#include "rendertest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace boundingboxpaintergl_test {

using namespace rendertest;

namespace {

template <class T>
class BoundingBoxPainterGLTest : public RenderTest
{
};

using Types = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(BoundingBoxPainterGLTest, Types);

// Returns 24 points, two per segment: 0 to 7 the loop at z1, 8 to 15 the loop at z2, 16 to 23 the
// z edges. A corner is repeated for each segment that ends there.
std::vector<Point> boxSegments(float x1, float y1, float z1, float x2, float y2, float z2)
{
    return {// the loop at z1
            {x1, y1, z1}, {x2, y1, z1}, {x2, y1, z1}, {x2, y2, z1}, {x2, y2, z1}, {x1, y2, z1}, {x1, y2, z1}, {x1, y1, z1},
            // the loop at z2
            {x1, y1, z2}, {x2, y1, z2}, {x2, y1, z2}, {x2, y2, z2}, {x2, y2, z2}, {x1, y2, z2}, {x1, y2, z2}, {x1, y1, z2},
            // the edges along z
            {x1, y1, z1}, {x1, y1, z2}, {x2, y1, z1}, {x2, y1, z2}, {x2, y2, z1}, {x2, y2, z2}, {x1, y2, z1}, {x1, y2, z2}};
}

} // namespace

TYPED_TEST(BoundingBoxPainterGLTest, DrawsTheTwelveEdgesUnlit)
{
    using T = TypeParam;
    BoundingBoxPainterGL<T> painter;
    EXPECT_EQ(painter.getColor(), rgb(255, 255, 255));
    EXPECT_EQ(painter.getLineWidth(), 1.0f);
    EXPECT_TRUE(painter.isActive());
    EXPECT_EQ(painter.getBoundingBox().getVertex1(), vec<T>(0, 0, 0));
    // Lighting is on beforehand so that the test can tell whether glDraw leaves it as it was.
    glEnable(GL_LIGHTING);
    EXPECT_TRUE(capture([&] { painter.glDraw(); }).empty());
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));

    painter.setBoundingBox(BoundingBox<T>(vec<T>(0, 0, 0), vec<T>(1, 2, 3)));
    painter.setColor(rgb(51, 102, 204));
    painter.setLineWidth(2.5f);
    EXPECT_EQ(painter.boundingBox().getVertex2(), vec<T>(1, 2, 3));
    // Lit, the colour would be the material's; unlit it is the painter's.
    const auto segments = captureColored([&] { painter.glDraw(); });
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(getFloat(GL_LINE_WIDTH), 2.5f);
    const std::vector<Point> want = boxSegments(0, 0, 0, 1, 2, 3);
    ASSERT_EQ(segments.size(), 12u);
    std::size_t k = 0;
    for (const auto& s : segments) {
        ASSERT_EQ(s.size(), 2u);
        for (const glcontext::ColoredVertex& v : s) {
            EXPECT_TRUE(near(v.position, want[k])) << k;
            ++k;
            // 51 / 255 = 0.2, 102 / 255 = 0.4 and 204 / 255 = 0.8.
            EXPECT_NEAR(v.color[0], 0.2f, 1e-3);
            EXPECT_NEAR(v.color[1], 0.4f, 1e-3);
            EXPECT_NEAR(v.color[2], 0.8f, 1e-3);
            EXPECT_EQ(v.color[3], 1.0f);
        }
    }

    painter.setActive(false);
    EXPECT_TRUE(capture([&] { painter.glDraw(); }).empty());
    painter.setActive(true);
    EXPECT_EQ(capture([&] { painter.glDraw(); }).size(), 12u);

    // Flat in z: both loops coincide, the z edges have no length.
    painter.setBoundingBox(BoundingBox<T>(vec<T>(-1, -1, 2), vec<T>(1, 1, 2)));
    const std::vector<Primitive> flat = capture([&] { painter.glDraw(); });
    ASSERT_EQ(flat.size(), 12u);
    // Segments 8 to 11 are the z edges: with z1 = z2 = 2 their two ends fall on one point, yet
    // they are still emitted.
    for (std::size_t i = 8; i < 12; ++i) EXPECT_TRUE(near(flat[i].vertices[0], flat[i].vertices[1]));
    glDisable(GL_LIGHTING);
}

}  // namespace boundingboxpaintergl_test
