/*
 * Checks that a correspondence behaves as a value: what is set into one object, or copied from it,
 * can later change without the other side noticing. One object is filled, copied by construction
 * and by assignment, and each copy is altered before the source is read again.
 */
#include "registration/shapesetcorrespondence.h"

#include <gtest/gtest.h>

#include "tests/registration/warptesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace shapesetcorrespondence_test {

namespace {

template <class T>
class ShapeSetCorrespondenceTest : public testing::Test
{
};

TYPED_TEST_SUITE(ShapeSetCorrespondenceTest, RealTypes);

TYPED_TEST(ShapeSetCorrespondenceTest, CopiesAreIndependentValues)
{
    using T = TypeParam;
    ShapeSetCorrespondence<T> a;
    EXPECT_EQ(a.getFirstShapeSet(), 0u);
    EXPECT_EQ(a.getSecondShapeSet(), 0u);
    EXPECT_TRUE(a.getMapping().empty());
    EXPECT_TRUE(a.getWeights().empty());

    Vector<unsigned int> index(2);
    index[0] = 3;
    index[1] = 4;
    typename ShapeSetCorrespondence<T>::Mapping mapping(1, {index});
    a.setFirstShapeSet(1);
    a.setSecondShapeSet(2);
    a.setMapping(mapping);
    a.setWeights({vectorAt<T>({0.5L, 0.25L})});
    // Changed after setMapping, so the 3 read back shows that the object keeps its own mapping;
    // the altered one then serves b.
    mapping[0][0][0] = 9;
    EXPECT_EQ(a.getMapping()[0][0][0], 3u);

    ShapeSetCorrespondence<T> b(a);
    EXPECT_EQ(b.getFirstShapeSet(), 1u);
    EXPECT_EQ(b.getSecondShapeSet(), 2u);
    b.setMapping(mapping);
    EXPECT_EQ(b.getMapping()[0][0][0], 9u);
    EXPECT_EQ(a.getMapping()[0][0][0], 3u);
    ASSERT_EQ(b.getWeights().size(), 1u);
    // 0.25 is exact in binary, so equality needs no tolerance.
    EXPECT_EQ(b.getWeights()[0][1], T(0.25L));

    ShapeSetCorrespondence<T> c;
    c = a;
    c.setWeights({});
    EXPECT_EQ(a.getWeights().size(), 1u);
    EXPECT_EQ(c.getMapping()[0][0][1], 4u);
}

} // namespace

}  // namespace shapesetcorrespondence_test
