// Hostile shape files: sizes the file cannot back, memory and work that follow what
// the file holds, bodies refused with the file name, and paths that are no files.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/boundingbox.h"
#include "geometry/curve.h"
#include "geometry/curvestack.h"
#include "geometry/quadmesh.h"
#include "geometry/shape.h"
#include "geometry/trimesh.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "tests/common/tempdir.h"
#include "tests/common/heapprobe.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace shapefilelimits_test {

namespace {

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Loads the file through the factory and expects a FileFormatError of the given
// what text that names the file.
template <class T>
void expectRefused(const std::string& path, const std::string& what)
{
    try {
        delete Shape<T>::loadFile(path);
        ADD_FAILURE() << "accepted";
    } catch (const FileFormatError& e) {
        EXPECT_EQ(e.getWhat(), what);
        EXPECT_EQ(e.getFile(), path);
    } catch (const Exception& e) {
        ADD_FAILURE() << "refused as another kind: " << e.getWhere() << " / " << e.getWhat();
    }
}

// The reader's bound on its heap: 128 bytes per file byte and 16 MiB.
long long heapBound(const std::string& text)
{
    return 128LL * static_cast<long long>(text.size()) + (16LL << 20);
}

std::string repeated(const std::string& part, int times)
{
    std::string s;
    s.reserve(part.size() * static_cast<std::size_t>(times));
    for (int k = 0; k < times; ++k) s += part;
    return s;
}

}  // namespace

template <class T>
class ShapeFileLimitsTest : public testing::Test
{
protected:
    TempDir dir;
};
TYPED_TEST_SUITE(ShapeFileLimitsTest, GeometryTypes);

TYPED_TEST(ShapeFileLimitsTest, DimensionsAboveTheLimitAreRefused)
{
    using T = TypeParam;
    struct Case
    {
        const char* name;
        const char* head;
        const char* tail;
    };
    // Every body with a dimension header, without vertices.
    const std::vector<Case> cases = {
        {"p.vx", "# 6\n# ", "\n# 0\n"},        {"c.cv", "# 0\n# ", "\n# 0\n"},
        {"s.vs", "# 7\n# ", "\n# 0\n"},        {"t.cs", "# 3\n# ", "\n# 1\n\n\n# 0\n"},
        {"q.qm", "# 4\n# ", "\n# 2\n\n\n# 0\n\n\n# 0\n"}, {"m.tm", "# 8\n# ", "\n# 0\n# 0\n# 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = this->dir.file(c.name);
        for (const char* d : {"65537", "2000000000"}) {
            writeFile(path, std::string(c.head) + d + c.tail);
            expectRefused<T>(path, "Dimension too large");
        }
        // The limit itself is read, and the box of the empty shape has that dimension.
        writeFile(path, std::string(c.head) + "65536" + c.tail);
        std::unique_ptr<Shape<T>> shape(Shape<T>::loadFile(path));
        EXPECT_EQ(shape->getSpace(), 65536);
        EXPECT_EQ(shape->boundingBox().getVertex1().getSize(), 65536);
    }
}

// A body of many levels reads in work and memory proportional to its size: one
// level of one vertex takes 8 bytes, an empty level 2.
TYPED_TEST(ShapeFileLimitsTest, ManyLevelsReadInLinearWorkAndBoundedMemory)
{
    using T = TypeParam;
    const int levels = 40000;
    struct Case
    {
        const char* name;
        std::string text;
        int vertices;
    };
    const std::string one = repeated("\n\n# 1\n7\n", levels);
    const std::string none = repeated("#0", levels);
    const std::string count = std::to_string(levels);
    const std::string planar = repeated("\n\n# 1\n7 8\n", levels);
    const std::vector<Case> cases = {
        {"one.vs", "# 7\n# 1\n# " + count + "\n" + one, levels},
        {"one.cs", "# 2\n# 2\n# " + count + "\n" + planar, levels},
        {"one.qm", "# 5\n# 2\n# " + count + "\n" + planar, levels},
        {"none.vs", "# 7\n# 1\n# " + count + "\n" + none, 0},
        {"none.cs", "# 2\n# 2\n# " + count + "\n" + none, 0},
        {"none.qm", "# 4\n# 2\n# " + count + "\n" + none, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = this->dir.file(c.name);
        writeFile(path, c.text);
        std::unique_ptr<Shape<T>> shape;
        long long peak = 0, allocated = 0;
        {
            HeapProbe probe;
            shape.reset(Shape<T>::loadFile(path));
            peak = probe.peak();
            allocated = probe.allocated();
        }
        ASSERT_NE(shape, nullptr);
        const VertexStack<T>* stack = dynamic_cast<const VertexStack<T>*>(shape.get());
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack->getHeight(), levels);
        EXPECT_EQ(stack->getNumVertices(), c.vertices);
        EXPECT_LE(peak, heapBound(c.text)) << peak / levels << " bytes per level";
        // Everything allocated on the way, freed or not, is bounded alike: storage
        // copied once per level would sum to the square of the level count.
        EXPECT_LE(allocated, 2 * heapBound(c.text));
    }
}

TYPED_TEST(ShapeFileLimitsTest, CurveFilesNeedPlanarVertices)
{
    using T = TypeParam;
    const std::string path = this->dir.file("line.cv");
    Curve<T> curve(pointsOf<T>(2, {{1, 2}, {3, 4}}), true);
    const std::string what = "Curve vertices need two coordinates at the least";
    for (const char* text : {"# 0\n# 1\n# 3\n0\n1\n2\n", "# 1\n# 1\n# 1\n5\n", "# 0\n# 0\n# 0\n# 1\n"}) {
        SCOPED_TRACE(text);
        writeFile(path, text);
        if (std::string(text).find("# 0\n# 0\n# 0") == 0) {
            // No vertex: nothing for a planar operation to read.
            curve.load(path);
            EXPECT_EQ(curve.getNumVertices(), 0);
            curve = Curve<T>(pointsOf<T>(2, {{1, 2}, {3, 4}}), true);
            continue;
        }
        expectRefused<T>(path, what);
        try {
            curve.load(path);
            ADD_FAILURE() << "accepted";
        } catch (const FileFormatError& e) {
            EXPECT_EQ(e.getWhere(), "int Curve<T>::read(istream&)");
            EXPECT_EQ(e.getFile(), path);
        }
        // The curve is left as it was.
        EXPECT_EQ(curve.getNumVertices(), 2);
        EXPECT_TRUE(curve.isOpen());
        EXPECT_EQ(curve.vertex(1)[1], T(4));
    }
    // The same vertices read as a point list, or as a point list in three dimensions.
    writeFile(path, "# 6\n# 1\n# 3\n0\n1\n2\n");
    std::unique_ptr<Shape<T>> points(Shape<T>::loadFile(path));
    EXPECT_EQ(points->getNumVertices(), 3);
    writeFile(path, "# 0\n# 3\n# 1\n0 1 2\n");
    std::unique_ptr<Shape<T>> spatial(Shape<T>::loadFile(path));
    EXPECT_EQ(spatial->getShapeType(), 0);
}

// Bodies that a later step of the mesh reader cannot take are refused as files.
TYPED_TEST(ShapeFileLimitsTest, MeshBodiesAreRefusedAsFiles)
{
    using T = TypeParam;
    const std::string path = this->dir.file("m.tm");
    struct Case
    {
        const char* text;
        const char* what;
        bool refused;
    };
    const bool isInt = std::is_same_v<T, int>;
    const std::vector<Case> cases = {
        // Normals computed from triangles need three coordinates (nothing is computed for int).
        {"# 8\n# 2\n# 3\n0 0 \n1 0 \n0 1 \n# 1\n0 1 2\n# 0\n", "Normals of triangles need three-dimensional vertices",
         !isInt},
        {"# 8\n# 4\n# 3\n0 0 0 0 \n1 0 0 0 \n0 1 0 0 \n# 1\n0 1 2\n# 0\n",
         "Normals of triangles need three-dimensional vertices", !isInt},
        // Normals read are normalised, which int meshes cannot do.
        {"# 8\n# 3\n# 3\n0 0 0 \n1 0 0 \n0 1 0 \n# 1\n0 1 2\n# 1\n0 0 1 \n0 0 1 \n0 0 1 \n",
         "Method not available for type 'int'", isInt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeFile(path, c.text);
        if (!c.refused) {
            std::unique_ptr<Shape<T>> mesh(Shape<T>::loadFile(path));
            EXPECT_EQ(static_cast<TriMesh<T>*>(mesh.get())->getNumTriangles(), 1u);
            continue;
        }
        expectRefused<T>(path, c.what);
        TriMesh<T> mesh;
        try {
            mesh.load(path);
            ADD_FAILURE() << "accepted";
        } catch (const FileFormatError& e) {
            EXPECT_EQ(e.getWhere(), "int TriMesh<T>::read(istream&)");
            EXPECT_EQ(e.getFile(), path);
        }
        EXPECT_EQ(mesh.getNumVertices(), 0);
    }
    // Normals read for a mesh of another dimension than three are taken as they are.
    writeFile(path, "# 8\n# 2\n# 3\n0 0 \n1 0 \n0 1 \n# 1\n0 1 2\n# 1\n0 2 \n0 2 \n0 2 \n");
    if constexpr (!isInt) {
        TriMesh<T> mesh(path);
        EXPECT_EQ(mesh.getNumNormals(), 3);
        EXPECT_EQ(mesh.getNormal(0)[1], T(1));
    }
}

TYPED_TEST(ShapeFileLimitsTest, PathsThatAreNoRegularFilesAreRefused)
{
    using T = TypeParam;
    // A FIFO without a writer blocks whoever opens it for reading.
    const std::string fifo = this->dir.file("pipe.vx");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), this->dir.path().string()}) {
        SCOPED_TRACE(path);
        try {
            delete Shape<T>::loadFile(path);
            ADD_FAILURE() << "accepted";
        } catch (const FileReadError& e) {
            EXPECT_EQ(e.getWhere(), "Shape<T>* Shape<T>::loadFile(const string&)");
            EXPECT_EQ(e.getWhat(), "Not a regular file");
            EXPECT_EQ(e.getFile(), path);
        }
        Vertices<T> points;
        try {
            points.load(path);
            ADD_FAILURE() << "accepted";
        } catch (const FileReadError& e) {
            EXPECT_EQ(e.getWhere(), "Shape<T>::load(const string&)");
            EXPECT_EQ(e.getWhat(), "Not a regular file");
            EXPECT_EQ(e.getFile(), path);
        }
        EXPECT_THROW(QuadMesh<T> mesh(path), FileReadError);
        EXPECT_THROW(TriMesh<T> mesh(path), FileReadError);
    }
    // A link to a regular file is read.
    const std::string target = this->dir.file("p.vx");
    writeFile(target, "# 6\n# 2\n# 1\n1 2\n");
    const std::string link = this->dir.file("link.vx");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    std::unique_ptr<Shape<T>> shape(Shape<T>::loadFile(link));
    EXPECT_EQ(shape->getNumVertices(), 1);
}

}  // namespace shapefilelimits_test
