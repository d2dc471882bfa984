// Least-squares fits through partner addresses of the wrong size.
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/shape.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "linalg/vorlasquarematrix.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace shapemomentsaddress_test {

template <class T>
class ShapeMomentsAddressTest : public testing::Test
{
};
using AddressTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(ShapeMomentsAddressTest, AddressTypes);

// A point list is addressed by one index, a vertex stack by a level and an index:
// any other size is refused before anything is computed, even when its leading
// components name a vertex.
TYPED_TEST(ShapeMomentsAddressTest, WrongSizedAddressesRaiseSizeError)
{
    using T = TypeParam;
    const Vertices<T> moving = pointsOf<T>(3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    // The same points moved by (1, 2, 3), as a list and as a stack of one level.
    const Vertices<T> list = pointsOf<T>(3, {{1, 2, 3}, {2, 2, 3}, {1, 3, 3}, {1, 2, 4}});
    VertexStack<T> stack;
    stack.append(list);
    const char* where = "void Shape<T>::computeLSRegistration(Vector<T>&, SquareMatrix<T>&, const Shape<T>&, const "
                        "std::vector<Vector<unsigned int> >&) const";
    const struct {
        const Shape<T>* target;
        std::vector<Vector<unsigned int>> addresses;
        bool accepted;
    } rows[] = {
        {&list, {locatorOf({0}), locatorOf({1}), locatorOf({2}), locatorOf({3})}, true},
        {&list, {locatorOf({0, 0}), locatorOf({1, 0}), locatorOf({2, 0}), locatorOf({3, 0})}, false},
        {&list, {locatorOf({0}), locatorOf({1}), locatorOf({2}), locatorOf({3, 1})}, false},
        {&stack, {locatorOf({0, 0}), locatorOf({0, 1}), locatorOf({0, 2}), locatorOf({0, 3})}, true},
        {&stack, {locatorOf({0, 0, 1}), locatorOf({0, 1, 1}), locatorOf({0, 2, 1}), locatorOf({0, 3, 1})}, false},
        {&stack, {locatorOf({0, 0}), locatorOf({0}), locatorOf({0, 2}), locatorOf({0, 3})}, false},
    };
    for (std::size_t r = 0; r < std::size(rows); ++r) {
        SCOPED_TRACE(r);
        Vector<T> t = vectorOf<T>({9, 9, 9});
        SquareMatrix<T> R;
        R.setIdentity(3);
        R[0][1] = T(5);
        if (rows[r].accepted) {
            moving.computeLSRegistration(t, R, *rows[r].target, rows[r].addresses);
            EXPECT_NEAR(static_cast<double>(t[0]), 1.0, 1e-4);
            EXPECT_NEAR(static_cast<double>(t[1]), 2.0, 1e-4);
            EXPECT_NEAR(static_cast<double>(t[2]), 3.0, 1e-4);
            EXPECT_NEAR(static_cast<double>(R[0][1]), 0.0, 1e-4);
        } else {
            expectError<SizeError>([&] { moving.computeLSRegistration(t, R, *rows[r].target, rows[r].addresses); },
                                   where, "The correspondence list holds an address of the wrong size");
            // The outputs are left as they were.
            EXPECT_EQ(t[0], T(9));
            EXPECT_EQ(R[0][1], T(5));
        }
    }
}

}  // namespace shapemomentsaddress_test
