#include "geometry/quadmesh.h"

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/shapeset.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"

namespace {

template <class T>
class QuadMeshTest : public testing::Test {};
TYPED_TEST_SUITE(QuadMeshTest, GeometryTypes);

using RealTypes = testing::Types<float, double, long double>;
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
        for (int j = 0; j < 5; ++j) EXPECT_EQ(open[i].getIndex(j), 5 * i + j);
    }
    EXPECT_EQ(QuadMesh<T>(3, 2, 3, 0, 0, false).getShapeType(), 4);

    // From a curve stack: shared storage, the stack's closure, constant width.
    CurveStack<T> stack(2, 3, 4, 0, 0, true);
    QuadMesh<T> fromStack(stack);
    EXPECT_EQ(fromStack.getServer(), stack.getServer());
    EXPECT_TRUE(fromStack.isOpen());
    EXPECT_EQ(fromStack.getWidth(), 4);
    stack.append(Curve<T>(2, 3, 0, 0, true));
    expectError<SizeError>([&] { QuadMesh<T> bad(stack); }, "QuadMesh<T>::QuadMesh(const Curvestack<T>&)",
                           "Curve size is not constant along the curve stack");
}

