/*
 * Checks where the elements of a Vector live and when that memory may move or change hands. Three
 * kinds of vector appear: one that owns its array, a view that writes into the caller's memory and
 * cannot change size, and a pooled one that starts in the caller's memory but moves to an array of
 * its own when its size changes. The tests save data() before an operation and compare it
 * afterwards, so they tell an exchange of pointers from a copy of elements. The typed tests run
 * for each type in VorlaElementTypes and use only the element values 0 and 1.
 */
#include "linalg/vorlavector.h"

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tests/common/vectors.h"

#include "foundation/exception.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace vectorstorage_test {

namespace {

template <class T>
class VectorStorage : public testing::Test
{
};

using ElementTypes = VorlaElementTypes;
TYPED_TEST_SUITE(VectorStorage, ElementTypes);

TYPED_TEST(VectorStorage, ConstructionAndSizing)
{
    using T = TypeParam;
    Vector<T> empty;
    EXPECT_EQ(empty.getSize(), 0);
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_FALSE(empty.isShallow());
    EXPECT_EQ(Vector<T>(0).data(), nullptr);
    EXPECT_EQ(Vector<T>(3).getSize(), 3);

    Vector<T> v = vectorOf<T>({1, 0, 1, 1, 0});
    // Setting the size a vector already has must neither reallocate nor touch the elements, so the
    // pointer is kept for comparison.
    const T* before = v.data();
    v.setSize(5);
    EXPECT_EQ(v.data(), before);
    EXPECT_EQ(v, (vectorOf<T>({1, 0, 1, 1, 0})));
    v.setSize(4);
    EXPECT_EQ(v.getSize(), 4);
    // A negative size is stored as given, with no array behind it, and a copy takes over the same
    // -2.
    v.setSize(-2);
    EXPECT_EQ(v.getSize(), -2);
    EXPECT_EQ(v.data(), nullptr);
    Vector<T> copy(v);
    EXPECT_EQ(copy.getSize(), -2);
    EXPECT_EQ(copy.data(), nullptr);
    EXPECT_TRUE(copy == v);
}

TYPED_TEST(VectorStorage, AssignmentCopiesAndKeepsViews)
{
    using T = TypeParam;
    Vector<T> source = vectorOf<T>({1, 0, 1});
    Vector<T> target = vectorOf<T>({0, 0, 0, 0, 0});
    target = source;
    EXPECT_EQ(target, source);
    source[0] = T(0);
    EXPECT_EQ(target[0], T(1));
    target = target;
    EXPECT_EQ(target.getSize(), 3);

    T memory[3] = {T(0), T(0), T(0)};
    Vector<T> view = Vector<T>::view(memory, 3);
    EXPECT_TRUE(view.isShallow());
    view = vectorOf<T>({1, 1, 0});
    EXPECT_EQ(memory[0], T(1));
    EXPECT_EQ(memory[2], T(0));
    // The size mismatch is detected in setSize, so the error carries its signature and not that of
    // the assignment.
    try {
        view = vectorOf<T>({1, 1, 1, 1});
        FAIL() << "resizing a view must fail";
    } catch (UsageError& e) {
        EXPECT_EQ(e.getWhere(), "void Vector<T>::setSize(const int)");
        EXPECT_EQ(e.getWhat(), "This is a shallow vector (cannot be resized)");
    }
    EXPECT_EQ(view.getSize(), 3);
    EXPECT_EQ(view.data(), memory);

    Vector<T> owned(view);
    EXPECT_FALSE(owned.isShallow());
    EXPECT_NE(owned.data(), memory);
}

TYPED_TEST(VectorStorage, Swap)
{
    using T = TypeParam;
    Vector<T> a = vectorOf<T>({1, 0});
    Vector<T> b = vectorOf<T>({0, 1, 1, 0, 1, 1, 1});
    const T* da = a.data();
    // Both sides own their arrays, so sizes 2 and 7 can be swapped by exchanging pointers: b ends
    // up with a's old array.
    a.swap(b);
    EXPECT_EQ(a.getSize(), 7);
    EXPECT_EQ(b.getSize(), 2);
    EXPECT_EQ(b.data(), da);

    T memory[2] = {T(0), T(1)};
    Vector<T> view = Vector<T>::view(memory, 2);
    Vector<T> owned = vectorOf<T>({1, 0});
    const T* dOwned = owned.data();
    // A view cannot give up its memory, so with equal sizes the elements move instead and both
    // pointers stay.
    view.swap(owned);
    EXPECT_EQ(memory[0], T(1));
    EXPECT_EQ(memory[1], T(0));
    EXPECT_EQ(owned, (vectorOf<T>({0, 1})));
    EXPECT_EQ(owned.data(), dOwned);
    EXPECT_TRUE(view.isShallow());
    try {
        view.swap(a);
        FAIL();
    } catch (UsageError& e) {
        EXPECT_EQ(e.getWhere(), "void Vector<T>::swap(Vector&)");
        EXPECT_EQ(e.getWhat(), "Vector size differ and at least one of them is shallow");
    }
}

TYPED_TEST(VectorStorage, Equality)
{
    using T = TypeParam;
    EXPECT_TRUE(Vector<T>() == Vector<T>());
    EXPECT_FALSE(Vector<T>() != Vector<T>());
    EXPECT_FALSE((vectorOf<T>({1, 1})) == (vectorOf<T>({1, 1, 1})));
    EXPECT_TRUE((vectorOf<T>({1, 1})) != (vectorOf<T>({1, 0})));
}

TEST(VectorStorageFloat, ExactFloatingEquality)
{
    Vector<float> a(1), b(1);
    // Equality follows the floating-point rules, not the bits: a NaN differs even from its own
    // copy, while 0 and -0 are equal.
    a[0] = std::numeric_limits<float>::quiet_NaN();
    b[0] = a[0];
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    a[0] = 0.0f;
    b[0] = -0.0f;
    EXPECT_TRUE(a == b);
}

TEST(VectorStorageColumns, LongAndStringColumns)
{
    Vector<std::string> names(2);
    names[0] = "a";
    names[1] = "b";
    Vector<std::string> longer(3);
    longer.paste(1, names);
    EXPECT_EQ(longer[2], "b");
    Vector<std::string> other;
    other.swap(longer);
    EXPECT_EQ(other.getSize(), 3);
    Vector<long> counts(1);
    counts[0] = 1L << 40;
    Vector<long> copy(counts);
    EXPECT_EQ(copy[0], 1L << 40);
}

}  // namespace

namespace {

TYPED_TEST(VectorStorage, CountsPastTheLargestIntAreRefused)
{
    using T = TypeParam;
    // Each count is above INT_MAX and would turn negative as an int; with 32 bits, -5 becomes
    // 4294967291.
    for (unsigned int n : {static_cast<unsigned int>(INT_MAX) + 1u, static_cast<unsigned int>(-1),
                           static_cast<unsigned int>(-5)}) {
        try {
            Vector<T> v(n);
            FAIL() << n << " elements must be refused";
        } catch (SizeError& e) {
            EXPECT_EQ(e.getWhere(), "Vector<T>::Vector(unsigned int)");
            EXPECT_EQ(e.getWhat(), "Size exceeds the largest vector size");
        }
    }
}

TYPED_TEST(VectorStorage, ShallowAssignmentOfAnotherSizeIsRefused)
{
    using T = TypeParam;
    T memory[3] = {T(1), T(0), T(1)};
    Vector<T> view = Vector<T>::view(memory, 3);
    // The refusal must come before the first write: memory[0] is still 1 although the source
    // begins with 0.
    EXPECT_THROW(view = vectorOf<T>({0, 0}), UsageError);
    EXPECT_EQ(view.getSize(), 3);
    EXPECT_EQ(memory[0], T(1));
    view = vectorOf<T>({0, 1, 0});
    EXPECT_EQ(memory[0], T(0));
    EXPECT_EQ(memory[1], T(1));
}

TYPED_TEST(VectorStorage, PooledElementsStayWithThePool)
{
    using T = TypeParam;
    // The pool's memory lies on the stack: freeing it would be caught at once.
    T pool[5] = {T(1), T(0), T(1), T(0), T(1)};
    Vector<T> a = Vector<T>::pooled(pool, 2);
    Vector<T> b = Vector<T>::pooled(pool + 2, 2);
    EXPECT_FALSE(a.isShallow());
    EXPECT_EQ(a.data(), pool);
    a.setSize(2);
    EXPECT_EQ(a.data(), pool);

    // Equal sizes exchange elements, whoever owns them; each keeps its memory.
    a.swap(b);
    EXPECT_EQ(a.data(), pool);
    EXPECT_EQ(b.data(), pool + 2);
    EXPECT_EQ(a, (vectorOf<T>({1, 0})));
    EXPECT_EQ(pool[0], T(1));
    EXPECT_EQ(pool[1], T(0));
    // The sides now differ, (1, 0) against (0, 1), so the exchange shows in the values and writes
    // through to pool[0].
    Vector<T> owned = vectorOf<T>({0, 1});
    const T* own = owned.data();
    a.swap(owned);
    EXPECT_EQ(a.data(), pool);
    EXPECT_EQ(owned.data(), own);
    EXPECT_EQ(pool[0], T(0));
    EXPECT_EQ(owned, (vectorOf<T>({1, 0})));

    // Other sizes give the pooled side an array of its own; the pool keeps its values.
    Vector<T> longer = vectorOf<T>({1, 1, 1});
    // Exchanging pointers here would leave longer holding pool memory, so its two elements must be
    // copied out.
    a.swap(longer);
    EXPECT_EQ(a, (vectorOf<T>({1, 1, 1})));
    EXPECT_EQ(longer, (vectorOf<T>({0, 1})));
    EXPECT_NE(a.data(), pool);
    EXPECT_NE(longer.data(), pool);
    a.setSize(2);
    b = vectorOf<T>({0, 0, 0, 0});
    EXPECT_NE(b.data(), pool + 2);
    EXPECT_EQ(b.getSize(), 4);
    Vector<T> c = Vector<T>::pooled(pool + 4, 1);
    // Growing in place would write past the end of pool, since c covers its last element.
    c.append(vectorOf<T>({0}));
    EXPECT_EQ(c, (vectorOf<T>({1, 0})));
    Vector<T> d = Vector<T>::pooled(pool + 4, 1);
    d.setSize(3);
    EXPECT_NE(d.data(), pool + 4);
    EXPECT_EQ(pool[4], T(1));
    EXPECT_EQ(Vector<T>::pooled(pool, 0).data(), nullptr);
}

}  // namespace

}  // namespace vectorstorage_test
