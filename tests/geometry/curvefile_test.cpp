// Curve and curve-stack shape files: their bodies, the flags read back from the type
// codes, the factory cases and the refusal of malformed bodies.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "geometry/curvestack.h"
#include "tests/common/errors.h"
#include "tests/common/tempdir.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace curvefile_test {

namespace {

// Binary mode here and in contentOf keeps each \n a single byte on every platform, so file texts
// can be compared exactly. The stream closes on return, so the text is complete on disk before a
// test opens the file.
void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Goes through write of the base class, so curves, stacks and the shapes returned by the factory
// are all rendered by the same helper.
template <class T>
std::string bodyOf(const Shape<T>& s)
{
    std::ostringstream out;
    s.write(out);
    return out.str();
}

}  // namespace

// GoogleTest builds a new fixture for each test and type, so each gets its own dir member. The
// tests reach it through this-> because the base class depends on the type parameter.
template <class T>
class CurveFileTest : public testing::Test
{
protected:
    TempDir dir;
};
TYPED_TEST_SUITE(CurveFileTest, GeometryTypes);

TYPED_TEST(CurveFileTest, CurvesReadBackWithTheirFlag)
{
    using T = TypeParam;
    for (bool open : {false, true}) {
        const Curve<T> curve(pointsOf<T>(2, {{0, 0}, {10, -4}, {7, 123}}), open);
        // The three header lines are the type code (0 closed, 1 open), the space and the vertex
        // count; one line per vertex follows.
        const std::string text = std::string("# ") + (open ? "1" : "0") + "\n# 2\n# 3\n0 0\n10 -4\n7 123\n";
        EXPECT_EQ(bodyOf(curve), text);
        const std::string name = this->dir.file(open ? "open" : "closed");
        // save is given the bare name and adds the .cv suffix itself, hence name + ".cv" in the
        // reads below.
        curve.save(name, false);
        EXPECT_EQ(contentOf(name + ".cv"), text);

        Curve<T> back(name + ".cv");
        EXPECT_EQ(back.isOpen(), open);
        // Loading through the constructor leaves the name empty, whereas the factory names its
        // shape after the file.
        EXPECT_EQ(back.getName(), "");
        EXPECT_EQ(bodyOf(back), text);
        EXPECT_EQ(back.twiceArea(0, 1), curve.twiceArea(0, 1));

        // load into an existing curve takes the flag of the file.
        Curve<T> target(pointsOf<T>(2, {{1, 1}}), !open);
        // The target starts with the opposite flag and a single vertex, so the checks below hold
        // only if load replaces both.
        target.load(name + ".cv");
        EXPECT_EQ(target.isOpen(), open);
        EXPECT_EQ(target.getNumVertices(), 3);
    }

    // A point-list file (code 6), or any other code, gives a closed curve.
    const std::string list = this->dir.file("list.vx");
    writeFile(list, "# 6\n# 2\n# 2\n1 2\n3 4\n");
    std::istringstream in(contentOf(list));
    Curve<T> curve(pointsOf<T>(2, {{0, 0}}), true);
    EXPECT_EQ(curve.read(in), 6);
    EXPECT_TRUE(curve.isClosed());
    // read returns the code it met, but the curve does not keep it: written again, the body starts
    // with the curve's own closed code, 0.
    EXPECT_EQ(bodyOf(curve), "# 0\n# 2\n# 2\n1 2\n3 4\n");

    expectError<FileReadError>([&] { Curve<T> missing(this->dir.file("absent.cv")); }, "Shape<T>::load(const string&)",
                               "Cannot open file for reading");
}

TYPED_TEST(CurveFileTest, RefusedBodyLeavesTheCurve)
{
    using T = TypeParam;
    const std::string name = this->dir.file("bad.cv");
    // The header promises two vertices of two coordinates, four numbers, but only three follow, so
    // the failure comes after one vertex could already be parsed.
    writeFile(name, "# 0\n# 2\n# 2\n1 2\n3\n");
    Curve<T> curve(pointsOf<T>(2, {{5, 6}}), true);
    try {
        curve.load(name);
        ADD_FAILURE() << "no error raised";
    } catch (const FileFormatError& e) {
        EXPECT_EQ(e.getWhat(), "Missing or invalid vertex coordinate");
        EXPECT_EQ(e.getFile(), name);
    }
    // Both the old open flag and the old vertex must survive, although the file's header says
    // closed.
    EXPECT_TRUE(curve.isOpen());
    EXPECT_EQ(bodyOf(curve), "# 1\n# 2\n# 1\n5 6\n");

    const std::string stackName = this->dir.file("bad.cs");
    // In a stack body the third header line is the level count, and each level opens with two
    // blank lines and its own vertex count. Here the level's last coordinate is missing.
    writeFile(stackName, "# 2\n# 2\n# 1\n\n\n# 2\n1 2\n3\n");
    CurveStack<T> stack(2, 1, 1, 0, 0, true);
    EXPECT_THROW(stack.load(stackName), FileFormatError);
    EXPECT_TRUE(stack.isOpen());
    EXPECT_EQ(stack.getHeight(), 1);
    EXPECT_THROW(CurveStack<T> failed(stackName), FileFormatError);
}

TYPED_TEST(CurveFileTest, CurveStacksReadBackWithTheirFlags)
{
    using T = TypeParam;
    for (bool open : {false, true}) {
        CurveStack<T> stack(2, 2, 2, 0, 0, open);
        // The server numbers vertices straight through the levels: 0 and 1 form the first level, 2
        // and 3 the second. Vertex 3 becomes (3, -6), the last line of the expected text.
        for (int i = 0; i < 4; ++i) stack.getServer()->vertex(i) = vectorOf<T>({i, -2 * i});
        const std::string text = std::string("# ") + (open ? "3" : "2") +
                                 "\n# 2\n# 2\n\n\n# 2\n0 0\n1 -2\n\n\n# 2\n2 -4\n3 -6\n";
        EXPECT_EQ(bodyOf(stack), text);
        const std::string name = this->dir.file(open ? "open" : "closed");
        stack.save(name, false);
        EXPECT_EQ(contentOf(name + ".cs"), text);

        CurveStack<T> back(name + ".cs");
        EXPECT_EQ(back.isOpen(), open);
        EXPECT_EQ(back.getShapeType(), open ? 3 : 2);
        // A fatal check, so that the loop below never indexes a level that was not read.
        ASSERT_EQ(back.getHeight(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(back[i].isOpen(), open);
            // The levels are views on the stack's one vertex server, and loading must keep them
            // so.
            EXPECT_EQ(back[i].getServer(), back.getServer());
        }
        EXPECT_EQ(bodyOf(back), text);

        // Reading into a stack of the other closure.
        CurveStack<T> target(2, 1, 3, 0, 0, !open);
        std::istringstream in(text);
        EXPECT_EQ(target.read(in), open ? 3 : 2);
        EXPECT_EQ(target.isOpen(), open);
        // The flag has to reach the individual curves up to the last level, not just the stack
        // itself.
        EXPECT_EQ(target.getLastCurve().isOpen(), open);
    }
    // A vertex-stack body (code 7) gives a closed curve stack.
    CurveStack<T> stack(2, 0, 0, 0, 0, true);
    std::istringstream in("# 7\n# 1\n# 1\n\n\n# 1\n5\n");
    EXPECT_EQ(stack.read(in), 7);
    EXPECT_FALSE(stack.isOpen());
    EXPECT_TRUE(stack.getFirstCurve().isClosed());
}

TYPED_TEST(CurveFileTest, FactoryBuildsCurvesAndCurveStacks)
{
    using T = TypeParam;
    struct Case {
        const char* file;
        const char* text;
        bool stack;
        bool open;
    };
    // Codes 0 and 1 must build a curve, 2 and 3 a stack; within each pair the odd code is the open
    // form.
    const std::vector<Case> cases = {
        {"a.cv", "# 0\n# 2\n# 2\n1 2\n3 4\n", false, false},
        {"b.cv", "# 1\n# 2\n# 2\n1 2\n3 4\n", false, true},
        {"c.cs", "# 2\n# 2\n# 1\n\n\n# 2\n1 2\n3 4\n", true, false},
        {"d.cs", "# 3\n# 2\n# 1\n\n\n# 2\n1 2\n3 4\n", true, true},
    };
    for (const Case& c : cases) {
        const std::string name = this->dir.file(c.file);
        writeFile(name, c.text);
        // The caller owns the shape that loadFile returns, so it is put in a unique_ptr at once.
        std::unique_ptr<Shape<T>> shape(Shape<T>::loadFile(name));
        // The name is the file name without directory and suffix: a.cv gives a.
        EXPECT_EQ(shape->getName(), std::string(c.file).substr(0, 1));
        EXPECT_EQ(shape->getNumVertices(), 2);
        EXPECT_EQ(bodyOf(*shape), c.text);
        if (c.stack) {
            const auto* stack = dynamic_cast<CurveStack<T>*>(shape.get());
            // dynamic_cast gives null for a shape of another class, so the test must stop here
            // before the pointer is used.
            ASSERT_NE(stack, nullptr);
            EXPECT_EQ(stack->isOpen(), c.open);
            EXPECT_EQ(stack->level(0).isOpen(), c.open);
        } else {
            const auto* curve = dynamic_cast<Curve<T>*>(shape.get());
            ASSERT_NE(curve, nullptr);
            EXPECT_EQ(curve->isOpen(), c.open);
        }
    }
    const std::string bad = this->dir.file("bad.cs");
    // The text ends right after the count of -1, so the expected message shows that the count is
    // refused before any level is looked for.
    writeFile(bad, "# 3\n# 2\n# -1\n");
    try {
        std::unique_ptr<Shape<T>> shape(Shape<T>::loadFile(bad));
        ADD_FAILURE() << "no error raised";
    } catch (const FileFormatError& e) {
        EXPECT_EQ(e.getWhat(), "Negative level count");
        EXPECT_EQ(e.getFile(), bad);
    }
}

}  // namespace curvefile_test
