/*
 * Tests a mesh stored as a stack of equally long curves, together with the caps that close its two
 * ends and its optional vertex colours. Small meshes with predictable coordinates come from
 * gridMesh and tube, and are then edited, copied, combined, read from text or extended by their
 * caps. Caps show up in two places that must agree, the cap getters and the list of extensions, so
 * many tests check both. Error tests compare the kind, place and text of the error, and several
 * also check what state the mesh is left in.
 */
#include "geometry/quadmesh.h"

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/shapeset.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace quadmesh_test {

namespace {

// Fixture for behaviour that holds for all of GeometryTypes. Tests that build caps on a mesh of
// the tested type use RealQuadMeshTest instead.
template <class T>
class QuadMeshTest : public testing::Test {};
TYPED_TEST_SUITE(QuadMeshTest, GeometryTypes);

using RealTypes = testing::Types<float, double, long double>;
// Runs with floating-point types, because filling a cap raises a TypeError for int.
template <class T>
class RealQuadMeshTest : public testing::Test {};
TYPED_TEST_SUITE(RealQuadMeshTest, RealTypes);

// A mesh whose point j of curve i is (i, j, 10 i + j).
template <class T>
QuadMesh<T> gridMesh(int height, int width, bool open)
{
    QuadMesh<T> mesh(3, height, width, 0, 0, open);
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) mesh[i][j] = vectorOf<T>({T(i), T(j), T(10 * i + j)});
    return mesh;
}

// Builds a curve whose point j is (value, j, value). The first coordinate of any point therefore
// tells which curve sits at a given place after an edit.
template <class T>
Curve<T> curveOf(int width, bool open, T value)
{
    Curve<T> c(3, width, 0, 0, open);
    for (int j = 0; j < width; ++j) c[j] = vectorOf<T>({value, T(j), value});
    return c;
}

}  // namespace

TYPED_TEST(QuadMeshTest, Construction)
{
    using T = TypeParam;
    QuadMesh<T> empty;
    EXPECT_EQ(empty.getHeight(), 0);
    EXPECT_EQ(empty.getWidth(), 0);
    EXPECT_FALSE(empty.isOpen());
    // The shape type carries the closure: 4 stands for a closed mesh and 5 for an open one. The
    // reading test relies on the same two numbers.
    EXPECT_EQ(empty.getShapeType(), 4);
    EXPECT_FALSE(empty.hasAnyCap());
    EXPECT_FALSE(empty.hasVertexColors());

    QuadMesh<T> open(3, 4, 5, 0, 0, true);
    EXPECT_EQ(open.getHeight(), 4);
    EXPECT_EQ(open.getWidth(), 5);
    EXPECT_EQ(open.getShapeType(), 5);
    EXPECT_EQ(open.getNumVertices(), 20);
    EXPECT_EQ(open.getServer()->getSize(), 20);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(open[i].isOpen());
        // Vertices lie curve after curve in the shared server, so point j of curve i has index 5 *
        // i + j here, from 0 to 19.
        for (int j = 0; j < 5; ++j) EXPECT_EQ(open[i].getIndex(j), 5 * i + j);
    }
    EXPECT_EQ(QuadMesh<T>(3, 2, 3, 0, 0, false).getShapeType(), 4);

    // From a curve stack: shared storage, the stack's closure, constant width.
    CurveStack<T> stack(2, 3, 4, 0, 0, true);
    QuadMesh<T> fromStack(stack);
    EXPECT_EQ(fromStack.getServer(), stack.getServer());
    EXPECT_TRUE(fromStack.isOpen());
    EXPECT_EQ(fromStack.getWidth(), 4);
    // The stack itself accepts a curve of three points beside those of four. Constant width is a
    // rule of the mesh, so the error comes when a mesh is made from the stack.
    stack.append(Curve<T>(2, 3, 0, 0, true));
    expectError<SizeError>([&] { QuadMesh<T> bad(stack); }, "QuadMesh<T>::QuadMesh(const Curvestack<T>&)",
                           "Curve size is not constant along the curve stack");
}

namespace {

// A closed mesh whose curves are circles of radius 1 about (2, -3, z_i), with
// points at angles 2 pi j / width, at heights z_i = i.
template <class T>
QuadMesh<T> tube(int height, int width)
{
    QuadMesh<T> mesh(3, height, width, 0, 0, false);
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) {
            // The angle is computed in long double and rounded to T once, at the end. With width 4
            // the points of a curve lie near (3, -3), (2, -2), (1, -3) and (2, -4), evenly spaced,
            // so their centroid is the centre (2, -3).
            const long double a = 2 * 3.14159265358979323846L * j / width;
            mesh[i][j] = vectorOf<T>({T(2 + std::cos(a)), T(-3 + std::sin(a)), T(i)});
        }
    return mesh;
}

// Flattens a mesh into one list, ordered by curve, then point, then coordinate. Entries 0 to 2 are
// thus the first point of the first curve. The values are copies, so a list taken earlier can
// serve as the expected state after a change.
template <class T>
std::vector<long double> pointsOfMesh(const CurveStack<T>& mesh)
{
    std::vector<long double> r;
    for (int i = 0; i < mesh.getHeight(); ++i)
        for (int j = 0; j < mesh[i].getNumVertices(); ++j)
            for (int k = 0; k < mesh[i][j].getSize(); ++k) r.push_back(static_cast<long double>(mesh[i][j][k]));
    return r;
}

// True if the cap stands exactly once among the mesh's extensions. A duplicate left over from a
// rebuild fails as surely as a missing entry, and an entry held as a mere reference is reported on
// the spot.
template <class T>
bool registered(const QuadMesh<T>& mesh, const Shape<T>* cap)
{
    int found = 0;
    for (int i = 0; i < mesh.getExtensions().getSize(); ++i)
        if (mesh.getExtensions()[i] == cap) {
            ++found;
            EXPECT_FALSE(mesh.getExtensions().isReference(i));
        }
    return found == 1;
}

// Returns a new colour grid whose entry (i, j) is (i, j, 255). The mesh that accepts it through
// setVertexColors takes ownership; where the call is expected to fail, the caller has to keep and
// delete it.
QuadMesh<int>* colorsOf(int height, int width)
{
    QuadMesh<int>* colors = new QuadMesh<int>(3, height, width, 0, 0, false);
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) (*colors)[i][j] = vectorOf<int>({i, j, 255});
    return colors;
}

}  // namespace

TYPED_TEST(RealQuadMeshTest, CapRingsShrinkTowardsTheCentroid)
{
    using T = TypeParam;
    const int width = 12;
    QuadMesh<T> mesh = tube<T>(3, width);
    mesh.buildCaps();
    ASSERT_TRUE(mesh.hasAllCaps());
    // Expected radii of the ten rings, rounded to four places, which is why the comparison below
    // allows 5e-5.
    const long double radii[10] = {1, 0.9434, 0.8831, 0.8183, 0.7479, 0.67, 0.5816, 0.4767, 0.34, 0.01};
    const long double eps = std::is_same_v<T, float> ? 1e-5L : 1e-12L;
    for (const QuadMesh<T>* cap : {mesh.getBeginCap(), mesh.getEndCap()}) {
        const T z = cap == mesh.getBeginCap() ? T(0) : T(2);
        const Curve<T>& end = cap == mesh.getBeginCap() ? mesh[0] : mesh[2];
        EXPECT_EQ(cap->getHeight(), 10);
        EXPECT_EQ(cap->getWidth(), width);
        EXPECT_FALSE(cap->isOpen());
        // A cap has vertex storage of its own, so writing to a cap does not move the end curve of
        // the mesh.
        EXPECT_NE(cap->getServer(), mesh.getServer());
        EXPECT_TRUE(registered(mesh, cap));
        for (int l = 0; l < 10; ++l) {
            SCOPED_TRACE(l);
            // Ring l has radius 0.01 + 0.99 * sqrt((9 - l) / 9). Ring 0 gives 1, the end curve
            // itself; ring 5 gives 0.01 + 0.99 * 2/3 = 0.67; ring 9 gives 0.01, so the cap ends in
            // a tiny ring and not in a single point.
            const long double exact = 0.01L + 0.99L * std::sqrt((9.0L - l) / 9.0L);
            EXPECT_NEAR(exact, radii[l], 5e-5L);
            for (int j = 0; j < width; ++j) {
                const Vector<T>& p = (*cap)[l][j];
                const long double dx = p[0] - 2.0L, dy = p[1] + 3.0L;
                EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), exact, eps * 10);
                // Flat, in the end curve's plane, on the ray through the end point.
                EXPECT_EQ(p[2], z);
                const long double ex = end[j][0] - 2.0L, ey = end[j][1] + 3.0L;
                // The cross product of the two offsets from the centre is zero when they are
                // parallel, so a ring that is rotated against the end curve fails here even if its
                // radius is right.
                EXPECT_NEAR(dx * ey - dy * ex, 0.0L, eps * 10);
                // Ring 0 must equal the end curve exactly, with no tolerance. Extending the mesh
                // depends on it, since that ring is left out there as a duplicate.
                if (l == 0) {
                    EXPECT_EQ(coords(p), coords(end[j]));
                }
            }
        }
    }
    EXPECT_EQ(mesh.getExtensions().getSize(), 2);
    // A rebuilt cap replaces the old one among the extensions.
    mesh.buildBeginCap();
    mesh.buildCaps();
    EXPECT_EQ(mesh.getExtensions().getSize(), 2);
    EXPECT_TRUE(registered(mesh, mesh.getBeginCap()));
    EXPECT_TRUE(registered(mesh, mesh.getEndCap()));

    mesh.destroyBeginCap();
    EXPECT_FALSE(mesh.hasBeginCap());
    EXPECT_TRUE(mesh.hasAnyCap());
    EXPECT_EQ(mesh.getExtensions().getSize(), 1);
    mesh.destroyCaps();
    // The second call finds no caps and must do nothing.
    mesh.destroyCaps();
    EXPECT_FALSE(mesh.hasAnyCap());
    EXPECT_EQ(mesh.getExtensions().getSize(), 0);
}

TYPED_TEST(QuadMeshTest, CapsNeedAClosedMeshWithCurves)
{
    using T = TypeParam;
    QuadMesh<T> empty;
    expectError<SizeError>([&] { empty.buildBeginCap(); }, "void QuadMesh<T>::buildBeginCap()",
                           "This mesh contains no contour");
    expectError<SizeError>([&] { empty.buildEndCap(); }, "void QuadMesh<T>::buildEndCap()",
                           "This mesh contains no contour");
    // buildCaps starts with the begin cap, so the error names buildBeginCap.
    expectError<SizeError>([&] { empty.buildCaps(); }, "void QuadMesh<T>::buildBeginCap()",
                           "This mesh contains no contour");
    // Extending, detaching and assigning work without curves.
    empty.extendToCaps();
    empty.detach();
    QuadMesh<T> other;
    other = empty;
    EXPECT_EQ(other.getHeight(), 0);

    // An open mesh is not an error: buildCaps returns quietly and leaves neither a cap nor an
    // extension.
    QuadMesh<T> open = gridMesh<T>(3, 4, true);
    open.buildCaps();
    EXPECT_FALSE(open.hasAnyCap());
    EXPECT_EQ(open.getExtensions().getSize(), 0);
}

TEST(QuadMeshInt, CapFillingIsRefusedAndLeavesNoCap)
{
    QuadMesh<int> mesh = gridMesh<int>(2, 3, false);
    expectError<TypeError>([&] { mesh.buildBeginCap(); },
                           "void QuadMesh<int>::buildCap(const Curve<int>&, QuadMesh&)", "Method undefined for type 'int'");
    // The failure comes from inside the filling step, so this checks that no half-built cap stays
    // behind in the mesh.
    EXPECT_FALSE(mesh.hasBeginCap());
    expectError<TypeError>([&] { mesh.buildCaps(); }, "void QuadMesh<int>::buildCap(const Curve<int>&, QuadMesh&)",
                           "Method undefined for type 'int'");
    EXPECT_FALSE(mesh.hasAnyCap());
    EXPECT_EQ(mesh.getExtensions().getSize(), 0);
}

TYPED_TEST(RealQuadMeshTest, ExtendingSplicesTheCapsCurves)
{
    using T = TypeParam;
    QuadMesh<T> mesh = tube<T>(4, 6);
    mesh.buildCaps();
    // Copies are taken first because extendToCaps removes the caps, and their rings could no
    // longer be read for comparison.
    const QuadMesh<T> begin(*mesh.getBeginCap());
    const QuadMesh<T> end(*mesh.getEndCap());
    const QuadMesh<T> body(mesh);
    mesh.extendToCaps();
    EXPECT_FALSE(mesh.hasAnyCap());
    EXPECT_EQ(mesh.getExtensions().getSize(), 0);
    // Each cap has ten rings, but ring 0 repeats an end curve of the mesh and is dropped, so each
    // adds nine: 9 + 4 + 9 = 22 curves.
    ASSERT_EQ(mesh.getHeight(), 4 + 18);
    EXPECT_EQ(mesh.getWidth(), 6);
    auto curvePoints = [](const Curve<T>& c) {
        std::vector<long double> r;
        for (int j = 0; j < c.getNumVertices(); ++j)
            for (long double x : coords(c[j])) r.push_back(x);
        return r;
    };
    // The begin cap goes in reversed, from its smallest ring (begin[9] at place 0) out to begin[1]
    // at place 8. The old curves follow at 9 to 12 and the end cap, in its own order, at 13 to 21.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(curvePoints(mesh[i]), curvePoints(begin[9 - i])) << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(curvePoints(mesh[9 + i]), curvePoints(body[i])) << i;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(curvePoints(mesh[13 + i]), curvePoints(end[1 + i])) << i;
    for (int i = 0; i < mesh.getHeight(); ++i) EXPECT_FALSE(mesh[i].isOpen());
    mesh.detach();
    // After detaching, the server holds the vertices of the 22 curves of six points and nothing
    // else, 132 in all.
    EXPECT_EQ(mesh.getServer()->getSize(), 22 * 6);

    // One curve, two caps on it: 19 curves.
    QuadMesh<T> ring = tube<T>(1, 5);
    ring.buildCaps();
    ring.extendToCaps();
    EXPECT_EQ(ring.getHeight(), 19);
    // Both caps were built on the same curve, so the first and last curves are the same smallest
    // ring.
    EXPECT_EQ(curvePoints(ring[0]), curvePoints(ring[18]));

    // Only an end cap.
    QuadMesh<T> half = tube<T>(2, 5);
    half.buildEndCap();
    half.extendToCaps();
    // Two curves plus nine rings from the one cap.
    EXPECT_EQ(half.getHeight(), 11);
}

TYPED_TEST(RealQuadMeshTest, DivisionReachesTheCapsButNotMultiplication)
{
    using T = TypeParam;
    QuadMesh<T> mesh = tube<T>(2, 4);
    mesh.buildCaps();
    const std::vector<long double> cap = pointsOfMesh(*mesh.getBeginCap());
    // Multiplying by a scalar changes the curves of the mesh and leaves its caps as they were,
    // while the division below changes both.
    mesh *= T(2);
    EXPECT_EQ(pointsOfMesh(*mesh.getBeginCap()), cap);
    EXPECT_EQ(mesh[1][0][2], T(2));
    mesh /= T(4);
    EXPECT_EQ(mesh[1][0][2], T(0.5));
    EXPECT_EQ(pointsOfMesh(*mesh.getBeginCap())[2], cap[2] / 4);
    // The old coordinate is rounded to T before it is divided, so that the expected value goes
    // through the same arithmetic as the cap. The first point has x = 3, which gives 0.75.
    EXPECT_EQ(pointsOfMesh(*mesh.getBeginCap())[0], static_cast<long double>(static_cast<T>(cap[0]) / T(4)));
}

TYPED_TEST(QuadMeshTest, EditingKeepsTheWidthAndDropsTheCapAtTheEnd)
{
    using T = TypeParam;
    // Caps need a real type; the width checks and insertions run for every type below.
    QuadMesh<double> mesh = tube<double>(3, 4);
    mesh.buildCaps();
    expectError<SizeError>([&] { mesh.append(curveOf<double>(5, false, 7)); }, "void QuadMesh<T>::append(const Curve<T>&)",
                           "Incompatible curve size");
    // The width is checked before anything changes, so a refused curve costs the mesh neither its
    // caps nor a curve.
    EXPECT_TRUE(mesh.hasAllCaps());
    expectError<SizeError>([&] { mesh.prepend(curveOf<double>(3, false, 7)); },
                           "void QuadMesh<T>::prepend(const Curve<T>&)", "Incompatible curve size");
    expectError<SizeError>([&] { mesh.insert(1, curveOf<double>(3, false, 7)); },
                           "void QuadMesh<T>::insert(const unsigned int,const Curve<T>&)", "Incompatible curve size");
    EXPECT_TRUE(mesh.hasAllCaps());
    EXPECT_EQ(mesh.getHeight(), 3);
    // The right width but the other closure: the cap is gone first.
    expectError<TypeError>([&] { mesh.append(curveOf<double>(4, true, 7)); }, "void CurveStack<T>::insert(...)",
                           "Closure mismatch");
    EXPECT_TRUE(mesh.hasBeginCap());
    EXPECT_FALSE(mesh.hasEndCap());
    EXPECT_EQ(mesh.getExtensions().getSize(), 1);

    mesh.buildEndCap();
    // An inner position keeps both caps, because neither end curve changes.
    mesh.insert(1, curveOf<double>(4, false, 7));
    EXPECT_TRUE(mesh.hasAllCaps());
    EXPECT_EQ(mesh[1][2][0], 7);
    // The mesh now has four curves, so position 4 means behind the last one. It acts like append
    // and drops the end cap, just as position 0 further down acts like prepend and drops the begin
    // cap.
    mesh.insert(4, curveOf<double>(4, false, 8));
    EXPECT_TRUE(mesh.hasBeginCap());
    EXPECT_FALSE(mesh.hasEndCap());
    EXPECT_EQ(mesh[4][0][0], 8);
    mesh.buildEndCap();
    mesh.insert(0, curveOf<double>(4, false, 9));
    EXPECT_FALSE(mesh.hasBeginCap());
    EXPECT_TRUE(mesh.hasEndCap());
    EXPECT_EQ(mesh[0][0][0], 9);
    mesh.buildBeginCap();
    mesh.prepend(curveOf<double>(4, false, 10));
    EXPECT_FALSE(mesh.hasBeginCap());
    EXPECT_TRUE(mesh.hasEndCap());
    mesh.append(curveOf<double>(4, false, 11));
    EXPECT_FALSE(mesh.hasAnyCap());
    // Three curves at the start and five successful insertions; the refused ones added nothing.
    EXPECT_EQ(mesh.getHeight(), 8);
    EXPECT_EQ(mesh[7][0][0], 11);
    // Valid positions run from 0 to the height, which is 8, so 9 is the first one refused.
    expectError<RangeError>([&] { mesh.insert(9, curveOf<double>(4, false, 1)); },
                            "void QuadMesh<T>::insert(const unsigned int,const Curve<T>&)", "Curve position out of range");
    expectError<RangeError>([&] { mesh.insert(-1, curveOf<double>(4, false, 1)); },
                            "void QuadMesh<T>::insert(const unsigned int,const Curve<T>&)", "Curve position out of range");

    // Every type: an empty mesh takes any width, then keeps it; the curve is shared.
    QuadMesh<T> grown(3, 0, 0, 0, 0, true);
    Curve<T> first = curveOf<T>(3, true, T(1));
    grown.append(first);
    EXPECT_EQ(grown.getWidth(), 3);
    // Writing to the curve after it was appended shows through the mesh, which proves that append
    // shares the points and does not copy them.
    first[0][0] = T(5);
    EXPECT_EQ(grown[0][0][0], T(5));
    expectError<SizeError>([&] { grown.append(curveOf<T>(2, true, T(1))); }, "void QuadMesh<T>::append(const Curve<T>&)",
                           "Incompatible curve size");
    grown.insert(1, curveOf<T>(3, true, T(2)));
    grown.prepend(curveOf<T>(3, true, T(0)));
    EXPECT_EQ(grown.getHeight(), 3);
    // The curve of value 2 went in at position 1 and was pushed to 2 by the prepend.
    EXPECT_EQ(grown[2][0][0], T(2));
}

TYPED_TEST(QuadMeshTest, AdditionAndSubtractionCurveByCurve)
{
    using T = TypeParam;
    QuadMesh<T> a = gridMesh<T>(2, 3, false);
    const QuadMesh<T> b = gridMesh<T>(2, 3, false);
    a += b;
    // Point (1, 2) of the grid is (1, 2, 12). Adding the same mesh doubles it to (2, 4, 24), and
    // subtracting twice brings it to zero.
    EXPECT_EQ(coords(a[1][2]), (std::vector<long double>{2, 4, 24}));
    a -= b;
    a -= b;
    EXPECT_EQ(coords(a[1][2]), (std::vector<long double>{0, 0, 0}));

    const std::vector<long double> before = pointsOfMesh(a);
    expectError<SizeError>([&] { a += gridMesh<T>(3, 3, false); }, "void QuadMesh<T>::operator+=(const QuadMesh&)",
                           "Incompatible mesh heights");
    expectError<SizeError>([&] { a -= gridMesh<T>(1, 3, false); }, "void QuadMesh<T>::operator-=(const QuadMesh&)",
                           "Incompatible mesh heights");
    // Heights are compared before the first curve is touched, so a refused operand leaves all the
    // points as they were.
    EXPECT_EQ(pointsOfMesh(a), before);
    const CurveStack<T> stack(3, 2, 3, 0, 0, false);
    // The operator accepts a shape of another class at compile time and finds out at run time that
    // the operand is no mesh.
    EXPECT_THROW(a += stack, std::bad_cast);

    // Another width: the curve's error passes on with its kind.
    try {
        a += gridMesh<T>(2, 4, false);
        ADD_FAILURE() << "no error raised";
    } catch (const Exception& e) {
        // Comparing typeid demands exactly this type; a catch or EXPECT_THROW would also accept a
        // class derived from it.
        EXPECT_EQ(typeid(e), typeid(UsageError));
        EXPECT_EQ(e.getWhere(), "void Shape<T>::operator+=(const Shape&)");
        EXPECT_EQ(e.getWhat(), "Shapes are not compatible for addition");
        const std::string trail = e.callStack();
        const std::string last = "void QuadMesh<T>::operator+=(const QuadMesh&)";
        // The error starts in the addition of a single curve and picks up the mesh operator on its
        // way out, so the operator's name must be the last entry of the call stack.
        EXPECT_EQ(trail.substr(trail.size() - last.size()), last);
    }
    try {
        a -= gridMesh<T>(2, 4, true);
        ADD_FAILURE() << "no error raised";
    } catch (const Exception& e) {
        EXPECT_EQ(typeid(e), typeid(UsageError));
        const std::string trail = e.callStack();
        const std::string last = "void QuadMesh<T>::operator-=(const QuadMesh&)";
        EXPECT_EQ(trail.substr(trail.size() - last.size()), last);
    }
}

TYPED_TEST(RealQuadMeshTest, ArithmeticWalksTheCaps)
{
    using T = TypeParam;
    QuadMesh<T> a = tube<T>(2, 4);
    QuadMesh<T> b = tube<T>(2, 4);
    a.buildCaps();
    b.buildCaps();
    // Keeps the cap of the operand for the expected sum. Both tubes are equal, so each cap point
    // of a ends up as twice this one.
    const QuadMesh<T> cap(*b.getBeginCap());
    a += b;
    ASSERT_TRUE(a.hasAllCaps());
    EXPECT_EQ((*a.getBeginCap())[5][1][0], T(cap[5][1][0] + cap[5][1][0]));
    // Only this mesh has the begin cap: it goes; only the other has it: none appears.
    b.destroyBeginCap();
    a -= b;
    // A cap survives arithmetic only when both operands have it. Here b lacks the begin cap, so a
    // loses its own along with the extension entry.
    EXPECT_FALSE(a.hasBeginCap());
    EXPECT_TRUE(a.hasEndCap());
    EXPECT_EQ(a.getExtensions().getSize(), 1);
    b.buildBeginCap();
    a.destroyEndCap();
    b.destroyEndCap();
    a += b;
    EXPECT_FALSE(a.hasAnyCap());
}

TYPED_TEST(RealQuadMeshTest, CopiesOwnTheirCapsAndColours)
{
    using T = TypeParam;
    std::unique_ptr<QuadMesh<T>> original(new QuadMesh<T>(tube<T>(3, 4)));
    original->buildCaps();
    original->setVertexColors(colorsOf(3, 4));
    original->setName("original");
    const std::vector<long double> cap = pointsOfMesh(*original->getBeginCap());

    QuadMesh<T> copy(*original);
    // The name stays with the original, while caps and colours are copied along.
    EXPECT_EQ(copy.getName(), "");
    EXPECT_EQ(copy.getServer(), original->getServer());
    ASSERT_TRUE(copy.hasAllCaps());
    ASSERT_TRUE(copy.hasVertexColors());
    EXPECT_NE(copy.getBeginCap(), original->getBeginCap());
    // The curves of a copy share storage with the original, but its caps do not.
    EXPECT_NE(copy.getBeginCap()->getServer(), original->getBeginCap()->getServer());
    EXPECT_NE(copy.getVertexColors(), original->getVertexColors());
    EXPECT_EQ(copy.getExtensions().getSize(), 2);
    // The begin cap comes before the end cap among the extensions.
    EXPECT_EQ(copy.getExtensions()[0], copy.getBeginCap());
    EXPECT_EQ(copy.getExtensions()[1], copy.getEndCap());

    std::unique_ptr<Shape<T>> clone(original->clone());
    QuadMesh<T> assigned;
    assigned = *original;
    EXPECT_TRUE(assigned.hasAllCaps());
    EXPECT_TRUE(assigned.hasVertexColors());
    EXPECT_EQ(assigned.getExtensions().getSize(), 2);
    // The original is destroyed before the copies are read, so a cap or colour grid still
    // belonging to it would now be a dangling pointer.
    original.reset();
    EXPECT_EQ(pointsOfMesh(*copy.getBeginCap()), cap);
    EXPECT_EQ(copy.getVertexColors()->getHeight(), 3);
    // Entry (2, 3) of the colour grid is (2, 3, 255).
    EXPECT_EQ((*copy.getVertexColors())[2][3][1], 3);
    EXPECT_TRUE(dynamic_cast<QuadMesh<T>&>(*clone).hasAllCaps());

    // Shared storage until one detaches.
    QuadMesh<T> second(copy);
    second[0][0][0] = T(40);
    EXPECT_EQ(copy[0][0][0], T(40));
    // Detaching gives this mesh storage of its own, so the next write must not reach the copy,
    // which keeps 40.
    second.detach();
    second[0][0][0] = T(41);
    EXPECT_EQ(copy[0][0][0], T(40));

    // Assigning a mesh without caps or colours removes them.
    assigned = QuadMesh<T>(tube<T>(2, 4));
    EXPECT_FALSE(assigned.hasAnyCap());
    EXPECT_FALSE(assigned.hasVertexColors());
    EXPECT_EQ(assigned.getExtensions().getSize(), 0);
    EXPECT_EQ(assigned.getHeight(), 2);
    // Self-assignment must leave the curves in place.
    assigned = assigned;
    EXPECT_EQ(assigned.getHeight(), 2);
}

TYPED_TEST(QuadMeshTest, VertexColoursMustMatchTheGrid)
{
    using T = TypeParam;
    QuadMesh<T> mesh = gridMesh<T>(3, 4, false);
    mesh.setVertexColors(colorsOf(3, 4));
    EXPECT_TRUE(mesh.hasVertexColors());
    // The unique_ptr keeps ownership because the call below refuses the grid and does not take it
    // over.
    std::unique_ptr<QuadMesh<int>> tall(colorsOf(4, 4));
    expectError<SizeError>([&] { mesh.setVertexColors(tall.get()); }, "void QuadMesh<T>::setVertexColors(...)",
                           "Incompatible color array dimensions");
    // A refused grid also costs the mesh the colours it had before.
    EXPECT_FALSE(mesh.hasVertexColors());
    std::unique_ptr<QuadMesh<int>> wide(colorsOf(3, 5));
    EXPECT_THROW(mesh.setVertexColors(wide.get()), SizeError);
    mesh.setVertexColors(colorsOf(3, 4));
    // Handing the mesh its own colours must keep them: deleting the old grid first would destroy
    // the new one as well.
    mesh.setVertexColors(mesh.getVertexColors());
    EXPECT_TRUE(mesh.hasVertexColors());
    mesh.setVertexColors(nullptr);
    EXPECT_FALSE(mesh.hasVertexColors());
    // Editing the curves leaves the colours.
    mesh.setVertexColors(colorsOf(3, 4));
    // Sizes are compared when colours are set, not when curves change. The mesh now has four
    // curves beside a colour grid of three rows.
    mesh.append(mesh[0]);
    EXPECT_TRUE(mesh.hasVertexColors());
    QuadMesh<T> empty;
    empty.setVertexColors(colorsOf(0, 0));
    EXPECT_TRUE(empty.hasVertexColors());
}

// The colours handed from one mesh to another stay the first mesh's: the second
// takes a copy, and each deletes its own.
TYPED_TEST(QuadMeshTest, ColoursOfAnotherMeshAreCopied)
{
    using T = TypeParam;
    QuadMesh<T> a = gridMesh<T>(3, 4, false);
    // Held on the heap so that it can be destroyed while the first mesh lives on.
    auto b = std::make_unique<QuadMesh<T>>(gridMesh<T>(3, 4, false));
    a.setVertexColors(colorsOf(3, 4));
    (*a.getVertexColors())[2][3] = vectorOf<int>({7, 8, 9});
    // The grid already belongs to a, so b must not take over the pointer, or both meshes would
    // delete the same grid.
    b->setVertexColors(a.getVertexColors());
    ASSERT_TRUE(b->hasVertexColors());
    EXPECT_NE(b->getVertexColors(), a.getVertexColors());
    EXPECT_EQ(coords((*b->getVertexColors())[2][3]), (std::vector<long double>{7, 8, 9}));
    // Handing them on again, and from a copy of the mesh, copies again.
    QuadMesh<T> c(*b);
    b->setVertexColors(c.getVertexColors());
    EXPECT_NE(b->getVertexColors(), c.getVertexColors());
    b.reset();
    // The colours of a must outlive the mesh they were handed to.
    EXPECT_EQ(coords((*a.getVertexColors())[2][3]), (std::vector<long double>{7, 8, 9}));
    // A mesh of another size keeps nothing, and the colours stay their mesh's.
    QuadMesh<T> wide = gridMesh<T>(3, 5, false);
    EXPECT_THROW(wide.setVertexColors(a.getVertexColors()), SizeError);
    EXPECT_FALSE(wide.hasVertexColors());
    EXPECT_TRUE(a.hasVertexColors());
}

TYPED_TEST(QuadMeshTest, ReadingSetsTheClosureAndChecksTheWidth)
{
    using T = TypeParam;
    QuadMesh<T> mesh;
    // The header gives the shape type, the dimension and the number of curves; each curve then
    // starts with its own number of points. Type 5 makes the mesh open.
    std::istringstream open("# 5\n# 2\n# 2\n\n\n# 2\n0 0\n1 0\n\n\n# 2\n0 1\n1 1\n");
    EXPECT_EQ(mesh.read(open), 5);
    EXPECT_TRUE(mesh.isOpen());
    EXPECT_TRUE(mesh[1].isOpen());
    EXPECT_EQ(mesh.getWidth(), 2);
    EXPECT_EQ(coords(mesh[1][0]), (std::vector<long double>{0, 1}));
    // Reads into the same mesh, so the closure, the height and the width from the first text must
    // all be replaced.
    std::istringstream closed("# 4\n# 2\n# 1\n\n\n# 3\n0 0\n1 0\n0 1\n");
    EXPECT_EQ(mesh.read(closed), 4);
    EXPECT_FALSE(mesh.isOpen());
    EXPECT_FALSE(mesh[0].isOpen());
    EXPECT_EQ(mesh.getWidth(), 3);

    // Announces two curves, the first with one point and the second with two.
    std::istringstream ragged("# 4\n# 2\n# 2\n\n\n# 1\n0 0\n\n\n# 2\n0 1\n1 1\n");
    expectError<FileFormatError>([&] { mesh.read(ragged); }, "int QuadMesh<T>::read(istream&)",
                                 "Curve size is not constant along the mesh");
    // The failed read leaves the mesh as the previous text made it, with one curve of three
    // points.
    EXPECT_EQ(mesh.getHeight(), 1);
    EXPECT_EQ(mesh.getWidth(), 3);
}

}  // namespace quadmesh_test
