/*
 * Checks the edit actions on items by applying, undoing and redoing them in the small stack of an
 * ActionWorld, then comparing coordinates, selections, item lists and heard events. Actions passed
 * to record go through the history, which owns them from then on. Others live in the test and are
 * applied and reverted directly, where their own state or their destruction is the point. Many
 * tests change the selection or the properties between two calls, since an action must work from
 * what it stored and not from what the item has at that moment.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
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
#include "gui/framework/svxmovevertexaction.h"
#include "gui/framework/svxremoveselectionaction.h"
#include "gui/framework/svxremovevertexaction.h"
#include "gui/framework/svxselectionaction.h"
#include "tests/common/errors.h"
#include "tests/gui/framework/actionworld.h"
#include "tests/gui/qtprinters.h"
#include "tests/stack/itemarea.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxitemactions_test {

namespace {

using Points = std::vector<std::pair<int, int>>;

class ItemActionTest : public testing::Test
{
protected:
    // Applied, then pushed as one step, as the commands record their edits.
    template <class A>
    A& record(A* action)
    {
        // The action is applied here, since pushing only files it. The returned reference stays
        // valid as long as the history keeps the action, undone or not; a new edit after an undo
        // drops it.
        action->apply();
        history().openStep();
        history().push(action, false);
        history().closeStep();
        return *action;
    }
    SVXActionHistory& history() { return w.stack->history(); }
    // Gives the events as strings such as "create:n", with item names looked up in the world. A
    // test that makes an item of its own enters its name there first.
    std::vector<std::string> heard() { return recorder.take(w.names); }

    ActionWorld w;
    ActionRecorder recorder;
};

TEST_F(ItemActionTest, UndoneDrawingIsUnlistedAndDeletedByTheNextEdit)
{
    // The new item is in no list until the creation is applied. After the undo the model and the
    // slice are back to the two and three items the world starts with.
    ModelItem* n = w.newItem(*w.C, 0, walk(4, 0));
    w.names[n] = "n";
    record(new SVXItemCreationAction(*n));
    history().undo();
    EXPECT_EQ(heard(), (std::vector<std::string>{"create:n", "delete:n"}));
    EXPECT_EQ(w.C->getNumItems(), 2);
    EXPECT_EQ(w.stack->getSlice(0)->getNumItems(), 3);
    // A new edit drops the redo list, and the item with it (checked by the sanitizer).
    record(new SVXSelectionAction(*w.c));
    EXPECT_FALSE(history().isRedoable());
}

TEST_F(ItemActionTest, RedoneDrawingAndUndoneDeletionGoLastInBothLists)
{
    record(new SVXItemDeletionAction(*w.c));
    history().undo();
    EXPECT_EQ(heard(), (std::vector<std::string>{"delete:c", "create:c"}));
    // The slice holds three items and the model two, so indices 2 and 1 are the last places: an
    // item that comes back is appended, not put where it was.
    EXPECT_EQ(w.stack->getSlice(0)->getItem(2), w.c);
    EXPECT_EQ(w.C->getItem(1), w.c);

    ModelItem* n = w.newItem(*w.P, 0, walk(4, 0));
    record(new SVXItemCreationAction(*n));
    history().undo();
    history().redo();
    EXPECT_EQ(w.stack->getSlice(0)->getItem(3), n);
    EXPECT_EQ(w.P->getItem(1), n);
}

// Once reverted, the deletion has given the item back to the stack and must not free it when it is
// destroyed. Reading the coordinates at the end would touch freed memory if it did.
TEST_F(ItemActionTest, DeletionDestroyedWhileUndoneLeavesTheItemListed)
{
    auto action = std::make_unique<SVXItemDeletionAction>(*w.d);
    action->apply();
    action->revert();
    action.reset();
    ASSERT_EQ(w.stack->getSlice(1)->getNumItems(), 1);
    EXPECT_EQ(w.stack->getSlice(1)->getItem(0), w.d);
    EXPECT_EQ(coordinates(*w.d), walk(4, 50));
}

TEST_F(ItemActionTest, ConversionUndoRestoresModelAndPropertiesOfConstruction)
{
    ModelItemProperties original;
    original.setPointSize(6);
    w.p->setProperties(original);
    SVXItemConversionAction action(*w.p);
    action.setModel(*w.Q);
    // Changed after construction: the undo gives back what the item had then.
    w.p->getProperties().setPointSize(2);
    action.apply();
    EXPECT_EQ(w.p->getModel(), w.Q);
    // The conversion itself leaves the properties alone. Only the undo sets them, to the point
    // size 6 stored at construction and not the 2 found when it was applied.
    EXPECT_EQ(w.p->getProperties().getPointSize(), 2);
    action.revert();
    EXPECT_EQ(w.p->getModel(), w.P);
    EXPECT_EQ(w.p->getProperties(), original);
    // The events are read unformatted here, as the models on both sides matter: the undo has to
    // report them the other way round.
    ASSERT_EQ(recorder.heard.size(), 2u);
    EXPECT_EQ(recorder.heard[0].source, w.P);
    EXPECT_EQ(recorder.heard[0].destination, w.Q);
    EXPECT_EQ(recorder.heard[1].source, w.Q);
    EXPECT_EQ(recorder.heard[1].destination, w.P);
}

// An item that becomes a closed contour turns anticlockwise (positive area in pixel
// coordinates), as the drawing tools make contours, and turns back when the
// conversion is undone; points of a point set made into a new closed contour turn
// anticlockwise too.
TEST_F(ItemActionTest, ItemsThatBecomeClosedContoursTurnAnticlockwise)
{
    Model* L = w.addModel("L", Polyline);
    // In this order the 40 x 40 square has twice the signed area -3200; turned round it has 2 *
    // 1600 = 3200.
    const std::vector<std::pair<int, int>> clockwise = {{0, 0}, {0, 40}, {40, 40}, {40, 0}};
    ModelItem* l = w.addItem(*L, 1, clockwise);
    SVXItemConversionAction action(*l);
    action.setModel(*w.C);
    action.apply();
    EXPECT_EQ(twiceSignedArea(*l), 2 * 1600);
    action.revert();
    EXPECT_EQ(coordinates(*l), clockwise);
    // Applying once more after the undo has to turn the vertices again, from the order that was
    // restored.
    action.apply();
    EXPECT_EQ(twiceSignedArea(*l), 2 * 1600);

    ModelItem* m = w.addItem(*w.P, 2, {{0, 0}, {0, 40}, {20, 60}, {40, 40}, {40, 0}});
    // Leaves out the vertex at (20, 60), so the four selected ones form the same square as above.
    // The unselected point stays in m, and the slice ends up with two items.
    select(*m, {0, 1, 3, 4});
    SVXItemSelectionConversionAction part(*m);
    part.setModel(*w.C);
    part.apply();
    ASSERT_EQ(w.stack->getSlice(2)->getNumItems(), 2);
    const ModelItem& made = *w.stack->getSlice(2)->getItem(1);
    EXPECT_EQ(made.getModel(), w.C);
    EXPECT_EQ(twiceSignedArea(made), 2 * 1600);
}

TEST_F(ItemActionTest, AttributesOfAPartlySelectedPointSetAreRefused)
{
    ModelItemProperties wide;
    wide.setLineWidth(4);
    // One of ten points is selected. The action changes a whole item, so for a point set it
    // demands a complete selection and throws before anything has changed or any event was sent.
    select(*w.p, {2});
    SVXItemAttributesAction refused(*w.p);
    refused.setProperties(wide);
    expectError<ProgramError>([&] { refused.apply(); }, "void SVXItemAttributesAction::apply()",
                              "Unexpected incomplete item selection");
    EXPECT_FALSE(w.p->getProperties().definesAny());
    EXPECT_TRUE(heard().empty());

    w.p->selection.set(true);
    SVXItemAttributesAction action(*w.p);
    action.setProperties(wide);
    action.apply();
    // The selection it was built with comes back first: undo works whatever is
    // selected now.
    select(*w.p, {2});
    action.revert();
    EXPECT_FALSE(w.p->getProperties().definesAny());
    EXPECT_TRUE(w.p->selection.isComplete());
    EXPECT_TRUE(action.reverted());
    // An item whose vertices no longer fit that selection is refused, unchanged.
    action.apply();
    // The item now has eleven points, while the stored selection covers ten. The undo is refused,
    // and the action still counts as applied.
    w.p->appendVertex(pt(1, 1));
    expectError<ProgramError>([&] { action.revert(); }, "void SVXItemAttributesAction::revert()",
                              "Unexpected incomplete item selection");
    EXPECT_EQ(w.p->getProperties(), wide);
    EXPECT_FALSE(action.reverted());

    // A contour takes new properties whatever is selected.
    select(*w.c, {1});
    SVXItemAttributesAction contour(*w.c);
    contour.setProperties(wide);
    contour.apply();
    EXPECT_EQ(w.c->getProperties(), wide);
}

TEST_F(ItemActionTest, DescriptionsAndNullness)
{
    const QString base = QStringLiteral("(No description available for this action)");
    ModelItem* n = w.newItem(*w.C, 0, walk(4, 0));
    SVXItemCreationAction creation(*n);
    EXPECT_EQ(creation.description(true), QStringLiteral("Item creation"));
    EXPECT_FALSE(creation.isNull());
    // Held by pointer so that the test can end its life before the item count is checked.
    auto deletion = std::make_unique<SVXItemDeletionAction>(*n);
    EXPECT_EQ(deletion->description(true), QStringLiteral("Item deletion"));
    // Deletions do not compare equal, not even one with itself.
    EXPECT_FALSE(*deletion == *deletion);
    EXPECT_EQ(SVXItemAttributesAction(*w.c).description(true), base);
    EXPECT_EQ(SVXItemConversionAction(*w.c).description(true), base);
    EXPECT_EQ(SVXInsertVertexAction(*w.c).description(true), base);
    EXPECT_EQ(SVXRemoveVertexAction(*w.c).description(true), base);
    EXPECT_EQ(SVXItemVerticesChangeAction(*w.c).description(true), base);
    EXPECT_EQ(SVXMoveVertexAction(*w.c).description(true), QStringLiteral("Move item vertex"));
    EXPECT_EQ(SVXItemAppendPointsAction(*w.c).description(true), QStringLiteral("Append points to item"));
    EXPECT_EQ(SVXRemoveSelectionAction(*w.c).description(true), QStringLiteral("Remove item selection"));
    EXPECT_EQ(SVXSelectionAction(*w.c).description(true), QStringLiteral("Item selection"));
    EXPECT_EQ(SVXItemSelectionAttributesAction(*w.c).description(true), base);
    SVXItemSelectionConversionAction conversion(*w.p);
    // The description depends on the destination model and becomes valid once one is set.
    EXPECT_EQ(conversion.description(true), QStringLiteral("<Invalid item selection conversion action>"));
    conversion.setModel(*w.Q);
    EXPECT_EQ(conversion.description(true), QStringLiteral("Conversion to: Q"));
    // These actions are not null even when freshly made, with nothing set or applied.
    EXPECT_FALSE(SVXInsertVertexAction(*w.c).isNull());
    EXPECT_FALSE(SVXRemoveVertexAction(*w.c).isNull());
    EXPECT_FALSE(SVXItemAppendPointsAction(*w.c).isNull());
    EXPECT_FALSE(SVXSelectionAction(*w.c).isNull());
    EXPECT_FALSE(conversion.isNull());
    // Never applied, the deletion owns the item it names: it goes with the action.
    deletion.reset();
    // The item was in no list of the slice, so its deletion leaves the count at three.
    EXPECT_EQ(w.stack->getSlice(0)->getNumItems(), 3);
}

TEST_F(ItemActionTest, DragSendsOneEventPerMoveAndUndoesToThePress)
{
    const Points start = coordinates(*w.c);
    // One action serves the whole drag: the index is set once, then every move sets a point and
    // applies it again. It is pushed at the end without another apply, which is why record is not
    // used.
    auto* drag = new SVXMoveVertexAction(*w.c);
    drag->setIndex(2);
    for (int k = 1; k <= 5; ++k) {
        drag->setPoint(pt(k, -k));
        drag->apply();
    }
    EXPECT_EQ(heard(), std::vector<std::string>(5, "vertex:c"));
    EXPECT_FALSE(drag->isNull());
    history().openStep();
    history().push(drag, false);
    history().closeStep();
    history().undo();
    // A single undo goes back over all five moves to the position before the first; the redo goes
    // straight to the last point, (5, -5).
    EXPECT_EQ(coordinates(*w.c), start);
    history().redo();
    EXPECT_EQ(coordinates(*w.c)[2], std::make_pair(5, -5));
}

TEST_F(ItemActionTest, DragReleasedAtItsStartLeavesNoStep)
{
    auto drag = std::make_unique<SVXMoveVertexAction>(*w.c);
    drag->setIndex(1);
    // Remembered before the drag, so that the second move can put the vertex back exactly. Whether
    // the move is null depends on where the vertex ends, not on the moves in between.
    const auto start = coordinates(*w.c)[1];
    drag->setPoint(pt(0, 0));
    drag->apply();
    drag->setPoint(pt(start.first, start.second));
    drag->apply();
    EXPECT_TRUE(drag->isNull());
    // The tool drops a null move instead of pushing it.
    drag.reset();
    EXPECT_FALSE(history().isUndoable());
    EXPECT_EQ(coordinates(*w.c), walk(5, 10));
}

TEST_F(ItemActionTest, RestoredVertexSelectsTheContourOrItselfOnly)
{
    SVXRemoveVertexAction contour(*w.c);
    contour.setIndex(3);
    contour.apply();
    contour.revert();
    EXPECT_EQ(coordinates(*w.c), walk(5, 10));
    // In a contour, bringing one vertex back selects all five, although the action named only one.
    EXPECT_EQ(flags(*w.c), std::vector<bool>(5, true));

    select(*w.p, {8});
    SVXRemoveVertexAction points(*w.p);
    points.setIndex(3);
    points.apply();
    points.revert();
    EXPECT_EQ(coordinates(*w.p), walk(10, 100));
    // Vertex 8 stands at index 7 while vertex 3 is out and is back at 8 after the undo. It keeps
    // its selection, and the restored vertex joins it.
    std::vector<bool> expected(10, false);
    expected[3] = expected[8] = true;
    EXPECT_EQ(flags(*w.p), expected);
}

TEST_F(ItemActionTest, VertexListExchangeSharesNoStorageAndAlternates)
{
    select(*w.c, {0, 2});
    const Vertices<int> first(w.c->getVertices());
    const Vertices<int> second = pointList(walk(8, 40));
    // The function is called on the spot, so the new list is set before record applies the action.
    auto& action = record([&] {
        auto* a = new SVXItemVerticesChangeAction(*w.c);
        a->setVertices(second);
        return a;
    }());
    // Neither the given list nor the one kept aside shares the item's storage.
    EXPECT_NE(w.c->getVertices().getServer(), second.getServer());
    EXPECT_EQ(coordinates(*w.c), walk(8, 40));
    history().undo();
    EXPECT_NE(w.c->getVertices().getServer(), first.getServer());
    EXPECT_EQ(coordinates(*w.c), walk(5, 10));
    history().redo();
    history().undo();
    EXPECT_EQ(coordinates(*w.c), walk(5, 10));
    // The exchange drops the selection of vertices 0 and 2, and the undo does not bring it back.
    EXPECT_TRUE(w.c->selection.isEmpty());
    // One event for each of the four exchanges: apply, undo, redo, undo. The last leaves the
    // action reverted but still in the redo list, so the reference to it is valid.
    EXPECT_EQ(heard(), std::vector<std::string>(4, "vertex:c"));
    EXPECT_TRUE(action.reverted());
}

TEST_F(ItemActionTest, RedoAfterASelectionChangeRemovesTheSameVertices)
{
    select(*w.p, {1, 4});
    record(new SVXRemoveSelectionAction(*w.p));
    const StackState removed = w.state();
    history().undo();
    // Selects other vertices than those removed. The redo has to take out 1 and 4 again, and the
    // undo after it has to select those two and none of these four.
    select(*w.p, {0, 2, 3, 9});
    history().redo();
    EXPECT_EQ(w.state(), removed);
    history().undo();
    std::vector<bool> expected(10, false);
    expected[1] = expected[4] = true;
    EXPECT_EQ(flags(*w.p), expected);
}

TEST_F(ItemActionTest, CompositeRedoAfterASelectionChangeReplaysTheFirstApplication)
{
    select(*w.p, {1, 4});
    record([&] {
        auto* a = new SVXItemSelectionConversionAction(*w.p);
        a->setModel(*w.Q);
        return a;
    }());
    // Indices now count the eight points left after the first conversion, so the second action
    // depends on the first having been replayed exactly.
    select(*w.p, {0, 5});
    record([&] {
        ModelItemProperties wide;
        wide.setLineWidth(3);
        auto* a = new SVXItemSelectionAttributesAction(*w.p);
        a->setProperties(wide);
        return a;
    }());
    const StackState done = w.state();
    const auto all = walk(10, 100);
    // The item of Q had two points; the converted vertices 1 and 4 are appended to it in their
    // order.
    EXPECT_EQ(coordinates(*w.q), (Points{walk(2, 300)[0], walk(2, 300)[1], all[1], all[4]}));

    history().undo();
    history().undo();
    // Each redo is given a misleading selection, first all points and then only the first. The
    // final state can match only if both actions use the selections they stored.
    w.p->selection.set(true);
    history().redo();
    select(*w.p, {0});
    history().redo();
    EXPECT_EQ(w.state(), done);
}

TEST_F(ItemActionTest, ConversionTargetHoldsExactlyTheModelItemProperties)
{
    // An item of Q without properties of its own is no target, even though it is drawn
    // with Q's values; the first item holding those values as its own is.
    w.q->setProperties(ModelItemProperties());
    ModelItem* target = w.addItem(*w.Q, 0, walk(1, 700));
    target->setProperties(w.Q->getItemProperties());
    ModelItem* later = w.addItem(*w.Q, 0, walk(1, 800));
    later->setProperties(w.Q->getItemProperties());
    select(*w.p, {0});
    SVXItemSelectionConversionAction action(*w.p);
    action.setModel(*w.Q);
    action.apply();
    EXPECT_EQ(w.q->getSize(), 2);
    // The point joined the first of the two matching items; the later one keeps its single point.
    EXPECT_EQ(coordinates(*target), (Points{walk(1, 700)[0], walk(10, 100)[0]}));
    EXPECT_EQ(later->getSize(), 1);

    // Without any such item, the selected point becomes an item of its own.
    action.revert();
    // With another line width neither item matches the model's properties any more, so the search
    // finds no target.
    target->getProperties().setLineWidth(2);
    later->getProperties().setLineWidth(2);
    const int before = w.Q->getNumItems();
    SVXItemSelectionConversionAction own(*w.p);
    own.setModel(*w.Q);
    own.apply();
    EXPECT_EQ(w.Q->getNumItems(), before + 1);
    EXPECT_EQ(target->getSize(), 1);
}

TEST_F(ItemActionTest, ConversionWithoutDestinationTouchesNothing)
{
    // With every point selected, the conversion at the end takes all of them, which leaves the
    // model P without its only item.
    w.p->selection.set(true);
    SVXItemSelectionConversionAction action(*w.p);
    const StackState before = w.state();
    // Without a model, applying and reverting must neither change the stack nor send events, nor
    // count as the first application.
    action.apply();
    action.revert();
    EXPECT_EQ(w.state(), before);
    EXPECT_TRUE(heard().empty());
    // The first application is still to come: set now, it converts.
    action.setModel(*w.Q);
    action.apply();
    EXPECT_EQ(w.P->getNumItems(), 0);
}

} // namespace

}  // namespace svxitemactions_test
