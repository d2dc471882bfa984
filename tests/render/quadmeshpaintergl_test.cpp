/*
 * Tests QuadMeshPainterGL on small cylinders and one bent sheet whose normals, triangles and lines
 * can be worked out by hand. cylinder() builds the meshes, NormalsPainter gives access to the
 * normals computed for the shape set last, and capture() or captureColored() returns what glDraw()
 * emits. The expected counts follow from n levels of w vertices: n - 1 bands, each a strip of 2w
 * triangles when closed and 2w - 2 when open. The painter keeps the address of its mesh, so a mesh
 * has to stay alive while it is drawn, and a changed mesh is passed to setShape() again.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "geometry/trimesh.h"
#include "geometry/vertices.h"
#include "render/quadmeshpaintergl.h"
#include "rendertest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace quadmeshpaintergl_test {

using namespace rendertest;

namespace {

// Exposes the vertex normals.
template <class T>
class NormalsPainter : public QuadMeshPainterGL<T>
{
public:
    Vector<T> normal(int level, int column) const
    {
        // The base class depends on T, so normalMesh() is found only through this->.
        const VertexStack<T>& m = this->normalMesh();
        return m[level].vertex(column);
    }
};

template <class T>
class QuadMeshPainterGLTest : public RenderTest
{
};

using Types = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(QuadMeshPainterGLTest, Types);

// n levels of w vertices on the circle of radius 2 about the z axis, counter-
// clockwise seen from +z, level l at z = l.
template <class T>
QuadMesh<T> cylinder(int n, int w, bool open)
{
    QuadMesh<T> mesh(3, n, w, 0, 0, open);
    const double pi = std::acos(-1.0);
    // A reference to the base class: writing through levels fills mesh itself.
    VertexStack<T>& levels = mesh;
    for (int l = 0; l < n; ++l)
        for (int j = 0; j < w; ++j) {
            // Column w would fall on column 0 and is not stored. With w = 8, column 2 is at pi /
            // 2, the point (0, 2, l). Whether the gap between the last and the first column is
            // bridged depends on open.
            const double a = 2 * pi * j / w;
            levels[l].vertex(j) = vec<T>(2 * std::cos(a), 2 * std::sin(a), l);
        }
    return mesh;
}

} // namespace

// On radius 2 the inward unit normal is the negated horizontal position halved: vertex (2, 0, l)
// must give (-1, 0, 0). The first and last levels, with a band on one side only, must give the
// same.
TYPED_TEST(QuadMeshPainterGLTest, ClosedCylinderNormalsPointToTheAxis)
{
    using T = TypeParam;
    const int n = 4, w = 8;
    const QuadMesh<T> mesh = cylinder<T>(n, w, false);
    NormalsPainter<T> painter;
    EXPECT_EQ(painter.getAttributes().getDisplayMode(), DisplaySurface);
    painter.setShape(mesh);
    const VertexStack<T>& levels = mesh;
    for (int l = 0; l < n; ++l)
        for (int j = 0; j < w; ++j) {
            const Vector<T> v = levels[l].vertex(j);
            const Vector<T> nn = painter.normal(l, j);
            // Unit, horizontal, towards the axis: n = -(x, y, 0) / 2.
            EXPECT_NEAR(double(nn[0]), -double(v[0]) / 2, 1e-5) << l << ',' << j;
            EXPECT_NEAR(double(nn[1]), -double(v[1]) / 2, 1e-5) << l << ',' << j;
            EXPECT_NEAR(double(nn[2]), 0.0, 1e-6) << l << ',' << j;
        }
}

// Guards against normals kept from an earlier setShape(), first for the same mesh object with
// moved vertices, then for a mesh of another size.
TYPED_TEST(QuadMeshPainterGLTest, NormalsFollowTheMeshSetLast)
{
    using T = TypeParam;
    QuadMesh<T> mesh = cylinder<T>(3, 8, false);
    NormalsPainter<T> painter;
    painter.setShape(mesh);
    // Two bands of 2 * 8 triangles, 32 in all.
    EXPECT_EQ(capture([&] { painter.glDraw(); }).size(), 2u * 2 * 8);
    EXPECT_NEAR(double(painter.normal(1, 0)[0]), -1.0, 1e-5);

    // The same mesh turned about the x axis, (x, y, z) -> (x, -z, y): the axis is
    // now y and the normals -(x, 0, z) / 2.
    VertexStack<T>& levels = mesh;
    for (int l = 0; l < 3; ++l)
        for (int j = 0; j < 8; ++j) {
            Vector<T>& v = levels[l].vertex(j);
            // The right side is built completely from the old coordinates before it is assigned,
            // so v can be overwritten in place.
            v = vec<T>(double(v[0]), -double(v[2]), double(v[1]));
        }
    // The address is the same as before; a painter that compared addresses alone would keep the
    // old normals and fail below.
    painter.setShape(mesh);
    EXPECT_EQ(capture([&] { painter.glDraw(); }).size(), 2u * 2 * 8);
    for (int l = 0; l < 3; ++l)
        for (int j = 0; j < 8; ++j) {
            const Vector<T>& v = levels[l].vertex(j);
            const Vector<T> nn = painter.normal(l, j);
            EXPECT_NEAR(double(nn[0]), -double(v[0]) / 2, 1e-5) << l << ',' << j;
            EXPECT_NEAR(double(nn[1]), 0.0, 1e-6) << l << ',' << j;
            EXPECT_NEAR(double(nn[2]), -double(v[2]) / 2, 1e-5) << l << ',' << j;
        }

    // Another mesh of other levels and width: its own normals, all of its strips.
    const QuadMesh<T> other = cylinder<T>(4, 5, false);
    painter.setShape(other);
    EXPECT_EQ(capture([&] { painter.glDraw(); }).size(), 3u * 2 * 5);
    const VertexStack<T>& otherLevels = other;
    // Level 3 does not exist in the previous mesh of three levels, so this normal can only come
    // from the new one.
    EXPECT_NEAR(double(painter.normal(3, 4)[0]), -double(otherLevels[3].vertex(4)[0]) / 2, 1e-5);
    EXPECT_NEAR(double(painter.normal(3, 4)[1]), -double(otherLevels[3].vertex(4)[1]) / 2, 1e-5);
}

TYPED_TEST(QuadMeshPainterGLTest, OpenMeshCornerNormalIsQuadOne)
{
    using T = TypeParam;
    // A bent open sheet: the two triangles of quad 1 of band 0 differ in plane.
    QuadMesh<T> mesh(3, 2, 3, 0, 0, true);
    VertexStack<T>& levels = mesh;
    // Raising one corner of the first quad to z = 0.5 bends it along the diagonal from L01 to L10.
    // Column 2 takes no part in the expected normal at (0, 0).
    levels[0].vertex(0) = vec<T>(0, 0, 0), levels[0].vertex(1) = vec<T>(1, 0, 0), levels[0].vertex(2) = vec<T>(2, 0, 1);
    levels[1].vertex(0) = vec<T>(0, 1, 0.5), levels[1].vertex(1) = vec<T>(1, 1, 0), levels[1].vertex(2) = vec<T>(2, 1, 0);
    NormalsPainter<T> painter;
    painter.setShape(mesh);
    // Minus the unit normals of (L00, L01, L10) and (L01, L11, L10), summed, normalised.
    auto unit = [](double x, double y, double z) {
        const double l = std::sqrt(x * x + y * y + z * z);
        return std::array<double, 3>{x / l, y / l, z / l};
    };
    // Unit normal of (q - p) x (s - q); the order of the points sets its sign.
    auto cross = [&](std::array<double, 3> p, std::array<double, 3> q, std::array<double, 3> s) {
        const double u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]}, v[3] = {s[0] - q[0], s[1] - q[1], s[2] - q[2]};
        return unit(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]);
    };
    const auto t1 = cross({0, 0, 0}, {1, 0, 0}, {0, 1, 0.5});
    const auto t2 = cross({1, 0, 0}, {1, 1, 0}, {0, 1, 0.5});
    // The unit normals are about (0, -0.447, 0.894) and (0.447, 0, 0.894); their negated sum,
    // normalised, is about (-0.236, 0.236, -0.943).
    const auto want = unit(-t1[0] - t2[0], -t1[1] - t2[1], -t1[2] - t2[2]);
    const Vector<T> got = painter.normal(0, 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(double(got[k]), want[k], 1e-6) << k;
}

// Compares each triangle with the vertex sequence of its strip, so the order of bands and columns
// is tested along with the number of triangles.
TYPED_TEST(QuadMeshPainterGLTest, StripsClosedAndOpen)
{
    using T = TypeParam;
    const int n = 3, w = 6;
    for (const bool open : {false, true}) {
        const QuadMesh<T> mesh = cylinder<T>(n, w, open);
        QuadMeshPainterGL<T> painter;
        painter.setShape(mesh);
        const std::vector<Primitive> got = capture([&] { painter.glDraw(); });
        // A strip of k vertices is k - 2 triangles: 2w + 2 closed, 2w open.
        const std::size_t perStrip = open ? 2 * w - 2 : 2 * w;
        ASSERT_EQ(got.size(), (n - 1) * perStrip) << open;
        const VertexStack<T>& levels = mesh;
        auto at = [&](int l, int j) {
            // The modulo takes column w of a closed strip back to column 0.
            const Vector<T>& v = levels[l].vertex(j % w);
            return Point{float(v[0]), float(v[1]), float(v[2])};
        };
        for (int i = 1; i < n; ++i) {
            // The strip's sequence: (i-1, 0), (i, 0), (i-1, 1), (i, 1), ...
            std::vector<Point> strip;
            for (int j = 0; j < (open ? w : w + 1); ++j) strip.push_back(at(i - 1, j)), strip.push_back(at(i, j));
            for (std::size_t t = 0; t < perStrip; ++t) {
                // Strips follow one another band by band, so band i starts at (i - 1) * perStrip.
                const Primitive& p = got[(i - 1) * perStrip + t];
                ASSERT_EQ(p.vertices.size(), 3u);
                // Triangle t holds strip vertices t, t+1, t+2 (odd ones swapped).
                for (std::size_t k = 0; k < 3; ++k) {
                    // Corners are looked up in any order, because the swap in odd triangles
                    // changes their positions within the primitive.
                    bool found = false;
                    for (const Point& v : p.vertices) found = found || near(v, strip[t + k]);
                    EXPECT_TRUE(found) << i << ' ' << t << ' ' << k;
                }
            }
        }
    }
}

// A cap is drawn when the mesh has caps, the attribute for that end is set, and its value is true.
// The cases drop these conditions in turn, and each end is switched without the other.
TYPED_TEST(QuadMeshPainterGLTest, CapsUnderTheirThreeConditions)
{
    using T = TypeParam;
    const int n = 3, w = 6;
    QuadMesh<T> capped = cylinder<T>(n, w, false);
    capped.buildCaps();
    ASSERT_TRUE(capped.hasBeginCap());
    ASSERT_TRUE(capped.hasEndCap());
    QuadMesh<T> bare = cylinder<T>(n, w, false);
    // For n = 3 and w = 6 the body has 24 triangles and a cap 108, so both caps together make 240.
    const std::size_t body = (n - 1) * 2 * w;
    const std::size_t cap = 9 * 2 * w;
    const struct {
        int beginFlag, endFlag;  // -1 absent, 0 false, 1 true
        bool caps;
        std::size_t triangles;
    } cases[] = {
        {-1, -1, true, body}, {0, 0, true, body},       {1, -1, true, body + cap}, {-1, 1, true, body + cap},
        {1, 1, true, body + 2 * cap}, {1, 1, false, body}, {1, 0, true, body + cap},
    };
    for (const auto& c : cases) {
        // A new painter per case, so that a flag set in one case cannot stand in for an absent one
        // in the next.
        QuadMeshPainterGL<T> painter;
        ShapePainterAttributesGL a = painter.getAttributes();
        // For -1 the setter is not called at all, which leaves the attribute as the painter's
        // defaults have it.
        if (c.beginFlag >= 0) a.setBeginCapFlag(c.beginFlag == 1);
        if (c.endFlag >= 0) a.setEndCapFlag(c.endFlag == 1);
        painter.setAttributes(a);
        // Both operands are lvalues of the same type, so setShape() receives one of the two meshes
        // itself and no temporary that would be gone before glDraw().
        painter.setShape(c.caps ? capped : bare);
        EXPECT_EQ(capture([&] { painter.glDraw(); }).size(), c.triangles) << c.beginFlag << ' ' << c.endFlag << ' ' << c.caps;
    }
}

TYPED_TEST(QuadMeshPainterGLTest, MeshLinesAndOtherModes)
{
    using T = TypeParam;
    const int n = 3, w = 4;
    const QuadMesh<T> mesh = cylinder<T>(n, w, false);
    QuadMeshPainterGL<T> painter;
    painter.setShape(mesh);
    painter.setAttributes(withMode(painter, DisplayMesh));
    // n loops of w segments, then w columns of n - 1 segments.
    const std::vector<Primitive> lines = capture([&] { painter.glDraw(); });
    // 3 * 4 loop segments and 4 * 2 column segments, 20 in all.
    EXPECT_EQ(tokens(lines), std::string(n * w + w * (n - 1), 'L'));
    // Index n * w is the first segment after the loops: column 0 from level 0 to level 1.
    EXPECT_TRUE(near(lines[n * w].vertices[0], {2, 0, 0}));
    EXPECT_TRUE(near(lines[n * w].vertices[1], {2, 0, 1}));
    painter.setAttributes(withMode(painter, DisplayCurve));
    EXPECT_EQ(tokens(capture([&] { painter.glDraw(); })), std::string(n * w, 'L'));
    painter.setAttributes(withMode(painter, DisplaySymbol));
    EXPECT_EQ(tokens(capture([&] { painter.glDraw(); })), std::string(n * w, 'P'));

    // One level: zero normals, no strip; its loop and w one-vertex columns.
    const QuadMesh<T> flat = cylinder<T>(1, w, false);
    NormalsPainter<T> one;
    one.setShape(flat);
    for (int j = 0; j < w; ++j) EXPECT_EQ(one.normal(0, j), vec<T>(0, 0, 0));
    EXPECT_TRUE(capture([&] { one.glDraw(); }).empty());
    one.setAttributes(withMode(one, DisplayMesh));
    // A column of one vertex has no segment, so the four segments of the loop are all that
    // remains.
    EXPECT_EQ(tokens(capture([&] { one.glDraw(); })), std::string(w, 'L'));

    const QuadMesh<T> empty;
    // Back to surface mode, so that the empty mesh goes through the drawing of strips.
    one.setAttributes(withMode(one, DisplaySurface));
    one.setShape(empty);
    EXPECT_TRUE(capture([&] { one.glDraw(); }).empty());
}

// The transparency value acts as alpha on a scale to 255: 255 is opaque and anything tried below
// it is not.
TYPED_TEST(QuadMeshPainterGLTest, OpacityAndColours)
{
    using T = TypeParam;
    QuadMesh<T> mesh = cylinder<T>(2, 4, false);
    QuadMeshPainterGL<T> painter;
    painter.setShape(mesh);
    EXPECT_TRUE(painter.isOpaque());
    ShapePainterAttributesGL a = painter.getAttributes();
    a.setTransparency(255);
    painter.setAttributes(a);
    EXPECT_TRUE(painter.isOpaque());
    a.setTransparency(254.5f);
    a.setColor(rgb(10, 20, 30));
    painter.setAttributes(a);
    EXPECT_FALSE(painter.isOpaque());
    for (const auto& triangle : captureColored([&] { painter.glDraw(); }))
        for (const auto& v : triangle) {
            EXPECT_NEAR(v.color[0], 10 / 255.0f, 1e-5);
            // 254.5 arrives as 254 / 255: the fraction is lost, although isOpaque() has already
            // told the value from 255.
            EXPECT_NEAR(v.color[3], 254 / 255.0f, 1e-5);
        }

    // Vertex colours: each vertex its own, with the attributes' alpha.
    QuadMesh<int>* colors = new QuadMesh<int>(3, 2, 4, 0, 0, false);
    VertexStack<int>& c = *colors;
    for (int l = 0; l < 2; ++l)
        for (int j = 0; j < 4; ++j) {
            Vector<int> rgbValue(3);
            // Red tells the level and green the column: level 1, column 3 gets (50, 150, 255). A
            // colour taken from the wrong vertex therefore shows.
            rgbValue[0] = 50 * l, rgbValue[1] = 50 * j, rgbValue[2] = 255;
            c[l].vertex(j) = rgbValue;
        }
    mesh.setVertexColors(colors);
    // The attributes set above remain in force, so alpha is still expected at 254 / 255 while red
    // and green now come from the vertices.
    painter.setShape(mesh);
    const VertexStack<T>& levels = mesh;
    for (const auto& triangle : captureColored([&] { painter.glDraw(); }))
        for (const auto& v : triangle) {
            // Feedback does not say which mesh vertex it reports, so the vertex is found again by
            // its position. The eight positions are distinct, and -1 is left if none matches.
            int l = -1, j = -1;
            for (int ll = 0; ll < 2; ++ll)
                for (int jj = 0; jj < 4; ++jj) {
                    const Vector<T>& p = levels[ll].vertex(jj);
                    if (near(v.position, {float(p[0]), float(p[1]), float(p[2])})) l = ll, j = jj;
                }
            ASSERT_GE(l, 0);
            EXPECT_NEAR(v.color[0], 50 * l / 255.0f, 1e-5);
            EXPECT_NEAR(v.color[1], 50 * j / 255.0f, 1e-5);
            EXPECT_NEAR(v.color[3], 254 / 255.0f, 1e-5);
        }
}

// A refused shape must leave the painter as it was: getShape() still returns the first mesh, and
// that mesh can still be drawn.
TYPED_TEST(QuadMeshPainterGLTest, OtherShapesAreRefused)
{
    using T = TypeParam;
    const QuadMesh<T> mesh = cylinder<T>(2, 4, false);
    QuadMeshPainterGL<T> painter;
    painter.setShape(mesh);
    const TriMesh<T> triangles;
    const Curve<T> curve(3, 3, 0, 0, false);
    const Vertices<T> points(3, 3, 0, 0);
    // The list type is spelled out because the three pointers have different types, from which
    // none could be deduced.
    for (const Shape<T>* shape : std::initializer_list<const Shape<T>*>{&triangles, &curve, &points}) {
        try {
            painter.setShape(*shape);
            // Reached only if setShape() does not throw; it records the failure and lets the loop
            // go on to the next shape.
            ADD_FAILURE() << "accepted";
        } catch (const TypeError& e) {
            EXPECT_EQ(e.getWhere(), "void QuadMeshPainterGL<T>::setShape(...)");
            EXPECT_EQ(e.getWhat(), "Non QuadMesh shape passed as function argument");
        }
        EXPECT_EQ(painter.getShape(), &mesh);
    }
    // One closed band of four columns: 2 * 4 = 8 triangles.
    EXPECT_EQ(capture([&] { painter.glDraw(); }).size(), 8u);
}

}  // namespace quadmeshpaintergl_test
