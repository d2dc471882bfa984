/*
 * Checks the order in which the undo history applies, reverts and deletes actions and emits its
 * signals. Test actions and signal handlers write into a shared log, which the tests compare with
 * an exact list, often after clearing what the setup has logged. Edits are recorded by openStep(),
 * push() and closeStep(), in this order. The last tests use real stacks and actions that own what
 * they take out of them, where a wrong deletion order would leave an item pointing to a deleted
 * slice or model.
 */
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxactionlist.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/stack.h"
#include "stack/stackslice.h"
#include "tests/common/errors.h"
#include "tests/gui/qtprinters.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxactionhistory_test {

using Log = std::vector<std::string>;

namespace {

// Writes its applies, reverts and deletion into a shared log; its description is
// its name.
class RecordingAction : public SVXAction
{
public:
    RecordingAction(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    ~RecordingAction() override { log_.push_back("delete " + name_); }
    void apply() override
    {
        // The base class keeps the flag behind reverted(): apply() clears it and revert() sets it.
        SVXAction::apply();
        log_.push_back("apply " + name_);
    }
    void revert() override
    {
        SVXAction::revert();
        log_.push_back("revert " + name_);
    }
    QString description(bool) const override { return QString::fromStdString(name_); }

private:
    std::string name_;
    Log& log_;
};

// An action whose apply fails.
class FailingAction : public SVXAction
{
public:
    void apply() override
    {
        // The flag is updated before the error is raised. revert() isn't overridden, so undoing
        // this action succeeds.
        SVXAction::apply();
        raise<ValueError>("apply", "cannot");
    }
};

// Every signal of the history, in emission order, into the log.
void recordSignals(SVXActionHistory& history, Log& log)
{
    // Connected without a receiver object, so the connections last as long as the history. The
    // lambdas hold the log by reference, and it must exist whenever the history emits.
    QObject::connect(&history, &SVXActionHistory::changed, [&log] { log.push_back("changed"); });
    QObject::connect(&history, &SVXActionHistory::undoEnabled,
                     [&log](bool on) { log.push_back(on ? "undoEnabled(true)" : "undoEnabled(false)"); });
    QObject::connect(&history, &SVXActionHistory::redoEnabled,
                     [&log](bool on) { log.push_back(on ? "redoEnabled(true)" : "redoEnabled(false)"); });
}

// Signals and actions go to the same log, so a test can check their order relative to each other.
class ActionHistoryTest : public testing::Test
{
protected:
    ActionHistoryTest() { recordSignals(history, log); }

    // One step of already applied actions, as every command records it.
    void step(std::initializer_list<const char*> names)
    {
        // Pushing with false leaves no apply in the log, but each push still logs
        // redoEnabled(false).
        history.openStep();
        for (const char* name : names) history.push(new RecordingAction(name, log), false);
        history.closeStep();
    }

    // Declared before the history and so destroyed after it: the history's destructor deletes
    // actions, and these still write to the log.
    Log log;
    SVXActionHistory history;
};

} // namespace

// Within a step, actions are undone last to first and redone first to last, and the signals follow
// once they have run. A step is described by its first action, a1, in both directions.
TEST_F(ActionHistoryTest, StepsUndoBackwardsAndRedoForwards)
{
    step({"a1", "a2", "a3"});
    // One redoEnabled(false) for each of the three pushes; changed and undoEnabled(true) come
    // once, when the step is closed.
    EXPECT_EQ(log, (Log{"redoEnabled(false)", "redoEnabled(false)", "redoEnabled(false)", "changed",
                        "undoEnabled(true)"}));
    EXPECT_TRUE(history.isUndoable());
    EXPECT_FALSE(history.isRedoable());
    EXPECT_EQ(history.getUndoDescription(false), "a1");
    EXPECT_EQ(history.getRedoDescription(false), "(Nothing to redo)");

    log.clear();
    history.undo();
    EXPECT_EQ(log, (Log{"revert a3", "revert a2", "revert a1", "changed", "redoEnabled(true)",
                        "undoEnabled(false)"}));
    EXPECT_EQ(history.getUndoDescription(true), "(Nothing to undo)");
    EXPECT_EQ(history.getRedoDescription(false), "a1");

    log.clear();
    history.redo();
    EXPECT_EQ(log, (Log{"apply a1", "apply a2", "apply a3", "changed", "undoEnabled(true)",
                        "redoEnabled(false)"}));
    EXPECT_EQ(history.getUndoDescription(false), "a1");
}

// Undo takes the most recent step and redo the one undone last. After both steps are undone, redo
// brings back a first and then offers b.
TEST_F(ActionHistoryTest, UndoAndRedoFollowTheNewestStep)
{
    step({"a"});
    step({"b"});
    log.clear();
    history.undo();
    // undoEnabled(true) is emitted although undo was enabled before: the signals report the
    // current state, not only a change of it.
    EXPECT_EQ(log, (Log{"revert b", "changed", "redoEnabled(true)", "undoEnabled(true)"}));
    EXPECT_EQ(history.getUndoDescription(false), "a");
    EXPECT_EQ(history.getRedoDescription(false), "b");
    history.undo();
    EXPECT_EQ(history.getRedoDescription(false), "a");
    log.clear();
    history.redo();
    EXPECT_EQ(log, (Log{"apply a", "changed", "undoEnabled(true)", "redoEnabled(true)"}));
    EXPECT_EQ(history.getRedoDescription(false), "b");
}

// With both lists empty the calls return without a signal, not even changed.
TEST_F(ActionHistoryTest, NothingToUndoOrRedoDoesNothing)
{
    history.undo();
    history.redo();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(history.isUndoable());
    EXPECT_FALSE(history.isRedoable());
    EXPECT_EQ(history.getUndoDescription(false), "(Nothing to undo)");
    EXPECT_EQ(history.getRedoDescription(false), "(Nothing to redo)");
}

// The redo list is dropped by push() and not by openStep(), so a step with nothing in it costs no
// redo. An open step already counts as undoable, though no signal announces it.
TEST_F(ActionHistoryTest, EmptyStepLeavesNoTraceAndKeepsTheRedoList)
{
    step({"a"});
    history.undo();
    log.clear();
    history.openStep();
    EXPECT_TRUE(history.isUndoable());  // an open step counts
    history.closeStep();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(history.isUndoable());
    EXPECT_TRUE(history.isRedoable());
    EXPECT_EQ(history.getRedoDescription(false), "a");
}

TEST_F(ActionHistoryTest, NewEditDiscardsTheRedoList)
{
    step({"a"});
    history.undo();
    log.clear();
    history.openStep();
    history.push(new RecordingAction("b", log), true);
    // The new action is applied before the undone step is deleted, and the signal follows the
    // deletion. All this happens in push(), before the step is closed.
    EXPECT_EQ(log, (Log{"apply b", "delete a", "redoEnabled(false)"}));
    history.closeStep();
    EXPECT_EQ(history.getRedoDescription(false), "(Nothing to redo)");
    EXPECT_EQ(history.getUndoDescription(false), "b");
}

TEST_F(ActionHistoryTest, MisuseRaisesAndChangesNothing)
{
    expectError<UsageError>([&] { history.closeStep(); }, "void SVXActionHistory::closeStep()",
                            "No open step to close");
    auto action = std::make_unique<RecordingAction>("x", log);
    // Passed with get(), since a refused push doesn't take ownership: the unique_ptr still has to
    // own the action.
    expectError<UsageError>([&] { history.push(action.get(), true); },
                            "void SVXActionHistory::push(SVXAction*, const bool)",
                            "No step was open prior to action insertion");
    EXPECT_TRUE(log.empty());  // neither applied nor taken
    EXPECT_FALSE(history.isUndoable());

    history.openStep();
    expectError<UsageError>([&] { history.openStep(); }, "void SVXActionHistory::openStep()",
                            "A step is already open");
    // The refused openStep() has left the first step open, so this push succeeds and the history
    // takes the action over.
    history.push(action.release(), false);
    history.closeStep();
    EXPECT_EQ(history.getUndoDescription(false), "x");
}

// An error from an action's apply() reaches the caller of push() or redo() unchanged. The failed
// action stays in its step all the same: the undo description is the base class's and not
// "(Nothing to undo)", and redo() fails on the same action again.
TEST_F(ActionHistoryTest, ErrorsOfAnActionPassThrough)
{
    history.openStep();
    expectError<ValueError>([&] { history.push(new FailingAction, true); }, "apply", "cannot");
    history.closeStep();
    EXPECT_EQ(history.getUndoDescription(false), "(No description available for this action)");
    history.undo();
    expectError<ValueError>([&] { history.redo(); }, "apply", "cannot");
}

// Two undos leave s1, s2 in the undo list and s4, s3 in the redo list, in the order they were
// undone. Actions within a step are deleted in the order they were recorded, whether the step was
// undone or not.
TEST_F(ActionHistoryTest, ClearDeletesTheUndoListOldestFirstThenTheRedoListInUndoneOrder)
{
    step({"s1a", "s1b"});
    step({"s2"});
    step({"s3"});
    step({"s4a", "s4b"});
    history.undo();  // s4
    history.undo();  // s3
    log.clear();
    history.clear();
    // Each list's signal follows its own deletions, and changed comes once at the end.
    EXPECT_EQ(log, (Log{"delete s1a", "delete s1b", "delete s2", "undoEnabled(false)", "delete s4a", "delete s4b",
                        "delete s3", "redoEnabled(false)", "changed"}));
    EXPECT_FALSE(history.isUndoable());
    EXPECT_FALSE(history.isRedoable());
}

TEST_F(ActionHistoryTest, RedoDiscardDeletesInUndoneOrder)
{
    step({"s1"});
    step({"s2a", "s2b"});
    step({"s3"});
    history.undo();
    history.undo();
    history.undo();
    log.clear();
    history.openStep();
    history.push(new RecordingAction("new", log), false);
    // Three undos make the redo list s3, s2, s1. Only the steps come in reverse: s2a still goes
    // before s2b.
    EXPECT_EQ(log, (Log{"delete s3", "delete s2a", "delete s2b", "delete s1", "redoEnabled(false)"}));
    history.closeStep();
}

// clear() also ends a step in progress: closing it afterwards is an error, and a new step can be
// opened at once.
TEST_F(ActionHistoryTest, ClearClosesAnOpenStep)
{
    history.openStep();
    history.push(new RecordingAction("a", log), false);
    history.clear();
    expectError<UsageError>([&] { history.closeStep(); }, "void SVXActionHistory::closeStep()",
                            "No open step to close");
    history.openStep();
    history.closeStep();
}

// The destructor deletes in the same order as clear(): s1 from the undo list, then s3 and s2 from
// the redo list. No signals are connected here, so the log holds only deletions.
TEST(SVXActionHistory, DestructionDeletesStepsFrontToBack)
{
    Log log;
    {
        SVXActionHistory history;
        for (const char* name : {"s1", "s2", "s3"}) {
            history.openStep();
            history.push(new RecordingAction(name, log), false);
            history.closeStep();
        }
        history.undo();
        history.undo();
        log.clear();
    }
    EXPECT_EQ(log, (Log{"delete s1", "delete s3", "delete s2"}));
}

// The list takes over the appended actions. destroy() deletes them in the order of apply(), not of
// revert(), and leaves the list empty.
TEST(SVXActionList, AppliesForwardsRevertsBackwardsDestroysForwards)
{
    Log log;
    SVXActionList list;
    EXPECT_TRUE(list.isEmpty());
    for (const char* name : {"a", "b", "c"}) list.append(new RecordingAction(name, log));
    EXPECT_EQ(list.getSize(), 3);
    list.apply();
    list.revert();
    list.destroy();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(log, (Log{"apply a", "apply b", "apply c", "revert c", "revert b", "revert a", "delete a", "delete b",
                        "delete c"}));
}

// The base class compares unequal even to itself, so == says nothing about whether two actions are
// the same object.
TEST(SVXAction, BaseFlagAndAnswers)
{
    SVXAction action;
    SVXAction other;
    EXPECT_FALSE(action.reverted());
    EXPECT_FALSE(action.isNull());
    EXPECT_FALSE(action == action);
    EXPECT_TRUE(action != other);
    action.revert();
    EXPECT_TRUE(action.reverted());
    action.apply();
    EXPECT_FALSE(action.reverted());
    EXPECT_EQ(action.description(true), "(No description available for this action)");
}

// With b undone, each list has one step. Steps are numbered from 0 within their list, and their
// actions appear by description.
TEST_F(ActionHistoryTest, PrintListsBothListsWithTheirSteps)
{
    step({"a1", "a2"});
    step({"b"});
    history.undo();
    // The output contains the history's address, which can differ between runs, so the expected
    // text is built from it.
    std::ostringstream address;
    address << static_cast<const void*>(&history);
    testing::internal::CaptureStderr();
    history.print("title");
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "*** Action history (" + address.str() +
                       "): title\n"
                       "  [ Undo list size = 1 ]\n"
                       "    0.\n"
                       "     a1\n"
                       "     a2\n"
                       "  [ Redo list size = 1 ]\n"
                       "    0.\n"
                       "     b\n"
                       "\n");

    SVXActionList list;
    list.append(new RecordingAction("x", log));
    testing::internal::CaptureStderr();
    list.print("step");
    list.print("");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "step\n     x\n     x\n");
}

// The deletion orders on a real stack, with actions that own what they take out of
// it, as the item, slice and model actions do.
namespace {

// Owns the item only while reverted. Once applied, the item belongs to the stack, and deleting it
// here as well would delete it twice.
class ItemCreation : public SVXAction
{
public:
    ItemCreation(ModelItem* item, Log& log) : item_(item), log_(log) {}
    ~ItemCreation() override
    {
        if (!reverted()) return;
        log_.push_back("delete item");
        delete item_;
    }
    void apply() override
    {
        SVXAction::apply();
        item_->attach();
    }
    void revert() override
    {
        SVXAction::revert();
        item_->detach();
    }

private:
    ModelItem* item_;
    Log& log_;
};

// The opposite of ItemCreation: it owns the item while applied, when the item is out of the stack.
// reverted() is also false before the first apply(), so the action must be applied before it is
// destroyed, which record() sees to.
class ItemDeletion : public SVXAction
{
public:
    ItemDeletion(ModelItem* item, Log& log) : item_(item), log_(log) {}
    ~ItemDeletion() override
    {
        if (reverted()) return;
        log_.push_back("delete item");
        delete item_;
    }
    void apply() override
    {
        SVXAction::apply();
        item_->detach();
    }
    void revert() override
    {
        SVXAction::revert();
        item_->attach();
    }

private:
    ModelItem* item_;
    Log& log_;
};

// Puts a slice into the stack together with the items it holds, and owns the slice while reverted.
class SliceInsertion : public SVXAction
{
public:
    SliceInsertion(Stack& stack, StackSlice* slice, int position, Log& log)
        : stack_(stack), slice_(slice), position_(position), log_(log)
    {
    }
    ~SliceInsertion() override
    {
        if (!reverted()) return;
        log_.push_back("delete slice");
        delete slice_;
    }
    void apply() override
    {
        SVXAction::apply();
        stack_.addSlice(slice_, position_);
        // The items have stayed on their slice, so only their places in the models need restoring.
        for (int i = 0; i < slice_->getNumItems(); ++i) slice_->getItem(i)->attachToModel();
    }
    void revert() override
    {
        SVXAction::revert();
        // Reverses apply(): the items leave their models first, then the slice leaves the stack.
        // position_ still fits, as the history has undone the later steps by then.
        for (int i = 0; i < slice_->getNumItems(); ++i) slice_->getItem(i)->detachFromModel();
        stack_.removeSlice(position_);
    }

private:
    Stack& stack_;
    StackSlice* slice_;
    int position_;
    Log& log_;
};

// Like ItemDeletion, it owns its object while applied, and undoing gives the model back to the
// stack.
class ModelDeletion : public SVXAction
{
public:
    ModelDeletion(Stack& stack, Model* model, Log& log) : stack_(stack), model_(model), log_(log) {}
    ~ModelDeletion() override
    {
        if (reverted()) return;
        log_.push_back("delete model");
        delete model_;
    }
    void apply() override
    {
        SVXAction::apply();
        stack_.removeModel(model_);
    }
    void revert() override
    {
        SVXAction::revert();
        stack_.addModel(model_);
    }

private:
    Stack& stack_;
    Model* model_;
    Log& log_;
};

// Applies the action, then records it as one step.
void record(SVXActionHistory& history, SVXAction* action)
{
    action->apply();
    history.openStep();
    // With false, as the action has just been applied above.
    history.push(action, false);
    history.closeStep();
}

// The slice knows its stack but isn't in it yet; the caller adds it, directly or through a
// SliceInsertion.
StackSlice* newSlice(Stack& stack)
{
    auto* slice = new StackSlice;
    slice->setStack(&stack);
    return slice;
}

} // namespace

// The item points to the slice, so it has to be deleted first. Undoing newest first puts the
// item's step ahead of the slice's in the redo list, and discarding follows that order.
TEST(SVXActionHistoryOnAStack, ItemDrawnOnAnUndoneSliceGoesBeforeTheSlice)
{
    Log log;
    Stack stack;
    stack.addSlice(newSlice(stack));
    auto* model = new Model;
    stack.addModel(model);
    SVXActionHistory history;

    StackSlice* inserted = newSlice(stack);
    record(history, new SliceInsertion(stack, inserted, 1, log));
    auto* item = new ModelItem;
    item->setModel(model);
    // Only sets where the item belongs; it is counted there once ItemCreation has called attach().
    item->setSlice(inserted);
    record(history, new ItemCreation(item, log));
    ASSERT_EQ(stack.getNumSlices(), 2);
    ASSERT_EQ(model->getNumItems(), 1);

    history.undo();
    history.undo();
    EXPECT_EQ(stack.getNumSlices(), 1);
    EXPECT_EQ(model->getNumItems(), 0);
    // A new edit discards both undone steps: the item first, then its slice.
    history.openStep();
    // A plain base action is enough, as it is the push that drops the redo list.
    history.push(new SVXAction, false);
    history.closeStep();
    EXPECT_EQ(log, (Log{"delete item", "delete slice"}));
    EXPECT_EQ(stack.getNumSlices(), 1);
    EXPECT_EQ(model->getNumItems(), 0);
}

// Neither step is undone, so here it is the undo list that is deleted, oldest step first: the
// item's deletion was recorded before the model's, and the item goes first.
TEST(SVXActionHistoryOnAStack, DeletedItemGoesBeforeItsDeletedModelWhenTheStackCloses)
{
    Log log;
    auto stack = std::make_unique<Stack>();
    StackSlice* slice = newSlice(*stack);
    stack->addSlice(slice);
    auto* model = new Model;
    auto* item = new ModelItem;
    item->setModel(model);
    item->setSlice(slice);
    item->attach();
    stack->addModel(model);
    stack->addModel(new Model);
    auto history = std::make_unique<SVXActionHistory>();

    record(*history, new ItemDeletion(item, log));
    record(*history, new ModelDeletion(*stack, model, log));
    ASSERT_EQ(stack->getNumModels(), 1);
    ASSERT_EQ(slice->getNumItems(), 0);

    // Closing the stack: its history is cleared and deleted, then its data.
    history->clear();
    history.reset();
    // Goes last, since the actions hold a reference to the stack.
    stack.reset();
    EXPECT_EQ(log, (Log{"delete item", "delete model"}));
}

TEST(SVXActionHistoryOnAStack, UndoneStepsOfAnUndoneSliceAreDeletedWithTheHistory)
{
    // The same pair of steps, undone and never discarded: closing the stack deletes
    // them with the history, the item first.
    Log log;
    auto stack = std::make_unique<Stack>();
    stack->addSlice(newSlice(*stack));
    auto* model = new Model;
    stack->addModel(model);
    auto history = std::make_unique<SVXActionHistory>();
    StackSlice* inserted = newSlice(*stack);
    // Position 0 puts the slice in front of the existing one.
    record(*history, new SliceInsertion(*stack, inserted, 0, log));
    auto* item = new ModelItem;
    item->setModel(model);
    item->setSlice(inserted);
    record(*history, new ItemCreation(item, log));
    history->undo();
    history->undo();
    // Both steps are in the redo list, so this call deletes them in undone order, before the
    // history and the stack are destroyed.
    history->clear();
    history.reset();
    stack.reset();
    EXPECT_EQ(log, (Log{"delete item", "delete slice"}));
}

}  // namespace svxactionhistory_test
