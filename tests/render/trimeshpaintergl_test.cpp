/*
 * Checks what TriMeshPainterGL sends to OpenGL for a fan of three triangles and how it acts on the
 * mesh it was given. The painter refers to the caller's mesh, so normals and colours changed on
 * the mesh show in the next drawing, and a change of the smoothing attribute rewrites the mesh's
 * own normals. Captured primitives are compared with the corner table by position, and lighting is
 * used to make the normals visible as colours. The last test checks that a shape of another kind
 * is refused and the former one kept.
 */
#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "geometry/quadmesh.h"
#include "geometry/trimesh.h"
#include "render/trimeshpaintergl.h"
#include "rendertest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace trimeshpaintergl_test {

using namespace rendertest;

namespace {

template <class T>
class TriMeshPainterGLTest : public RenderTest
{
};

using Types = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(TriMeshPainterGLTest, Types);

// Shared by the mesh builder and the checks, so that a captured position can be traced back to its
// vertex index.
const std::vector<Point> corners = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 1}, {3, -1, 1}};

// A small fan with uneven faces, so that smoothing changes its normals.
template <class T>
TriMesh<T> fan()
{
    TriMesh<T> mesh(3, static_cast<int>(corners.size()), 0, 0);
    for (std::size_t i = 0; i < corners.size(); ++i)
        mesh.vertex(static_cast<int>(i)) = vec<T>(corners[i][0], corners[i][1], corners[i][2]);
    std::vector<Vector<unsigned int>> triangles;
    // The first triangle lies in the plane z = 0 and the others rise to z = 1. Edges 1-2 and 1-3
    // are each shared by two triangles. The first element names its type so that the element type
    // of the list can be deduced.
    for (const std::array<unsigned int, 3> t : {std::array<unsigned int, 3>{0, 1, 2}, {1, 3, 2}, {1, 4, 3}}) {
        Vector<unsigned int> v(3);
        v[0] = t[0], v[1] = t[1], v[2] = t[2];
        triangles.push_back(v);
    }
    mesh.setTriangles(triangles);
    // Comes after setTriangles, since the normals depend on which triangles meet at a vertex.
    mesh.computeNormals();
    return mesh;
}

template <class T>
std::vector<Vector<T>> normals(const TriMesh<T>& m)
{
    std::vector<Vector<T>> out;
    for (int i = 0; i < m.getNumNormals(); ++i) out.push_back(m.getNormal(static_cast<unsigned int>(i)));
    return out;
}

} // namespace

TYPED_TEST(TriMeshPainterGLTest, SurfaceMeshAndVertices)
{
    using T = TypeParam;
    TriMesh<T> mesh = fan<T>();
    TriMeshPainterGL<T> painter;
    EXPECT_EQ(painter.getAttributes().getDisplayMode(), DisplaySurface);
    painter.setShape(mesh);
    const std::vector<Primitive> surface = capture([&] { painter.glDraw(); });
    ASSERT_EQ(tokens(surface), "T3T3T3");
    // Repeats the index table of the fan; both the order of the triangles and the order of corners
    // within each must survive drawing.
    const unsigned int order[3][3] = {{0, 1, 2}, {1, 3, 2}, {1, 4, 3}};
    for (int t = 0; t < 3; ++t)
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(near(surface[t].vertices[k], corners[order[t][k]])) << t << k;

    // Edges A-B, B-C, A-C of every triangle; the shared edges twice.
    painter.setAttributes(withMode(painter, DisplayMesh));
    const std::vector<Primitive> edges = capture([&] { painter.glDraw(); });
    // Three triangles with three edges each give nine segments, although the fan has only seven
    // distinct edges.
    ASSERT_EQ(tokens(edges), "LLLLLLLLL");
    for (int t = 0; t < 3; ++t) {
        const unsigned int* c = order[t];
        const unsigned int pairs[3][2] = {{c[0], c[1]}, {c[1], c[2]}, {c[0], c[2]}};
        for (int e = 0; e < 3; ++e) {
            // Segment 3t + e is edge e of triangle t. For t = 1 and e = 2 that is segment 5, which
            // joins corners 1 and 2.
            EXPECT_TRUE(near(edges[3 * t + e].vertices[0], corners[pairs[e][0]]));
            EXPECT_TRUE(near(edges[3 * t + e].vertices[1], corners[pairs[e][1]]));
        }
    }
    // These four modes give the same result, one point per vertex; only the surface and mesh modes
    // use the triangles.
    for (const DisplayModeGL mode : {DisplayNone, DisplaySymbol, DisplayCurve, DisplaySymbolCurve}) {
        painter.setAttributes(withMode(painter, mode));
        EXPECT_EQ(tokens(capture([&] { painter.glDraw(); })), "PPPPP") << mode;
    }

    // Two vertices but no triangles, so the modes that draw triangles have nothing to send.
    TriMesh<T> empty(3, 2, 0, 0);
    painter.setShape(empty);
    for (const DisplayModeGL mode : {DisplaySurface, DisplayMesh}) {
        painter.setAttributes(withMode(painter, mode));
        EXPECT_TRUE(capture([&] { painter.glDraw(); }).empty()) << mode;
    }
}

TYPED_TEST(TriMeshPainterGLTest, SurfaceSendsTheStoredNormals)
{
    using T = TypeParam;
    TriMesh<T> mesh = fan<T>();
    for (int i = 0; i < 5; ++i) mesh.setNormal(i, vec<T>(0, 0, 1));
    // A unit vector, since 0.36 + 0.64 = 1, so its z component of 0.8 can be read directly as
    // brightness.
    mesh.setNormal(1, vec<T>(0.6, 0, 0.8));
    TriMeshPainterGL<T> painter;
    painter.setShape(mesh);
    // Lit by a white light along +z with a white diffuse material: the colour is n.z.
    const GLfloat white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1}, direction[4] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    // Without ambient light the diffuse term alone decides the colour; the initial ambient light
    // would brighten every vertex.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const auto lit = captureColored([&] { painter.glDraw(); });
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    // OpenGL's initial ambient light, put back after the test replaced it with black.
    const GLfloat grey[4] = {0.2f, 0.2f, 0.2f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, grey);
    ASSERT_EQ(lit.size(), 3u);
    // Vertex 1 belongs to all three triangles and must come out at 0.8 in each; the other vertices
    // keep the normal (0, 0, 1) and full brightness.
    for (const auto& triangle : lit)
        for (const auto& v : triangle) EXPECT_NEAR(v.color[0], near(v.position, corners[1]) ? 0.8f : 1.0f, 1e-3);
}

TYPED_TEST(TriMeshPainterGLTest, SmoothingFollowsTheAttribute)
{
    using T = TypeParam;
    TriMesh<T> mesh = fan<T>();
    // A second, identical mesh that no painter touches. It is smoothed directly later on to supply
    // the expected normals.
    TriMesh<T> reference = fan<T>();
    const std::vector<Vector<T>> plain = normals(reference);
    TriMeshPainterGL<T> painter;
    ShapePainterAttributesGL a = painter.getAttributes();
    a.setSmoothing(3);
    // Before any shape: nothing happens.
    painter.setAttributes(a);
    // Setting the shape does not apply the smoothing of 3 that the painter already holds; the
    // normals stay plain.
    painter.setShape(mesh);
    EXPECT_EQ(normals(mesh), plain);

    ShapePainterAttributesGL none = painter.getAttributes();
    // Drops the smoothing attribute, and the display mode with it, which is then set again.
    none.clear();
    none.setDisplayMode(DisplaySurface);
    painter.setAttributes(none);  // 3 -> unset: plain normals again
    EXPECT_EQ(normals(mesh), plain);
    painter.setAttributes(a);  // unset -> 3
    reference.smoothNormals(3);
    const std::vector<Vector<T>> smoothed = normals(reference);
    // Makes sure that smoothing alters this mesh at all; otherwise the comparison that follows
    // would prove nothing.
    EXPECT_NE(smoothed, plain);
    EXPECT_EQ(normals(mesh), smoothed);
    // 3 again: the mesh is left alone (a mark survives).
    mesh.setNormal(0, vec<T>(1, 0, 0));
    // Smoothing again would overwrite the marked normal, so its survival shows that an unchanged
    // value triggers no work.
    painter.setAttributes(a);
    EXPECT_EQ(mesh.getNormal(0), vec<T>(1, 0, 0));
    // Unset: smoothNormals(-1), the plain normals come back.
    painter.setAttributes(none);
    EXPECT_EQ(normals(mesh), plain);
}

TYPED_TEST(TriMeshPainterGLTest, OpacityAndVertexColours)
{
    using T = TypeParam;
    TriMesh<T> mesh = fan<T>();
    TriMeshPainterGL<T> painter;
    painter.setShape(mesh);
    EXPECT_TRUE(painter.isOpaque());
    ShapePainterAttributesGL a = painter.getAttributes();
    // A transparency of 255 counts as opaque just as a set left at its defaults does; 100 does
    // not.
    a.setTransparency(255);
    painter.setAttributes(a);
    EXPECT_TRUE(painter.isOpaque());
    a.setTransparency(100);
    painter.setAttributes(a);
    EXPECT_FALSE(painter.isOpaque());

    TriMesh<int>* colors = new TriMesh<int>(3, 5, 0, 0);
    for (int i = 0; i < 5; ++i) {
        Vector<int> c(3);
        // Gives each vertex its own colour within 0..255; vertex 4 gets (160, 95, 7).
        c[0] = 40 * i, c[1] = 255 - 40 * i, c[2] = 7;
        colors->vertex(i) = c;
    }
    // Attached after setShape, so the painter has to look up the colours when it draws.
    mesh.setVertexColors(colors);
    for (const auto& triangle : captureColored([&] { painter.glDraw(); }))
        for (const auto& v : triangle) {
            // Finds the vertex index from the captured position. A result of 5 means that no
            // corner matched, which the next check rejects before i is used.
            int i = 0;
            while (i < 5 && !near(v.position, corners[static_cast<std::size_t>(i)])) ++i;
            ASSERT_LT(i, 5);
            EXPECT_NEAR(v.color[0], 40 * i / 255.0f, 1e-5);
            EXPECT_NEAR(v.color[1], (255 - 40 * i) / 255.0f, 1e-5);
            // Red and green come from the vertex colours, while the alpha comes from the painter's
            // transparency of 100.
            EXPECT_NEAR(v.color[3], 100 / 255.0f, 1e-5);
        }
}

TYPED_TEST(TriMeshPainterGLTest, OtherShapesAreRefused)
{
    using T = TypeParam;
    TriMesh<T> mesh = fan<T>();
    TriMeshPainterGL<T> painter;
    painter.setShape(mesh);
    const QuadMesh<T> quads(3, 2, 3, 0, 0, false);
    const Curve<T> curve(3, 3, 0, 0, false);
    const Vertices<T> points(3, 3, 0, 0);
    // The list type is spelled out because the three pointers have different types, from which no
    // common element type could be deduced.
    for (const Shape<T>* shape : std::initializer_list<const Shape<T>*>{&quads, &curve, &points}) {
        try {
            painter.setShape(*shape);
            ADD_FAILURE() << "accepted";
        } catch (const TypeError& e) {
            EXPECT_EQ(e.getWhere(), "void TriMeshPainterGL<T>::setShape(...)");
            EXPECT_EQ(e.getWhat(), "Non TriMesh shape passed as function argument");
        }
        // A refused shape leaves the painter with the mesh it had before.
        EXPECT_EQ(painter.getShape(), &mesh);
    }
}

}  // namespace trimeshpaintergl_test
