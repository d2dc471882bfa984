/*
 * Runs a small scene of a stack, slices, a model and items through removals, reinsertions and
 * deletions, and checks who still lists and records whom. The exhaustive test generates event
 * orders, and a Scenario applies each one to the real objects and to a table of expected flags,
 * comparing both after every event. The remaining tests play single sequences by hand, among them
 * assignment of one slice over another and a round trip through a file. Ownership follows the
 * lists: a holder deletes the items it lists, the stack its slices and models, and the test
 * whatever is left outside.
 */
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/image.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagewriter.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/stack.h"
#include "stack/stackreader.h"
#include "stack/stackslice.h"
#include "stack/stackwriter.h"
#include "tests/common/tempdir.h"
#include "tests/stack/stackfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace holderlifetime_test {

// Items, models, slices and the stack removed, put back and destroyed in every
// order, as an undo history does: nothing may reach a dead holder. The sanitized
// run reports a use after free, a double deletion or a leak.

namespace {

using stackfixture::newItem;

// Two slices, one model, an item per slice; slice 0, its item and the model are
// the subjects, slice 1 and its item stand by.
struct Scene {
    // The scene has no destructor. Each user deletes the stack and then whatever had left it by
    // that time.
    Stack* stack = new Stack;
    StackSlice* slice = new StackSlice;
    StackSlice* other = new StackSlice;
    Model* model = new Model;
    ModelItem* item = nullptr;
    ModelItem* otherItem = nullptr;

    Scene()
    {
        // Slice 0 lies at depth 0 and slice 1 at depth 2, which the position checks rely on.
        stack->setDefaultSliceSpacing(2.0f);
        for (StackSlice* s : {slice, other}) {
            s->setStack(stack);
            stack->addSlice(s);
        }
        stack->addModel(model);
        item = newItem(model, slice);
        otherItem = newItem(model, other);
    }
};

// What the protocol says of each object, followed alongside the real ones.
struct ItemState {
    bool alive = true;
    // The two lists are independent: a removed model keeps its items while they leave their
    // slices, and a removed slice keeps its items while they leave their model. The flags may stay
    // true after the item dies, so they count only together with alive.
    bool inModel = true;
    bool inSlice = true;
};

// The initial values must match what Scene builds. Slice 1 has no flags, because no event touches
// it and it dies with the stack.
struct Expected {
    bool stackAlive = true;
    bool modelAlive = true, modelInStack = true;
    bool sliceAlive = true, sliceInStack = true;
    ItemState item, otherItem;
};

// The order of the enumerators in both enumerations indexes the word tables in describe().
enum Subject { ItemSubject, ModelSubject, SliceSubject, StackSubject };
enum Action { Remove, Reinsert, Destroy };

struct Event {
    Subject subject;
    Action action;
};

// Keeps the real scene and the expected flags in step. Every change to one needs the matching
// change to the other, otherwise check() reports a difference that is only a bookkeeping error.
class Scenario
{
public:
    void apply(const Event& e)
    {
        switch (e.subject) {
        case ItemSubject: onItem(e.action); break;
        case ModelSubject: onModel(e.action); break;
        case SliceSubject: onSlice(e.action); break;
        // Destruction is the stack's only event, so the action is not looked at.
        case StackSubject: destroyStack(); break;
        }
        check();
    }

    // Whatever the events left alive is destroyed by its owner, then the test.
    void finish()
    {
        // The stack goes first so that it takes what it still lists. The slice and the model
        // follow if they were outside it, and each takes its own listed items.
        destroyStack();
        if (x.sliceAlive) destroySlice();
        if (x.modelAlive) destroyModel();
        // An item that is still alive here is in no list, for example after a removal without
        // reinsertion, so nobody else would delete it.
        if (x.item.alive) {
            delete s.item;
            x.item.alive = false;
        }
        if (x.otherItem.alive) {
            delete s.otherItem;
            x.otherItem.alive = false;
        }
    }

    void check() const
    {
        if (x.item.alive) {
            // A detached item still records its model and slice, which is how attach() finds them
            // again. The record becomes null only when the holder itself dies, not when the item
            // or the holder is removed.
            EXPECT_EQ(s.item->getModel(), x.modelAlive ? s.model : nullptr);
            EXPECT_EQ(s.item->getSlice(), x.sliceAlive ? s.slice : nullptr);
        }
        if (x.modelAlive) {
            // Between 0 and 2: an item counts when it is alive and in the model's list, even if it
            // is on no slice at the moment.
            EXPECT_EQ(s.model->getNumItems(), int(x.item.alive && x.item.inModel) +
                                                  int(x.otherItem.alive && x.otherItem.inModel));
        }
        if (x.sliceAlive) {
            EXPECT_EQ(s.slice->getStack(), x.sliceInStack ? s.stack : nullptr);
            EXPECT_EQ(s.slice->getNumItems(), int(x.item.alive && x.item.inSlice));
            // The depth is asked through the stack the slice records.
            EXPECT_EQ(s.slice->getAbsolutePosition(), 0.0f);
        }
        if (x.stackAlive) {
            // The 1 is slice 1, which stays in the stack throughout.
            EXPECT_EQ(s.stack->getNumSlices(), 1 + int(x.sliceInStack));
            EXPECT_EQ(s.stack->getNumModels(), int(x.modelInStack));
        }
    }

private:
    void onItem(Action a)
    {
        // An earlier event may have destroyed the item along with a holder. Its remaining events
        // then do nothing, so any interleaving can be run as it stands.
        if (!x.item.alive) return;
        if (a == Remove) {
            s.item->detach();
            x.item.inModel = x.item.inSlice = false;
        } else if (a == Reinsert) {
            s.item->attach();
            // The item returns to each holder that is still alive, even one that is itself out of
            // the stack. A dead holder is skipped.
            x.item.inModel = x.modelAlive;
            x.item.inSlice = x.sliceAlive;
        } else {
            delete s.item;
            x.item.alive = false;
        }
    }

    void onModel(Action a)
    {
        if (!x.modelAlive) return;
        if (a == Remove) {
            // Without a living stack that lists the model there is nothing to remove it from, so
            // the event is dropped.
            if (!x.stackAlive || !x.modelInStack) return;
            s.stack->removeModel(s.model);
            x.modelInStack = false;
            // The model takes the items it lists off their slices but goes on listing them. An
            // item that had already left the model stays on its slice.
            for (ItemState* i : {&x.item, &x.otherItem})
                if (i->inModel) i->inSlice = false;
        } else if (a == Reinsert) {
            if (!x.stackAlive || x.modelInStack) return;
            s.stack->addModel(s.model);
            x.modelInStack = true;
            // Slice 0 may have died in the meantime, and its item then comes back to the model
            // alone. Slice 1 needs no such test, since the living stack still holds it.
            if (x.item.inModel) x.item.inSlice = x.sliceAlive;
            if (x.otherItem.inModel) x.otherItem.inSlice = true;
        } else {
            destroyModel();
        }
    }

    // Removal as the graphical layer's undoable slice deletion does it: the slice's
    // items leave their models first, and come back to them with the slice.
    void onSlice(Action a)
    {
        if (!x.sliceAlive) return;
        if (a == Remove) {
            if (!x.stackAlive || !x.sliceInStack) return;
            // Detaching from the model leaves the slice's own list unchanged, so counting up by
            // index visits each item once.
            for (int i = 0; i < s.slice->getNumItems(); ++i) s.slice->getItem(i)->detachFromModel();
            if (x.item.inSlice) x.item.inModel = false;
            s.stack->removeSlice(s.stack->findSlice(s.slice));
            x.sliceInStack = false;
        } else if (a == Reinsert) {
            if (!x.stackAlive || x.sliceInStack) return;
            // Index 0 is the slice's former place, ahead of slice 1, and keeps its depth at 0.
            s.stack->addSlice(s.slice, 0);
            for (int i = 0; i < s.slice->getNumItems(); ++i) s.slice->getItem(i)->attachToModel();
            // The model need only be alive: an item rejoins it even while the model is out of the
            // stack.
            if (x.item.inSlice) x.item.inModel = x.modelAlive;
            x.sliceInStack = true;
        } else {
            destroySlice();
        }
    }

    void destroyModel()
    {
        // The stack deletes the models it lists, so a listed one goes through deleteModel(), which
        // also drops it from the list. A model outside belongs to the test and is deleted
        // directly.
        if (x.stackAlive && x.modelInStack)
            s.stack->deleteModel(s.stack->findModel(s.model));
        else
            delete s.model;
        x.modelAlive = x.modelInStack = false;
        // The items listed by the model die with it, also those that a slice lists at the same
        // time. An item detached earlier survives with a null model.
        for (ItemState* i : {&x.item, &x.otherItem})
            if (i->inModel) i->alive = false;
    }

    void destroySlice()
    {
        if (x.stackAlive && x.sliceInStack)
            s.stack->deleteSlice(s.stack->findSlice(s.slice));
        else
            delete s.slice;
        x.sliceAlive = x.sliceInStack = false;
        // The item dies if the slice lists it, whether or not the model does too. The other item
        // is on slice 1 and is not affected.
        if (x.item.inSlice) x.item.alive = false;
    }

    void destroyStack()
    {
        // Makes the call harmless from finish() when the stack's own event has already run.
        if (!x.stackAlive) return;
        delete s.stack;
        x.stackAlive = false;
        // Slices first, then models.
        if (x.sliceInStack) {
            x.sliceAlive = x.sliceInStack = false;
            if (x.item.inSlice) x.item.alive = false;
        }
        // Slice 1 is in the stack, so its item dies here unless a removed model had taken it off
        // the slice. In that case the model still holds it, and destroyModel() deletes it later.
        if (x.otherItem.inSlice) x.otherItem.alive = false;
        if (x.modelInStack) {
            x.modelAlive = x.modelInStack = false;
            for (ItemState* i : {&x.item, &x.otherItem})
                if (i->inModel) i->alive = false;
        }
    }

    Scene s;
    Expected x;
};

// The fates of one subject: its events in their own order.
const std::vector<std::vector<Action>> fates = {
    {Destroy},           // destroyed where it is
    {Remove, Destroy},   // removed, then destroyed
    {Remove, Reinsert},  // removed and put back
    {Remove},            // removed and kept until the end
};

std::string describe(const std::vector<Event>& events)
{
    // A sequence reads, for example, "remove item, destroy stack", and names the failing order in
    // the test's trace.
    static const char* const subjects[] = {"item", "model", "slice", "stack"};
    static const char* const actions[] = {"remove", "reinsert", "destroy"};
    std::string text;
    for (const Event& e : events) {
        if (!text.empty()) text += ", ";
        text += std::string(actions[e.action]) + " " + subjects[e.subject];
    }
    return text;
}

// Every interleaving of the subjects' event lists, keeping each list's order.
void interleavings(std::vector<std::vector<Event>>& lists, std::vector<std::size_t>& next, std::vector<Event>& order,
                   std::vector<std::vector<Event>>& out)
{
    // Each call adds one event from every list that has some left, recurses, and then takes it
    // back, so next and order leave the call as they entered it. Two lists A B and C give A B C, A
    // C B and C A B.
    bool done = true;
    for (std::size_t k = 0; k < lists.size(); ++k) {
        if (next[k] == lists[k].size()) continue;
        done = false;
        order.push_back(lists[k][next[k]++]);
        interleavings(lists, next, order, out);
        --next[k];
        order.pop_back();
    }
    // All lists are used up, so the prefix is a complete order.
    if (done) out.push_back(order);
}

}  // namespace

// Combines four fates each for the item, the model and the slice with one destruction of the
// stack, and runs every interleaving in a fresh scene.
TEST(HolderLifetime, EveryOrderOfRemovalReinsertionAndDestruction)
{
    std::vector<std::vector<Event>> orders;
    for (const auto& itemFate : fates)
        for (const auto& modelFate : fates)
            for (const auto& sliceFate : fates) {
                std::vector<std::vector<Event>> lists(4);
                for (Action a : itemFate) lists[0].push_back({ItemSubject, a});
                for (Action a : modelFate) lists[1].push_back({ModelSubject, a});
                for (Action a : sliceFate) lists[2].push_back({SliceSubject, a});
                lists[3].push_back({StackSubject, Destroy});
                std::vector<std::size_t> next(4, 0);
                std::vector<Event> order;
                interleavings(lists, next, order, orders);
            }
    // The fates give 10992 orders: a combination yields 24, 60, 180 or 630 of them, depending on
    // how many of its three fates have two events. The bound catches a generator that yields too
    // few, with which the loop below would prove little.
    ASSERT_GT(orders.size(), 1000u);
    for (const auto& order : orders) {
        SCOPED_TRACE(describe(order));
        Scenario run;
        for (const Event& e : order) run.apply(e);
        run.finish();
        // Stops at the first failing order, after finish() has cleaned up, so the output shows one
        // sequence.
        if (testing::Test::HasFailure()) break;
    }
}

TEST(HolderLifetime, RecordsOfADeadHolderAreForgotten)
{
    {
        SCOPED_TRACE("removed model, its slice deleted, the model put back");
        Scene s;
        s.stack->removeModel(s.model);
        // Removing the model took the item off the slice, so deleting the slice leaves the item
        // alive with a null slice.
        s.stack->deleteSlice(0);
        EXPECT_EQ(s.item->getSlice(), nullptr);
        s.stack->addModel(s.model);
        // Both items are back in play, but only the one on slice 1 has a slice to return to. The
        // other is deleted by the model.
        EXPECT_EQ(s.model->getNumItems(), 2);
        EXPECT_EQ(s.other->getNumItems(), 1);
        delete s.stack;
    }
    {
        SCOPED_TRACE("detached item, its model deleted, then another model");
        Scene s;
        s.item->detach();
        s.stack->deleteModel(0);
        EXPECT_EQ(s.item->getModel(), nullptr);
        // This model is a local that outlives the stack. Slice 0 deletes the item together with
        // the stack, and the item must leave this model's list by then, or the model's destructor
        // would delete it again.
        Model second;
        s.item->setModel(&second);
        s.item->attach();
        EXPECT_EQ(second.getNumItems(), 1);
        EXPECT_EQ(s.slice->getNumItems(), 1);
        delete s.stack;
        EXPECT_EQ(second.getNumItems(), 0);
    }
    {
        SCOPED_TRACE("an item moved to another model leaves the first one's records");
        Scene s;
        Model* second = new Model;
        s.stack->addModel(second);
        // The item is not detached first, so the change of model itself has to take it out of the
        // first model's list. Otherwise deleting that model would delete the item too.
        s.item->setModel(second);
        s.item->attach();
        s.stack->deleteModel(0);
        EXPECT_EQ(s.item->getModel(), second);
        EXPECT_EQ(second->getNumItems(), 1);
        delete s.stack;
    }
    {
        SCOPED_TRACE("a slice removed without its items leaving their model, the stack deleted");
        Scene s;
        // The item is now listed by the model in the stack and by a slice outside it, so whichever
        // dies first must clear it from the other.
        s.stack->removeSlice(0);
        EXPECT_EQ(s.slice->getStack(), nullptr);
        EXPECT_EQ(s.slice->getNumItems(), 1);
        // The model deletes the item the slice still lists.
        delete s.stack;
        EXPECT_EQ(s.slice->getNumItems(), 0);
        EXPECT_EQ(s.slice->getAbsolutePosition(), 0.0f);
        // The slice left the stack before the stack was deleted, so it is deleted here.
        delete s.slice;
    }
}

TEST(HolderLifetime, ReinsertedSliceRecordsItsStack)
{
    Scene s;
    s.stack->removeSlice(1);
    EXPECT_EQ(s.other->getStack(), nullptr);
    s.stack->addSlice(s.other, 1);
    EXPECT_EQ(s.other->getStack(), s.stack);
    // Slice 0 at depth 0 plus the default spacing of 2.
    EXPECT_EQ(s.other->getAbsolutePosition(), 2.0f);
    delete s.stack;
}

TEST(HolderLifetime, AssignedSliceStaysAConsistentMember)
{
    Scene s;
    // A slice outside any stack and without items. Assigning it brings over the name and the
    // position, while the target keeps its own stack and item list.
    StackSlice values;
    values.setName("values");
    values.setRelativePosition(5.0f);
    *s.other = values;
    EXPECT_EQ(s.other->getName(), "values");
    EXPECT_EQ(s.other->getStack(), s.stack);
    EXPECT_EQ(s.stack->findSlice(s.other), 1);
    // The relative position 5 counts from slice 0 at depth 0. The next check compares the slice's
    // own answer with the stack's list of positions.
    EXPECT_EQ(s.other->getAbsolutePosition(), 5.0f);
    EXPECT_EQ(s.other->getAbsolutePosition(), s.stack->getAbsolutePositions()[1]);
    // The items it listed stay with it: listed, recorded, still in the model.
    ASSERT_EQ(s.other->getNumItems(), 1);
    EXPECT_EQ(s.other->getItem(0), s.otherItem);
    EXPECT_EQ(s.otherItem->getSlice(), s.other);
    EXPECT_EQ(s.model->getNumItems(), 2);
    delete s.stack;
}

// Every item of every model records a slice of the stack, and that slice lists it.
::testing::AssertionResult everyItemOnAListedSlice(const Stack& stack)
{
    for (int m = 0; m < stack.getNumModels(); ++m) {
        const Model* model = stack.getModel(m);
        for (int k = 0; k < model->getNumItems(); ++k) {
            const ModelItem* item = model->getItem(k);
            const StackSlice* slice = item->getSlice();
            // The null test comes first, so findSlice() is asked only about a real slice. A
            // negative index means that the stack does not list it.
            if (!slice || stack.findSlice(slice) < 0)
                return ::testing::AssertionFailure() << "model " << m << " item " << k << ": slice not in the stack";
            bool listed = false;
            for (int i = 0; i < slice->getNumItems(); ++i) listed = listed || slice->getItem(i) == item;
            if (!listed) return ::testing::AssertionFailure() << "model " << m << " item " << k << ": not listed";
        }
    }
    return ::testing::AssertionSuccess();
}

// Returns the bytes of the file just written, read in binary mode so that line endings are
// compared unchanged.
std::string written(const Stack& stack, const TempDir& dir, const std::string& name)
{
    const std::string file = dir.file(name);
    StackWriter writer;
    if (!writer.write(stack, file)) return "(not written)";
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A slice assigned over a slice of the stack, from outside or from the stack, then
// the stack deleted, or the slice and the model deleted first.
TEST(HolderLifetime, AssignedSliceLeavesEveryItemOnASliceThatListsIt)
{
    for (const bool fromStack : {false, true}) {
        for (const bool sliceFirst : {false, true}) {
            SCOPED_TRACE(std::string(fromStack ? "from the stack" : "from outside") +
                         (sliceFirst ? ", slice and model deleted" : ", stack deleted"));
            TempDir dir;
            Scene s;
            // With these two there are two items per slice and four in the model, so an assignment
            // that lost or duplicated items would change the count.
            stackfixture::addItem(s.model, s.slice, {{1, 2}, {3, 4}, {5, 7}});
            stackfixture::addItem(s.model, s.other, {{8, 9}, {10, 11}, {12, 14}});
            StackSlice outside;
            const struct {
                StackSlice* slice;
                const char* name;
            } named[] = {{s.slice, "first"}, {s.other, "second"}, {&outside, "outside"}};
            for (const auto& [slice, name] : named) {
                // Every slice gets a name and an image file of its own, so the assignment has
                // distinct values to carry over.
                Image image(4, 3, 8);
                image.clear();
                const std::string file = dir.file(std::string(name) + ".tif");
                ImageWriter().write(image, file, true);
                ImageSourceFile source;
                source.setFilename(file);
                slice->setImageSource(source);
                slice->setName(name);
            }
            outside.setRelativePosition(3.0f);
            *s.slice = fromStack ? *s.other : outside;
            EXPECT_TRUE(everyItemOnAListedSlice(*s.stack));

            // Slice names are unique in a file: the copy of a slice of the stack is
            // renamed before it is written.
            if (fromStack) s.slice->setName("copy");
            // Written, read back and written again: the same text.
            const std::string text = written(*s.stack, dir, "a.sdf");
            Stack again;
            StackReader reader;
            ASSERT_TRUE(reader.read(again, dir.file("a.sdf")));
            EXPECT_TRUE(everyItemOnAListedSlice(again));
            EXPECT_EQ(written(again, dir, "b.sdf"), text);
            // Still four after the round trip: the assignment neither copied the source's items
            // nor dropped the target's.
            EXPECT_EQ(again.getModel(0)->getNumItems(), 4);

            if (sliceFirst) {
                // The slice's two items stay in the model until the slice is deleted. The model
                // must then have forgotten them, which the next check walks through.
                s.stack->removeSlice(0);
                delete s.slice;
                EXPECT_TRUE(everyItemOnAListedSlice(*s.stack));
                s.stack->removeModel(s.model);
                delete s.model;
                // Removing the model took its last two items off slice 1, and deleting it deleted
                // them, so the stack has only that slice left to delete.
                EXPECT_EQ(s.other->getNumItems(), 0);
            }
            delete s.stack;
        }
    }
}

}  // namespace holderlifetime_test
