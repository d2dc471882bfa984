#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/quadmesh.h"
#include "stack/modelmorphometry.h"
#include "stack/modelitem.h"
#include "stack/stackreconstruction.h"
#include "stack/stackexporter.h"
#include "tests/common/tempdir.h"
#include "tests/stack/stackfixture.h"
#include "tests/stack/stlcheck.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace stackexportersolid_test {

using namespace stackfixture;
namespace fs = std::filesystem;

namespace {

// n points on a circle of radius r pixels around the image centre, turning either way.
Points circle(int r, int n, bool counterClockwise)
{
    Points p;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * 3.141592653589793 * k / n * (counterClockwise ? 1 : -1);
        p.emplace_back(256 + static_cast<int>(std::lround(r * std::cos(a))),
                       256 - static_cast<int>(std::lround(r * std::sin(a))));
    }
    return p;
}

double measuredVolume(const Model& model)
{
    ModelMorphometry m;
    m.setModel(model);
    m.run();
    return m.getVolume();
}

const double pi = 3.141592653589793;

// A point at angle a (radians, anticlockwise on the screen) and radius r about the
// image centre.
std::pair<int, int> polar(double r, double a)
{
    return {256 + static_cast<int>(std::lround(r * std::cos(a))), 256 - static_cast<int>(std::lround(r * std::sin(a)))};
}

// A thick C: the ring between radii 30 and 60, open over the quarter turn about +x.
Points cShape()
{
    Points p;
    for (int k = 0; k <= 48; ++k) p.push_back(polar(60, pi / 4 + 1.5 * pi * k / 48));
    for (int k = 48; k >= 0; --k) p.push_back(polar(30, pi / 4 + 1.5 * pi * k / 48));
    return p;
}

// A U of bars 30 wide: straight sides, so that resampling puts points in rows.
Points uShape()
{
    return {{196, 196}, {226, 196}, {226, 286}, {286, 286}, {286, 196}, {316, 196}, {316, 316}, {196, 316}};
}

// A kidney: the limacon r = 40 + 30 cos a, dimpled at a = pi.
Points kidney()
{
    Points p;
    for (int k = 0; k < 96; ++k) {
        const double a = 2 * pi * k / 96;
        p.push_back(polar(40 + 30 * std::cos(a), a));
    }
    return p;
}

// Twice the signed area of a closed polygon in the plane.
double twiceArea(const std::vector<std::array<double, 2>>& p)
{
    double sum = 0;
    for (std::size_t k = 0; k < p.size(); ++k) {
        const auto& a = p[k];
        const auto& b = p[(k + 1) % p.size()];
        sum += a[0] * b[1] - a[1] * b[0];
    }
    return sum;
}

std::vector<std::array<double, 2>> ring(const Curve<float>& curve)
{
    std::vector<std::array<double, 2>> p;
    for (int j = 0; j < curve.getNumVertices(); ++j) p.push_back({curve.vertex(j)[0], curve.vertex(j)[1]});
    return p;
}

// The facets lying in the plane z, with twice their area seen from +z (positive
// when they face +z), summed as they are and in absolute value.
struct Cap {
    std::size_t facets = 0;
    std::size_t facingDown = 0;
    std::size_t facingUp = 0;
    double twiceSigned = 0;
    double twiceAbsolute = 0;
};

Cap capAt(const stlcheck::Solid& s, double z)
{
    Cap cap;
    for (const auto& t : s.triangles) {
        if (t[0][2] != z || t[1][2] != z || t[2][2] != z) continue;
        ++cap.facets;
        const double c = (t[1][0] - t[0][0]) * (t[2][1] - t[0][1]) - (t[1][1] - t[0][1]) * (t[2][0] - t[0][0]);
        if (c < 0) ++cap.facingDown;
        if (c > 0) ++cap.facingUp;
        cap.twiceSigned += c;
        cap.twiceAbsolute += std::abs(c);
    }
    return cap;
}

class StackExporterSolidTest : public testing::Test
{
protected:
    StackExporterSolidTest()
    {
        stack.setName("s");
        for (int i = 0; i < 4; ++i) slices[i] = addSliceAt(stack, 2.0f * static_cast<float>(i));
    }

    Model* model(const std::string& name, MPrimitive geometry, int height, int width)
    {
        Model* m = addModel(stack, name, geometry);
        m->getProperties().setQuadMeshHeight(static_cast<unsigned int>(height));
        m->getProperties().setQuadMeshWidth(static_cast<unsigned int>(width));
        return m;
    }

    stlcheck::Solid exported(const std::string& name) const { return stlcheck::read(dir.file("s-" + name + ".stl")); }

    Stack stack;
    StackSlice* slices[4];
    TempDir dir;
};

} // namespace

// Closed contours give a closed solid: every edge between two facets, run once each
// way, normals outward, and the volume the slabs of the contours measure.
TEST_F(StackExporterSolidTest, ClosedContoursGiveAClosedOutwardSolidOfTheMeasuredVolume)
{
    // Squares of side 2 at depths 0 and 2: with half a spacing beyond each end the
    // solid spans z -1 to 3, 4 x 4 = 16.
    Model* box = model("box", Polygon, 2, 4);
    for (int i = 0; i < 2; ++i) addItem(box, slices[i], {{255, 255}, {257, 255}, {257, 257}, {255, 257}});
    const struct {
        const char* name;
        bool counterClockwise;
        int levels;
    } tubes[] = {{"ccw", true, 3}, {"cw", false, 3}, {"long", true, 4}};
    for (const auto& t : tubes) {
        // Fine enough that the resampled polygons keep the contours' areas.
        Model* m = model(t.name, Polygon, 50, 60);
        for (int i = 0; i < t.levels; ++i) addItem(m, slices[i], circle(40 + 10 * i, 96, t.counterClockwise));
    }
    const auto passed = StackExporter().export2AsciiSTL(stack, dir.path().string(), false);
    EXPECT_TRUE(passed.empty());

    const stlcheck::Solid b = exported("box");
    ASSERT_TRUE(b.parsed);
    EXPECT_EQ(b.name, "box");
    EXPECT_NEAR(b.signedVolume, 16.0, 1e-4);
    EXPECT_NEAR(measuredVolume(*box), 16.0, 1e-9);
    for (const char* name : {"box", "ccw", "cw", "long"}) {
        SCOPED_TRACE(name);
        const stlcheck::Solid s = exported(name);
        ASSERT_TRUE(s.parsed);
        EXPECT_EQ(s.boundaryEdges, 0u);
        EXPECT_EQ(s.overusedEdges, 0u);
        EXPECT_EQ(s.sameWayEdges, 0u);
        EXPECT_EQ(s.normalsAgainst, 0u);
        const double measured = measuredVolume(*stack.getModel(stack.findModel(name)));
        ASSERT_GT(measured, 0);
        EXPECT_NEAR(s.signedVolume, measured, 0.01 * measured);
    }
    // A closed mesh of H curves of W points: 2 W facets between successive curves of
    // H + 2 (the end curves moved out by the walls), and W - 2 in each end's cap.
    EXPECT_EQ(exported("ccw").facets, 2u * 60 * (50 + 2 - 1) + 2 * (60 - 2));
    EXPECT_EQ(b.facets, 2u * 4 * (2 + 2 - 1) + 2 * (4 - 2));
}

TEST_F(StackExporterSolidTest, OpenContoursGiveAConsistentStripAndLeftOutModelsAreNamed)
{
    Model* lines = model("lines", Polyline, 50, 30);
    for (int i = 0; i < 3; ++i) addItem(lines, slices[i], circle(40 + 10 * i, 24, true));
    // Two contours on one slice, a model without contours, and points.
    Model* twice = model("twice", Polygon, 50, 30);
    addItem(twice, slices[0], circle(20, 12, true));
    addItem(twice, slices[0], circle(60, 12, true));
    addItem(twice, slices[1], circle(40, 12, true));
    model("empty", Polygon, 50, 30);
    Model* points = model("points", Polypoint, 50, 30);
    addItem(points, slices[0], {{3, 4}});
    const auto passed = StackExporter().export2AsciiSTL(stack, dir.path().string(), false);
    EXPECT_EQ(passed, (std::vector<StackExporter::LeftOut>{{"twice", "two contours at one depth"}, {"empty", "no contours"}}));
    for (const char* name : {"s-twice.stl", "s-twice.qm", "s-empty.stl", "s-points.stl"})
        EXPECT_FALSE(fs::exists(dir.file(name))) << name;

    // The strip's rim: W - 1 edges along each end curve, H - 1 along each side.
    const stlcheck::Solid s = exported("lines");
    ASSERT_TRUE(s.parsed);
    EXPECT_EQ(s.facets, 2u * 29 * 49);
    EXPECT_EQ(s.boundaryEdges, 2u * 29 + 2 * 49);
    EXPECT_EQ(s.overusedEdges, 0u);
    EXPECT_EQ(s.sameWayEdges, 0u);
    EXPECT_EQ(s.normalsAgainst, 0u);
}

// Every outline a user can draw gives a solid whose caps are its end contours cut
// into triangles: each cap facet faces out of the solid, the caps cover the end
// contours once, and the solid is closed and encloses the slabs of the contours.
TEST_F(StackExporterSolidTest, CapsCoverTheEndContoursOnceFacingOut)
{
    const struct {
        const char* name;
        Points outline;
    } shapes[] = {{"circle", circle(50, 96, true)}, {"c", cShape()}, {"u", uShape()}, {"kidney", kidney()}};
    for (const auto& shape : shapes) {
        Model* m = model(shape.name, Polygon, 20, 80);
        for (int i = 0; i < 3; ++i) addItem(m, slices[i], shape.outline);
    }
    // Turning either way on successive slices.
    Model* mixed = model("mixed", Polygon, 50, 60);
    for (int i = 0; i < 3; ++i) addItem(mixed, slices[i], circle(40 + 10 * i, 96, i != 1));
    ASSERT_TRUE(StackExporter().export2AsciiSTL(stack, dir.path().string(), false).empty());

    for (const char* name : {"circle", "c", "u", "kidney", "mixed"}) {
        SCOPED_TRACE(name);
        const stlcheck::Solid s = exported(name);
        ASSERT_TRUE(s.parsed);
        EXPECT_EQ(s.boundaryEdges, 0u);
        EXPECT_EQ(s.overusedEdges, 0u);
        EXPECT_EQ(s.sameWayEdges, 0u);
        EXPECT_EQ(s.normalsAgainst, 0u);
        const double measured = measuredVolume(*stack.getModel(stack.findModel(name)));
        EXPECT_NEAR(s.signedVolume, measured, 0.02 * measured);

        // Slices at 0, 2 and 4, the ends one beyond: the bottom faces -z, the top +z.
        const QuadMesh<float> mesh(dir.file(std::string("s-") + name + ".qm"));
        const Cap bottom = capAt(s, -1.0);
        const Cap top = capAt(s, 5.0);
        ASSERT_GT(bottom.facets, 0u);
        ASSERT_GT(top.facets, 0u);
        EXPECT_EQ(bottom.facingDown, bottom.facets);
        EXPECT_EQ(top.facingUp, top.facets);
        const double first = std::abs(twiceArea(ring(mesh[0])));
        const double last = std::abs(twiceArea(ring(mesh[mesh.getHeight() - 1])));
        EXPECT_NEAR(bottom.twiceAbsolute, first, 1e-4 * first);
        EXPECT_NEAR(-bottom.twiceSigned, first, 1e-4 * first);
        EXPECT_NEAR(top.twiceAbsolute, last, 1e-4 * last);
        EXPECT_NEAR(top.twiceSigned, last, 1e-4 * last);
    }
}

// Contours that turn different ways on successive slices join as if they all turned
// one way: no band of the surface twists, in the export as in the measurements.
TEST_F(StackExporterSolidTest, ContoursTurningEitherWayGiveAnUntwistedSurface)
{
    Model* mixed = model("mixed", Polygon, 50, 60);
    for (int i = 0; i < 3; ++i) addItem(mixed, slices[i], circle(40 + 10 * i, 96, i != 1));
    ASSERT_TRUE(StackExporter().export2AsciiSTL(stack, dir.path().string(), false).empty());

    // Frustums of radii 40, 50 and 60 two apart, and half a spacing of the end radii
    // beyond the ends: pi (40^2 + 60^2) + 2 pi / 3 (40^2 + 40 50 + 50^2 + 50^2 + 50 60 + 60^2).
    const double solid = pi * (1600 + 3600) + 2 * pi / 3 * (1600 + 2000 + 2500 + 2500 + 3000 + 3600);
    const stlcheck::Solid s = exported("mixed");
    ASSERT_TRUE(s.parsed);
    EXPECT_NEAR(s.signedVolume, solid, 0.01 * solid);
    // The slabs of the three circles: 2 pi (40^2 + 50^2 + 60^2).
    const double slabs = 2 * pi * (1600 + 2500 + 3600);
    EXPECT_NEAR(measuredVolume(*mixed), slabs, 0.01 * slabs);

    // Point j of every curve of the mesh lies at about the angle of point j of the
    // first curve.
    const QuadMesh<float> mesh(dir.file("s-mixed.qm"));
    for (int i = 1; i < mesh.getHeight(); ++i)
        for (int j = 0; j < mesh.getWidth(); ++j) {
            const Vector<float>& a = mesh[0].vertex(j);
            const Vector<float>& b = mesh[i].vertex(j);
            double d = std::atan2(b[1], b[0]) - std::atan2(a[1], a[0]);
            d = std::remainder(d, 2 * pi);
            ASSERT_LT(std::abs(d), 2 * pi / 60) << "curve " << i << " point " << j;
        }

    // The sides of two frustums of slant sqrt(10^2 + 2^2): pi (40 + 50 + 50 + 60) sqrt(104).
    ModelMorphometry m;
    m.setModel(*mixed);
    m.run();
    const double side = pi * 200 * std::sqrt(104.0);
    EXPECT_NEAR(m.getArea(), side, 0.01 * side);
}

// Models that cannot make a solid or a strip write nothing and are named, each with
// what keeps it out.
TEST_F(StackExporterSolidTest, ModelsThatCannotMakeASurfaceAreNamedAndNotWritten)
{
    const Points square = {{200, 200}, {300, 200}, {300, 300}, {200, 300}};
    const Points sBand = {{200, 200}, {320, 200}, {320, 260}, {220, 260}, {220, 270}, {320, 270},
                          {320, 280}, {200, 280}, {200, 250}, {300, 250}, {300, 210}, {200, 210}};
    const struct {
        const char* name;
        MPrimitive geometry;
        int height;
        int width;
        std::vector<Points> contours;
        const char* reason;
    } cases[] = {
        {"one contour", Polygon, 50, 30, {square}, "one contour"},
        {"one curve", Polygon, 1, 30, {square, square, square}, "quad mesh of 1 curve"},
        {"two points a curve", Polygon, 50, 2, {square, square}, "quad mesh of 2 points a curve"},
        {"two distinct points", Polygon, 50, 30, {square, {{250, 250}, {260, 250}, {250, 250}}},
         "contour of slice 2 has fewer than 3 distinct points"},
        {"crossing", Polygon, 50, 30, {{{200, 200}, {300, 300}, {300, 200}, {200, 300}}, square},
         "contour of slice 1 crosses itself"},
        {"flat", Polygon, 50, 30, {square, {{200, 200}, {250, 250}, {300, 300}}}, "contour of slice 2 encloses no area"},
        // An S-shaped band whose six points of equal spacing cut across its bends.
        {"crossing when resampled", Polygon, 50, 6, {square, sBand, square},
         "contour of slice 2 crosses itself at 6 points a curve"},
        {"open one contour", Polyline, 50, 30, {square}, "one contour"},
        {"open one curve", Polyline, 1, 30, {square, square}, "quad mesh of 1 curve"},
        {"open one point a curve", Polyline, 50, 1, {square, square}, "quad mesh of 1 point a curve"},
        {"open one distinct point", Polyline, 50, 30, {square, {{5, 5}, {5, 5}}},
         "contour of slice 2 has fewer than 2 distinct points"},
    };
    std::vector<StackExporter::LeftOut> expected;
    std::vector<std::string> names;
    for (const auto& c : cases) {
        Model* m = model(c.name, c.geometry, c.height, c.width);
        for (std::size_t i = 0; i < c.contours.size(); ++i) addItem(m, slices[i], c.contours[i]);
        names.push_back(c.name);
        expected.push_back({c.name, c.reason});
    }
    // The smallest meshes that do make a surface.
    Model* triangle = model("triangle", Polygon, 2, 3);
    Model* strip = model("strip", Polyline, 2, 2);
    for (int i = 0; i < 2; ++i) {
        addItem(triangle, slices[i], square);
        addItem(strip, slices[i], square);
    }
    EXPECT_EQ(StackExporter().export2AsciiSTL(stack, dir.path().string(), false), expected);
    for (const std::string& name : names) {
        EXPECT_FALSE(fs::exists(dir.file("s-" + name + ".stl"))) << name;
        EXPECT_FALSE(fs::exists(dir.file("s-" + name + ".qm"))) << name;
    }
    const stlcheck::Solid t = exported("triangle");
    ASSERT_TRUE(t.parsed);
    EXPECT_EQ(t.boundaryEdges + t.overusedEdges + t.sameWayEdges + t.normalsAgainst, 0u);
    EXPECT_GT(t.signedVolume, 0);
    const stlcheck::Solid st = exported("strip");
    ASSERT_TRUE(st.parsed);
    EXPECT_EQ(st.facets, 2u);
    EXPECT_EQ(st.overusedEdges + st.sameWayEdges, 0u);
}

// A contour that crosses itself between sound ones would make a side that passes
// through itself: the model is left out and the slice named, wherever the contour is;
// the same contours drawn as ellipses throughout are exported.
TEST_F(StackExporterSolidTest, AContourCrossingItselfAnywhereLeavesTheModelOut)
{
    auto ellipse = [](int a, int b) {
        Points p;
        for (int k = 0; k < 64; ++k)
            p.emplace_back(256 + static_cast<int>(std::lround(a * std::cos(2 * pi * k / 64))),
                           256 - static_cast<int>(std::lround(b * std::sin(2 * pi * k / 64))));
        return p;
    };
    Points eight;
    for (int k = 0; k < 64; ++k)
        eight.emplace_back(256 + static_cast<int>(std::lround(60 * std::sin(2 * pi * k / 64))),
                           256 - static_cast<int>(std::lround(30 * std::sin(4 * pi * k / 64))));
    Model* middle = model("middle", Polygon, 50, 60);
    Model* end = model("end", Polygon, 50, 60);
    Model* sound = model("sound", Polygon, 50, 60);
    for (int i = 0; i < 3; ++i) {
        addItem(middle, slices[i], i == 1 ? eight : ellipse(60, 30));
        addItem(end, slices[i + 1], i == 2 ? eight : ellipse(60, 30));
        addItem(sound, slices[i], ellipse(60, 30));
    }
    EXPECT_EQ(StackExporter().export2AsciiSTL(stack, dir.path().string(), false),
              (std::vector<StackExporter::LeftOut>{{"middle", "contour of slice 2 crosses itself"},
                                                   {"end", "contour of slice 4 crosses itself"}}));
    for (const char* name : {"s-middle.stl", "s-middle.qm", "s-end.stl", "s-end.qm"})
        EXPECT_FALSE(fs::exists(dir.file(name))) << name;
    const stlcheck::Solid s = exported("sound");
    ASSERT_TRUE(s.parsed);
    EXPECT_EQ(s.boundaryEdges + s.overusedEdges + s.sameWayEdges + s.normalsAgainst, 0u);
}

// An item's crossing is the reason the export gives for its model: a closed contour
// that crosses or touches itself as drawn, named by its slice; nothing for sound,
// open, flat or too small contours.
TEST_F(StackExporterSolidTest, AnItemCrossingItselfIsNamedAsTheExportNamesItsModel)
{
    const Points square = {{200, 200}, {300, 200}, {300, 300}, {200, 300}};
    const Points eight = {{200, 200}, {300, 300}, {300, 200}, {200, 300}};
    // Two triangles meeting at (250, 250), each point once but that one.
    const Points pinched = {{200, 200}, {250, 250}, {300, 200}, {300, 300}, {250, 250}, {200, 300}};
    // Drawn with a point repeated at once, which the export counts once.
    const Points repeated = {{200, 200}, {300, 200}, {300, 200}, {300, 300}, {200, 300}};
    const struct {
        const char* name;
        MPrimitive geometry;
        Points contours[2];
        const char* crossing[2];
    } cases[] = {
        {"eight", Polygon, {square, eight}, {"", "contour of slice 2 crosses itself"}},
        {"pinched", Polygon, {pinched, square}, {"contour of slice 1 crosses itself", ""}},
        {"repeated", Polygon, {repeated, square}, {"", ""}},
        {"open eight", Polyline, {square, eight}, {"", ""}},
        // Left out as enclosing no area, which is no crossing.
        {"flat", Polygon, {square, {{200, 200}, {250, 250}, {300, 300}}}, {"", ""}},
        {"two points", Polygon, {square, {{250, 250}, {260, 250}, {250, 250}}}, {"", ""}},
    };
    const StackReconstruction<float> reconstruction(stack);
    std::vector<StackExporter::LeftOut> crossing;
    for (const auto& c : cases) {
        Model* m = model(c.name, c.geometry, 50, 30);
        for (int i = 0; i < 2; ++i) {
            const ModelItem* item = addItem(m, slices[i], c.contours[i]);
            EXPECT_EQ(StackExporter::crossing(*item, reconstruction), c.crossing[i]) << c.name << " " << i;
            if (*c.crossing[i]) crossing.push_back({c.name, c.crossing[i]});
        }
    }
    std::vector<StackExporter::LeftOut> leftOut = StackExporter().export2AsciiSTL(stack, dir.path().string(), false);
    leftOut.erase(std::remove_if(leftOut.begin(), leftOut.end(),
                                 [](const StackExporter::LeftOut& m) {
                                     return m.reason.find("crosses itself") == std::string::npos;
                                 }),
                  leftOut.end());
    EXPECT_EQ(leftOut, crossing);
}

}  // namespace stackexportersolid_test
