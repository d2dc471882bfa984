#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "foundation/exception.h"
#include "geometry/quadmesh.h"
#include "stack/stackexporter.h"
#include "stack/stackreconstruction.h"
#include "tests/common/errors.h"
#include "tests/common/tempdir.h"
#include "tests/stack/stackfixture.h"

using namespace stackfixture;
namespace fs = std::filesystem;

namespace {

const char* const exportWhere = "void StackExporter::export2AsciiSTL(...)";

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int countLines(const std::string& text, const std::string& start)
{
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0) ++n;
    return n;
}

std::set<std::string> listing(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// A circle of radius r pixels around the image centre, n points, counter-clockwise
// on the screen.
Points circle(int r, int n)
{
    Points p;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * 3.141592653589793 * k / n;
        p.emplace_back(256 + static_cast<int>(std::lround(r * std::cos(a))),
                       256 - static_cast<int>(std::lround(r * std::sin(a))));
    }
    return p;
}

class StackExporterTest : public testing::Test
{
protected:
    StackExporterTest()
    {
        stack.setName("stack1");
        for (int i = 0; i < 3; ++i) slices[i] = addSliceAt(stack, 2.0f * static_cast<float>(i));
    }

    Model* contourModel(const std::string& name, MPrimitive geometry, int levels = 3)
    {
        Model* m = addModel(stack, name, geometry);
        m->getProperties().setQuadMeshHeight(50);
        m->getProperties().setQuadMeshWidth(30);
        for (int i = 0; i < levels; ++i) addItem(m, slices[i], circle(40 + 10 * i, 24));
        return m;
    }

    std::string path(const std::string& name) const { return dir.file(name); }

    Stack stack;
    StackSlice* slices[3];
    TempDir dir;
    StackExporter exporter;
};

} // namespace

TEST_F(StackExporterTest, ClosedAndOpenModelsFacetCounts)
{
    contourModel("cells", Polygon);
    contourModel("lines", Polyline);
    exporter.export2AsciiSTL(stack, dir.path().string(), false);
    EXPECT_EQ(listing(dir.path()),
              (std::set<std::string>{"stack1-cells.qm", "stack1-cells.stl", "stack1-lines.qm", "stack1-lines.stl"}));
    const std::string closed = contents(path("stack1-cells.stl"));
    EXPECT_EQ(closed.rfind("solid cells\n", 0), 0u);
    EXPECT_EQ(countLines(closed, "  facet normal "), 2 * 30 * 49);
    EXPECT_EQ(countLines(closed, "      vertex "), 3 * 2 * 30 * 49);
    EXPECT_EQ(closed.substr(closed.size() - 15), "endsolid cells\n");
    const std::string open = contents(path("stack1-lines.stl"));
    EXPECT_EQ(countLines(open, "  facet normal "), 2 * 29 * 49);

    QuadMesh<float> mesh(path("stack1-cells.qm"));
    EXPECT_EQ(mesh.getHeight(), 50);
    EXPECT_EQ(mesh.getWidth(), 30);
    EXPECT_FALSE(mesh.isOpen());
    QuadMesh<float> strip(path("stack1-lines.qm"));
    EXPECT_TRUE(strip.isOpen());
}
