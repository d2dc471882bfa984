// Every undoable action applied, reverted and applied again, against snapshots of
// the stack and the events heard, then left applied or reverted and destroyed alone,
// with its history, or with its stack.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxinsertvertexaction.h"
#include "gui/framework/svxitemappendpointsaction.h"
#include "gui/framework/svxitemattributesaction.h"
#include "gui/framework/svxitemconversionaction.h"
#include "gui/framework/svxitemcreationaction.h"
#include "gui/framework/svxitemdeletionaction.h"
#include "gui/framework/svxitemselectionattributesaction.h"
#include "gui/framework/svxitemselectionconversionaction.h"
#include "gui/framework/svxitemverticeschangeaction.h"
#include "gui/framework/svxmodeldeletionaction.h"
#include "gui/framework/svxmovevertexaction.h"
#include "gui/framework/svxremoveselectionaction.h"
#include "gui/framework/svxremovevertexaction.h"
#include "gui/framework/svxselectionaction.h"
#include "gui/framework/svxsliceinsertiondeletionaction.h"
#include "tests/gui/framework/actionworld.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxactioncycle_test {

namespace {

using Events = std::vector<std::string>;

// One table entry: how to build an action, the events its apply and its revert have to raise, and
// the checks of its result. An event reads kind:name, with the name looked up in the world's
// names, so a row that brings its own object registers it there, as ItemCreation does with "n". An
// item the action makes by itself can't be registered and appears as "new".
struct Row {
    // Becomes the first part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    // Prepares the world and builds the action, not applied.
    std::function<SVXAction*(ActionWorld&)> build;
    // Compared in exact order. An empty list also makes the test require that apply() leaves the
    // stack's state as it was.
    Events applyEvents;
    // Listed separately because undoing isn't always the mirror image of applying: a whole
    // conversion into q gives vertex:q, delete:p when applied, and vertex:q, create:p when
    // reverted.
    Events revertEvents;
    // Checks of the applied state beyond the cycle itself.
    std::function<void(ActionWorld&)> checkApplied;
};

// The rows use the result both as the input of an action and as the expected value, so the
// comparison covers the item's properties as a whole and not just the width.
ModelItemProperties lineWidth(float width)
{
    ModelItemProperties properties;
    properties.setLineWidth(width);
    return properties;
}

// Builds the conversion without applying it; the caller takes over the action. The destination is
// what makes it effective: the SelectionConversionNoDestination row leaves setModel() out and
// expects no event and no change.
SVXAction* conversion(ModelItem& item, Model& destination)
{
    auto* a = new SVXItemSelectionConversionAction(item);
    a->setModel(destination);
    return a;
}

// Builds the table afresh at each call. The lambdas capture nothing and work on the world they are
// handed, so the table can also be built where no world exists, as the instantiation below does to
// count and name the tests. The expected numbers follow from the world's initial items: p has the
// ten points walk(10, 100), q the two points walk(2, 300), c has five vertices and d four.
std::vector<Row> rows()
{
    return {
        {"ItemCreation",
         [](ActionWorld& w) -> SVXAction* {
             // The item is meant for model P and slice 0, but it is apply() that puts it there, as
             // the second item of P and the fourth of the slice.
             ModelItem* n = w.newItem(*w.P, 0, walk(3, 500));
             w.names[n] = "n";
             return new SVXItemCreationAction(*n);
         },
         {"create:n"},
         {"delete:n"},
         [](ActionWorld& w) {
             EXPECT_EQ(w.P->getNumItems(), 2);
             EXPECT_EQ(w.names[w.P->getItem(1)], "n");
             EXPECT_EQ(w.names[w.stack->getSlice(0)->getItem(3)], "n");
         }},
        {"ItemDeletion", [](ActionWorld& w) -> SVXAction* { return new SVXItemDeletionAction(*w.d); },
         {"delete:d"},
         {"create:d"},
         [](ActionWorld& w) {
             // d was the only item of slice 1, while its model still has another one.
             EXPECT_EQ(w.stack->getSlice(1)->getNumItems(), 0);
             EXPECT_EQ(w.C->getNumItems(), 1);
         }},
        {"ItemAttributes",
         [](ActionWorld& w) -> SVXAction* {
             auto* a = new SVXItemAttributesAction(*w.c);
             a->setProperties(lineWidth(3));
             return a;
         },
         {"attribute:c"},
         {"attribute:c"},
         [](ActionWorld& w) { EXPECT_EQ(w.c->getProperties(), lineWidth(3)); }},
        {"ItemConversion",
         [](ActionWorld& w) -> SVXAction* {
             auto* a = new SVXItemConversionAction(*w.p);
             a->setModel(*w.Q);
             return a;
         },
         {"convert:p"},
         {"convert:p"},
         [](ActionWorld& w) {
             EXPECT_EQ(w.p->getModel(), w.Q);
             EXPECT_EQ(w.P->getNumItems(), 0);
             // A converted item goes to the end of both orders: p comes after q in model Q and
             // takes the last of the three places in slice 0.
             EXPECT_EQ(w.Q->getItem(1), w.p);
             EXPECT_EQ(w.stack->getSlice(0)->getItem(2), w.p);
         }},
        {"InsertVertexContour",
         [](ActionWorld& w) -> SVXAction* {
             // The contour is wholly selected first, so the check can tell that the inserted
             // vertex joins the selection: five flags become six, all true.
             w.c->selection.set(true);
             auto* a = new SVXInsertVertexAction(*w.c);
             a->setIndex(2);
             a->setPoint(pt(-4, 8));
             return a;
         },
         {"vertex:c"},
         {"vertex:c"},
         [](ActionWorld& w) {
             EXPECT_EQ(coordinates(*w.c)[2], std::make_pair(-4, 8));
             EXPECT_EQ(flags(*w.c), std::vector<bool>(6, true));
         }},
        {"InsertVertexPoints",
         [](ActionWorld& w) -> SVXAction* {
             select(*w.p, {7});
             auto* a = new SVXInsertVertexAction(*w.p);
             a->setIndex(3);
             a->setPoint(pt(1, 2));
             return a;
         },
         {"vertex:p"},
         {"vertex:p"},
         [](ActionWorld& w) {
             // Flags move with their points: the selected point 7 becomes 8 when a point goes in
             // at 3, and the new point is selected too. The size grows from 10 to 11.
             std::vector<bool> expected(11, false);
             expected[3] = expected[8] = true;
             EXPECT_EQ(flags(*w.p), expected);
         }},
        {"MoveVertex",
         [](ActionWorld& w) -> SVXAction* {
             auto* a = new SVXMoveVertexAction(*w.c);
             a->setIndex(1);
             a->setPoint(pt(7, 7));
             return a;
         },
         {"vertex:c"},
         {"vertex:c"},
         [](ActionWorld& w) { EXPECT_EQ(coordinates(*w.c)[1], std::make_pair(7, 7)); }},
        {"RemoveVertexContour",
         [](ActionWorld& w) -> SVXAction* {
             // Undo has to bring back the removed vertex together with its selection flag, as the
             // compared states include the selection.
             w.c->selection.set(true);
             auto* a = new SVXRemoveVertexAction(*w.c);
             a->setIndex(2);
             return a;
         },
         {"vertex:c"},
         {"vertex:c"},
         [](ActionWorld& w) { EXPECT_EQ(w.c->getSize(), 4); }},
        {"RemoveVertexPoints",
         [](ActionWorld& w) -> SVXAction* {
             select(*w.p, {1, 4});
             auto* a = new SVXRemoveVertexAction(*w.p);
             a->setIndex(4);
             return a;
         },
         {"vertex:p"},
         {"vertex:p"},
         [](ActionWorld& w) {
             // Point 4 goes along with its flag, and point 1, which lies before it, keeps its
             // index: 9 points remain with only flag 1 set.
             std::vector<bool> expected(9, false);
             expected[1] = true;
             EXPECT_EQ(flags(*w.p), expected);
         }},
        {"AppendPoints",
         [](ActionWorld& w) -> SVXAction* {
             auto* a = new SVXItemAppendPointsAction(*w.p);
             a->setVertices(pointList({{1, 1}, {2, 2}, {3, 3}}));
             return a;
         },
         {"vertex:p"},
         {"vertex:p"},
         [](ActionWorld& w) {
             // The three points go after the ten existing ones, so the last of them has index 12.
             EXPECT_EQ(w.p->getSize(), 13);
             EXPECT_EQ(coordinates(*w.p)[12], std::make_pair(3, 3));
         }},
        {"AppendNoPoints", [](ActionWorld& w) -> SVXAction* { return new SVXItemAppendPointsAction(*w.p); }, {}, {},
         [](ActionWorld& w) { EXPECT_EQ(w.p->getSize(), 10); }},
        {"VerticesChange",
         [](ActionWorld& w) -> SVXAction* {
             auto* a = new SVXItemVerticesChangeAction(*w.c);
             // Seven vertices replace five, so undo has to restore the size as well as the
             // coordinates.
             a->setVertices(pointList(walk(7, 900)));
             return a;
         },
         {"vertex:c"},
         {"vertex:c"},
         [](ActionWorld& w) { EXPECT_EQ(coordinates(*w.c), walk(7, 900)); }},
        {"RemoveSelection",
         [](ActionWorld& w) -> SVXAction* {
             select(*w.p, {1, 4});
             return new SVXRemoveSelectionAction(*w.p);
         },
         {"vertex:p"},
         {"vertex:p"},
         [](ActionWorld& w) {
             // Points 1 and 4 are gone, which leaves 8 of 10, none of them selected.
             EXPECT_EQ(w.p->getSize(), 8);
             EXPECT_TRUE(w.p->selection.isEmpty());
         }},
        {"RemoveSelectionReverse",
         [](ActionWorld& w) -> SVXAction* {
             select(*w.p, {1, 4});
             auto* a = new SVXRemoveSelectionAction(*w.p);
             // Turns the removal around: the selected points stay and the others go. Points 1 and
             // 4 remain, in their old order and still selected.
             a->setReverseMode();
             return a;
         },
         {"vertex:p"},
         {"vertex:p"},
         [](ActionWorld& w) {
             const auto all = walk(10, 100);
             EXPECT_EQ(coordinates(*w.p), (std::vector<std::pair<int, int>>{all[1], all[4]}));
             EXPECT_EQ(flags(*w.p), std::vector<bool>(2, true));
         }},
        {"Selection",
         [](ActionWorld& w) -> SVXAction* {
             // Another selection is set beforehand to show that the action replaces it and doesn't
             // add to it: flag 0 has to be off afterwards.
             select(*w.p, {0});
             auto* a = new SVXSelectionAction(*w.p);
             ModelItemSelection selection;
             // Sized to p's ten points before single ones are set in it.
             selection.reset(10);
             selection.set(true, 2, false);
             selection.set(true, 3, false);
             a->setSelection(selection);
             return a;
         },
         {"select:p"},
         {"select:p"},
         [](ActionWorld& w) {
             std::vector<bool> expected(10, false);
             expected[2] = expected[3] = true;
             EXPECT_EQ(flags(*w.p), expected);
         }},
        {"SelectionAttributesWhole",
         [](ActionWorld& w) -> SVXAction* {
             // With the whole item selected there is nothing to split off: p itself takes the new
             // properties and slice 0 stays at three items.
             w.p->selection.set(true);
             auto* a = new SVXItemSelectionAttributesAction(*w.p);
             a->setProperties(lineWidth(5));
             return a;
         },
         {"attribute:p"},
         {"attribute:p"},
         [](ActionWorld& w) {
             EXPECT_EQ(w.p->getProperties(), lineWidth(5));
             EXPECT_EQ(w.stack->getSlice(0)->getNumItems(), 3);
         }},
        {"SelectionAttributesSplit",
         [](ActionWorld& w) -> SVXAction* {
             // Gives p an old width, so that the two parts can be told apart after the split: 5
             // for the selected points, 1 for the rest.
             w.p->setProperties(lineWidth(1));
             select(*w.p, {1, 4, 6});
             auto* a = new SVXItemSelectionAttributesAction(*w.p);
             a->setProperties(lineWidth(5));
             return a;
         },
         {"create:new", "vertex:p", "attribute:p"},
         {"attribute:p", "vertex:p", "delete:new"},
         [](ActionWorld& w) {
             const auto all = walk(10, 100);
             const StackSlice& s0 = *w.stack->getSlice(0);
             // Ends the checks on a wrong count, since getItem(3) below needs a fourth item.
             ASSERT_EQ(s0.getNumItems(), 4);
             EXPECT_EQ(coordinates(*w.p), (std::vector<std::pair<int, int>>{all[1], all[4], all[6]}));
             EXPECT_EQ(flags(*w.p), std::vector<bool>(3, true));
             EXPECT_EQ(w.p->getProperties(), lineWidth(5));
             // It is the unselected points that move to a new item, while p keeps the selected
             // ones. Three of the ten stay, and seven go to the new item, which has p's model and
             // p's old properties.
             const ModelItem& rest = *s0.getItem(3);
             EXPECT_EQ(rest.getModel(), w.P);
             EXPECT_EQ(rest.getProperties(), lineWidth(1));
             EXPECT_EQ(coordinates(rest), (std::vector<std::pair<int, int>>{all[0], all[2], all[3], all[5], all[7],
                                                                            all[8], all[9]}));
         }},
        {"SelectionAttributesContour",
         [](ActionWorld& w) -> SVXAction* {
             // One selected vertex stands for the entire contour: unlike a point item it isn't
             // split, so it keeps its five vertices and raises a single event.
             select(*w.c, {0});
             auto* a = new SVXItemSelectionAttributesAction(*w.c);
             a->setProperties(lineWidth(5));
             return a;
         },
         {"attribute:c"},
         {"attribute:c"},
         [](ActionWorld& w) {
             EXPECT_EQ(w.c->getProperties(), lineWidth(5));
             EXPECT_EQ(w.c->getSize(), 5);
         }},
        {"SelectionConversionContour",
         [](ActionWorld& w) -> SVXAction* {
             // Here too the partial selection acts on the whole contour: d moves to Q with its
             // four vertices.
             select(*w.d, {0});
             return conversion(*w.d, *w.Q);
         },
         {"convert:d"},
         {"convert:d"},
         [](ActionWorld& w) {
             EXPECT_EQ(w.d->getModel(), w.Q);
             EXPECT_EQ(w.d->getSize(), 4);
         }},
        {"SelectionConversionWholeToTarget",
         [](ActionWorld& w) -> SVXAction* {
             // q can take the points in because its properties haven't been made to differ from
             // p's, as the rows without a target do.
             w.p->selection.set(true);
             return conversion(*w.p, *w.Q);
         },
         {"vertex:q", "delete:p"},
         {"vertex:q", "create:p"},
         [](ActionWorld& w) {
             // p's points are appended after q's own two, twelve in all, and p leaves its model.
             std::vector<std::pair<int, int>> expected = walk(2, 300);
             for (const auto& v : walk(10, 100)) expected.push_back(v);
             EXPECT_EQ(coordinates(*w.q), expected);
             EXPECT_EQ(w.P->getNumItems(), 0);
         }},
        {"SelectionConversionPartToTarget",
         [](ActionWorld& w) -> SVXAction* {
             select(*w.p, {1, 4});
             return conversion(*w.p, *w.Q);
         },
         {"vertex:q", "vertex:p"},
         {"vertex:q", "vertex:p"},
         [](ActionWorld& w) {
             // Only points 1 and 4 change items: q grows from 2 to 4 points and p shrinks from 10
             // to 8.
             const auto all = walk(10, 100);
             std::vector<std::pair<int, int>> expected = walk(2, 300);
             expected.push_back(all[1]);
             expected.push_back(all[4]);
             EXPECT_EQ(coordinates(*w.q), expected);
             EXPECT_EQ(w.p->getSize(), 8);
         }},
        {"SelectionConversionWholeNoTarget",
         [](ActionWorld& w) -> SVXAction* {
             // With a line width of its own q no longer serves as target, so p is converted as an
             // item and q keeps its two points.
             w.q->getProperties().setLineWidth(9);
             w.p->selection.set(true);
             return conversion(*w.p, *w.Q);
         },
         {"convert:p"},
         {"convert:p"},
         [](ActionWorld& w) {
             EXPECT_EQ(w.p->getModel(), w.Q);
             EXPECT_EQ(w.q->getSize(), 2);
         }},
        {"SelectionConversionPartNoTarget",
         [](ActionWorld& w) -> SVXAction* {
             // As q is ruled out again, the two selected points have to form a new item in Q.
             w.q->getProperties().setLineWidth(9);
             select(*w.p, {1, 4});
             return conversion(*w.p, *w.Q);
         },
         {"create:new", "vertex:p"},
         {"delete:new", "vertex:p"},
         [](ActionWorld& w) {
             const auto all = walk(10, 100);
             ASSERT_EQ(w.Q->getNumItems(), 2);
             const ModelItem& part = *w.Q->getItem(1);
             EXPECT_EQ(part.getSlice(), w.stack->getSlice(0));
             EXPECT_EQ(coordinates(part), (std::vector<std::pair<int, int>>{all[1], all[4]}));
             // The new item doesn't pick up q's width of 9.
             EXPECT_FALSE(part.getProperties().definesAny());
             EXPECT_EQ(w.p->getSize(), 8);
         }},
        {"SelectionConversionNoDestination",
         [](ActionWorld& w) -> SVXAction* {
             w.p->selection.set(true);
             return new SVXItemSelectionConversionAction(*w.p);
         },
         {},
         {},
         [](ActionWorld& w) { EXPECT_EQ(w.p->getModel(), w.P); }},
        {"ModelDeletion",
         [](ActionWorld& w) -> SVXAction* {
             // Undone, the model and its items come back last: make them last.
             w.q->detachFromSlice();
             // Has to happen while the action is being built, as the first snapshot is taken right
             // after that and undo is compared with it.
             w.q->attachToSlice();
             return new SVXModelDeletionAction(*w.stack, *w.Q);
         },
         {"modelDelete:Q"},
         {"modelCreate:Q"},
         [](ActionWorld& w) {
             EXPECT_EQ(w.stack->getNumModels(), 2);
             EXPECT_EQ(w.stack->getSlice(0)->getNumItems(), 2);
         }},
        {"SliceDeletion",
         [](ActionWorld& w) -> SVXAction* {
             w.stack->getSlice(2)->setRelativePosition(2.5f);
             auto* a = new SVXSliceInsertionDeletionAction(*w.stack->getSlice(1));
             a->setDeletionMode();
             a->setSlicePosition(1);
             // The event carries the action and not the slice, so it is the action that needs a
             // name.
             w.names[a] = "a";
             return a;
         },
         {"sliceAction:a"},
         {"sliceAction:a"},
         [](ActionWorld& w) {
             EXPECT_EQ(w.stack->getNumSlices(), 2);
             // The slice takes its items out of their models but keeps them itself: one item is
             // left in C, while d still finds itself on its slice.
             EXPECT_EQ(w.C->getNumItems(), 1);
             EXPECT_EQ(w.d->getSlice()->getNumItems(), 1);
         }},
        {"SliceInsertion",
         [](ActionWorld& w) -> SVXAction* {
             ModelItem* e = nullptr;
             // newSlice() fills in e, so the item can be named only after this line.
             auto* a = new SVXSliceInsertionDeletionAction(*w.newSlice(*w.P, e));
             a->setSlicePosition(1);
             w.names[a] = "a";
             w.names[e] = "e";
             return a;
         },
         {"sliceAction:a"},
         {"sliceAction:a"},
         [](ActionWorld& w) {
             EXPECT_EQ(w.stack->getNumSlices(), 4);
             // The item that came with the slice joins model P behind p.
             ASSERT_EQ(w.P->getNumItems(), 2);
             EXPECT_EQ(w.names[w.P->getItem(1)], "e");
             EXPECT_EQ(w.stack->getSlice(1)->getNumItems(), 1);
         }},
    };
}

// How the cycle ends: the last state of the action and who destroys it.
enum class End { AloneApplied, AloneReverted, HistoryCleared, RedoDiscarded, StackDestroyedApplied, StackDestroyedUndone };

// Second part of a test's name, so the texts have to differ from each other. With no default case,
// a compiler that checks switches can report an enumerator that has no text.
const char* endName(End end)
{
    switch (end) {
    case End::AloneApplied: return "AloneApplied";
    case End::AloneReverted: return "AloneReverted";
    case End::HistoryCleared: return "HistoryCleared";
    case End::RedoDiscarded: return "RedoDiscarded";
    case End::StackDestroyedApplied: return "StackDestroyedApplied";
    case End::StackDestroyedUndone: return "StackDestroyedUndone";
    }
    return "";
}

// The parameter holds a row's index in rows() and the way the cycle ends; each pair runs in a
// world of its own.
class ActionCycleTest : public testing::TestWithParam<std::tuple<int, End>>
{
};

// Takes one row through apply, revert and apply, comparing state and events at each stop, then
// ends it in the given way. In the two Alone endings the test owns the action and calls it
// directly; in the others the history owns it and is driven by undo() and redo().
TEST_P(ActionCycleTest, RevertRestoresAndReapplyRepeats)
{
    // Copied, as the table is a temporary that is gone after this statement.
    const Row row = rows()[static_cast<std::size_t>(std::get<0>(GetParam()))];
    const End end = std::get<1>(GetParam());
    const bool alone = end == End::AloneApplied || end == End::AloneReverted;

    auto world = std::make_unique<ActionWorld>();
    // Listens before the action is built, so the exact comparison after apply() also requires that
    // building raises no event.
    ActionRecorder recorder;
    std::unique_ptr<SVXAction> owned(row.build(*world));
    SVXAction* action = owned.get();
    SVXActionHistory& history = world->stack->history();
    // Taken after the build, so it includes the selection and properties the row has prepared.
    // Undo has to return to these, not to the untouched world.
    const StackState before = world->state();

    // Applied, then recorded as every command records its edits.
    action->apply();
    if (!alone) {
        history.openStep();
        // Ownership passes to the history here, and false keeps it from applying the action a
        // second time.
        history.push(owned.release(), false);
        history.closeStep();
    }
    const StackState applied = world->state();
    // Copied before take() turns the events into text and empties the list; applying again has to
    // repeat these records exactly.
    const std::vector<Heard> firstApply = recorder.heard;
    EXPECT_EQ(recorder.take(world->names), row.applyEvents);
    row.checkApplied(*world);
    if (row.applyEvents.empty()) {
        EXPECT_EQ(applied, before);
    } else {
        // Without a real change, the later comparisons of states would prove nothing.
        EXPECT_NE(applied, before);
    }

    if (alone)
        action->revert();
    else
        history.undo();
    EXPECT_EQ(world->state(), before);
    EXPECT_EQ(recorder.take(world->names), row.revertEvents);

    if (alone)
        action->apply();
    else
        history.redo();
    EXPECT_EQ(world->state(), applied);
    EXPECT_EQ(recorder.heard, firstApply);
    for (const Heard& h : recorder.heard) EXPECT_EQ(h.sender, nullptr) << h.what;
    recorder.heard.clear();

    // The action is applied at this point. The endings destroy it at different moments, as what it
    // put into or took out of the stack belongs to the stack in one state and to the action in the
    // other.
    switch (end) {
    // The change stays in the world, so the action must not delete an object that the stack now
    // holds.
    case End::AloneApplied: owned.reset(); break;
    case End::AloneReverted:
        action->revert();
        owned.reset();
        // Destroying the reverted action must not touch what it has given back to the stack.
        EXPECT_EQ(world->state(), before);
        break;
    case End::HistoryCleared: history.clear(); break;
    case End::RedoDiscarded:
        history.undo();
        history.openStep();
        // It is this push that drops the undone step and destroys its action; opening a step alone
        // keeps the redo list.
        history.push(new SVXSelectionAction(*world->c), true);
        history.closeStep();
        EXPECT_FALSE(history.isRedoable());
        break;
    // The step is still in the undo list when the world goes.
    case End::StackDestroyedApplied: break;
    // Leaves the step in the redo list, so the action is destroyed in its reverted state.
    case End::StackDestroyedUndone: history.undo(); break;
    }
    // Destroys the stack while the recorder still exists. owned is empty by now, either reset
    // above or released to the history. No check follows: an object deleted twice would show as a
    // crash or in a memory checker's report.
    world.reset();
}

// Pairs the 27 rows with the 6 endings, which gives 162 tests. A new row is picked up through the
// size of the table, while a new ending has to be listed here by hand.
INSTANTIATE_TEST_SUITE_P(
    EveryAction, ActionCycleTest,
    testing::Combine(testing::Range(0, static_cast<int>(rows().size())),
                     testing::Values(End::AloneApplied, End::AloneReverted, End::HistoryCleared, End::RedoDiscarded,
                                     End::StackDestroyedApplied, End::StackDestroyedUndone)),
    [](const testing::TestParamInfo<std::tuple<int, End>>& info) {
        // Gives names such as ItemCreation_HistoryCleared.
        return std::string(rows()[static_cast<std::size_t>(std::get<0>(info.param))].name) + "_" +
               endName(std::get<1>(info.param));
    });

} // namespace

}  // namespace svxactioncycle_test
