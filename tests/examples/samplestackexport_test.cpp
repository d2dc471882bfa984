#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "examples/samplestack.h"
#include "stack/model.h"
#include "stack/modelmorphometry.h"
#include "stack/stack.h"
#include "stack/stackexporter.h"
#include "stack/stackreader.h"
#include "tests/common/tempdir.h"
#include "tests/stack/stlcheck.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace samplestackexport_test {

// The sample cell exported as STL: a closed solid with outward facets whose volume
// is the one its measurement gives.
TEST(SampleStackExportTest, TheCellIsAClosedOutwardSolidOfItsMeasuredVolume)
{
    TempDir dir;
    const std::string file = SampleStack::write(dir.file("sample"));
    Stack stack;
    StackReader reader;
    ASSERT_TRUE(reader.read(stack, file));
    const int index = stack.findModel(SampleStack::CellModel);
    ASSERT_GE(index, 0);
    const Model& cell = *stack.getModel(index);

    const auto passed = StackExporter().export2AsciiSTL(stack, dir.path().string(), false);
    EXPECT_TRUE(passed.empty());
    std::string name = dir.path().string() + "/";
    if (!stack.getName().empty()) name += stack.getName() + "-";
    const stlcheck::Solid solid = stlcheck::read(name + SampleStack::CellModel + ".stl");
    ASSERT_TRUE(solid.parsed);
    EXPECT_EQ(solid.name, SampleStack::CellModel);
    EXPECT_GT(solid.facets, 0u);
    EXPECT_EQ(solid.boundaryEdges, 0u);
    EXPECT_EQ(solid.overusedEdges, 0u);
    EXPECT_EQ(solid.sameWayEdges, 0u);
    EXPECT_EQ(solid.normalsAgainst, 0u);

    ModelMorphometry measures;
    measures.setModel(cell);
    measures.run();
    const double measured = measures.getVolume();
    ASSERT_GT(measured, 0);
    EXPECT_NEAR(solid.signedVolume, measured, 0.01 * measured);
}

}  // namespace samplestackexport_test
