/*
 * Checks how a slice's depth follows from its own setting, the stack's default spacing and its
 * place in the order. The helper makeSlice hands heap slices to a stack, and depths reads the
 * depths both slice by slice and in one pass, so the hand-written cases compare the two ways as
 * well. The last test makes random edits to one stack and compares it after each step with
 * plainDepths, which works out the same rule from the public settings.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/stack.h"
#include "stack/stackslice.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace stackslice_test {

namespace {

// A relative slice (offset given) or one on the stack default (NaN offset).
struct SliceSpec {
    // Tested first by makeSlice, so it wins over stackDefault.
    bool absolute;
    // A depth when absolute is set, otherwise the offset from the slice before; not read when the
    // stack default applies.
    float value;
    bool stackDefault;
};

// A stack default slice gets no position call, because a new slice already starts that way. The
// caller must not delete the result while it is in the stack; after removeSlice it has to.
StackSlice* makeSlice(Stack& stack, const SliceSpec& spec)
{
    auto* s = new StackSlice;
    s->setStack(&stack);
    if (spec.absolute)
        s->setAbsolutePosition(spec.value);
    else if (!spec.stackDefault)
        s->setRelativePosition(spec.value);
    stack.addSlice(s);
    return s;
}

// The comparison uses float equality, under which a NaN differs from itself, so this helper suits
// finite depths only.
std::vector<float> depths(const Stack& stack)
{
    std::vector<float> z;
    for (int i = 0; i < stack.getNumSlices(); ++i) z.push_back(stack.getSlice(i)->getAbsolutePosition());
    EXPECT_EQ(z, stack.getAbsolutePositions());
    return z;
}

} // namespace

TEST(StackSlice, NewSliceDefaults)
{
    StackSlice s;
    EXPECT_TRUE(s.useRelativePosition());
    EXPECT_TRUE(s.useStackDefaultPosition());
    EXPECT_EQ(s.getThickness(), 0.0f);
    EXPECT_EQ(s.getStack(), nullptr);
    EXPECT_EQ(s.getNumItems(), 0);
    // Without a stack: its own neighbour, at depth 0, default offset 0.
    EXPECT_EQ(s.prevSlice(), &s);
    EXPECT_EQ(s.nextSlice(), &s);
    EXPECT_EQ(s.getAbsolutePosition(), 0.0f);
    EXPECT_EQ(s.getRelativePosition(), 0.0f);
    // An absolute depth needs no stack, unlike an offset, which has no slice before it to count
    // from.
    s.setAbsolutePosition(4);
    EXPECT_EQ(s.getAbsolutePosition(), 4.0f);
    EXPECT_EQ(s.getCalibrationCurve(), nullptr);
}

TEST(StackSlice, DepthTable)
{
    struct Case {
        const char* what;
        std::vector<SliceSpec> slices;
        float spacing;
        std::vector<float> expected;
        std::vector<float> relative;
    };
    // In "absolute second" the middle slice sits at 10 whatever comes before it, and the third
    // follows at 10 + 3 = 13. The relative column holds what getRelativePosition reports: for an
    // absolute slice the distance to the one before, 10 - 0 = 10, or 0 when it is first; for a
    // relative slice its own offset, even when it is first and that offset does not move it from
    // depth 0.
    const std::vector<Case> cases = {
        {"default spacing 2", {{false, 0, true}, {false, 0, true}, {false, 0, true}}, 2, {0, 2, 4}, {2, 2, 2}},
        {"default spacing 3", {{false, 0, true}, {false, 0, true}, {false, 0, true}}, 3, {0, 3, 6}, {3, 3, 3}},
        {"absolute second", {{false, 0, true}, {true, 10, false}, {false, 0, true}}, 3, {0, 10, 13}, {3, 10, 3}},
        {"absolute first", {{true, 5, false}, {false, 1, false}}, 2, {5, 6}, {0, 1}},
        {"relative 1 2 3", {{false, 1, false}, {false, 2, false}, {false, 3, false}}, 0, {0, 2, 5}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stack stack;
        stack.setDefaultSliceSpacing(c.spacing);
        for (const SliceSpec& s : c.slices) makeSlice(stack, s);
        EXPECT_EQ(depths(stack), c.expected);
        for (int i = 0; i < stack.getNumSlices(); ++i)
            EXPECT_EQ(stack.getSlice(i)->getRelativePosition(), c.relative[static_cast<std::size_t>(i)]);
    }
}

// Offsets 1, 2, 3 give depths 0, 2, 5. Without the middle slice the last one stays at 5, as its
// offset grows to 2 + 3 = 5. Without the first, the second slice becomes the first at depth 0 and
// the third follows at 0 + 3.
TEST(StackSlice, DeletionKeepsDepths)
{
    struct Case {
        const char* what;
        int index;
        bool remove;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {"middle", 1, false, {0, 5}}, {"first", 0, false, {0, 3}}, {"last", 2, false, {0, 2}},
        {"middle removed", 1, true, {0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stack stack;
        for (float d : {1.0f, 2.0f, 3.0f}) makeSlice(stack, {false, d, false});
        // Used again only in the remove case: deleteSlice destroys the slice and would leave this
        // pointer dangling.
        StackSlice* taken = stack.getSlice(c.index);
        if (c.remove)
            stack.removeSlice(c.index);
        else
            stack.deleteSlice(c.index);
        EXPECT_EQ(depths(stack), c.expected);
        if (c.remove) {
            // Not in the stack any more: its own neighbour, relative at depth 0.
            EXPECT_EQ(stack.findSlice(taken), -1);
            EXPECT_EQ(taken->prevSlice(), taken);
            EXPECT_EQ(taken->getAbsolutePosition(), 0.0f);
            // removeSlice gives the slice back alive, so the test has to free it.
            delete taken;
        }
    }
    // The last slice after deleting the middle one has offset 5.
    Stack stack;
    for (float d : {1.0f, 2.0f, 3.0f}) makeSlice(stack, {false, d, false});
    stack.deleteSlice(1);
    EXPECT_EQ(stack.getSlice(1)->getRelativePosition(), 5.0f);
    EXPECT_FALSE(stack.getSlice(1)->useStackDefaultPosition());
}

// The correction that keeps depths after a deletion applies to offsets; an absolute slice must not
// be turned into a relative one by it.
TEST(StackSlice, DeletingBeforeAnAbsoluteSliceLeavesIt)
{
    Stack stack;
    makeSlice(stack, {false, 1, false});
    makeSlice(stack, {false, 2, false});
    StackSlice* last = makeSlice(stack, {true, 7, false});
    stack.deleteSlice(1);
    EXPECT_FALSE(last->useRelativePosition());
    EXPECT_EQ(depths(stack), (std::vector<float>{0, 7}));
}

TEST(StackSlice, InsertionAndNeighbours)
{
    Stack stack;
    StackSlice* a = makeSlice(stack, {false, 1, false});
    StackSlice* c = makeSlice(stack, {false, 1, false});
    auto* b = new StackSlice;
    b->setStack(&stack);
    b->setRelativePosition(4);
    stack.addSlice(b, 1);
    EXPECT_EQ(stack.findSlice(b), 1);
    EXPECT_EQ(stack.findSlice(c), 2);
    // The inserted slice lies 4 after the first. The one behind it keeps its offset of 1, now
    // counted from the new neighbour, and so moves from 1 to 4 + 1 = 5.
    EXPECT_EQ(depths(stack), (std::vector<float>{0, 4, 5}));
    EXPECT_EQ(a->prevSlice(), a);
    EXPECT_EQ(c->nextSlice(), c);
    EXPECT_EQ(b->prevSlice(), a);
    EXPECT_EQ(b->nextSlice(), c);
    EXPECT_TRUE(a->isFirstSlice());
    EXPECT_TRUE(c->isLastSlice());
    EXPECT_FALSE(b->isFirstSlice());
}

TEST(StackSlice, CopyBelongsToNoStackAndListsNoItems)
{
    Stack stack;
    StackSlice* s = makeSlice(stack, {false, 2.5f, false});
    s->setThickness(1.5f);
    auto* model = new Model;
    auto* item = new ModelItem;
    item->setModel(model);
    item->setSlice(s);
    // Enters the item in the list of s, which is why s still counts one item at the end.
    item->attach();
    stack.addModel(model);

    StackSlice copy(*s);
    EXPECT_EQ(copy.getStack(), nullptr);
    EXPECT_EQ(copy.getNumItems(), 0);
    EXPECT_EQ(copy.getThickness(), 1.5f);
    EXPECT_EQ(copy.getRelativePosition(), 2.5f);

    // Given a stack and an item first, so that the assignment has something to clear.
    StackSlice assigned;
    assigned.setStack(&stack);
    assigned.addItem(item);
    assigned = copy;
    EXPECT_EQ(assigned.getStack(), nullptr);
    EXPECT_EQ(assigned.getNumItems(), 0);
    // Clearing the assigned slice's list must not take the item out of the slice it is attached
    // to.
    EXPECT_EQ(s->getNumItems(), 1);
}

namespace {

// The depths by the rule, slice by slice through the public settings.
std::vector<float> plainDepths(const Stack& stack)
{
    std::vector<float> z;
    for (int i = 0; i < stack.getNumSlices(); ++i) {
        // An absolute slice restarts the sum, a relative first slice is at 0 whatever its offset,
        // and each other one adds to the depth just computed. The additions run in stack order,
        // since another order could round differently and fail the comparison by bits.
        const StackSlice* s = stack.getSlice(i);
        if (!s->useRelativePosition())
            z.push_back(s->getAbsolutePosition());
        else if (i == 0)
            z.push_back(0.0f);
        else
            z.push_back(z.back() + (s->useStackDefaultPosition() ? stack.getDefaultSliceSpacing()
                                                                  : s->getRelativePosition()));
    }
    return z;
}

// The same bits, signed zeros and infinities included; any NaN matches any NaN, as
// the sum of two NaNs may keep either one's sign and payload.
bool sameBits(float a, float b)
{
    // Plain equality would accept 0.0 for -0.0 and reject two NaNs, hence the byte comparison with
    // the NaN case apart.
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(float)) == 0;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    // Unequal lengths end here, so the loop never indexes past the end of b.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameBits(a[i], b[i])) return false;
    return true;
}

} // namespace

TEST(StackSlice, DepthsInOnePassFollowEveryChangeBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Besides signed zeros, infinities and NaN there is a subnormal, 1e-40f, and 3e38f, which
    // added to itself overflows to infinity.
    const float values[] = {0.0f, -0.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), 1.5f, -2.25f, 1e-40f,
                            3e38f, 0.1f};
    // The fixed seed makes each run take the same steps, so a reported step number can be reached
    // again.
    std::mt19937 g(11);
    auto value = [&] { return values[g() % (sizeof values / sizeof values[0])]; };
    Stack stack;
    stack.setDefaultSliceSpacing(0.75f);
    std::vector<StackSlice*> removed;
    for (int step = 0; step < 3000; ++step) {
        const int n = stack.getNumSlices();
        const unsigned op = g() % 10;
        // An empty stack always gets a slice, so n is at least 1 in the branches below that take a
        // remainder by n.
        if (op < 3 || n == 0) {
            auto* s = new StackSlice;
            s->setStack(&stack);
            // Gives about a third each of absolute, relative and stack default slices.
            if (g() % 3 == 0) s->setAbsolutePosition(value());
            else if (g() % 2 == 0) s->setRelativePosition(value());
            if (g() % 2 == 0) stack.addSlice(s);
            else stack.addSlice(s, static_cast<int>(g() % static_cast<unsigned>(n + 1)));
        } else if (op == 3) {
            stack.deleteSlice(static_cast<int>(g() % static_cast<unsigned>(n)));
        } else if (op == 4) {
            const int i = static_cast<int>(g() % static_cast<unsigned>(n));
            StackSlice* s = stack.getSlice(i);
            stack.removeSlice(i);
            // Changes to a removed slice do not reach the stack.
            s->setAbsolutePosition(value());
            removed.push_back(s);
        } else if (op == 5 && !removed.empty()) {
            // A slice taken back after changes made outside the stack.
            StackSlice* s = removed.back();
            removed.pop_back();
            s->setRelativePosition(value());
            stack.addSlice(s, static_cast<int>(g() % static_cast<unsigned>(n + 1)));
        } else if (op == 6) {
            stack.getSlice(static_cast<int>(g() % static_cast<unsigned>(n)))->setAbsolutePosition(value());
        } else if (op == 7) {
            StackSlice* s = stack.getSlice(static_cast<int>(g() % static_cast<unsigned>(n)));
            if (g() % 3 == 0)
                s->setStackDefaultPosition();
            else
                s->setRelativePosition(value());
        } else if (op == 8) {
            // Assignment takes the other's settings, in the stack or from outside it.
            StackSlice other;
            if (g() % 2) other.setAbsolutePosition(value());
            *stack.getSlice(static_cast<int>(g() % static_cast<unsigned>(n))) =
                g() % 2 ? other : *stack.getSlice(static_cast<int>(g() % static_cast<unsigned>(n)));
        } else {
            // Also reached by op 5 when no removed slice is waiting.
            stack.setDefaultSliceSpacing(value());
        }
        const std::vector<float> z = stack.getAbsolutePositions();
        ASSERT_TRUE(sameBits(z, plainDepths(stack))) << "step " << step;
        for (int i = 0; i < stack.getNumSlices(); ++i) {
            ASSERT_TRUE(sameBits(stack.getSlice(i)->getAbsolutePosition(), z[static_cast<std::size_t>(i)]))
                << "step " << step << " slice " << i;
        }
        // Empties the stack after steps 699, 1399, 2099 and 2799, so that it also grows again from
        // nothing. Removed slices are outside it and live on.
        if (step % 700 == 699) stack.clear();
    }
    // Slices taken out and never put back belong to the test.
    for (StackSlice* s : removed) delete s;
}

}  // namespace stackslice_test
