/*
 * Renders one small scene with each of six painters and requires the number that
 * glcontext::screenshot returns to exceed a floor picked for that scene. Each scene builds its
 * data, passes colours, sizes and other attributes to a painter, and draws only inside the
 * callback given to screenshot. The curve stack and the quad mesh share the generator revolve,
 * which fills both through their VertexStack interface. Everything runs in a single test body, so
 * state switched on for one scene is switched off again before the next.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "geometry/curvestack.h"
#include "geometry/quadmesh.h"
#include "geometry/trimesh.h"
#include "geometry/vertices.h"
#include "imaging/voxelmatrix.h"
#include "render/boundingboxpaintergl.h"
#include "render/curvestackpaintergl.h"
#include "render/quadmeshpaintergl.h"
#include "render/trimeshpaintergl.h"
#include "render/verticespaintergl.h"
#include "render/voxelmatrixpaintergl.h"
#include "rendertest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace screenshots_test {

using namespace rendertest;

namespace {

const double pi = std::acos(-1.0);

// Levels of a closed surface of revolution about z, counter-clockwise from +z.
void revolve(VertexStack<float>& stack, int n, int w)
{
    // Level l runs from z = -2 to z = 2, so n must be at least 2 or the division by n - 1 has a
    // zero divisor. With n = 6 the levels lie 0.8 apart. The half step in the sine makes the radii
    // symmetric: levels 0 and 5 both get about 0.91, levels 2 and 3 about 1.76.
    for (int l = 0; l < n; ++l) {
        const double z = -2.0 + 4.0 * l / (n - 1);
        const double r = 0.6 + 1.2 * std::sin(pi * (l + 0.5) / n);
        for (int j = 0; j < w; ++j) {
            // The angle stops one step short of a full turn, so the first vertex is not repeated
            // at the end of the level.
            const double a = 2 * pi * j / w;
            stack[l].vertex(j) = vec<float>(r * std::cos(a), r * std::sin(a), z);
        }
    }
}

ShapePainterAttributesGL colored(int r, int g, int b)
{
    // Starts from a default set, so the attributes not touched by a scene keep their default
    // values.
    ShapePainterAttributesGL a;
    a.setColor(rgb(r, g, b));
    return a;
}

class ScreenshotTest : public RenderTest
{
};

} // namespace

TEST_F(ScreenshotTest, OnePerPainterKind)
{
    // Vertices as spheres.
    Vertices<float> points(3, 27, 0, 0);
    // The index is read as three base-3 digits, each shifted to -1..1, which gives a 3 x 3 x 3
    // lattice. For i = 14 the digits are 2, 1, 1 and the point is (1, 0, 0).
    for (int i = 0; i < 27; ++i) points[i] = vec<float>(i % 3 - 1.0, i / 3 % 3 - 1.0, i / 9 - 1.0);
    VerticesPainterGL<float> vertices;
    ShapePainterAttributesGL a = colored(230, 120, 40);
    a.setVertexSymbol(SymbolSphere);
    a.setSymbolSize(0.3f);
    vertices.setAttributes(a);
    vertices.setShape(points);
    EXPECT_GT(glcontext::screenshot("painter-vertices", [&] { vertices.glDraw(); }, {0, 0, 0}, 2), 1000);

    // Curve stack as lines and diamonds.
    CurveStack<float> stack(3, 6, 16, 0, 0, false);
    revolve(stack, 6, 16);
    CurveStackPainterGL<float> curves;
    a = colored(80, 200, 120);
    a.setDisplayMode(DisplaySymbolCurve);
    a.setVertexSymbol(SymbolDiamond);
    a.setSymbolSize(0.08f);
    a.setLineWidth(2);
    curves.setAttributes(a);
    curves.setShape(stack);
    EXPECT_GT(glcontext::screenshot("painter-curvestack", [&] { curves.glDraw(); }, {0, 0, 0}, 2.5f), 1000);

    // Box outline.
    BoundingBoxPainterGL<float> box;
    box.setBoundingBox(BoundingBox<float>(vec<float>(-1, -1.5f, -2), vec<float>(1, 1.5f, 2)));
    box.setColor(rgb(255, 255, 0));
    box.setLineWidth(2);
    EXPECT_GT(glcontext::screenshot("painter-boundingbox", [&] { box.glDraw(); }, {0, 0, 0}, 2.5f), 500);

    // Quad mesh with caps.
    QuadMesh<float> mesh(3, 12, 32, 0, 0, false);
    revolve(mesh, 12, 32);
    mesh.buildCaps();
    QuadMeshPainterGL<float> quads;
    // Begins with the painter's own attributes rather than a fresh set, so values not set below
    // stay as the painter had them.
    a = quads.getAttributes();
    a.setColor(rgb(120, 160, 230));
    a.setBeginCapFlag(true);
    a.setEndCapFlag(true);
    quads.setAttributes(a);
    quads.setShape(mesh);
    EXPECT_GT(glcontext::screenshot("painter-quadmesh", [&] { quads.glDraw(); }, {0, 0, 0}, 2.5f), 40000);

    // Triangle mesh: an octahedron with vertex colours.
    TriMesh<float> octahedron(3, 6, 0, 0);
    const float c[6][3] = {{1.5f, 0, 0}, {-1.5f, 0, 0}, {0, 1.5f, 0}, {0, -1.5f, 0}, {0, 0, 1.5f}, {0, 0, -1.5f}};
    for (int i = 0; i < 6; ++i) octahedron.vertex(i) = vec<float>(c[i][0], c[i][1], c[i][2]);
    // Vertex 4 is the top and vertex 5 the bottom; four faces meet at each. All are wound
    // counter-clockwise seen from outside: {0, 2, 4} has a normal along (1, 1, 1), {2, 0, 5} one
    // along (1, 1, -1).
    const unsigned int faces[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    std::vector<Vector<unsigned int>> list;
    for (const auto& f : faces) {
        Vector<unsigned int> t(3);
        t[0] = f[0], t[1] = f[1], t[2] = f[2];
        list.push_back(t);
    }
    octahedron.setTriangles(list);
    octahedron.computeNormals();
    TriMesh<int>* colors = new TriMesh<int>(3, 6, 0, 0);
    // The factors keep the components within 0..255: vertex 5 gets (250, 55, 128).
    for (int i = 0; i < 6; ++i) colors->vertex(i) = rgb(i * 50, 255 - i * 40, 128);
    octahedron.setVertexColors(colors);
    TriMeshPainterGL<float> triangles;
    triangles.setShape(octahedron);
    // The painter has no colour attribute here, so the test itself enables colour material; with
    // it on, the current colour drives the material under lighting.
    glEnable(GL_COLOR_MATERIAL);
    EXPECT_GT(glcontext::screenshot("painter-trimesh", [&] { triangles.glDraw(); }, {0, 0, 0}, 2), 5000);
    glDisable(GL_COLOR_MATERIAL);

    // Voxel matrix as cubes.
    VoxelMatrix<float> voxels(6, 6, 6);
    // A Gaussian bump centred at 2.5, the middle of the indices 0..5. The eight central voxels get
    // about 0.91, the corners about 0.10.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            for (int k = 0; k < 6; ++k) voxels(i, j, k) = float(std::exp(-((i - 2.5) * (i - 2.5) + (j - 2.5) * (j - 2.5) + (k - 2.5) * (k - 2.5)) / 8));
    VoxelMatrixPainterGL<float> field;
    a = colored(200, 90, 200);
    a.setVertexSymbol(SymbolCube);
    field.setAttributes(a);
    field.setVoxelMatrix(voxels);
    field.setBoundingBox(BoundingBox<float>(vec<float>(-1.5, -1.5, -1.5), vec<float>(1.5, 1.5, 1.5)));
    EXPECT_GT(glcontext::screenshot("painter-voxelmatrix", [&] { field.glDraw(); }, {0, 0, 0}, 2), 2000);
}

}  // namespace screenshots_test
