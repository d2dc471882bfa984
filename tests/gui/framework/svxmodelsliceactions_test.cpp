/*
 * Applies, undoes, redoes and discards the actions that insert or delete a slice or delete a
 * model, and checks the stack after each step. A removed slice or model stays alive in its action,
 * so undo can put the same object back; when the history drops the action, the removed object goes
 * too. The tests follow this through item lists, depth map, events and image server. The
 * parameterised tests at the end repeat insertion and deletion at every position of a five-slice
 * stack and compare all depths.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "foundation/exception.h"
#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svximageproxy.h"
#include "gui/framework/svximageserver.h"
#include "gui/framework/svxmodeldeletionaction.h"
#include "gui/framework/svxselectionaction.h"
#include "gui/framework/svxsliceinsertiondeletionaction.h"
#include "imaging/image.h"
#include "imaging/imagewriter.h"
#include "stack/stack.h"
#include "tests/gui/framework/actionworld.h"
#include "tests/gui/framework/progressrecorder.h"
#include "tests/gui/qtprinters.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxmodelsliceactions_test {

namespace {

class ModelSliceActionTest : public testing::Test
{
protected:
    template <class A>
    A& record(A* action)
    {
        // The action is applied first and then handed to the history as a step of its own. The
        // history owns it from there, so the returned reference holds only until the step is
        // dropped.
        action->apply();
        w.stack->history().openStep();
        w.stack->history().push(action, false);
        w.stack->history().closeStep();
        return *action;
    }
    SVXSliceInsertionDeletionAction* deletion(int position)
    {
        auto* a = new SVXSliceInsertionDeletionAction(*w.stack->getSlice(position));
        // A new action starts in insertion mode, so deletion has to be chosen explicitly. The
        // position must be the index the slice has now, because undo puts it back there.
        a->setDeletionMode();
        a->setSlicePosition(position);
        return a;
    }

    ActionWorld w;
    ActionRecorder recorder;
};

TEST_F(ModelSliceActionTest, UndoneSliceDeletionPutsTheSameSliceBackWithItsItems)
{
    // Kept to prove that undo restores this very object and not a copy.
    StackSlice* middle = w.stack->getSlice(1);
    SVXSliceInsertionDeletionAction& action = record(deletion(1));
    EXPECT_EQ(action.description(true), QStringLiteral("Delete slice"));
    EXPECT_FALSE(action.isNull());
    EXPECT_EQ(w.stack->getNumSlices(), 2);
    EXPECT_EQ(w.stack->findSlice(middle), -1);
    // Out of the stack the items are listed by their slice only.
    EXPECT_EQ(w.C->getNumItems(), 1);
    EXPECT_EQ(middle->getItem(0), w.d);
    // The map has one entry for each slice in the stack: 3 before, 2 now, 3 again after undo.
    EXPECT_EQ(w.stack->getReconstruction().getZMap().getSize(), 2);

    w.stack->history().undo();
    EXPECT_EQ(w.stack->getSlice(1), middle);
    EXPECT_EQ(middle->getStack(), w.stack.get());
    ASSERT_EQ(w.C->getNumItems(), 2);
    EXPECT_EQ(w.C->getItem(1), w.d);
    EXPECT_EQ(w.stack->getReconstruction().getZMap().getSize(), 3);
}

TEST_F(ModelSliceActionTest, SliceActionsReachListenersAfterTheMapsAreRecomputed)
{
    class Listener : public SVXEventClient
    {
    public:
        explicit Listener(SVXStack& s) : stack(s) {}
        // The listener is a local object, so it has to leave the server before it is gone.
        ~Listener() override { SVXEventServer::detach(*this); }
        void processSliceInsertionDeletionAction(SVXSliceInsertionDeletionAction& a) override
        {
            heard.push_back(&a);
            // Read during the event, because only the state at that moment shows whether the map
            // was already recomputed.
            mapSizes.push_back(stack.getReconstruction().getZMap().getSize());
            slices.push_back(stack.getNumSlices());
        }
        SVXStack& stack;
        std::vector<SVXSliceInsertionDeletionAction*> heard;
        std::vector<int> mapSizes;
        std::vector<int> slices;
    } listener(*w.stack);
    SVXSliceInsertionDeletionAction& action = record(deletion(2));
    w.stack->history().undo();
    // The same action is announced twice, once for the deletion and once for its undo.
    EXPECT_EQ(listener.heard, (std::vector<SVXSliceInsertionDeletionAction*>{&action, &action}));
    // Deleting one of three slices must already show 2, and the undo 3; an event sent before the
    // recomputation would show 3 and then 2.
    EXPECT_EQ(listener.mapSizes, (std::vector<int>{2, 3}));
    EXPECT_EQ(listener.slices, (std::vector<int>{2, 3}));
}

TEST_F(ModelSliceActionTest, DiscardedDeletionDeletesTheSliceForGood)
{
    record(deletion(1));
    record(new SVXSelectionAction(*w.c));
    // Takes back the selection only; the slice deletion below it remains applied.
    w.stack->history().undo();
    // A new edit drops the redo list; the deletion stays, and goes with the history.
    record(new SVXSelectionAction(*w.c));
    EXPECT_FALSE(w.stack->history().isRedoable());
    // The deletion is still applied when it is destroyed, so the slice goes with it and the stack
    // stays at 2 slices.
    w.stack->history().clear();
    EXPECT_EQ(w.stack->getNumSlices(), 2);
    EXPECT_EQ(w.C->getNumItems(), 1);
}

TEST_F(ModelSliceActionTest, ADeletedSliceLeavesThePanoramaServer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath(QStringLiteral("s1.tif")).toStdString();
    // The proxy loads its image from the slice's source, so a real file has to exist.
    ImageWriter().write(Image(40, 30, 8), file, true);
    auto source = std::make_unique<ImageSourceFile>();
    source->setFilename(file);
    StackSlice* middle = w.stack->getSlice(1);
    middle->setImageSource(std::move(source));

    SVXImageProxy thumbnail;
    ProgressRecorder monitor;
    // Added before the source is set, so that the end of loading cannot be missed.
    thumbnail.addMonitor(monitor);
    thumbnail.setImageServer(w.stack->getPanoramaImageServer());
    thumbnail.setImageSource(middle->getImageSource());
    // Loading finishes through the event loop, so events have to run until the monitor has heard
    // of it.
    ASSERT_TRUE(runEventsUntil([&] { return monitor.count("finished:") > 0; }));
    ASSERT_TRUE(thumbnail.hasImage());

    record(deletion(1));
    // Still undoable: the panorama keeps the image.
    EXPECT_TRUE(thumbnail.hasImage());
    // Destroying the action destroys the slice and its image source, and the proxy loses the image
    // with them.
    w.stack->history().clear();
    EXPECT_FALSE(thumbnail.hasImage());
    thumbnail.clear();
}

TEST_F(ModelSliceActionTest, ASliceOfAPlainStackIsRefused)
{
    Stack plain;
    auto* slice = new StackSlice;
    plain.addSlice(slice);
    // The action needs a slice in an SVXStack: the constructor throws for one in a plain Stack
    // and, below, for one in no stack at all.
    EXPECT_THROW(SVXSliceInsertionDeletionAction action(*slice), ProgramError);
    StackSlice loose;
    EXPECT_THROW(SVXSliceInsertionDeletionAction action(loose), ProgramError);
}

TEST_F(ModelSliceActionTest, InsertionOfASliceWithItems)
{
    ModelItem* e = nullptr;
    // Also sets e to the item created for model P in the new slice.
    StackSlice* slice = w.newSlice(*w.P, e);
    auto* action = new SVXSliceInsertionDeletionAction(*slice);
    EXPECT_TRUE(action->isInsertionMode());
    EXPECT_EQ(action->description(true), QStringLiteral("Insert slice"));
    // Position 3 equals the current number of slices, so the slice is appended behind the last
    // one.
    action->setSlicePosition(3);
    record(action);
    EXPECT_EQ(w.stack->getSlice(3), slice);
    // The model lists the new item as soon as the slice is in the stack, and drops it again on
    // undo.
    EXPECT_EQ(w.P->getItem(1), e);
    w.stack->history().undo();
    EXPECT_EQ(w.stack->getNumSlices(), 3);
    EXPECT_EQ(w.P->getNumItems(), 1);
    // The redo list goes with the next edit, the slice and its item with it.
    record(new SVXSelectionAction(*w.c));
    EXPECT_EQ(w.P->getNumItems(), 1);
}

TEST_F(ModelSliceActionTest, ModelEventsSurroundItsStayOutOfTheStack)
{
    class Listener : public SVXEventClient
    {
    public:
        Listener(Stack& s, Model& m) : stack(s), model(m) {}
        ~Listener() override { SVXEventServer::detach(*this); }
        void modelDeleteEvent(SVXModelDeleteEvent& e) override
        {
            EXPECT_EQ(&e.getModel(), &model);
            // Deletion is announced while the model is still in the stack and its item still in
            // slice 1, so listeners can look both up.
            EXPECT_GE(stack.findModel(&model), 0);
            EXPECT_EQ(stack.getSlice(1)->getNumItems(), 1);
            ++deletes;
        }
        void modelCreateEvent(SVXModelCreateEvent& e) override
        {
            EXPECT_EQ(&e.getModel(), &model);
            // Creation is announced after the model and its items are back, with the model last in
            // the list.
            EXPECT_EQ(stack.findModel(&model), stack.getNumModels() - 1);
            EXPECT_EQ(stack.getSlice(1)->getNumItems(), 1);
            ++creates;
        }
        Stack& stack;
        Model& model;
        int deletes = 0;
        int creates = 0;
    } listener(*w.stack, *w.C);
    record(new SVXModelDeletionAction(*w.stack, *w.C));
    EXPECT_EQ(w.stack->findModel(w.C), -1);
    EXPECT_EQ(w.stack->getSlice(1)->getNumItems(), 0);
    // The slices no longer list the items, but the model keeps both of them, which lets undo put
    // them back.
    EXPECT_EQ(w.C->getNumItems(), 2);
    w.stack->history().undo();
    // Back last in the model list.
    EXPECT_EQ(w.stack->getModel(2), w.C);
    EXPECT_EQ(listener.deletes, 1);
    EXPECT_EQ(listener.creates, 1);
    EXPECT_EQ(w.stack->getSlice(0)->getItem(2), w.c);
}

TEST_F(ModelSliceActionTest, ModelDeletionNeverAppliedLeavesTheModelToTheStack)
{
    { SVXModelDeletionAction action(*w.stack, *w.C); }
    // Destroying an action that was never applied must not delete the object it names.
    EXPECT_EQ(w.stack->findModel(w.C), 0);
    EXPECT_EQ(w.C->getNumItems(), 2);
    { SVXSliceInsertionDeletionAction action(*w.stack->getSlice(1)); }
    {
        SVXSliceInsertionDeletionAction action(*w.stack->getSlice(1));
        // Choosing deletion mode alone does not take the slice over; only apply() does.
        action.setDeletionMode();
    }
    EXPECT_EQ(w.stack->getNumSlices(), 3);
    EXPECT_EQ(w.stack->getSlice(1)->getItem(0), w.d);
}

// Five slices placed in every way: the first absolute, then the stack's default
// spacing, an own relative position, the default again, and an absolute slice.
class FiveSlices : public testing::TestWithParam<int>
{
protected:
    FiveSlices()
    {
        stack.setDefaultSliceSpacing(1.25f);
        for (int i = 0; i < 5; ++i) {
            auto* slice = new StackSlice;
            slice->setName("s" + std::to_string(i));
            slice->setImageSource(std::make_unique<ImageSourceFile>());
            stack.addSlice(slice);
        }
        // With the default of 1.25 the depths become 0.5, 1.75, 3.75, 5 and 20. These values are
        // exact in float, so the tests can compare whole vectors for equality.
        stack.getSlice(0)->setAbsolutePosition(0.5f);
        stack.getSlice(2)->setRelativePosition(2.0f);
        stack.getSlice(4)->setAbsolutePosition(20.0f);
    }
    void record(SVXAction* action)
    {
        // Same order as above, applied first and then pushed, but on this fixture's own stack.
        action->apply();
        stack.history().openStep();
        stack.history().push(action, false);
        stack.history().closeStep();
    }
    SVXStack stack;
};

// A suite of its own, because deletion and insertion run over different ranges of positions.
class SliceDeletionDepthTest : public FiveSlices
{
};

TEST_P(SliceDeletionDepthTest, UndoKeepsEveryDepth)
{
    const int position = GetParam();
    const std::vector<float> before = stack.getAbsolutePositions();
    auto* action = new SVXSliceInsertionDeletionAction(*stack.getSlice(position));
    action->setDeletionMode();
    action->setSlicePosition(position);
    record(action);
    const std::vector<float> removed = stack.getAbsolutePositions();
    std::vector<float> expected = before;
    // For position 2 this leaves 0.5, 1.75, 5 and 20. The slice at 5 must now lie 3.25 behind its
    // predecessor; its default spacing would put it at 3.
    expected.erase(expected.begin() + position);
    // Behind an interior or last slice every remaining slice keeps its depth; the
    // slices behind a removed first slice move with the new first one.
    if (position > 0) {
        EXPECT_EQ(removed, expected);
    }
    // The second round shows that a redo saves everything the next undo needs.
    for (int round = 0; round < 2; ++round) {
        stack.history().undo();
        EXPECT_EQ(stack.getAbsolutePositions(), before);
        stack.history().redo();
        EXPECT_EQ(stack.getAbsolutePositions(), removed);
    }
}

class SliceInsertionDepthTest : public FiveSlices
{
};

TEST_P(SliceInsertionDepthTest, UndoKeepsEveryDepth)
{
    const int position = GetParam();
    const std::vector<float> before = stack.getAbsolutePositions();
    auto* slice = new StackSlice;
    slice->setImageSource(std::make_unique<ImageSourceFile>());
    slice->setRelativePosition(3.0f);
    // The slice must know its stack before the action is built, since the constructor refuses a
    // slice without one.
    slice->setStack(&stack);
    auto* action = new SVXSliceInsertionDeletionAction(*slice);
    action->setSlicePosition(position);
    record(action);
    // Taken as the reference for the redos; the depths themselves are not compared with calculated
    // values.
    const std::vector<float> inserted = stack.getAbsolutePositions();
    EXPECT_EQ(stack.getSlice(position), slice);
    for (int round = 0; round < 2; ++round) {
        stack.history().undo();
        EXPECT_EQ(stack.getAbsolutePositions(), before);
        stack.history().redo();
        EXPECT_EQ(stack.getAbsolutePositions(), inserted);
    }
    // Ends with the insertion undone, so the slice is with its action and not in the stack when
    // the fixture is destroyed.
    stack.history().undo();
}

// The end of a range is excluded: deletion covers 0 to 4, insertion 0 to 5, where 5 appends behind
// the last slice.
INSTANTIATE_TEST_SUITE_P(EveryPosition, SliceDeletionDepthTest, testing::Range(0, 5));
INSTANTIATE_TEST_SUITE_P(EveryPosition, SliceInsertionDepthTest, testing::Range(0, 6));

TEST(SliceDepthCase, InteriorDeletionBetweenDefaultSpacedSlices)
{
    // 0, 1.25, 2.5: removing the middle slice keeps the last one at 2.5; undone,
    // the last slice is again 1.25 behind the middle one.
    SVXStack stack;
    stack.setDefaultSliceSpacing(1.25f);
    for (int i = 0; i < 3; ++i) {
        auto* slice = new StackSlice;
        slice->setImageSource(std::make_unique<ImageSourceFile>());
        stack.addSlice(slice);
    }
    // Declared after the stack, so it is destroyed first; by then revert() has given the slice
    // back to the stack.
    SVXSliceInsertionDeletionAction action(*stack.getSlice(1));
    action.setDeletionMode();
    action.setSlicePosition(1);
    action.apply();
    EXPECT_EQ(stack.getAbsolutePositions(), (std::vector<float>{0.0f, 2.5f}));
    action.revert();
    EXPECT_EQ(stack.getAbsolutePositions(), (std::vector<float>{0.0f, 1.25f, 2.5f}));
    EXPECT_EQ(stack.getSlice(2)->getRelativePosition(), 1.25f);
    // The slice follows the stack's default spacing again, as before the deletion.
    EXPECT_TRUE(stack.getSlice(2)->useStackDefaultPosition());
    stack.setDefaultSliceSpacing(2.0f);
    // A last slice frozen at its old distance of 1.25 would lie at 3.25 instead of 4.
    EXPECT_EQ(stack.getAbsolutePositions(), (std::vector<float>{0.0f, 2.0f, 4.0f}));
}

} // namespace

}  // namespace svxmodelsliceactions_test
