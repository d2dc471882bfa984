/*
 * Checks a triangle mesh for every element type in GeometryTypes through construction, editing,
 * copying and colour sharing. The mesh keeps its triangles in three forms that must agree: a flat
 * array of vertex numbers, one view per triangle onto that array, and one incidence list per
 * vertex. Several tests start from the same five-point fan, edit it and compare with lists worked
 * out by hand. Steps within a test build on one another, so their order matters. setTriangles and
 * removeTriangle bring the incidence lists up to date, while addTriangle leaves them as they were.
 */
#include "geometry/trimesh.h"

#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/triangle.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace trimesh_test {

namespace {

template <class T>
class TriMeshTest : public testing::Test {};
TYPED_TEST_SUITE(TriMeshTest, GeometryTypes);

using List = std::vector<unsigned int>;

Vector<unsigned int> corners(unsigned int a, unsigned int b, unsigned int c)
{
    return vectorOf<unsigned int, unsigned int>({a, b, c});
}

// Five points fanned around vertex 0, triangles (0,1,2), (0,2,3), (0,3,4).
template <class T>
TriMesh<T> fan()
{
    TriMesh<T> mesh(pointsOf<T>(3, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}}));
    // setTriangles, not addTriangle, because the tests go on to read star and neighbours. Vertex 0
    // lies in three triangles, vertices 2 and 3 in two, vertices 1 and 4 in one.
    mesh.setTriangles({corners(0, 1, 2), corners(0, 2, 3), corners(0, 3, 4)});
    return mesh;
}

}  // namespace

TYPED_TEST(TriMeshTest, Construction)
{
    using T = TypeParam;
    TriMesh<T> empty;
    EXPECT_EQ(empty.getShapeType(), 8);
    EXPECT_EQ(empty.getNumVertices(), 0);
    EXPECT_EQ(empty.getNumTriangles(), 0u);
    EXPECT_FALSE(empty.hasVertexColors());
    EXPECT_EQ(empty.getNumNormals(), 0);

    const Vertices<T> points = pointsOf<T>(3, {{0, 0, 0}, {1, 0, 0}});
    TriMesh<T> shared(points);
    // The mesh works on the server of the points it was given, not on a copy of it.
    EXPECT_EQ(shared.getServer(), points.getServer());
    EXPECT_EQ(shared.getNumVertices(), 2);

    TriMesh<T> counted(3, 4, 0, 0);
    EXPECT_EQ(counted.getNumVertices(), 4);
    EXPECT_EQ(counted.getSpace(), 3);
    // Built for addTriangle: no incidence lists.
    expectError<ValueError>([&] { counted.star(0); }, "std::vector<unsigned int> TriMesh<T>::star(unsigned int) const",
                            "The vertex has no incidence list");

    // Cloning through the shape interface gives the points only.
    const TriMesh<T> mesh = fan<T>();
    // The caller owns what clone returns, so the unique_ptr deletes it.
    std::unique_ptr<Shape<T>> clone(static_cast<const Shape<T>&>(mesh).clone());
    EXPECT_EQ(clone->getShapeType(), 6);
    EXPECT_EQ(clone->getNumVertices(), 5);
}

TYPED_TEST(TriMeshTest, TriangleViewSharesTheServer)
{
    using T = TypeParam;
    TriMesh<T> mesh(3, 8, 0, 0);
    for (int k = 0; k < 8; ++k) mesh.vertex(k) = vectorOf<T>({static_cast<long double>(k), 0, 0});
    // The numbers 3, 5, 7 differ from the corner positions 0, 1, 2, so mixing up the two
    // numberings would show.
    mesh.addTriangle(3, 5, 7);
    Triangle<T> t = mesh.triangle(0);
    EXPECT_TRUE(t.isClosed());
    EXPECT_EQ(t.getServer(), mesh.getServer());
    EXPECT_EQ(t.getIndex(0), 3);
    EXPECT_EQ(t.getIndex(1), 5);
    EXPECT_EQ(t.getIndex(2), 7);
    // Writes are seen in both directions: vertex 5 is corner 1 of the view, and vertex 7 is its
    // corner 2.
    mesh.vertex(5)[1] = 9;
    EXPECT_EQ(t.vertex(1)[1], T(9));
    t.vertex(2)[2] = 4;
    EXPECT_EQ(mesh.vertex(7)[2], T(4));
    expectError<ValueError>([&] { mesh.triangle(1); }, "Vector< unsigned int > TriMesh<T>::triangle(const unsigned int i)",
                            "Wrong value for searching a Triangle");
}

TYPED_TEST(TriMeshTest, IncidenceListsAndRemoval)
{
    using T = TypeParam;
    TriMesh<T> mesh = fan<T>();
    EXPECT_EQ(mesh.star(0), (List{0, 1, 2}));
    EXPECT_EQ(mesh.star(2), (List{0, 1}));
    // Neighbours come in ascending order and once each: vertex 2 shares two triangles with vertex
    // 0, yet 0 is listed once.
    EXPECT_EQ(mesh.neighbours(0), (List{1, 2, 3, 4}));
    EXPECT_EQ(mesh.neighbours(2), (List{0, 1, 3}));

    // Triangle 2 moves down to number 1, so the incidence lists need renumbering as well: star(4)
    // goes from {2} to {1}.
    mesh.removeTriangle(1);
    ASSERT_EQ(mesh.getNumTriangles(), 2u);
    EXPECT_EQ(mesh.getTriangleIndexes(0), corners(0, 1, 2));
    EXPECT_EQ(mesh.getTriangleIndexes(1), corners(0, 3, 4));
    EXPECT_EQ(mesh.star(0), (List{0, 1}));
    EXPECT_EQ(mesh.star(2), (List{0}));
    EXPECT_EQ(mesh.star(4), (List{1}));
    expectError<ValueError>([&] { mesh.removeTriangle(2); },
                            "Vector< unsigned int > TriMesh<T>::removeTriangle(unsigned int i)",
                            "Wrong value for removing a Triangle");
    EXPECT_EQ(mesh.getNumTriangles(), 2u);

    // Removing vertex 3 takes its triangle; nothing is renumbered.
    mesh.remove(3);
    EXPECT_EQ(mesh.getNumTriangles(), 1u);
    EXPECT_EQ(mesh.getNumVertices(), 4);
    EXPECT_EQ(mesh.star(3), List{});
    // Four vertices are left, numbers 0 to 3, yet star(4) still answers, because remove does not
    // shorten the set of incidence lists.
    EXPECT_EQ(mesh.star(4), List{});
    EXPECT_EQ(mesh.star(0), List{0});
}

TYPED_TEST(TriMeshTest, EditingKeepsTheListsInStep)
{
    using T = TypeParam;
    TriMesh<T> mesh = fan<T>();
    // A vertex in no triangle: no neighbours; removing it removes no triangle.
    mesh.setSize(6);
    EXPECT_EQ(mesh.neighbours(5), List{});
    mesh.remove(5);
    EXPECT_EQ(mesh.getNumTriangles(), 3u);
    EXPECT_EQ(mesh.getNumVertices(), 5);

    // A second list replaces the first everywhere.
    mesh.setTriangles({corners(4, 3, 1)});
    // The new triangle does not name vertex 0, so its old list {0, 1, 2} must be gone, not merely
    // extended.
    EXPECT_EQ(mesh.star(0), List{});
    EXPECT_EQ(mesh.star(1), List{0});
    EXPECT_EQ(mesh.neighbours(3), (List{1, 4}));

    // addTriangle appends and leaves the lists.
    mesh.addTriangle(0, 1, 2);
    EXPECT_EQ(mesh.getNumTriangles(), 2u);
    EXPECT_EQ(mesh.getTriangleIndexes(1), corners(0, 1, 2));
    // Triangle 1 names vertex 0, but its list is still empty. Code that needs star or neighbours
    // after addTriangle has to have the lists rebuilt first.
    EXPECT_EQ(mesh.star(0), List{});

    // setSize drops the lists beyond, adds empty ones; append adds empty ones.
    mesh.setSize(2);
    expectError<ValueError>([&] { mesh.neighbours(2); },
                            "std::vector<unsigned int> TriMesh<T>::neighbours(unsigned int) const",
                            "The vertex has no incidence list");
    mesh.append(pointsOf<T>(3, {{7, 7, 7}, {8, 8, 8}}));
    EXPECT_EQ(mesh.getNumVertices(), 4);
    EXPECT_EQ(mesh.star(3), List{});

    // A vertex named twice is listed twice.
    TriMesh<T> twice(3, 3, 0, 0);
    twice.setTriangles({corners(0, 0, 1)});
    // Triangle 0 is (0, 0, 1), so it is listed once per corner at vertex 0. neighbours leaves out
    // the vertex itself and gives only 1.
    EXPECT_EQ(twice.star(0), (List{0, 0}));
    EXPECT_EQ(twice.neighbours(0), List{1});

    // Bad lists are refused and change nothing.
    expectError<ValueError>([&] { twice.setTriangles({corners(0, 1, 3)}); },
                            "void TriMesh<T>::setTriangles(const unsigned int*,std::size_t)",
                            "A vertex number is not below the number of vertices");
    expectError<SizeError>([&] { twice.setTriangles({vectorOf<unsigned int, unsigned int>({0, 1})}); },
                           "void TriMesh<T>::setTriangles(const std::vector<Vector<unsigned int> >&)",
                           "A triangle must have three vertex numbers");
    EXPECT_EQ(twice.getTriangleIndexes(0), corners(0, 0, 1));
}

TYPED_TEST(TriMeshTest, ManyTrianglesKeepTheirViews)
{
    using T = TypeParam;
    TriMesh<T> mesh(3, 3, 0, 0);
    std::vector<unsigned int> flat;
    for (unsigned int k = 0; k < 1000; ++k) {
        // addTriangle takes numbers beyond the three vertices, here up to 1001. setTriangles would
        // refuse them, so the flat list is taken modulo 3.
        mesh.addTriangle(k, k + 1, k + 2);
        flat.insert(flat.end(), {k % 3, (k + 1) % 3, (k + 2) % 3});
    }
    for (unsigned int k = 0; k < 1000; ++k) EXPECT_EQ(mesh.getTriangleIndexes(k), corners(k, k + 1, k + 2));
    mesh.removeTriangle(0);
    // Every later triangle moves down by one, so the last, (999, 1000, 1001), is now number 998.
    EXPECT_EQ(mesh.getTriangleIndexes(998), corners(999, 1000, 1001));

    mesh.setTriangles(flat.data(), 1000);
    EXPECT_EQ(mesh.getNumTriangles(), 1000u);
    EXPECT_EQ(mesh.getTriangleIndexes(1), corners(1, 2, 0));
    // Three consecutive numbers modulo 3 are 0, 1 and 2 in some order, so each of the 1000
    // triangles names vertex 0.
    EXPECT_EQ(mesh.star(0).size(), 1000u);
    EXPECT_EQ(mesh.getTriangleData()[3], 1u);

    TriMesh<T> copy;
    copy = mesh;
    EXPECT_EQ(copy.getServer(), mesh.getServer());
    // The copy shares the vertex server, but replacing the triangles of one mesh must not reach
    // the other.
    mesh.setTriangles(flat.data(), 1);
    EXPECT_EQ(copy.getNumTriangles(), 1000u);
    EXPECT_EQ(copy.getTriangleIndexes(999), corners(0, 1, 2));
    EXPECT_EQ(copy.star(1).size(), 1000u);
}

// The views of the triangles, made when first asked for, and kept in step with every
// change after that: each view holds the numbers of the flat array and sits on them.
TYPED_TEST(TriMeshTest, ViewsMadeOnFirstUseFollowTheList)
{
    using T = TypeParam;
    // The first call on a mesh makes its views, so later calls test the upkeep of views that
    // already exist. A failed ASSERT leaves only this lambda, not the test.
    auto expectViews = [](const TriMesh<T>& mesh) {
        for (unsigned int t = 0; t < mesh.getNumTriangles(); ++t) {
            const Vector<unsigned int>& v = mesh.getTriangleIndexes(t);
            ASSERT_EQ(v.getSize(), 3) << t;
            // The view of triangle t must start at element 3t, for instance 15 for triangle 5.
            // Equal numbers alone would not reveal a view left on an array since replaced.
            ASSERT_EQ(v.data(), mesh.getTriangleData() + 3 * t) << t;
        }
    };
    TriMesh<T> mesh(3, 4, 0, 0);
    for (unsigned int k = 0; k < 40; ++k) mesh.addTriangle(k % 4, (k + 1) % 4, (k + 2) % 4);
    expectViews(mesh);
    // Added once the views exist, past their room, removed and replaced.
    for (unsigned int k = 0; k < 100; ++k) mesh.addTriangle(k % 4, (k + 3) % 4, (k + 2) % 4);
    expectViews(mesh);
    mesh.removeTriangle(5);
    expectViews(mesh);
    const std::vector<unsigned int> flat{0, 1, 2, 2, 3, 0, 1, 3, 2};
    mesh.setTriangles(flat.data(), 3);
    expectViews(mesh);
    EXPECT_EQ(mesh.getTriangleIndexes(2), corners(1, 3, 2));
    // flat is const and cannot be moved from, so a second vector is made to be given away.
    std::vector<unsigned int> taken(flat.begin(), flat.end());
    mesh.setTriangles(std::move(taken));
    expectViews(mesh);
    EXPECT_EQ(mesh.getTriangleIndexes(1), corners(2, 3, 0));
    // The triangles (0, 1, 2), (2, 3, 0) and (1, 3, 2) all name vertex 2.
    EXPECT_EQ(mesh.star(2).size(), 3u);
    // A copy makes views of its own; numbers beyond the vertices are refused.
    TriMesh<T> copy(mesh);
    expectViews(copy);
    std::vector<unsigned int> beyond{0, 1, 4};
    expectError<ValueError>([&] { mesh.setTriangles(std::move(beyond)); },
                            "void TriMesh<T>::setTriangles(std::vector<unsigned int>&&)",
                            "A vertex number is not below the number of vertices");

    // Readers on several threads asking first at once all see the same views.
    TriMesh<T> shared(3, 4, 0, 0);
    // No view of this mesh is asked for before the threads start, so making them falls to the
    // concurrent readers.
    for (unsigned int k = 0; k < 5000; ++k) shared.addTriangle(k % 4, (k + 1) % 4, (k + 2) % 4);
    const TriMesh<T>& reader = shared;
    std::vector<const Vector<unsigned int>*> seen(4);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, and n is captured by value because the loop goes on
    // changing it. The slots are read after the joins.
    for (std::size_t n = 0; n < seen.size(); ++n)
        threads.emplace_back([&, n] { seen[n] = &reader.getTriangleIndexes(4999); });
    for (std::thread& t : threads) t.join();
    // Addresses are compared, not contents: two threads that each made a set of views would give
    // equal numbers at different places.
    for (const Vector<unsigned int>* v : seen) EXPECT_EQ(v, &reader.getTriangleIndexes(4999));
    expectViews(shared);
}

TYPED_TEST(TriMeshTest, VertexColoursAreShared)
{
    using T = TypeParam;
    TriMesh<T> mesh = fan<T>();
    // The mesh takes over the new colours, which need one entry per vertex, five for the fan.
    mesh.setVertexColors(new TriMesh<int>(3, 5, 0, 0));
    ASSERT_TRUE(mesh.hasVertexColors());
    TriMesh<int>* colours = mesh.getVertexColors();
    {
        TriMesh<T> copy;
        copy = mesh;
        EXPECT_EQ(copy.getVertexColors(), colours);
    }
    // Still held by the mesh after the copy went.
    EXPECT_EQ(mesh.getVertexColors()->getNumVertices(), 5);
    // Setting the colours already held must not delete them on the way.
    mesh.setVertexColors(colours);
    EXPECT_EQ(mesh.getVertexColors(), colours);

    mesh.setVertexColors(nullptr);
    EXPECT_FALSE(mesh.hasVertexColors());

    mesh.setVertexColors(new TriMesh<int>(3, 5, 0, 0));
    auto wrong = std::make_unique<TriMesh<int>>(3, 4, 0, 0);
    expectError<SizeError>([&] { mesh.setVertexColors(wrong.get()); }, "void TriMesh<T>::setVertexColors(TriMesh<int>*)",
                           "The number of colors differs from the number of vertices");
    // Unlike a refused setTriangles, a refused setVertexColors does change the mesh: the colours
    // it held are gone. The wrong ones stay with their unique_ptr.
    EXPECT_FALSE(mesh.hasVertexColors());
}

// Colours handed from one mesh to another are shared by both, and deleted once.
TYPED_TEST(TriMeshTest, ColoursOfAnotherMeshAreShared)
{
    using T = TypeParam;
    TriMesh<T> a = fan<T>();
    // Held by pointer so that this mesh can be destroyed in mid-test while the other one still
    // uses the colours.
    auto b = std::make_unique<TriMesh<T>>(fan<T>());
    a.setVertexColors(new TriMesh<int>(3, 5, 0, 0));
    b->setVertexColors(a.getVertexColors());
    EXPECT_EQ(b->getVertexColors(), a.getVertexColors());
    b.reset();
    ASSERT_TRUE(a.hasVertexColors());
    EXPECT_EQ(a.getVertexColors()->getNumVertices(), 5);
    // Passed on to a mesh of another size, they stay the first mesh's.
    TriMesh<T> small(pointsOf<T>(3, {{0, 0, 0}}));
    EXPECT_THROW(small.setVertexColors(a.getVertexColors()), SizeError);
    EXPECT_FALSE(small.hasVertexColors());
    EXPECT_EQ(a.getVertexColors()->getNumVertices(), 5);
}

TYPED_TEST(TriMeshTest, SetNormalNeedsTheNormals)
{
    using T = TypeParam;
    TriMesh<T> mesh = fan<T>();
    const char* where = "void TriMesh<T>::setNormal(int,const Vector<T>&)";
    const Vector<T> up = vectorOf<T>({0, 0, 1});
    expectError<ValueError>([&] { mesh.setNormal(0, up); }, where, "The vertex has no normal");
    // An int mesh gets no normals from computeNormals, so only the refusal above applies to it.
    if constexpr (!std::is_same_v<T, int>) {
        mesh.computeNormals();
        mesh.setNormal(4, vectorOf<T>({1, 0, 0}));
        EXPECT_EQ(coords(mesh.getNormal(4)), (std::vector<long double>{1, 0, 0}));
        // The values just outside the valid range 0 to 4.
        for (int i : {-1, 5}) expectError<ValueError>([&] { mesh.setNormal(i, up); }, where, "The vertex has no normal");
    }
}

}  // namespace trimesh_test
