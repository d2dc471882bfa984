/*
 * Checks the export of a stack's contour models as a pair of files each, a quad mesh and an ASCII
 * STL solid. The fixture builds a stack of three slices with growing circles, and tests compare
 * facet counts, exact bytes and directory listings. A model's STL name is checked first, then its
 * mesh is written, then its solid, so a failure at one step decides which files exist afterwards.
 * Further tests cover existing targets, writes cut short, awkward names and models that make no
 * surface.
 */
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "foundation/exception.h"
#include "geometry/quadmesh.h"
#include "stack/stackexporter.h"
#include "stack/stackreconstruction.h"
#include "tests/common/errors.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/tempdir.h"
#include "tests/stack/stackfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace stackexporter_test {

using namespace stackfixture;
namespace fs = std::filesystem;

namespace {

// Both overloads, for a whole stack and for one model, report this same text.
const char* const exportWhere = "void StackExporter::export2AsciiSTL(...)";

// Binary mode keeps the bytes as they are for exact comparison. A file that cannot be opened gives
// an empty string.
std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The start includes the indentation, so "  facet normal " does not match a line indented
// otherwise.
int countLines(const std::string& text, const std::string& start)
{
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0) ++n;
    return n;
}

// A set makes the comparison independent of directory order, and any stray temporary file would
// show up as an extra name.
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
    // The sine is subtracted because image rows grow downwards. With r = 40 and n = 24, point 0 is
    // (296, 256) and point 6, a quarter turn on, is (256, 216).
    Points p;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * 3.141592653589793 * k / n;
        p.emplace_back(256 + static_cast<int>(std::lround(r * std::cos(a))),
                       256 - static_cast<int>(std::lround(r * std::sin(a))));
    }
    return p;
}

// Sets up three slices at depths 0, 2 and 4. The stack's name becomes the prefix of the exported
// files, as in stack1-cells.stl.
class StackExporterTest : public testing::Test
{
protected:
    StackExporterTest()
    {
        stack.setName("stack1");
        for (int i = 0; i < 3; ++i) slices[i] = addSliceAt(stack, 2.0f * static_cast<float>(i));
    }

    // Circles of radius 40, 50 and 60 on successive slices, to be resampled to a mesh 50 high and
    // 30 wide. There are three slices, so levels must not exceed 3.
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
    // The side, a wall at each end, and each end curve cut into 30 - 2 triangles.
    EXPECT_EQ(countLines(closed, "  facet normal "), 2 * 30 * 51 + 2 * 28);
    EXPECT_EQ(countLines(closed, "      vertex "), 3 * (2 * 30 * 51 + 2 * 28));
    EXPECT_EQ(closed.substr(closed.size() - 15), "endsolid cells\n");
    const std::string open = contents(path("stack1-lines.stl"));
    // An open strip has neither end walls nor a seam joining its last column to the first: 29
    // quads across, 49 bands, two triangles each, 2842 facets. The closed model has 3060 + 56 =
    // 3116.
    EXPECT_EQ(countLines(open, "  facet normal "), 2 * 29 * 49);

    QuadMesh<float> mesh(path("stack1-cells.qm"));
    EXPECT_EQ(mesh.getHeight(), 50);
    EXPECT_EQ(mesh.getWidth(), 30);
    EXPECT_FALSE(mesh.isOpen());
    QuadMesh<float> strip(path("stack1-lines.qm"));
    EXPECT_TRUE(strip.isOpen());
}

TEST_F(StackExporterTest, SmallModelByteExact)
{
    // Two open square paths around the centre, at depths 0 and 2, one quad per side.
    Model* m = addModel(stack, "box", Polyline);
    // Two rows of four points leave one band of three quads, hence six facets.
    m->getProperties().setQuadMeshHeight(2);
    m->getProperties().setQuadMeshWidth(4);
    addItem(m, slices[0], {{255, 255}, {257, 255}, {257, 257}, {255, 257}});
    addItem(m, slices[1], {{255, 255}, {257, 255}, {257, 257}, {255, 257}});
    exporter.export2AsciiSTL(stack, dir.path().string(), false);
    // Reconstructed corners (-1, 1), (1, 1), (1, -1), (-1, -1) at z 0 and 2: each side
    // quad cut into two triangles; normals (b - a) x (c - b), zeros signed as the
    // products give them.
    auto facet = [](const char* normal, const char* a, const char* b, const char* c) {
        return std::string("  facet normal ") + normal + "\n    outer loop\n      vertex " + a + "\n      vertex " + b +
               "\n      vertex " + c + "\n    endloop\n  endfacet\n";
    };
    // For the first facet, b - a = (2, 0, 0) and c - b = (-2, 0, 2); their cross product (0, -4,
    // 0) has unit length as 0 -1 0. Since -0 prints differently from 0, computing the same
    // products in another order can fail this comparison.
    const std::string expected = "solid box\n" + facet("0 -1 0", "-1 1 0", "1 1 0", "-1 1 2") +
                                 facet("0 -1 0", "-1 1 2", "1 1 0", "1 1 2") +
                                 facet("-1 0 0", "1 1 0", "1 -1 0", "1 1 2") +
                                 facet("-1 -0 0", "1 1 2", "1 -1 0", "1 -1 2") +
                                 facet("0 1 -0", "1 -1 0", "-1 -1 0", "1 -1 2") +
                                 facet("0 1 -0", "1 -1 2", "-1 -1 0", "-1 -1 2") + "endsolid box\n";
    EXPECT_EQ(contents(path("stack1-box.stl")), expected);
}

TEST_F(StackExporterTest, RefusalsNameTheFile)
{
    contourModel("a", Polygon);
    contourModel("b", Polygon);
    const std::string stlA = path("stack1-a.stl");
    { std::ofstream(stlA) << "old"; }
    // The old STL file must stop the model before its mesh is written, so the refusal leaves no
    // half-exported pair.
    try {
        exporter.export2AsciiSTL(stack, dir.path().string(), false);
        ADD_FAILURE() << "no error";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.getWhere(), exportWhere);
        EXPECT_EQ(e.getWhat(), stlA + " : file exists");
        EXPECT_EQ(e.getFile(), stlA);
    }
    // Nothing else of that model, and no later model.
    EXPECT_EQ(listing(dir.path()), std::set<std::string>{"stack1-a.stl"});
    EXPECT_EQ(contents(stlA), "old");

    // An existing quad-mesh file stops the model before its STL file.
    fs::remove(stlA);
    { std::ofstream(path("stack1-a.qm")) << "old"; }
    try {
        exporter.export2AsciiSTL(stack, dir.path().string(), false);
        ADD_FAILURE() << "no error";
    } catch (const FileWriteError& e) {
        // This refusal comes with another message than the one for the STL file, and names the
        // mesh file.
        EXPECT_EQ(e.getWhat(), "File already exists");
        EXPECT_EQ(e.getFile(), path("stack1-a.qm"));
    }
    EXPECT_FALSE(fs::exists(stlA));

    // With overwrite both files are replaced.
    exporter.export2AsciiSTL(stack, dir.path().string(), true);
    EXPECT_EQ(contents(stlA).rfind("solid a\n", 0), 0u);
    EXPECT_NE(contents(path("stack1-a.qm")), "old");
    EXPECT_TRUE(fs::exists(path("stack1-b.stl")));
}

TEST_F(StackExporterTest, DanglingLinkAndUnwritableTarget)
{
    Model* m = contourModel("a", Polygon);
    const StackReconstruction<float> r(stack);
    const std::string stl = path("s-a.stl");
    // A link to a missing target counts as not existing when it is followed. The export has to see
    // the link itself, or writing through it would create the target.
    fs::create_symlink(path("nowhere"), stl);
    expectError<FileWriteError>([&] { exporter.export2AsciiSTL(*m, r, dir.path().string(), "s", false); },
                                exportWhere, stl + " : file exists");
    EXPECT_FALSE(fs::exists(path("nowhere")));
    fs::remove(stl);
    // Removing a file that is not there is no error, so this holds whether or not the refused
    // export left a mesh.
    fs::remove(path("s-a.qm"));

    // A directory in the way: nothing can be written there, and no partial file stays.
    fs::create_directory(stl);
    try {
        // Overwriting is allowed here, so the export gets past the check for existing files and
        // fails at opening the target.
        exporter.export2AsciiSTL(*m, r, dir.path().string(), "s", true);
        ADD_FAILURE() << "no error";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.getWhat(), "Cannot open file for writing");
        EXPECT_EQ(e.getFile(), stl);
    }
    EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"s-a.qm", "s-a.stl"}));
    EXPECT_TRUE(fs::is_directory(stl));
}

TEST_F(StackExporterTest, ExportsCutShortKeepThePreviousFiles)
{
    contourModel("cells", Polygon);
    const std::string qm = path("stack1-cells.qm");
    const std::string stl = path("stack1-cells.stl");
    std::ofstream(qm) << "previous";
    std::ofstream(stl) << "previous";
    // The quad mesh takes about 40 kB, the solid about 700 kB.
    const struct
    {
        rlim_t limit;
        // The first limit cuts the mesh off; the second lets the mesh through and cuts the solid
        // off.
        std::string failed;
    } rows[] = {{4096, qm}, {200000, stl}};
    for (const auto& row : rows) {
        const LimitedCall call =
            callUnderFileSizeLimit(row.limit, [&] { exporter.export2AsciiSTL(stack, dir.path().string(), true); });
        EXPECT_TRUE(call.returned) << row.limit;
        EXPECT_EQ(call.outcome, "FileWriteError") << row.limit;
        EXPECT_EQ(call.file, row.failed);
        // The old solid survives in both rows: in the first it is not reached, in the second the
        // new one fails part way.
        EXPECT_EQ(contents(stl), "previous");
        EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"stack1-cells.qm", "stack1-cells.stl"}));
    }
    // The second row did replace the mesh, so a failing solid does not undo the mesh written
    // before it.
    EXPECT_GT(contents(qm).size(), 4096u);
    // A new solid that cannot be written whole is not left behind.
    fs::remove(qm);
    fs::remove(stl);
    const LimitedCall call =
        callUnderFileSizeLimit(200000, [&] { exporter.export2AsciiSTL(stack, dir.path().string(), false); });
    EXPECT_TRUE(call.returned);
    EXPECT_EQ(call.outcome, "FileWriteError");
    EXPECT_EQ(call.file, stl);
    // The mesh fits within the limit and stays; the solid leaves neither a partial nor a temporary
    // file.
    EXPECT_EQ(listing(dir.path()), std::set<std::string>{"stack1-cells.qm"});
}

TEST_F(StackExporterTest, HostileNamesStayInTheDirectory)
{
    fs::create_directory(dir.path() / "out");
    // In file names dots, slashes and line breaks each turn into an underscore, so "../s" becomes
    // "___s" and no name leads out of the target directory.
    stack.setName("../s");
    contourModel("../x", Polygon);
    contourModel("a/b", Polygon);
    contourModel("two\nli\rnes", Polygon);
    exporter.export2AsciiSTL(stack, (dir.path() / "out").string(), false);
    // The parent directory holds nothing but the target, so no file was written one level up.
    EXPECT_EQ(listing(dir.path()), std::set<std::string>{"out"});
    EXPECT_EQ(listing(dir.path() / "out"),
              (std::set<std::string>{"___s-___x.qm", "___s-___x.stl", "___s-a_b.qm", "___s-a_b.stl",
                                     "___s-two_li_nes.qm", "___s-two_li_nes.stl"}));
    // The solid keeps the model's own name, with line breaks as '_': each solid
    // line stays one line.
    EXPECT_EQ(contents((dir.path() / "out" / "___s-a_b.stl").string()).rfind("solid a/b\n", 0), 0u);
    const std::string lines = contents((dir.path() / "out" / "___s-two_li_nes.stl").string());
    EXPECT_EQ(lines.rfind("solid two_li_nes\n  facet normal", 0), 0u);
    EXPECT_EQ(lines.substr(lines.size() - 21), "\nendsolid two_li_nes\n");
}

TEST_F(StackExporterTest, ModelsPassedOver)
{
    contourModel("first", Polygon);
    // Points form no surface to export; this model is neither written nor named among those left
    // out.
    Model* points = addModel(stack, "points", Polypoint);
    addItem(points, slices[0], {{1, 1}});
    Model* branching = addModel(stack, "branching", Polygon);
    addItem(branching, slices[0], circle(20, 8));
    addItem(branching, slices[0], circle(30, 8));
    addModel(stack, "empty", Polygon);
    Model* hole = addModel(stack, "hole", Polygon);
    addItem(hole, slices[0], circle(20, 8));
    // An item without vertices. The reason given counts slices from 1, so this one is slice 2.
    addItem(hole, slices[1], {});
    Model* single = addModel(stack, "single", Polyline);
    addItem(single, slices[1], circle(20, 8));
    // Comes after the models left out, to show that passing over one does not end the export.
    contourModel("last", Polyline);
    // A single contour makes no surface: named with the others, nothing written.
    EXPECT_EQ(exporter.export2AsciiSTL(stack, dir.path().string(), false),
              (std::vector<StackExporter::LeftOut>{{"branching", "two contours at one depth"},
                                                   {"empty", "no contours"},
                                                   {"hole", "contour of slice 2 has no points"},
                                                   {"single", "one contour"}}));
    EXPECT_EQ(listing(dir.path()),
              (std::set<std::string>{"stack1-first.qm", "stack1-first.stl", "stack1-last.qm", "stack1-last.stl"}));
}

TEST_F(StackExporterTest, EmptyDirectoryAndPrefix)
{
    Model* m = contourModel("cells", Polygon);
    const StackReconstruction<float> r(stack);
    const fs::path previous = fs::current_path();
    // An empty directory means the current one, so the test moves there. The setting belongs to
    // the whole process and is put back before the listing.
    fs::current_path(dir.path());
    exporter.export2AsciiSTL(*m, r, "", "", false);
    fs::current_path(previous);
    EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"cells.qm", "cells.stl"}));
    // Without a prefix the joining hyphen goes too: cells.stl, not -cells.stl.
    stack.setName("");
    fs::create_directory(dir.path() / "d");
    exporter.export2AsciiSTL(stack, (dir.path() / "d").string(), false);
    EXPECT_EQ(listing(dir.path() / "d"), (std::set<std::string>{"cells.qm", "cells.stl"}));
}

}  // namespace stackexporter_test
