/*
 * Checks a resizable list of selection flags, first by small hand-written cases and then by a long
 * random run against a std::vector<bool>. getSize() gives the number of selected flags, not the
 * number of flags held, so helpers convert to and from plain lists and work out the real length.
 * Lengths around multiples of 64 and range removals aim at mistakes where flags packed into words
 * meet a word boundary.
 */
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "stack/modelitemselection.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace modelitemselection_test {

namespace {

// The flags of a selection with n flags, as a plain list.
std::vector<bool> flagsOf(const ModelItemSelection& s, int n)
{
    std::vector<bool> f;
    for (int i = 0; i < n; ++i) f.push_back(s.isSelected(i));
    return f;
}

// The number of flags: all set, then counted, then restored.
int flagCount(ModelItemSelection s)
{
    // s is a by-value copy, so selecting everything here leaves the caller's selection as it was.
    // With all flags set, the number selected equals the number held.
    s.set(true);
    return s.getSize();
}

ModelItemSelection selectionOf(const std::vector<bool>& flags)
{
    ModelItemSelection s;
    // The length has to be set before flags can be addressed by index. The last argument of set()
    // is false below, because true would clear the flags already written.
    s.reset(static_cast<int>(flags.size()));
    for (std::size_t i = 0; i < flags.size(); ++i) s.set(flags[i], static_cast<int>(i), false);
    return s;
}

}  // namespace

TEST(ModelItemSelection, NoFlagsIsEmptyAndComplete)
{
    const ModelItemSelection s;
    EXPECT_TRUE(s.isEmpty());
    // With no flags, none is unselected, so the selection is empty and complete at once.
    EXPECT_TRUE(s.isComplete());
    EXPECT_EQ(s.getSize(), 0);
}

TEST(ModelItemSelection, ResetResizesAndClears)
{
    ModelItemSelection s;
    s.reset(3);
    s.set(true);
    s.reset(5);
    EXPECT_EQ(flagCount(s), 5);
    EXPECT_TRUE(s.isEmpty());

    s.set(true);
    s.reset(2);
    EXPECT_EQ(flagCount(s), 2);
    EXPECT_TRUE(s.isEmpty());

    s.set(true);
    // A negative count leaves the length at 2 but still clears the flags.
    s.reset(-1);
    EXPECT_EQ(flagCount(s), 2);
    EXPECT_TRUE(s.isEmpty());

    // Same count: only cleared.
    s.set(true);
    s.reset(2);
    EXPECT_EQ(flagCount(s), 2);
    EXPECT_EQ(s.getSize(), 0);
}

TEST(ModelItemSelection, SetCountsAndCompletenessAcrossWords)
{
    // These lengths include values just below, at and just above 64, where a last word is partly
    // or exactly filled.
    for (int n : {1, 63, 64, 65, 128, 200}) {
        ModelItemSelection s;
        s.reset(n);
        EXPECT_TRUE(s.isEmpty()) << n;
        EXPECT_FALSE(s.isComplete()) << n;
        s.set(true);
        EXPECT_EQ(s.getSize(), n) << n;
        EXPECT_TRUE(s.isComplete()) << n;
        EXPECT_FALSE(s.isEmpty()) << n;
        // For n = 65 this clears flag 64 and leaves 64 selected. Inverting then has to leave flag
        // 64 alone selected, so a stray bit flipped past the end would show as a count above 1.
        s.set(false, n - 1, false);
        EXPECT_EQ(s.getSize(), n - 1) << n;
        EXPECT_FALSE(s.isComplete()) << n;
        s.invert();
        EXPECT_EQ(s.getSize(), 1) << n;
        EXPECT_TRUE(s.isSelected(n - 1)) << n;
    }
}

TEST(ModelItemSelection, ExclusiveSet)
{
    ModelItemSelection s;
    s.reset(5);
    s.set(true, 0, false);
    s.set(true, 4, false);
    // The exclusive form first drops flags 0 and 4, so that only flag 2 is left.
    s.set(true, 2, true);
    EXPECT_EQ(flagsOf(s, 5), (std::vector<bool>{false, false, true, false, false}));
    s.set(true);
    // Exclusive with false clears the other flags too, and nothing stays selected.
    s.set(false, 2, true);
    EXPECT_TRUE(s.isEmpty());
}

TEST(ModelItemSelection, InvertTwiceRestores)
{
    const std::vector<bool> f{true, false, false, true, true, false, true};
    ModelItemSelection s = selectionOf(f);
    s.invert();
    EXPECT_EQ(flagsOf(s, 7), (std::vector<bool>{false, true, true, false, false, true, false}));
    EXPECT_EQ(s.getSize(), 3);
    s.invert();
    EXPECT_EQ(flagsOf(s, 7), f);
}

TEST(ModelItemSelection, RemoveRangeAndInsertInFront)
{
    // Flags 0 to 5 told apart by their values.
    const std::vector<bool> f{true, false, true, true, false, true};
    ModelItemSelection s = selectionOf(f);
    // Both ends are included: flags 1, 2 and 3 go, and 6 - 3 = 3 remain.
    s.remove(1, 3);
    EXPECT_EQ(flagCount(s), 3);
    EXPECT_EQ(flagsOf(s, 3), (std::vector<bool>{f[0], f[4], f[5]}));

    ModelItemSelection t = selectionOf({false, true, false});
    t.insert(0, true);
    EXPECT_EQ(flagCount(t), 4);
    EXPECT_EQ(flagsOf(t, 4), (std::vector<bool>{true, false, true, false}));
}

TEST(ModelItemSelection, CopiesAreIndependentValues)
{
    ModelItemSelection s = selectionOf({true, false, true});
    // The copy is taken before s changes both its values and its length. Assigning it to an empty
    // selection below must bring the length along with the flags.
    const ModelItemSelection saved = s;
    s.invert();
    s.insert(1, true);
    ModelItemSelection restored;
    restored = saved;
    EXPECT_EQ(flagsOf(restored, 3), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(flagCount(restored), 3);
}

// Inserting and removing at every kind of position, word boundaries included,
// against a plain list of flags.
TEST(ModelItemSelection, EditsMatchAPlainListOfFlags)
{
    // The seed is fixed and the numbers are reduced with %, not by a standard distribution, whose
    // results may differ between libraries. A failing step can therefore be reproduced.
    std::mt19937 rng(12345);
    std::vector<bool> ref;
    ModelItemSelection s;
    for (int step = 0; step < 3000; ++step) {
        const int n = static_cast<int>(ref.size());
        // Between 100 and 400 flags once grown, so that ranges cross words.
        unsigned op = rng() % 5;
        // Only insertions happen until there are 100 flags. From step 200 on growth is no longer
        // forced, so the list may become short again.
        if (n < 100 && step < 200) op = 0;
        if (n > 400) op = 3;
        // Fewer than two flags also forces an insertion, which keeps the divisors n below from
        // being zero. Here the range is n + 1, so i == n appends at the end.
        if (op <= 1 || n < 2) {
            const int i = static_cast<int>(rng() % static_cast<unsigned>(n + 1));
            const bool v = rng() & 1u;
            ref.insert(ref.begin() + i, v);
            s.insert(i, v);
        } else if (op == 2) {
            const int i = static_cast<int>(rng() % static_cast<unsigned>(n));
            ref.erase(ref.begin() + i);
            s.remove(i);
        } else if (op == 3) {
            const int first = static_cast<int>(rng() % static_cast<unsigned>(n));
            const int span = static_cast<int>(rng() % 150u);
            // Clamped to the last flag: with n = 120, first = 100 and span = 149, last is 119 and
            // 20 flags go. erase() excludes its end and remove() includes it, hence the + 1 for
            // the list only.
            const int last = std::min(n - 1, first + span);
            ref.erase(ref.begin() + first, ref.begin() + last + 1);
            s.remove(first, last);
        } else {
            const int i = static_cast<int>(rng() % static_cast<unsigned>(n));
            ref[i] = !ref[i];
            s.set(ref[i], i, false);
        }
        const int count = static_cast<int>(std::count(ref.begin(), ref.end(), true));
        // ASSERT ends the test at the first difference, since the two lists would stay out of step
        // afterwards.
        ASSERT_EQ(s.getSize(), count) << "step " << step;
        ASSERT_EQ(s.isComplete(), count == static_cast<int>(ref.size())) << "step " << step;
        // Reading every flag is slower than comparing counts, so it is done once in 50 steps and
        // again after the loop.
        if (step % 50 == 0) {
            ASSERT_EQ(flagsOf(s, static_cast<int>(ref.size())), ref) << "step " << step;
        }
    }
    EXPECT_EQ(flagsOf(s, static_cast<int>(ref.size())), ref);
    EXPECT_EQ(flagCount(s), static_cast<int>(ref.size()));
}

}  // namespace modelitemselection_test
