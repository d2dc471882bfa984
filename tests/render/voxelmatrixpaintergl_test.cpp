/*
 * Draws voxel matrices as symbols scaled by voxel value and checks the result for three
 * floating-point types. Each test hands a matrix and a bounding box to the painter, then compares
 * the primitives that capture() collects from glDraw() with places and sizes worked out by hand.
 * The box divided by the matrix size gives the cells, so a matrix alone draws nothing. Some OpenGL
 * state is read back after drawing too.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "imaging/voxelmatrix.h"
#include "render/voxelmatrixpaintergl.h"
#include "rendertest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace voxelmatrixpaintergl_test {

using namespace rendertest;

namespace {

template <class T>
class VoxelMatrixPainterGLTest : public RenderTest
{
};

using Types = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(VoxelMatrixPainterGLTest, Types);

template <class T>
BoundingBox<T> box(double x, double y, double z)
{
    return BoundingBox<T>(vec<T>(0, 0, 0), vec<T>(x, y, z));
}

// Centre-to-face distance of the cube symbol at size 1. Times sqrt(3) it gives the
// centre-to-corner distance, about 0.806 * 1.732 = 1.396, which the tests compare with each
// vertex.
const float cubeHalfEdge = 0.5f * 1.6119920015335083f;

} // namespace

TYPED_TEST(VoxelMatrixPainterGLTest, OneVoxelAtTheCellCentre)
{
    using T = TypeParam;
    VoxelMatrix<T> matrix(1, 1, 1);
    matrix(0, 0, 0) = T(7);
    VoxelMatrixPainterGL<T> painter;
    EXPECT_EQ(painter.getVoxelMatrix(), nullptr);
    EXPECT_TRUE(capture([&] { painter.glDraw(); }).empty());
    painter.setVoxelMatrix(matrix);
    EXPECT_TRUE(capture([&] { painter.glDraw(); }).empty());  // no 3-D box
    painter.setBoundingBox(box<T>(2, 4, 6));
    EXPECT_EQ(painter.boundingBox().getVertex2(), vec<T>(2, 4, 6));
    const std::vector<Primitive> point = capture([&] { painter.glDraw(); });
    ASSERT_EQ(tokens(point), "P");
    EXPECT_TRUE(near(point[0].vertices[0], {1, 2, 3}));
    // The one cell fills the box, so its sides are 2, 4 and 6. The largest voxel gets 0.45 of the
    // narrowest side, 0.45 * 2 = 0.9, and a lone voxel is the largest whatever its value.
    EXPECT_NEAR(getFloat(GL_POINT_SIZE), 0.9f, 1e-6);

    ShapePainterAttributesGL a;
    a.setVertexSymbol(SymbolCube);
    a.setColor(rgb(1, 2, 3));
    painter.setAttributes(a);
    const std::vector<Primitive> cube = capture([&] { painter.glDraw(); });
    ASSERT_FALSE(cube.empty());
    for (const Primitive& p : cube)
        for (const Point& v : p.vertices) EXPECT_NEAR(distance(v, {1, 2, 3}), 0.9f * cubeHalfEdge * std::sqrt(3.0f), 2e-3);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));

    a.setVisibility(false);
    painter.setAttributes(a);
    EXPECT_TRUE(capture([&] { painter.glDraw(); }).empty());
}

TYPED_TEST(VoxelMatrixPainterGLTest, SizesScaleWithTheValueSlicesInnermost)
{
    using T = TypeParam;
    // Cells 1 x 2 x 0.5 wide: the narrowest is 0.5, the largest voxel gets 0.225.
    VoxelMatrix<T> matrix(2, 2, 2);
    // The values run from 1 at (0, 0, 0) to 8 at (1, 1, 1), all different, so a cube drawn out of
    // order shows up as a wrong size.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) matrix(i, j, k) = T(1 + 4 * i + 2 * j + k);
    matrix(1, 0, 1) = T(0);  // not drawn
    VoxelMatrixPainterGL<T> painter;
    ShapePainterAttributesGL a;
    a.setVertexSymbol(SymbolCube);
    a.setSymbolSize(99);  // replaced per voxel
    painter.setAttributes(a);
    painter.setVoxelMatrix(matrix);
    painter.setBoundingBox(box<T>(2, 4, 1));
    glRotatef(35, 1, 0, 0);
    glRotatef(45, 0, 1, 0);
    GLfloat mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    const std::vector<Primitive> got = capture([&] { painter.glDraw(); });
    const std::size_t perCube = got.size() / 7;
    ASSERT_EQ(got.size(), 7 * perCube);
    std::size_t f = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
                if (i == 1 && j == 0 && k == 1) continue;
                const Point p{0.5f + i, 1.0f + 2 * j, 0.25f + 0.5f * k};
                // The captured vertices include the rotation, so the expected centre is rotated
                // too. The matrix is column-major; its translation column is left out, as only
                // rotations were applied here.
                const Point c{mv[0] * p[0] + mv[4] * p[1] + mv[8] * p[2], mv[1] * p[0] + mv[5] * p[1] + mv[9] * p[2],
                              mv[2] * p[0] + mv[6] * p[1] + mv[10] * p[2]};
                // The value 8 gives the full 0.225, the value 4 half of it. The index f advances
                // in drawing order, which ties the painter to k innermost.
                const float size = 0.225f * (1 + 4 * i + 2 * j + k) / 8.0f;
                for (std::size_t e = 0; e < perCube; ++e, ++f)
                    for (const Point& v : got[f].vertices)
                        EXPECT_NEAR(distance(v, c), size * cubeHalfEdge * std::sqrt(3.0f), 1e-3) << i << j << k;
            }
}

TYPED_TEST(VoxelMatrixPainterGLTest, NothingWithoutAPositiveMaximum)
{
    using T = TypeParam;
    VoxelMatrixPainterGL<T> painter;
    painter.setBoundingBox(box<T>(1, 1, 1));
    for (const double value : {0.0, -3.0}) {
        VoxelMatrix<T> matrix(2, 1, 1);
        matrix(0, 0, 0) = T(value), matrix(1, 0, 0) = T(value);
        painter.setVoxelMatrix(matrix);
        // A size set beforehand shows that a draw with nothing to show leaves the point size
        // alone.
        glPointSize(2);
        EXPECT_TRUE(capture([&] { painter.glDraw(); }).empty()) << value;
        EXPECT_EQ(getFloat(GL_POINT_SIZE), 2.0f);
    }
    // A matrix without voxels raises an error, unlike one whose voxels are all zero or negative.
    VoxelMatrix<T> empty;
    painter.setVoxelMatrix(empty);
    try {
        painter.glDraw();
        ADD_FAILURE() << "drew an empty matrix";
    } catch (const SizeError& e) {
        EXPECT_EQ(e.getWhat(), "This matrix is empty");
    }
}

}  // namespace voxelmatrixpaintergl_test
