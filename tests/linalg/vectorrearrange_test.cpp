/*
 * Checks the operations that move elements about: copying runs, pasting, joining, reversing,
 * sorting and shuffling. Many tests run an operation on an owning vector and again on a view over
 * a local array, where reading the array shows that the work was done in place. The refusal tests
 * compare the exception text and then check that the target is unchanged. Random shuffles are
 * driven by an engine with a fixed list of reals, so their results can be worked out by hand.
 * Later tests let the source share the target's storage, where the order of reading, writing and
 * releasing matters.
 */
#include "linalg/vorlavector.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/vectors.h"

#include "foundation/exception.h"
#include "numerics/randomengine.h"
#include "numerics/randomgenerator.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace vectorrearrange_test {

namespace {

template <class T>
class VectorRearrange : public testing::Test
{
};

using ElementTypes = VorlaElementTypes;
TYPED_TEST_SUITE(VectorRearrange, ElementTypes);

template <class T>
std::vector<T> elements(const Vector<T>& v)
{
    // A view can carry a negative size, which counts as no elements; without the max the end
    // pointer would lie before the start.
    return std::vector<T>(v.data(), v.data() + std::max(v.getSize(), 0));
}

TYPED_TEST(VectorRearrange, CopyOfARun)
{
    using T = TypeParam;
    const Vector<T> v = vectorOf<T>({1, 0, 2, 3, 0});
    // Both bounds are inclusive, so equal bounds give one element.
    EXPECT_EQ(v.copy(2, 2), (vectorOf<T>({2})));
    EXPECT_EQ(v.copy(1, 3), (vectorOf<T>({0, 2, 3})));
    EXPECT_EQ(v.copy(0, 4), v);
    // A last position one below the first means an empty run, and the result has no array at all.
    const Vector<T> none = v.copy(3, 2);
    EXPECT_EQ(none.getSize(), 0);
    EXPECT_EQ(none.data(), nullptr);
    // The first position may equal the size, as long as the run is empty.
    EXPECT_EQ(v.copy(5, 4).getSize(), 0);

    T memory[3] = {T(1), T(0), T(1)};
    const Vector<T> view = Vector<T>::view(memory, 3);
    Vector<T> c = view.copy(0, 2);
    EXPECT_FALSE(c.isShallow());
    EXPECT_NE(c.data(), memory);
    // The copy of a view owns its elements, so writing to it must not reach the viewed array.
    c[0] = T(0);
    EXPECT_EQ(memory[0], T(1));
}

void expectPasteRefused(const SizeError& e)
{
    EXPECT_EQ(e.getWhere(), "Vector Vector<T>::paste(...)");
    // The expected text repeats the library's message exactly, spelling included.
    EXPECT_EQ(e.getWhat(), "Vector to large to be pasted at specified position");
}

TYPED_TEST(VectorRearrange, PasteTestsTheUpperEnd)
{
    using T = TypeParam;
    Vector<T> v = vectorOf<T>({0, 0, 0, 0, 0});
    // 3 + 2 equals the size of 5, the last position at which two elements fit.
    v.paste(3, vectorOf<T>({1, 2}));
    EXPECT_EQ(v, (vectorOf<T>({0, 0, 0, 1, 2})));
    v.paste(0, vectorOf<T>({3}));
    EXPECT_EQ(v, (vectorOf<T>({3, 0, 0, 1, 2})));
    // Nothing is pasted, but position 5 is still accepted since 5 + 0 does not pass the end.
    v.paste(5, Vector<T>());
    // Position 4 with two elements ends at 6, and position 6 with none does too; the end is tested
    // even when there is nothing to copy.
    for (int p : {4, 6}) {
        try {
            v.paste(p, p == 4 ? vectorOf<T>({1, 1}) : Vector<T>());
            FAIL() << "paste at " << p << " must be refused";
        } catch (SizeError& e) {
            expectPasteRefused(e);
        }
        // The check comes before the first write, so no part of the source has been pasted.
        EXPECT_EQ(v, (vectorOf<T>({3, 0, 0, 1, 2})));
    }

    T memory[3] = {T(0), T(0), T(0)};
    Vector<T> view = Vector<T>::view(memory, 3);
    view.paste(1, vectorOf<T>({1, 1}));
    EXPECT_EQ(memory[0], T(0));
    EXPECT_EQ(memory[1], T(1));
    EXPECT_EQ(memory[2], T(1));
}

TYPED_TEST(VectorRearrange, AppendAndPrepend)
{
    using T = TypeParam;
    Vector<T> v = vectorOf<T>({1, 0});
    v.append(vectorOf<T>({3}));
    EXPECT_EQ(v, (vectorOf<T>({1, 0, 3})));
    v = vectorOf<T>({1, 0});
    v.prepend(vectorOf<T>({3}));
    EXPECT_EQ(v, (vectorOf<T>({3, 1, 0})));
    EXPECT_FALSE(v.isShallow());

    v = vectorOf<T>({1, 0});
    // The source is the target itself, so its old array has to stay alive until both halves are
    // copied.
    v.append(v);
    EXPECT_EQ(v, (vectorOf<T>({1, 0, 1, 0})));
    v = vectorOf<T>({1, 0});
    v.prepend(v);
    EXPECT_EQ(v, (vectorOf<T>({1, 0, 1, 0})));

    Vector<T> empty;
    empty.append(Vector<T>());
    EXPECT_EQ(empty.getSize(), 0);
    // Joining two empty vectors allocates nothing, and the data pointer stays null.
    EXPECT_EQ(empty.data(), nullptr);
    empty.prepend(Vector<T>());
    EXPECT_EQ(empty.data(), nullptr);
    empty.append(vectorOf<T>({0, 1}));
    EXPECT_EQ(empty, (vectorOf<T>({0, 1})));

    // The old array is released only after the new one exists, so it cannot be reused.
    const T* before = v.data();
    v.append(Vector<T>());
    // Even an empty join moves the elements to a new array, so pointers taken before it must not
    // be used afterwards.
    EXPECT_NE(v.data(), before);
    EXPECT_EQ(v, (vectorOf<T>({1, 0, 1, 0})));
    before = v.data();
    v.prepend(Vector<T>());
    EXPECT_NE(v.data(), before);
    EXPECT_EQ(v, (vectorOf<T>({1, 0, 1, 0})));
}

TYPED_TEST(VectorRearrange, AppendAndPrependRefuseViews)
{
    using T = TypeParam;
    T memory[2] = {T(1), T(0)};
    Vector<T> view = Vector<T>::view(memory, 2);
    // The first pass tries append and the second prepend; the expected place in the message
    // changes with it.
    for (int pass = 0; pass < 2; ++pass) {
        try {
            if (pass == 0)
                view.append(vectorOf<T>({1}));
            else
                view.prepend(vectorOf<T>({1}));
            FAIL() << "a view must not grow";
        } catch (UsageError& e) {
            EXPECT_EQ(e.getWhere(), pass == 0 ? "void Vector<T>::append(const Vector&)"
                                              : "void Vector<T>::prepend(const Vector&)");
            EXPECT_EQ(e.getWhat(), "This is a shallow vector (cannot be resized)");
        }
        EXPECT_EQ(view.getSize(), 2);
        // After the refusal the view still refers to the same array with the same size.
        EXPECT_EQ(view.data(), memory);
        EXPECT_EQ(memory[0], T(1));
        EXPECT_EQ(memory[1], T(0));
    }
}

// A combined size beyond a signed 32-bit size is refused before anything is read or
// allocated; the source here is a view whose elements are never touched.
TEST(VectorRearrangeLimits, CombinedSizeTooLarge)
{
    char memory[1] = {0};
    // The view claims INT_MAX elements over a single byte, so 1 + INT_MAX exceeds int, and a join
    // that copied first would read far outside the array.
    const Vector<char> huge = Vector<char>::view(memory, INT_MAX);
    Vector<char> v = vectorOf<char>({1});
    EXPECT_THROW(v.append(huge), SizeError);
    EXPECT_THROW(v.prepend(huge), SizeError);
    EXPECT_EQ(v, (vectorOf<char>({1})));
}

TYPED_TEST(VectorRearrange, Reverse)
{
    using T = TypeParam;
    // With an odd size the middle element stays where it is; the even case has no such element.
    Vector<T> odd = vectorOf<T>({1, 2, 3, 0, 5});
    odd.reverse();
    EXPECT_EQ(odd, (vectorOf<T>({5, 0, 3, 2, 1})));
    Vector<T> even = vectorOf<T>({1, 2, 0, 4});
    even.reverse();
    EXPECT_EQ(even, (vectorOf<T>({4, 0, 2, 1})));
    Vector<T> one = vectorOf<T>({1});
    one.reverse();
    EXPECT_EQ(one, (vectorOf<T>({1})));
    Vector<T> empty;
    empty.reverse();
    EXPECT_EQ(empty.getSize(), 0);

    T memory[3] = {T(0), T(0), T(1)};
    Vector<T> view = Vector<T>::view(memory, 3);
    view.reverse();
    EXPECT_EQ(memory[0], T(1));
    EXPECT_EQ(memory[2], T(0));
}

TYPED_TEST(VectorRearrange, CompareRanksByTheElementType)
{
    using T = TypeParam;
    // lowest() is used because min() of a floating type is its smallest positive normal value, not
    // its most negative one.
    const T low = std::numeric_limits<T>::lowest();
    const T high = std::numeric_limits<T>::max();
    const T zero = T(0);
    const T one = T(1);
    // For int, a comparison made by subtracting the two values would overflow on this pair.
    EXPECT_EQ(Vector<T>::__compare(&low, &high), -1);
    EXPECT_EQ(Vector<T>::__compare(&high, &low), 1);
    EXPECT_EQ(Vector<T>::__compare(&zero, &one), -1);
    EXPECT_EQ(Vector<T>::__compare(&one, &zero), 1);
    EXPECT_EQ(Vector<T>::__compare(&high, &high), 0);
    EXPECT_EQ(Vector<T>::__compare(&low, &low), 0);
    // In an unsigned type -1 wraps to the largest value and would rank above zero.
    if constexpr (std::is_signed_v<T>) {
        const T minusOne = static_cast<T>(-1);
        EXPECT_EQ(Vector<T>::__compare(&minusOne, &zero), -1);
    }
}

TEST(VectorRearrangeCompare, FloatsAndNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        float a, b;
        int expected;
    };
    // Zeros of either sign are equal. A pair with a NaN gives 1 whichever way round it is passed,
    // so NaN has no consistent place in the order.
    for (const Row& r : {Row{1, 2, -1}, Row{2, 1, 1}, Row{1, 1, 0}, Row{-0.0f, 0.0f, 0}, Row{0.0f, -0.0f, 0},
                         Row{nan, 1, 1}, Row{1, nan, 1}, Row{nan, nan, 1}})
        EXPECT_EQ(Vector<float>::__compare(&r.a, &r.b), r.expected) << r.a << " " << r.b;

    const long double lnan = std::numeric_limits<long double>::quiet_NaN();
    // 2^-63 is the last bit of a 64-bit mantissa; compared as doubles, both values would be 1 and
    // the result 0.
    const long double a = 1, b = 1 + 0x1p-63L;
    EXPECT_EQ(Vector<long double>::__compare(&a, &b), -1);
    EXPECT_EQ(Vector<long double>::__compare(&lnan, &a), 1);
    EXPECT_EQ(Vector<long double>::__compare(&a, &lnan), 1);
}

TEST(VectorRearrangeSort, SignedAndUnsignedOrder)
{
    Vector<int> i = vectorOf<int>({3, -1, 2});
    i.sort();
    EXPECT_EQ(i, (vectorOf<int>({-1, 2, 3})));
    // Ordered as signed bytes, 200 would be -56 and come first.
    Vector<unsigned char> u = vectorOf<unsigned char>({200, 100});
    u.sort();
    EXPECT_EQ(u, (vectorOf<unsigned char>({100, 200})));
    Vector<char> c = vectorOf<char>({5, -1});
    c.sort();
    EXPECT_EQ(c, (vectorOf<char>({-1, 5})));
    Vector<bool> b = vectorOf<bool>({1, 0});
    b.sort();
    EXPECT_EQ(b, (vectorOf<bool>({0, 1})));
    Vector<unsigned int> ui(3);
    // Above INT_MAX, so a signed comparison would treat it as negative and sort it to the front.
    ui[0] = 4000000000u;
    ui[1] = 1;
    ui[2] = 2000000000u;
    ui.sort();
    EXPECT_EQ(ui[0], 1u);
    EXPECT_EQ(ui[2], 4000000000u);
}

TYPED_TEST(VectorRearrange, SortGivesIncreasingOrder)
{
    using T = TypeParam;
    const T low = std::numeric_limits<T>::lowest();
    const T high = std::numeric_limits<T>::max();
    // Each extreme, zero and one appear twice, so duplicates are sorted too.
    std::vector<T> values = {high, T(0), low, T(1), high, low, T(1), T(0)};
    unsigned int state = 12345;
    for (int k = 0; k < 3000; ++k) {
        // Unsigned arithmetic wraps without error, so this gives the same values on every run.
        state = state * 1103515245u + 12345u;
        values.push_back(static_cast<T>((state >> 16) % 201));
    }
    Vector<T> v(static_cast<unsigned int>(values.size()));
    std::copy(values.begin(), values.end(), v.data());
    v.sort();
    // std::sort on the same values provides the expected order.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(elements(v), values);

    T memory[3] = {T(1), T(0), T(0)};
    Vector<T> view = Vector<T>::view(memory, 3);
    view.sort();
    EXPECT_EQ(memory[0], T(0));
    EXPECT_EQ(memory[2], T(1));
    Vector<T> empty;
    empty.sort();
    EXPECT_EQ(empty.getSize(), 0);
}

template <class T>
class VectorRearrangeFloating : public testing::Test
{
};

using FloatingTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(VectorRearrangeFloating, FloatingTypes);

// Sorting with NaNs terminates and keeps every element, signed zeros and NaN signs included.
TYPED_TEST(VectorRearrangeFloating, SortWithNaNKeepsTheElements)
{
    using T = TypeParam;
    const T nan = std::numeric_limits<T>::quiet_NaN();
    const T inf = std::numeric_limits<T>::infinity();
    // From the smallest size that needs sorting up to thousands, each with its own seed.
    for (int size : {2, 3, 7, 50, 5000}) {
        std::vector<T> values;
        unsigned int state = static_cast<unsigned int>(size);
        for (int k = 0; k < size; ++k) {
            state = state * 1103515245u + 12345u;
            const unsigned int r = (state >> 16) % 10;
            // About three values in ten are NaN, with either sign, so the sort meets many pairs
            // that have no order.
            if (r < 3)
                values.push_back(r == 0 ? nan : -nan);
            else if (r == 3)
                values.push_back(r % 2 ? T(-0.0) : T(0.0));
            else if (r == 4)
                values.push_back(-inf);
            else
                values.push_back(static_cast<T>(static_cast<int>(state >> 20) % 100 - 50));
        }
        // Guarantees at least one NaN, even for two elements.
        values[0] = nan;
        Vector<T> v(static_cast<unsigned int>(size));
        std::copy(values.begin(), values.end(), v.data());
        v.sort();

        // The vectors cannot be compared directly, because a NaN is unequal to itself and -0.0
        // equals 0.0. NaNs are therefore counted by sign, negative zeros are counted apart, and
        // the remaining numbers are compared in sorted order, so the positions after the sort do
        // not matter.
        auto summary = [](std::vector<T> x) {
            int positiveNaN = 0, negativeNaN = 0, negativeZero = 0;
            std::vector<T> numbers;
            for (T e : x) {
                if (std::isnan(e))
                    ++(std::signbit(e) ? negativeNaN : positiveNaN);
                else {
                    if (e == 0 && std::signbit(e)) ++negativeZero;
                    numbers.push_back(e);
                }
            }
            std::sort(numbers.begin(), numbers.end());
            return std::make_tuple(positiveNaN, negativeNaN, negativeZero, numbers);
        };
        EXPECT_EQ(summary(elements(v)), summary(values)) << "size " << size;
    }
}

// Engine with a fixed cycle of reals that counts its draws.
class CountingEngine : public RandomEngine
{
public:
    // The counter belongs to the caller and has to outlive the engine.
    CountingEngine(std::vector<double> reals, int* calls) : reals_(std::move(reals)), calls_(calls) {}
    long init(long seed) override { return seed; }
    // Draws made through this method are not counted; the tests expect shuffle to use uniformLF.
    long uniformL() override { return 0; }
    double uniformLF() override
    {
        // After the last real the list starts again, so a shuffle that uses six draws leaves the
        // next one at the start.
        const double u = reals_[next_];
        next_ = (next_ + 1) % reals_.size();
        ++*calls_;
        return u;
    }

private:
    std::vector<double> reals_;
    std::size_t next_ = 0;
    int* calls_;
};

TYPED_TEST(VectorRearrange, RandomShuffleDrawsTwicePerElement)
{
    using T = TypeParam;
    int calls = 0;
    RandomGenerator g;
    g.setRandomEngine(new CountingEngine({0.0, 0.9, 0.5, 0.5, 0.4, 0.9}, &calls));

    Vector<T> empty;
    empty.shuffle(g);
    // An empty vector must not draw, since any draw would advance the generator.
    EXPECT_EQ(calls, 0);

    // With n = 3 the draws give the positions (0, 2), (1, 1) and (1, 2).
    Vector<T> v = vectorOf<T>({1, 0, 2});
    // A draw u stands for position u * n cut to an integer, so 0.9 gives 2 for n = 3. Swapping (0,
    // 2) turns (1, 0, 2) into (2, 0, 1), (1, 1) changes nothing, and (1, 2) gives (2, 1, 0).
    v.shuffle(g);
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(v, (vectorOf<T>({2, 1, 0})));

    // With n = 6 the same reals give (0, 5), (3, 3) and (2, 5), twice over.
    T memory[6] = {T(0), T(1), T(2), T(3), T(4), T(5)};
    Vector<T> view = Vector<T>::view(memory, 6);
    view.shuffle(g);
    // The six draws from before plus two for each of the six elements.
    EXPECT_EQ(calls, 18);
    // The first round gives (5, 1, 0, 3, 4, 2); the second swaps positions 0 and 5, then 2 and 5,
    // and ends here.
    const std::vector<T> expected = {T(2), T(1), T(5), T(3), T(4), T(0)};
    EXPECT_EQ(std::vector<T>(memory, memory + 6), expected);
}

TEST(VectorRearrangeShuffle, SameSeedSameArrangement)
{
    RandomGenerator g1, g2;
    g1.init(20240611);
    g2.init(20240611);
    Vector<int> a(200), b(200);
    a.setSequence(0, 1);
    b.setSequence(0, 1);
    a.shuffle(g1);
    b.shuffle(g2);
    EXPECT_EQ(a, b);
    // Sorting a copy back to the identity shows that the shuffle lost and repeated nothing.
    Vector<int> sorted(a);
    sorted.sort();
    Vector<int> identity(200);
    identity.setSequence(0, 1);
    EXPECT_EQ(sorted, identity);
    // The seed is fixed, so this cannot fail by chance on a single run.
    EXPECT_NE(a, identity);
}

TYPED_TEST(VectorRearrange, ShuffleAndUnshuffleByPermutation)
{
    using T = TypeParam;
    const Vector<int> p = vectorOf<int>({2, 0, 1});
    Vector<T> v = vectorOf<T>({1, 0, 2});
    // shuffle puts the old element p[i] at position i: with p = (2, 0, 1) the result is (v[2],
    // v[0], v[1]).
    v.shuffle(p);
    EXPECT_EQ(v, (vectorOf<T>({2, 1, 0})));
    // unshuffle puts element i at position p[i] and so undoes the shuffle with the same p.
    v.unshuffle(p);
    EXPECT_EQ(v, (vectorOf<T>({1, 0, 2})));
    // Applied once more, it sends 1 to position 2, 0 to position 0 and 2 to position 1.
    v.unshuffle(p);
    EXPECT_EQ(v, (vectorOf<T>({0, 2, 1})));

    // Repeated entries: shuffle copies, unshuffle keeps the later entry and leaves
    // an unnamed position alone.
    Vector<T> w = vectorOf<T>({1, 0, 2});
    w.shuffle(vectorOf<int>({0, 0, 1}));
    EXPECT_EQ(w, (vectorOf<T>({1, 1, 0})));
    w = vectorOf<T>({1, 0, 2});
    // Positions 0 and 1 both go to 1, where the later 0 remains; the 2 goes to 0, and position 2,
    // named by no entry, keeps its 2.
    w.unshuffle(vectorOf<int>({1, 1, 0}));
    EXPECT_EQ(w, (vectorOf<T>({2, 0, 2})));

    T memory[3] = {T(1), T(0), T(0)};
    Vector<T> view = Vector<T>::view(memory, 3);
    view.shuffle(p);
    EXPECT_EQ(memory[1], T(1));
    view.unshuffle(p);
    EXPECT_EQ(memory[0], T(1));
    // The result is written back into the viewed array instead of replacing it.
    EXPECT_EQ(view.data(), memory);

    Vector<T> empty;
    empty.shuffle(Vector<int>());
    empty.unshuffle(Vector<int>());
    EXPECT_EQ(empty.getSize(), 0);
}

TYPED_TEST(VectorRearrange, PermutationOfAnotherSize)
{
    using T = TypeParam;
    Vector<T> v = vectorOf<T>({1, 0, 2});
    for (int pass = 0; pass < 2; ++pass) {
        try {
            if (pass == 0)
                v.shuffle(vectorOf<int>({1, 0}));
            else
                v.unshuffle(Vector<int>());
            FAIL() << "the sizes differ";
        } catch (SizeError& e) {
            EXPECT_EQ(e.getWhere(), pass == 0 ? "void Vector<T>::shuffle(const Vector<int>&)"
                                              : "void Vector<T>::unshuffle(const Vector<int>&)");
            EXPECT_EQ(e.getWhat(), "Permutation size differs from number of elements");
        }
        // The sizes are compared before anything moves.
        EXPECT_EQ(v, (vectorOf<T>({1, 0, 2})));
    }
}

TEST(VectorRearrangeColumns, PasteIntoLongColumns)
{
    Vector<long> column(3);
    Vector<long> part(2);
    // Needs a 64-bit long; the values do not fit in 32 bits, so a paste that went through int
    // would lose them.
    part[0] = 1L << 40;
    part[1] = -(1L << 41);
    column.paste(1, part);
    EXPECT_EQ(column[1], 1L << 40);
    EXPECT_EQ(column[2], -(1L << 41));
    EXPECT_THROW(column.paste(2, part), SizeError);
}

}  // namespace

namespace {

// Assignments and joins whose source views the target's own storage.
TYPED_TEST(VectorRearrange, SourcesViewingTheTargetsOwnStorage)
{
    using T = TypeParam;
    Vector<T> a = vectorOf<T>({1, 0, 0, 1, 1});
    // The source lies inside the array being replaced, so it must be read before that array is
    // released or overwritten.
    a = Vector<T>::view(a.data() + 1, 3);
    EXPECT_EQ(a, (vectorOf<T>({0, 0, 1})));
    // Assigning from a view copies the elements and does not make the target a view.
    EXPECT_FALSE(a.isShallow());

    Vector<T> grow = vectorOf<T>({1, 0, 1});
    grow.append(Vector<T>::view(grow.data() + 1, 2));
    EXPECT_EQ(grow, (vectorOf<T>({1, 0, 1, 0, 1})));
    // The view is taken from the array as it stands after the append; one made earlier would refer
    // to released storage.
    grow.prepend(Vector<T>::view(grow.data(), 2));
    EXPECT_EQ(grow, (vectorOf<T>({1, 0, 1, 0, 1, 0, 1})));
    grow.append(grow);
    EXPECT_EQ(grow, (vectorOf<T>({1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1})));

    // Overlapping paste in both directions behaves as a copy through a buffer.
    Vector<T> b = vectorOf<T>({1, 0, 0, 1, 1, 0});
    // Copied in place from the front, b[2] would become 1 before it is read for b[4], which would
    // then be 1 instead of 0.
    b.paste(2, Vector<T>::view(b.data(), 3));
    EXPECT_EQ(b, (vectorOf<T>({1, 0, 1, 0, 0, 0})));
    Vector<T> c = vectorOf<T>({1, 0, 0, 1, 1, 0});
    // Here the source lies behind the target, so a copy from the back would fail: c[3] would be
    // overwritten before it is read for c[1].
    c.paste(0, Vector<T>::view(c.data() + 2, 4));
    EXPECT_EQ(c, (vectorOf<T>({0, 1, 1, 0, 1, 0})));
}

TYPED_TEST(VectorRearrange, PasteRefusesNegativePositions)
{
    using T = TypeParam;
    Vector<T> v = vectorOf<T>({1, 0, 1});
    // A test of the upper end alone would let -1 through, as -1 + 1 is within the size. INT_MIN
    // covers the extreme, and the empty source shows that the position counts even with nothing to
    // paste.
    for (int p : {-1, -3, INT_MIN}) {
        for (const Vector<T>& source : {vectorOf<T>({1}), Vector<T>()}) {
            try {
                v.paste(p, source);
                FAIL() << "paste at " << p << " must be refused";
            } catch (SizeError& e) {
                expectPasteRefused(e);
            }
        }
    }
    EXPECT_EQ(v, (vectorOf<T>({1, 0, 1})));
}

TEST(VectorRearrangeLimits, ReverseOfEverySize)
{
    // Negative sizes hold no elements: nothing is touched, whatever the size.
    for (int n : {0, -1, -2, INT_MIN, INT_MIN + 1}) {
        // The null pointer makes any element access fail, and INT_MIN catches size arithmetic such
        // as n - 1 that would overflow.
        Vector<int> v = Vector<int>::view(nullptr, n);
        v.reverse();
        EXPECT_EQ(v.getSize(), n);
        // Without elements a vector counts as symmetrical but not as antisymmetrical.
        EXPECT_TRUE(v.isSymmetrical());
        EXPECT_FALSE(v.isAntiSymmetrical());
    }
    Vector<int> two = vectorOf<int>({1, 2});
    two.reverse();
    EXPECT_EQ(two, (vectorOf<int>({2, 1})));
}

TEST(VectorRearrangeShuffle, UnshuffleByItself)
{
    // p = (2, 0, 1): unshuffle puts element i at p[i], which maps p onto itself sorted.
    Vector<int> p = vectorOf<int>({2, 0, 1});
    // The permutation is also the data being moved. Writing in place would change entries before
    // they are used: storing 2 at position 2 first would lose the 1 there and end in (0, 0, 2).
    p.unshuffle(p);
    EXPECT_EQ(p, (vectorOf<int>({0, 1, 2})));
}

}  // namespace

}  // namespace vectorrearrange_test
