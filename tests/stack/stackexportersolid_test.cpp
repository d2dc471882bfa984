#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stack/modelmorphometry.h"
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
    const std::vector<std::string> passed = StackExporter().export2AsciiSTL(stack, dir.path().string(), false);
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
    // A closed mesh of H curves of W points with ten-curve caps: 2 W facets between
    // successive curves of H + 20, and a fan of W at each end.
    EXPECT_EQ(exported("ccw").facets, 2u * 60 * (50 + 20 - 1) + 2 * 60);
    EXPECT_EQ(b.facets, 2u * 4 * (2 + 20 - 1) + 2 * 4);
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
    const std::vector<std::string> passed = StackExporter().export2AsciiSTL(stack, dir.path().string(), false);
    EXPECT_EQ(passed, (std::vector<std::string>{"twice", "empty"}));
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

}  // namespace stackexportersolid_test
