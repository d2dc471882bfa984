/*
 * Checks the mesh file format from both ends: the exact text that write puts out, and what read
 * accepts, computes or refuses. Expected output is spelled out character by character, so trailing
 * spaces and line ends count. The rule that ties the halves together is that a saved file can be
 * read back, and a call that breaks it must fail without harm: a refused read leaves the mesh as
 * it was, and a refused save leaves the previous file. ASCII STL export is held to less, since it
 * may leave its first line behind when it fails. Files are kept in a temporary directory belonging
 * to the fixture.
 */
#include <fstream>
#include <functional>
#include <iomanip>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/trimesh.h"
#include "tests/common/errors.h"
#include "tests/common/tempdir.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace trimeshfile_test {

namespace {

template <class T>
class TriMeshFileTest : public testing::Test
{
protected:
    TempDir dir;
};
TYPED_TEST_SUITE(TriMeshFileTest, GeometryTypes);

// For the tests that need fractions or unit normals, which an int mesh cannot hold.
template <class T>
class FloatingMeshFileTest : public testing::Test
{
protected:
    TempDir dir;
};
using FloatingMeshFileTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(FloatingMeshFileTest, FloatingMeshFileTypes);

template <class T>
TriMesh<T> oneTriangle()
{
    TriMesh<T> mesh(pointsOf<T>(3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    mesh.setTriangles({vectorOf<unsigned int, unsigned int>({0, 1, 2})});
    return mesh;
}

template <class T>
std::string written(const TriMesh<T>& mesh)
{
    std::ostringstream out;
    mesh.write(out);
    return out.str();
}

void writeFile(const std::string& name, const std::string& text)
{
    // The stream closes at the end of the function, so the text is in the file before a test loads
    // it.
    std::ofstream out(name);
    out << text;
}

// In order: type code, dimension, vertex count, the coordinates, triangle count, the vertex
// numbers, normal flag, the normals. Coordinates and normals end in a space before the line break,
// vertex numbers do not.
const char* const oneTriangleText =
    "# 8\n# 3\n# 3\n0 0 0 \n1 0 0 \n0 1 0 \n# 1\n0 1 2\n# 1\n0 0 1 \n0 0 1 \n0 0 1 \n";

}  // namespace

TYPED_TEST(TriMeshFileTest, WritesTheMeshFile)
{
    using T = TypeParam;
    TriMesh<T> mesh = oneTriangle<T>();
    // Without normals.
    EXPECT_EQ(written(mesh), "# 8\n# 3\n# 3\n0 0 0 \n1 0 0 \n0 1 0 \n# 1\n0 1 2\n# 0\n");
    // Without vertices the counts are still written, each as zero.
    EXPECT_EQ(written(TriMesh<T>(pointsOf<T>(3, {}))), "# 8\n# 3\n# 0\n# 0\n# 0\n");

    // The rest is still compiled for int, it just does not run: computeNormals gives an int mesh
    // nothing to write.
    if constexpr (std::is_same_v<T, int>) return;
    mesh.computeNormals();
    EXPECT_EQ(written(mesh), oneTriangleText);
    // Normals that no longer cover every vertex are left out.
    mesh.append(pointsOf<T>(3, {{2, 2, 2}}));
    EXPECT_EQ(written(mesh), "# 8\n# 3\n# 4\n0 0 0 \n1 0 0 \n0 1 0 \n2 2 2 \n# 1\n0 1 2\n# 0\n");
}

TYPED_TEST(FloatingMeshFileTest, WritesInTheStreamFormat)
{
    using T = TypeParam;
    TriMesh<T> mesh(pointsOf<T>(3, {{0.1234567L, 1.5, 1e-7L}}));
    // A stream's default is six significant digits, so 0.1234567 becomes 0.123457.
    EXPECT_EQ(written(mesh), "# 8\n# 3\n# 1\n0.123457 1.5 1e-07 \n# 0\n# 0\n");
    std::ostringstream fixed;
    fixed << std::fixed << std::setprecision(2);
    mesh.write(fixed);
    // write follows the settings of the stream it is given: with two fixed decimals, 1e-7 comes
    // out as 0.00.
    EXPECT_EQ(fixed.str(), "# 8\n# 3\n# 1\n0.12 1.50 0.00 \n# 0\n# 0\n");
    std::ostringstream precise;
    precise << std::setprecision(3);
    mesh.write(precise);
    EXPECT_EQ(precise.str(), "# 8\n# 3\n# 1\n0.123 1.5 1e-07 \n# 0\n# 0\n");
}

TYPED_TEST(FloatingMeshFileTest, RoundTrips)
{
    using T = TypeParam;
    TriMesh<T> mesh(pointsOf<T>(3, {{0.1234567L, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    mesh.setTriangles({vectorOf<unsigned int, unsigned int>({0, 2, 1}), vectorOf<unsigned int, unsigned int>({0, 1, 3}),
                       vectorOf<unsigned int, unsigned int>({0, 3, 2}), vectorOf<unsigned int, unsigned int>({1, 2, 3})});
    mesh.computeNormals();
    const std::string name = this->dir.file("tetra");
    mesh.save(name, false);
    // The name was given to save without an ending, and the file is found with .tm added.
    TriMesh<T> back(name + ".tm");
    EXPECT_EQ(back.getName(), "");
    ASSERT_EQ(back.getNumVertices(), 4);
    ASSERT_EQ(back.getNumTriangles(), 4u);
    for (unsigned int f = 0; f < 4; ++f) EXPECT_EQ(back.getTriangleIndexes(f), mesh.getTriangleIndexes(f));
    // The digits beyond the sixth are lost in the file, so the value read is the rounded one.
    EXPECT_EQ(back.vertex(0)[0], T(0.123457L));
    // The file holds no incidence lists, so these show that read builds them. Vertex 0 is in faces
    // 0, 1 and 2, and face 3 is (1, 2, 3).
    EXPECT_EQ(back.star(0), (std::vector<unsigned int>{0, 1, 2}));
    EXPECT_EQ(back.star(3), (std::vector<unsigned int>{1, 2, 3}));
    for (unsigned int k = 0; k < 4; ++k)
        EXPECT_NEAR(static_cast<double>(back.getNormal(k).norm()), 1.0, 1e-6);
    // Text is compared because the coordinates themselves differ by the rounding. Writing the
    // rounded values again must give the same digits.
    EXPECT_EQ(written(back), written(mesh));

    // The factory builds the mesh, named after the file.
    std::unique_ptr<Shape<T>> shape(Shape<T>::loadFile(name + ".tm"));
    EXPECT_EQ(shape->getShapeType(), 8);
    EXPECT_EQ(shape->getName(), "tetra");
    EXPECT_EQ(dynamic_cast<TriMesh<T>&>(*shape).getNumTriangles(), 4u);
}

TYPED_TEST(FloatingMeshFileTest, ReadsNormalsOrComputesThem)
{
    using T = TypeParam;
    TriMesh<T> mesh;
    // "# 0": from the triangles. Any marker, any type code, any spacing.
    std::istringstream computed("x 5 ! 3   # 3\n0 0 0 1 0 0\n0 1 0\n# 1 0 1 2 # 0");
    // The result is the type code found in the text, 5 here, and not the mesh's own 8.
    EXPECT_EQ(mesh.read(computed), 5);
    EXPECT_EQ(mesh.getNormal(1), (vectorOf<T>({0, 0, 1})));
    // "# 1": the file's directions, normalised, even against the triangles.
    std::istringstream given("# 8\n# 3\n# 3\n0 0 0 \n1 0 0 \n0 1 0 \n# 1\n0 1 2\n# 1\n3 0 4 \n0 2 0 \n0 0 1 \n");
    mesh.read(given);
    // (3, 0, 4) has length 5, so it becomes (0.6, 0, 0.8).
    EXPECT_EQ(mesh.getNormal(0), (vectorOf<T>({0.6L, 0, 0.8L})));
    EXPECT_EQ(mesh.getNormal(1), (vectorOf<T>({0, 1, 0})));
    // Reading replaces the triangles.
    mesh.addTriangle(2, 1, 0);
    std::istringstream again(oneTriangleText);
    mesh.read(again);
    EXPECT_EQ(mesh.getNumTriangles(), 1u);
}

TYPED_TEST(TriMeshFileTest, RefusesHostileFiles)
{
    using T = TypeParam;
    const std::string name = this->dir.file("bad.tm");
    const std::string where = "int TriMesh<T>::read(istream&)";
    // Valid as far as the coordinates of three vertices, so that the cases built on it fail in the
    // triangles or normals.
    const std::string body = "# 8\n# 3\n# 3\n0 0 0 \n1 0 0 \n0 1 0 \n";
    struct Case {
        std::string text, what;
    };
    // Each text breaks at one point and expects the message for that point. The large counts
    // differ in kind: 99999999999 does not fit the number type and fails as a header item, while
    // 2000000000 can be read and is refused because the file is too short for it.
    const std::vector<Case> cases = {
        {"", "Missing or invalid header item"},
        {"# 8\n# 3\n", "Missing or invalid header item"},
        {"# 8\n# -3\n# 1\n", "Negative vertex dimension"},
        {"# 8\n# 3\n# -1\n", "Negative vertex count"},
        {"# 8\n# 3\n# 99999999999\n", "Missing or invalid header item"},
        {"# 8\n# 3\n# 2000000000\n0 0 0\n", "Vertex count larger than the file can hold"},
        {"# 8\n# 3\n# 3\n0 0 0 \n1 0 0 \n0 1\n", "Missing or invalid vertex coordinate"},
        {"# 8\n# 3\n# 1\n0 x 0 \n", "Missing or invalid vertex coordinate"},
        {body, "Missing or invalid triangle count"},
        {body + "# -1\n", "Missing or invalid triangle count"},
        {body + "# 4000000000\n0 1 2\n", "Triangle count larger than the file can hold"},
        {body + "# 2\n0 1 2\n", "Missing or invalid vertex number"},
        {body + "# 1\n0 1 3\n# 0\n", "Vertex number not below the number of vertices"},
        {body + "# 1\n0 1 -1\n# 0\n", "Missing or invalid vertex number"},
        {body + "# 1\n0 1 2\n", "Missing or invalid normal flag"},
        {body + "# 1\n0 1 2\n# 1\n0 0 1\n", "Missing or invalid normal component"},
        {"# 8\n# 3\n# 1\nnan 0 0 \n# 0\n# 0\n", "Missing or invalid vertex coordinate"},
    };
    // One mesh goes through all the cases, so a read that was applied in part would show at once.
    TriMesh<T> mesh = oneTriangle<T>();
    const std::string before = written(mesh);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeFile(name, c.text);
        try {
            mesh.load(name);
            ADD_FAILURE() << "accepted";
        } catch (const FileFormatError& e) {
            EXPECT_EQ(e.getWhere(), where);
            EXPECT_EQ(e.getWhat(), c.what);
            EXPECT_EQ(e.getFile(), name);
        }
        EXPECT_EQ(written(mesh), before);
        // The written text does not contain the incidence lists, so they are checked separately.
        EXPECT_EQ(mesh.star(2), (std::vector<unsigned int>{0}));
    }
}

TEST(TriMeshIntFileTest, NormalsCannotBeNormalised)
{
    TriMesh<int> mesh;
    std::istringstream zero("# 8\n# 3\n# 3\n0 0 0 \n1 0 0 \n0 1 0 \n# 1\n0 1 2\n# 0\n");
    // With flag 0 the int mesh is read without an error and simply has no normals.
    mesh.read(zero);
    EXPECT_EQ(mesh.getNumNormals(), 0);
    EXPECT_EQ(mesh.star(0), std::vector<unsigned int>{0});
    std::istringstream one(oneTriangleText);
    // Refused as a body: normals read are normalised, which int vectors cannot be.
    expectError<FileFormatError>([&] { mesh.read(one); }, "int TriMesh<T>::read(istream&)",
                                 "Method not available for type 'int'");
    // The refused text leaves the triangle from the first read in place.
    EXPECT_EQ(mesh.getNumTriangles(), 1u);
    EXPECT_EQ(mesh.getNumNormals(), 0);
}

TYPED_TEST(TriMeshFileTest, ExportsAsciiStl)
{
    using T = TypeParam;
    TriMesh<T> mesh(pointsOf<T>(3, {}));
    mesh.setName("empty one");
    std::ostringstream empty;
    mesh.export2AsciiSTL(empty);
    EXPECT_EQ(empty.str(), "solid empty one\nendsolid empty one\n");

    TriMesh<T> single = oneTriangle<T>();
    std::ostringstream out;
    if constexpr (std::is_same_v<T, int>) {
        expectError<TypeError>([&] { single.export2AsciiSTL(out); }, "void Vector<int>::normalize()",
                               "Method not available for type 'int'");
        // The opening line is already out when the normal of the first facet fails, so the stream
        // keeps a partial text.
        EXPECT_EQ(out.str(), "solid \n");
    } else {
        // The fourth point lies on the edge from vertex 0 to vertex 1, so triangle (0, 1, 3) has
        // no area. Its facet is written with a zero normal, not refused.
        single.append(pointsOf<T>(3, {{0.1234567L, 0, 0}}));
        single.addTriangle(0, 1, 3);
        single.export2AsciiSTL(out);
        // The cross product's y is 0 * -1 - 1 * 0: a negative zero, written as such.
        EXPECT_EQ(out.str(),
                  "solid \n"
                  "  facet normal 0 -0 1\n    outer loop\n"
                  "      vertex 0 0 0\n      vertex 1 0 0\n      vertex 0 1 0\n"
                  "    endloop\n  endfacet\n"
                  "  facet normal 0 -0 0\n    outer loop\n"
                  "      vertex 0 0 0\n      vertex 1 0 0\n      vertex 0.123457 0 0\n"
                  "    endloop\n  endfacet\n"
                  "endsolid \n");
    }
    TriMesh<T> flat(pointsOf<T>(2, {{0, 0}, {1, 0}, {0, 1}}));
    // The triangle itself is accepted in two dimensions. Only the cross product for its normal
    // needs three.
    flat.addTriangle(0, 1, 2);
    std::ostringstream refused;
    expectError<SizeError>([&] { flat.export2AsciiSTL(refused); }, "Vector vectorProduct(const Vector&) const",
                           "At least one vector have a size different from 3");
    EXPECT_EQ(refused.str(), "solid \n");
}

// Edited meshes whose file the reader would refuse are not saved: the save raises
// before anything is written and the previous file stays.
TYPED_TEST(TriMeshFileTest, SavesOnlyWhatReadsBack)
{
    using T = TypeParam;
    const std::string name = this->dir.file("edited.tm");
    const char* where = "void TriMesh<T>::write(ostream&) const";
    auto square = [] {
        TriMesh<T> mesh(pointsOf<T>(3, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
        mesh.setTriangles({vectorOf<unsigned int, unsigned int>({0, 1, 2}), vectorOf<unsigned int, unsigned int>({0, 2, 3})});
        return mesh;
    };
    TriMesh<T> kept = square();
    kept.save(name, true);
    // Taken from the mesh read back, not from kept: kept stores no normals, and reading such a
    // file computes them for the floating types. The later comparisons also go through a read.
    const std::string before = written(TriMesh<T>(name));
    struct Case
    {
        const char* title;
        std::function<void(TriMesh<T>&)> edit;
        const char* what;
    };
    const std::vector<Case> cases = {
        // Vertex 1 goes, triangle (0, 2, 3) stays and names vertex 3 of three.
        {"remove", [](TriMesh<T>& m) { m.remove(1); }, "A vertex number is not below the number of vertices"},
        {"addTriangle", [](TriMesh<T>& m) { m.addTriangle(0, 1, 4); }, "A vertex number is not below the number of vertices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A fresh square for each case, so that one edit does not add to another.
        TriMesh<T> mesh = square();
        c.edit(mesh);
        expectError<ValueError>([&] { mesh.save(name, true); }, where, c.what);
        std::ostringstream out;
        expectError<ValueError>([&] { mesh.write(out); }, where, c.what);
        EXPECT_EQ(out.str(), "");
        // The file still holds the unedited square, which shows that the refused save did not
        // touch it.
        TriMesh<T> back(name);
        EXPECT_EQ(written(back), before);
    }
    // Removing the last vertex leaves numbers below the count: saved and read back.
    TriMesh<T> mesh = square();
    // Triangle (0, 2, 3) goes with its vertex, and (0, 1, 2) names only numbers below the new
    // count of three.
    mesh.remove(3);
    mesh.save(name, true);
    TriMesh<T> back(name);
    EXPECT_EQ(back.getNumVertices(), 3);
    EXPECT_EQ(back.getNumTriangles(), 1u);
    if constexpr (!std::is_same_v<T, int>) {
        // Triangles in a plane without stored normals, and coordinates no number.
        TriMesh<T> flat(pointsOf<T>(2, {{0, 0}, {1, 0}, {0, 1}}));
        // The file would say that no normals are stored, and the reader would then have to compute
        // them, which takes a cross product in three dimensions.
        flat.addTriangle(0, 1, 2);
        expectError<ValueError>([&] { flat.save(name, true); }, where,
                                "Normals of triangles need three-dimensional vertices");
        TriMesh<T> odd = square();
        odd.vertex(2)[1] = std::numeric_limits<T>::infinity();
        expectError<ValueError>([&] { odd.save(name, true); }, where, "Coordinates must be finite numbers");
        // Replaces the infinity, so this save is refused for the NaN alone.
        odd.vertex(2)[1] = std::numeric_limits<T>::quiet_NaN();
        expectError<ValueError>([&] { odd.save(name, true); }, where, "Coordinates must be finite numbers");
        TriMesh<T> again(name);
        // One triangle, from the save after remove(3): none of the three refused saves replaced
        // that file.
        EXPECT_EQ(again.getNumTriangles(), 1u);
    }
}

}  // namespace trimeshfile_test
