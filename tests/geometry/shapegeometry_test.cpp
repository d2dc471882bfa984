// Generic geometry of shapes, against hand-computed centres, norms and transforms.
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/constvertexiterator.h"
#include "geometry/shapeset.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "linalg/vorlamatrix.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace shapegeometry_test {

template <class T>
class ShapeGeometryTest : public testing::Test {};
TYPED_TEST_SUITE(ShapeGeometryTest, GeometryTypes);

using Points = std::vector<std::vector<long double>>;

// Flattens a shape into plain coordinates in walk order, so a stack yields the vertices of its
// levels one after the other. The iterator's current vertex is null at the end, which stops the
// loop, so an empty shape gives an empty list.
template <class T>
Points walked(const Shape<T>& s)
{
    Points r;
    for (ConstVertexIterator<T> it(s); it.current(); it++) r.push_back(coords(*it.current()));
    return r;
}

TYPED_TEST(ShapeGeometryTest, CentreOfGravity)
{
    using T = TypeParam;
    // The corners sum to (4, 4), and a quarter of that is (1, 1).
    EXPECT_EQ(coords(pointsOf<T>(2, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}).cog()), (std::vector<long double>{1, 1}));
    // Divisions in T: truncation for int.
    const Vector<T> c = pointsOf<T>(2, {{0, 0}, {1, 1}, {1, 1}}).cog();
    // The first coordinates sum to 2 over three vertices: 2 / 3 is 0 in int and about 0.667
    // otherwise.
    if constexpr (std::is_same_v<T, int>)
        EXPECT_EQ(coords(c), (std::vector<long double>{0, 0}));
    else
        EXPECT_NEAR(static_cast<double>(c[0]), 2.0 / 3.0, 1e-6);

    Vertices<T> empty(2, 0, 0, 0);
    // An empty shape has no centre to divide out. center() fails with the location of cog(), since
    // it takes the centre from there.
    expectError<SizeError>([&] { empty.cog(); }, "Vector<T> Shape<T>::cog() const", "This shape contains no vertex");
    expectError<SizeError>([&] { empty.center(); }, "Vector<T> Shape<T>::cog() const", "This shape contains no vertex");

    // A stack's centre covers all its levels.
    VertexStack<T> s;
    // Both levels count: (0 + 4 + 4 + 0) / 4 = 2 in each coordinate. The first level alone would
    // give (2, 0).
    s.append(pointsOf<T>(2, {{0, 0}, {4, 0}}));
    s.append(pointsOf<T>(2, {{4, 4}, {0, 4}}));
    EXPECT_EQ(coords(s.cog()), (std::vector<long double>{2, 2}));
}

TYPED_TEST(ShapeGeometryTest, TranslationScalingAndCentring)
{
    using T = TypeParam;
    // Each step below works on the result of the one before, so their order matters. Centring
    // subtracts the centre (1, 1).
    Vertices<T> v = pointsOf<T>(2, {{0, 0}, {2, 2}});
    v.center();
    EXPECT_EQ(walked(v), (Points{{-1, -1}, {1, 1}}));
    v.translate(vectorOf<T>({3, 4}));
    EXPECT_EQ(walked(v), (Points{{2, 3}, {4, 5}}));
    // One factor per coordinate: (2, 3) becomes (4, -3).
    v.scale(vectorOf<T>({2, -1}));
    EXPECT_EQ(walked(v), (Points{{4, -3}, {8, -5}}));
    v.scale(T(2));
    EXPECT_EQ(walked(v), (Points{{8, -6}, {16, -10}}));
    v *= T(-1);
    EXPECT_EQ(walked(v), (Points{{-8, 6}, {-16, 10}}));
    // 6 / 4 and 10 / 4 leave remainders, which is where int and the other types part.
    v /= T(4);
    if constexpr (std::is_same_v<T, int>)
        EXPECT_EQ(walked(v), (Points{{-2, 1}, {-4, 2}}));  // truncated toward zero
    else
        EXPECT_EQ(walked(v), (Points{{-2, 1.5}, {-4, 2.5}}));

    // The mismatch surfaces in the vector addition, so the error carries that operator's location
    // and not translate's.
    expectError<SizeError>([&] { v.translate(vectorOf<T>({1, 2, 3})); }, "void Vector<T>::operator+=(const Vector&)",
                           "Incompatible vector dimensions");
    Vertices<T> three = pointsOf<T>(3, {{1, 2, 3}});
    // Two factors for three coordinates are refused before any coordinate changes, as the walk
    // below confirms.
    expectError<SizeError>([&] { three.scale(vectorOf<T>({1, 2})); }, "void Shape<T>::scale(const Vector<T>&)",
                           "Incorrect number of scales");
    EXPECT_EQ(walked(three), (Points{{1, 2, 3}}));
    // Without vertices there is nothing to move, so a vector of any size passes translate.
    Vertices<T> bare;
    bare.scale(Vector<T>());
    bare.translate(vectorOf<T>({1, 2, 3}));
    EXPECT_EQ(bare.getNumVertices(), 0);
}

TYPED_TEST(ShapeGeometryTest, DivisionFollowsExtensionsMultiplicationDoesNot)
{
    using T = TypeParam;
    // A chain: body carries cap, and cap carries capOfCap, so a recursive operation shows at depth
    // two.
    Vertices<T> body = pointsOf<T>(1, {{8}});
    Vertices<T> cap = pointsOf<T>(1, {{4}});
    Vertices<T> capOfCap = pointsOf<T>(1, {{16}});
    cap.getExtensions().addShape(&capOfCap, false);
    body.getExtensions().addShape(&cap, false);
    // A null extension is allowed in the list, and division has to step over it.
    body.getExtensions().addShape(nullptr, false);
    body *= T(2);
    EXPECT_EQ(body[0][0], T(16));
    EXPECT_EQ(cap[0][0], T(4));
    body /= T(2);
    EXPECT_EQ(body[0][0], T(8));
    // Multiplying and then dividing by 2 restores body to 8 but halves the extensions: cap goes
    // from 4 to 2, capOfCap from 16 to 8.
    EXPECT_EQ(cap[0][0], T(2));
    EXPECT_EQ(capOfCap[0][0], T(8));
}

TYPED_TEST(ShapeGeometryTest, MatrixProduct)
{
    using T = TypeParam;
    Vertices<T> v = pointsOf<T>(2, {{1, 0}, {2, 3}});
    Matrix<T> r(2, 2);
    // A quarter turn that maps (x, y) to (-y, x), so (2, 3) becomes (-3, 2).
    r[0][0] = 0;
    r[0][1] = -1;
    r[1][0] = 1;
    r[1][1] = 0;
    v.multiply(r);
    EXPECT_EQ(walked(v), (Points{{0, 1}, {-3, 2}}));
    // Three columns need vectors of three coordinates, while the vertices have two.
    Matrix<T> wrong(2, 3);
    expectError<SizeError>([&] { v.multiply(wrong); }, "Vector<T> Matrix<T>::operator*(const Vector<T>&)",
                           "Incompatible vector and matrix dimensions");
}

TYPED_TEST(ShapeGeometryTest, VectorForm)
{
    using T = TypeParam;
    Vertices<T> v = pointsOf<T>(3, {{1, 2, 3}, {4, 5, 6}});
    const Vector<T> flat = v.toVector();
    EXPECT_EQ(coords(flat), (std::vector<long double>{1, 2, 3, 4, 5, 6}));
    v.fromVector(flat);
    EXPECT_EQ(walked(v), (Points{{1, 2, 3}, {4, 5, 6}}));
    v.fromVector(vectorOf<T>({6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(walked(v), (Points{{6, 5, 4}, {3, 2, 1}}));
    // Two vertices of three coordinates need exactly six values. Five are refused with the shape
    // left as it was.
    expectError<UsageError>([&] { v.fromVector(vectorOf<T>({1, 2, 3, 4, 5})); },
                            "void Shape<T>::fromVector(const Vector<T>&)",
                            "Size mismatch between this shape and the argument vector");
    EXPECT_EQ(walked(v), (Points{{6, 5, 4}, {3, 2, 1}}));
    EXPECT_EQ(Vertices<T>(2, 0, 0, 0).toVector().getSize(), 0);
}

TYPED_TEST(ShapeGeometryTest, AdditionAndSubtraction)
{
    using T = TypeParam;
    Vertices<T> a = pointsOf<T>(2, {{1, 2}, {3, 4}});
    Vertices<T> b = pointsOf<T>(2, {{10, 20}, {30, 40}});
    a += b;
    EXPECT_EQ(walked(a), (Points{{11, 22}, {33, 44}}));
    a -= b;
    // Subtracted twice, so the result differs from the starting values: 11 - 10 - 10 = -9.
    a -= b;
    EXPECT_EQ(walked(a), (Points{{-9, -18}, {-27, -36}}));

    const std::string plus = "void Shape<T>::operator+=(const Shape&)";
    const std::string minus = "void Shape<T>::operator-=(const Shape&)";
    Vertices<T> longer = pointsOf<T>(2, {{1, 1}, {1, 1}, {1, 1}});
    Vertices<T> wider = pointsOf<T>(3, {{1, 1, 1}, {1, 1, 1}});
    VertexStack<T> stack;
    stack.append(b);
    // One mismatch each: vertex count, dimension, and kind of shape. The stack holds the same two
    // planar vertices as b and is still refused.
    for (const Shape<T>* other : std::vector<const Shape<T>*>{&longer, &wider, &stack}) {
        expectError<UsageError>([&] { a += *other; }, plus, "Shapes are not compatible for addition");
        expectError<UsageError>([&] { a -= *other; }, minus, "Shapes are not compatible for subtraction");
    }
    EXPECT_EQ(walked(a), (Points{{-9, -18}, {-27, -36}}));

    // Stacks add level by level in walk order.
    VertexStack<T> s, t;
    // Levels of 1 and 2 vertices meet levels of 2 and 1. Vertices pair up by position in the whole
    // walk, so 2 meets 20 across the level boundary.
    s.append(pointsOf<T>(1, {{1}}));
    s.append(pointsOf<T>(1, {{2}, {3}}));
    t.append(pointsOf<T>(1, {{10}, {20}}));
    t.append(pointsOf<T>(1, {{30}}));
    s += t;
    EXPECT_EQ(walked(s), (Points{{11}, {22}, {33}}));
}

TYPED_TEST(ShapeGeometryTest, SharedServerMovesBoth)
{
    using T = TypeParam;
    Vertices<T> a = pointsOf<T>(2, {{1, 1}, {2, 2}});
    // The copy shares its vertices with a, so moving b moves a as well.
    Vertices<T> b(a);
    b.translate(vectorOf<T>({1, 0}));
    EXPECT_EQ(walked(a), (Points{{2, 1}, {3, 2}}));
    // A copy detached first averages without touching the originals.
    Vertices<T> mean(a);
    // From here mean has vertices of its own, so the sum and the division that follow leave a and
    // b alone.
    mean.detach();
    mean += b;
    mean /= T(2);
    EXPECT_EQ(walked(mean), (Points{{2, 1}, {3, 2}}));
    EXPECT_EQ(walked(a), (Points{{2, 1}, {3, 2}}));
}

// Kept to the floating-point types because the norm of an int vector throws.
template <class T>
class ShapeStatsTest : public testing::Test {};
using RealTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(ShapeStatsTest, RealTypes);

TYPED_TEST(ShapeStatsTest, MeanAndLargestNorm)
{
    using T = TypeParam;
    // Nonzero starting values show that stats() writes both results. The norms are 5 and 0, so the
    // mean is 2.5.
    T mean = 7, max = 7;
    pointsOf<T>(2, {{3, 4}, {0, 0}}).stats(mean, max);
    EXPECT_EQ(max, T(5));
    EXPECT_EQ(mean, T(2.5));
    // No vertices gives zeros and no error, unlike cog().
    Vertices<T>(2, 0, 0, 0).stats(mean, max);
    EXPECT_EQ(max, T(0));
    EXPECT_EQ(mean, T(0));
}

TEST(ShapeStatsInt, NotAvailable)
{
    int mean = 7, max = 7;
    Vertices<int> empty(2, 0, 0, 0);
    // This works for int too, because an empty shape never asks for a norm.
    empty.stats(mean, max);
    EXPECT_EQ(mean, 0);
    EXPECT_EQ(max, 0);
    mean = max = 7;
    Vertices<int> v = pointsOf<int>(2, {{3, 4}});
    // Both results are zeroed before the first norm throws, so the caller sees 0 and not the
    // earlier 7.
    expectError<TypeError>([&] { v.stats(mean, max); }, "int Vector<int>::norm() const",
                           "Method not available for type 'int'");
    EXPECT_EQ(mean, 0);
    EXPECT_EQ(max, 0);
}

}  // namespace shapegeometry_test
