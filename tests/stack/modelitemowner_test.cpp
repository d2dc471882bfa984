/*
 * Checks who lists and who deletes a ModelItem, which sits on the lists of a model and of a slice
 * at once. The tests delete, remove or detach one holder or item and then count what the other
 * lists still contain. Pointers to deleted holders are not used again, so the order of steps in
 * each block matters. Further tests cover the defaults of a model, its copy of the snake settings,
 * and the queries and sorting on the lists.
 */
#include <memory>

#include <gtest/gtest.h>

#include "imaging/snakeconfig.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelitemproperties.h"
#include "stack/modelproperties.h"
#include "stack/stack.h"
#include "stack/stackslice.h"
#include "tests/stack/stackfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace modelitemowner_test {

namespace {

// Every item is deleted exactly once in each order: the sanitized run reports a
// double deletion or a leak.

using stackfixture::newItem;

// Two slices, two models, one item for every pair.
struct TwoByTwo {
    Stack stack;
    StackSlice* slices[2];
    Model* models[2];
    // The loops take references to the array elements so that the new pointers are stored there.
    // Items are made model by model, so item k of a model lies in slice k, and item k of a slice
    // belongs to model k.
    TwoByTwo()
    {
        for (auto*& s : slices) {
            s = new StackSlice;
            s->setStack(&stack);
            stack.addSlice(s);
        }
        for (auto*& m : models) {
            m = new Model;
            stack.addModel(m);
        }
        for (Model* m : models)
            for (StackSlice* s : slices) newItem(m, s);
    }
};

} // namespace

// The boxes expected in modelitem_test.cpp rest on point size 3 and line width 1, and models there
// without an explicit geometry rely on Polygon.
TEST(ModelItemOwner, ModelDefaults)
{
    Model m;
    EXPECT_EQ(m.getName(), "<model>");
    EXPECT_EQ(m.getNumItems(), 0);
    EXPECT_EQ(m.getProperties().getGeometry(), Polygon);
    EXPECT_EQ(m.getProperties().getRenderingMode(), SurfaceRendering);
    EXPECT_FALSE(m.getProperties().hasBeginCapFlag());
    EXPECT_EQ(m.getItemProperties().getPointSize(), 3.0f);
    EXPECT_EQ(m.getItemProperties().getLineWidth(), 1.0f);
}

TEST(ModelItemOwner, SnakeSettingsAreAnOwnedCopy)
{
    Model model;
    EXPECT_FALSE(model.hasSnakeConfig());
    EXPECT_EQ(model.getSnakeConfig(), nullptr);
    SnakeConfig first;
    first.setAlpha(0.25f);
    model.setSnakeConfig(first);
    ASSERT_TRUE(model.hasSnakeConfig());
    // This pointer has to stay valid over the second setSnakeConfig, which writes into the
    // existing copy instead of replacing it.
    SnakeConfig* owned = model.getSnakeConfig();
    EXPECT_NE(owned, &first);
    EXPECT_EQ(owned->getAlpha(), 0.25f);
    // A second call keeps the one copy and takes the new values.
    SnakeConfig second;
    second.setAlpha(0.75f);
    model.setSnakeConfig(second);
    EXPECT_EQ(model.getSnakeConfig(), owned);
    EXPECT_EQ(owned->getAlpha(), 0.75f);
}

TEST(ModelItemOwner, TwoHolderDeletionInEveryOrder)
{
    {
        SCOPED_TRACE("slice first");
        TwoByTwo t;
        // Deleting slice 0 takes one item from each model. Model 0 then goes with its last item,
        // which leaves slice 1 the single item of model 1.
        t.stack.deleteSlice(0);
        EXPECT_EQ(t.models[0]->getNumItems(), 1);
        EXPECT_EQ(t.models[1]->getNumItems(), 1);
        t.stack.deleteModel(0);
        EXPECT_EQ(t.slices[1]->getNumItems(), 1);
    }
    {
        SCOPED_TRACE("model first");
        TwoByTwo t;
        t.stack.deleteModel(1);
        EXPECT_EQ(t.slices[0]->getNumItems(), 1);
        EXPECT_EQ(t.slices[1]->getNumItems(), 1);
        t.stack.deleteSlice(1);
        EXPECT_EQ(t.models[0]->getNumItems(), 1);
    }
    {
        SCOPED_TRACE("removed model");
        TwoByTwo t;
        Model* m = t.models[0];
        // Out of the stack, the model keeps its two items, but the slices stop listing them. The
        // model is then the caller's to delete, and doing so must not touch the slices' remaining
        // items.
        t.stack.removeModel(m);
        EXPECT_EQ(t.stack.getNumModels(), 1);
        EXPECT_EQ(m->getNumItems(), 2);
        EXPECT_EQ(t.slices[0]->getNumItems(), 1);
        // The removed model goes while the slices its items record are alive.
        delete m;
        EXPECT_EQ(t.slices[0]->getNumItems(), 1);
        EXPECT_EQ(t.slices[1]->getNumItems(), 1);
        t.stack.clear();
    }
    {
        SCOPED_TRACE("removed model put back");
        TwoByTwo t;
        // Putting the model back restores its items to the slices' lists, so slice 0 counts 2
        // again.
        t.stack.removeModel(t.models[0]);
        t.stack.addModel(t.models[0]);
        EXPECT_EQ(t.slices[0]->getNumItems(), 2);
    }
    {
        SCOPED_TRACE("an item deleted by itself, a detached one and one in neither list");
        TwoByTwo t;
        delete t.models[0]->getItem(0);
        EXPECT_EQ(t.slices[0]->getNumItems(), 1);
        // detach takes the item off both lists, so no holder will delete it and the test has to.
        ModelItem* loose = t.models[1]->getItem(1);
        loose->detach();
        EXPECT_EQ(t.models[1]->getNumItems(), 1);
        EXPECT_EQ(t.slices[1]->getNumItems(), 1);
        delete loose;
        t.stack.clear();
    }
}

// A holder that goes takes its items off the other holders' lists, which keep their
// remaining items in order and list each of them once.
TEST(ModelItemOwner, DeletedHolderLeavesTheOtherListsInOrder)
{
    for (const bool modelFirst : {true, false}) {
        SCOPED_TRACE(modelFirst ? "model deleted" : "slice deleted");
        Stack stack;
        StackSlice* slices[2];
        for (auto*& s : slices) {
            s = new StackSlice;
            s->setStack(&stack);
            stack.addSlice(s);
        }
        Model* models[2] = {new Model, new Model};
        for (Model* m : models) stack.addModel(m);
        // Slice 0 lists the items of both models in turn; slice 1 one of each.
        ModelItem* kept[3];
        int k = 0;
        // Items 0, 2 and 4 go to model 0, items 1 and 3 to model 1. Deleting model 0 therefore has
        // to pick every second entry out of slice 0 and leave kept[0] and kept[1] in order.
        for (int i = 0; i < 5; ++i) {
            ModelItem* item = newItem(models[i % 2], slices[0]);
            if (i % 2 == 1) kept[k++] = item;
        }
        newItem(models[0], slices[1]);
        kept[k] = newItem(models[1], slices[1]);
        if (modelFirst) {
            stack.deleteModel(0);
            ASSERT_EQ(slices[0]->getNumItems(), 2);
            EXPECT_EQ(slices[0]->getItem(0), kept[0]);
            EXPECT_EQ(slices[0]->getItem(1), kept[1]);
            ASSERT_EQ(slices[1]->getNumItems(), 1);
            EXPECT_EQ(slices[1]->getItem(0), kept[2]);
            // Listed once: adding again changes nothing; removed, it can come back.
            slices[0]->addItem(kept[1]);
            EXPECT_EQ(slices[0]->getNumItems(), 2);
            slices[0]->removeItem(kept[0]);
            // The item comes back at the end of the list, behind kept[1], not at its former place.
            slices[0]->addItem(kept[0]);
            EXPECT_EQ(slices[0]->getItem(1), kept[0]);
        } else {
            // Slice 0 takes kept[0] and kept[1] with it, so only kept[2], which lies in slice 1,
            // may be used in this branch.
            stack.deleteSlice(0);
            ASSERT_EQ(models[0]->getNumItems(), 1);
            ASSERT_EQ(models[1]->getNumItems(), 1);
            EXPECT_EQ(models[1]->getItem(0), kept[2]);
            models[1]->addItem(kept[2]);
            EXPECT_EQ(models[1]->getNumItems(), 1);
        }
    }
}

TEST(ModelItemOwner, ListProtocol)
{
    Model a, b;
    StackSlice s;
    auto* item = new ModelItem;
    item->setModel(&a);
    item->setSlice(&s);
    item->attach();
    a.addItem(item);
    EXPECT_EQ(a.getNumItems(), 1);
    // Removing null is accepted and changes nothing.
    a.removeItem(nullptr);
    EXPECT_EQ(a.getNumItems(), 1);
    // A new model takes the item off the old list but does not put it on the new one; that needs
    // attachToModel. The slice's list is not affected.
    item->setModel(&b);
    EXPECT_EQ(a.getNumItems(), 0);
    EXPECT_EQ(b.getNumItems(), 0);
    item->attachToModel();
    EXPECT_EQ(b.getNumItems(), 1);
    EXPECT_EQ(s.getNumItems(), 1);
    // Deleting an item takes it off both lists, so the model and slice left behind hold no pointer
    // to it.
    delete item;
    EXPECT_EQ(b.getNumItems(), 0);
    EXPECT_EQ(s.getNumItems(), 0);
}

TEST(ModelItemOwner, QueriesOnTheList)
{
    Stack stack;
    StackSlice* slices[3];
    for (int i = 0; i < 3; ++i) {
        slices[i] = new StackSlice;
        slices[i]->setStack(&stack);
        // Positions are 10, 7 and 4, so a model's items are added in falling depth and isSorted is
        // false until sort turns them round to i2, i1, i0.
        slices[i]->setAbsolutePosition(static_cast<float>(10 - 3 * i));
        stack.addSlice(slices[i]);
    }
    auto* m = new Model;
    auto* other = new Model;
    stack.addModel(m);
    stack.addModel(other);
    ModelItem* i0 = newItem(m, slices[0]);
    ModelItem* i1 = newItem(m, slices[1]);
    ModelItem* i2 = newItem(m, slices[2]);
    ModelItem* o0 = newItem(other, slices[0]);

    EXPECT_EQ(m->getSelectedItem(), nullptr);
    EXPECT_TRUE(m->getSelectedItems().empty());
    Vertices<int> vs(2, 0, 4, 4);
    Vector<int> p(2);
    vs.append(p);
    i1->setVertices(vs);
    // One vertex is enough for the flag to count; before this no item has a selected vertex and
    // the queries return null or an empty list.
    i1->selection.set(true);
    EXPECT_EQ(m->getSelectedItem(), i1);
    EXPECT_EQ(m->getSelectedItems().size(), 1u);

    // Buddies: same model, equal own attributes, never the item itself.
    EXPECT_EQ(slices[0]->buddyItem(i0), nullptr);
    EXPECT_EQ(m->buddyItem(i0), i1);
    // The width now differs from that of i0, so i1 stops being its buddy and the search goes on to
    // i2.
    i1->getProperties().setLineWidth(4);
    EXPECT_EQ(m->buddyItem(i0), i2);

    // Slice 0 also lists o0, which belongs to the other model and is left out of the intersection.
    const auto common = slices[0]->intersection(*m);
    ASSERT_EQ(common.size(), 1u);
    EXPECT_EQ(common[0], i0);
    EXPECT_TRUE(slices[1]->intersection(*other).empty());
    EXPECT_EQ(o0->getModel(), other);

    EXPECT_FALSE(m->isSorted());
    m->sort();
    EXPECT_TRUE(m->isSorted());
    EXPECT_EQ(m->getItem(0), i2);
    EXPECT_EQ(m->getItem(2), i0);
    Model empty;
    EXPECT_TRUE(empty.isSorted());
}

}  // namespace modelitemowner_test
