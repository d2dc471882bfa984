/*
 * Checks that undo and redo give back a document exactly, for steps that edit vertices,
 * selections, properties, models and slices. The fixture applies an action and records it as a
 * step in the history of the stack under test; the tests then go back and forth and compare
 * snapshots taken on the way. Some tests overwrite the vertices between steps, so that a list
 * shared between an action and the document would show. Snapshots leave selections out, so a test
 * that cares about them compares the flags itself.
 */
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxinsertvertexaction.h"
#include "gui/framework/svxitemappendpointsaction.h"
#include "gui/framework/svxitemconversionaction.h"
#include "gui/framework/svxitemcreationaction.h"
#include "gui/framework/svxitemselectionattributesaction.h"
#include "gui/framework/svxitemselectionconversionaction.h"
#include "gui/framework/svxitemverticeschangeaction.h"
#include "gui/framework/svxmovevertexaction.h"
#include "gui/framework/svxremoveselectionaction.h"
#include "gui/framework/svxremovevertexaction.h"
#include "gui/framework/svxsliceinsertiondeletionaction.h"
#include "tests/gui/framework/actionworld.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxundoexactness_test {

namespace {

using Points = std::vector<std::pair<int, int>>;

// The document without selections: per slice its items with model, vertices and
// properties.
struct Content {
    // Slices are compared by address, and so are the models below: undoing a deletion must bring
    // back the same slice object, not an equal copy. Items are compared by what they hold.
    std::vector<const StackSlice*> slices;
    std::vector<std::vector<std::tuple<const Model*, Points, ModelItemProperties>>> items;
    bool operator==(const Content& o) const { return slices == o.slices && items == o.items; }
};

Content content(const Stack& stack)
{
    // The vertices are copied as plain number pairs, so later writes into the items cannot change
    // a snapshot already taken.
    Content c;
    for (int i = 0; i < stack.getNumSlices(); ++i) {
        const StackSlice* slice = stack.getSlice(i);
        c.slices.push_back(slice);
        c.items.emplace_back();
        for (int k = 0; k < slice->getNumItems(); ++k) {
            const ModelItem& item = *slice->getItem(k);
            c.items.back().emplace_back(item.getModel(), coordinates(item), item.getProperties());
        }
    }
    return c;
}

// GoogleTest calls this to show a failed comparison. Properties are not printed, so two snapshots
// that differ in them alone look the same in the output.
void PrintTo(const Content& c, std::ostream* os)
{
    for (std::size_t i = 0; i < c.slices.size(); ++i) {
        *os << "\n slice " << i << ":";
        for (const auto& [model, points, properties] : c.items[i]) {
            *os << " [" << model << ":";
            for (const auto& [x, y] : points) *os << " " << x << "," << y;
            *os << "]";
        }
    }
}

class UndoExactnessTest : public testing::Test
{
protected:
    template <class A>
    A& record(A* action)
    {
        // The action is applied here by hand, so push() gets false; a test further down passes
        // true for an action it has not applied. The action is left to the history and not deleted
        // here, and the reference returned lets a test ask it later whether it is reverted.
        action->apply();
        history().openStep();
        history().push(action, false);
        history().closeStep();
        return *action;
    }
    SVXActionHistory& history() { return w.stack->history(); }
    Content now() const { return content(*w.stack); }

    // Writes into every vertex of every item of the slices, then takes it back by a
    // removal and a re-insertion, as a drag followed by a deletion and two undos
    // would: a list that shares its storage with the item keeps the written value.
    void disturb()
    {
        for (int s = 0; s < w.stack->getNumSlices(); ++s) {
            StackSlice* slice = w.stack->getSlice(s);
            for (int k = 0; k < slice->getNumItems(); ++k) {
                ModelItem& item = *slice->getItem(k);
                // Removing and re-inserting vertices can change the flags, so the selection is set
                // aside and put back. A later undo or redo then meets the selection it would have
                // met without the disturbance.
                const ModelItemSelection selection = item.selection;
                for (int i = 0; i < item.getSize(); ++i) {
                    // These actions live on the stack and bypass the history, so the steps under
                    // test stay the ones that undo and redo reach.
                    SVXMoveVertexAction move(item);
                    move.setIndex(static_cast<unsigned>(i));
                    move.setPoint(pt(999, 999));
                    move.apply();
                    SVXRemoveVertexAction removal(item);
                    removal.setIndex(static_cast<unsigned>(i));
                    removal.apply();
                    // Taken back in reverse order: the removal first returns the vertex at
                    // (999,999), then the move gives it its old point. The other way round, the
                    // move would write to whichever vertex now has that index.
                    removal.revert();
                    move.revert();
                }
                item.selection = selection;
            }
        }
    }

    ActionWorld w;
};

// Contour (10,10) (20,10) (30,15) (30,30) (20,35) (10,30): vertex 0 removed as the
// selection, vertex 1 moved to (99,99), then removed with the vertex tool.
TEST_F(UndoExactnessTest, ThreeUndosGiveBackTheContourDrawn)
{
    const Points drawn{{10, 10}, {20, 10}, {30, 15}, {30, 30}, {20, 35}, {10, 30}};
    ModelItem* item = w.addItem(*w.C, 2, drawn);
    select(*item, {0});
    record(new SVXRemoveSelectionAction(*item));
    record([&] {
        auto* a = new SVXMoveVertexAction(*item);
        // Index 1 counts in the list left by the removal, (20,10) (30,15) (30,30) and so on, so
        // the vertex moved is (30,15), which was vertex 2 of the drawn contour.
        a->setIndex(1);
        a->setPoint(pt(99, 99));
        return a;
    }());
    record([&] {
        auto* a = new SVXRemoveVertexAction(*item);
        a->setIndex(1);
        return a;
    }());
    // The moved vertex is gone as well, so four of the six remain. Each undo below must bring back
    // one intermediate list, not just the first one.
    EXPECT_EQ(coordinates(*item), (Points{{20, 10}, {30, 30}, {20, 35}, {10, 30}}));
    history().undo();
    EXPECT_EQ(coordinates(*item), (Points{{20, 10}, {99, 99}, {30, 30}, {20, 35}, {10, 30}}));
    history().undo();
    EXPECT_EQ(coordinates(*item), (Points{{20, 10}, {30, 15}, {30, 30}, {20, 35}, {10, 30}}));
    history().undo();
    EXPECT_EQ(coordinates(*item), drawn);
}

// A clockwise open contour (10,10) (10,40) (40,40) (40,10) edited by one step, then
// its model made closed contours, as the model dialog would: the vertices stay as
// they were, and undo and redo give back exactly what each step saw.
TEST_F(UndoExactnessTest, AChangeOfGeometryLeavesTheStepsTheirVertices)
{
    const Points drawn{{10, 10}, {10, 40}, {40, 40}, {40, 10}};
    const auto move = [](unsigned index, int x, int y) {
        // The values are captured by copy because the function is called later, in the loop, after
        // the arguments of move() are gone.
        return [=](ModelItem& item) -> SVXAction* {
            auto* a = new SVXMoveVertexAction(item);
            a->setIndex(index);
            a->setPoint(pt(x, y));
            return a;
        };
    };
    const struct {
        const char* name;
        MPrimitive from;
        std::function<SVXAction*(ModelItem&)> step;
        Points edited;
    } cases[] = {
        {"move vertex 1", Polyline, move(1, 99, 99), {{10, 10}, {99, 99}, {40, 40}, {40, 10}}},
        {"append points", Polyline,
         [](ModelItem& item) {
             auto* a = new SVXItemAppendPointsAction(item);
             a->setVertices(pointList({{30, 5}, {20, 5}}));
             return a;
         },
         {{10, 10}, {10, 40}, {40, 40}, {40, 10}, {30, 5}, {20, 5}}},
        {"move a point", Polypoint, move(2, 7, 8), {{10, 10}, {10, 40}, {7, 8}, {40, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model& model = *w.addModel(c.name, c.from);
        ModelItem* item = w.addItem(model, 2, drawn);
        record(c.step(*item));
        // The geometry is changed outside the history, between the step and its undo, so a single
        // undo takes back just the edit and the model stays closed.
        ModelProperties closed = model.getProperties();
        closed.setGeometry(Polygon);
        model.setProperties(closed);
        // Without this check the rest could pass on a model that had stayed open.
        EXPECT_EQ(model.getProperties().getGeometry(), Polygon);
        // The clockwise vertices must keep their order here, although converting them into a
        // closed model would reverse them, as the next test shows.
        EXPECT_EQ(coordinates(*item), c.edited);
        history().undo();
        EXPECT_EQ(coordinates(*item), drawn);
        // Ends the case with its step redone. The next case records on top of it and takes back
        // only its own step.
        history().redo();
        EXPECT_EQ(coordinates(*item), c.edited);
    }
}

// A contour converted into another model, which then changes its geometry (the
// library call; no command does it): undo gives back the vertices and selection the
// contour had, redo those the conversion made. Clockwise (10,10) (10,40) (40,40)
// (40,10), vertex 1 selected, turns anticlockwise only on becoming a closed contour.
TEST_F(UndoExactnessTest, AConversionIsUndoneAndRedoneAsFirstDone)
{
    const Points drawn{{10, 10}, {10, 40}, {40, 40}, {40, 10}};
    // The drawn list reversed: vertex i goes to 3 - i, so the selected vertex 1 ends up at index
    // 2. That is why the turned cases expect their third flag set.
    const Points turned{{40, 10}, {40, 40}, {10, 40}, {10, 10}};
    const struct {
        const char* name;
        MPrimitive from, to, toLater;
        Points converted;
        std::vector<bool> convertedFlags;
    } cases[] = {
        {"closed into closed, made open", Polygon, Polygon, Polyline, turned, {false, false, true, false}},
        {"open into closed, made open", Polyline, Polygon, Polyline, turned, {false, false, true, false}},
        {"closed into open, made closed", Polygon, Polyline, Polygon, drawn, {false, true, false, false}},
        {"open into open, made closed", Polyline, Polyline, Polygon, drawn, {false, true, false, false}},
        {"closed into closed, unchanged", Polygon, Polygon, Polygon, turned, {false, false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model& source = *w.addModel("S", c.from);
        Model& destination = *w.addModel("D", c.to);
        ModelItem* item = w.addItem(source, 2, drawn);
        select(*item, {1});
        record([&] {
            auto* a = new SVXItemConversionAction(*item);
            a->setModel(destination);
            return a;
        }());
        // Stops the test if the conversion did not happen, since the comparisons below would then
        // say nothing about it.
        ASSERT_EQ(item->getModel(), &destination);
        EXPECT_EQ(coordinates(*item), c.converted);
        // Redo now runs against a model whose geometry may differ from the one first converted
        // into. In "closed into open, made closed", converting afresh would turn the vertices, yet
        // redo must give the drawn order it gave the first time.
        ModelProperties later = destination.getProperties();
        later.setGeometry(c.toLater);
        destination.setProperties(later);
        // The second round undoes a redone conversion, so what the redo keeps for the next undo is
        // tested too.
        for (int round = 0; round < 2; ++round) {
            history().undo();
            EXPECT_EQ(item->getModel(), &source);
            EXPECT_EQ(coordinates(*item), drawn) << round;
            EXPECT_EQ(flags(*item), (std::vector<bool>{false, true, false, false})) << round;
            history().redo();
            EXPECT_EQ(item->getModel(), &destination);
            EXPECT_EQ(coordinates(*item), c.converted) << round;
            EXPECT_EQ(flags(*item), c.convertedFlags) << round;
        }
    }
}

// Point edits, a removal of the selection, two undos, redo of everything, then more
// edits through the list the removal handed back: every undo gives back the state
// recorded on the way.
TEST_F(UndoExactnessTest, RedoneRemovalHandsBackAListOfItsOwn)
{
    ModelItem& c = *w.c;
    // Entry 0 is the start and entry k the document after step k, so undoing step k must give
    // entry k - 1.
    std::vector<Content> states{now()};
    auto step = [&](SVXAction* action) {
        record(action);
        states.push_back(now());
    };
    auto move = [&](unsigned i, int x, int y) {
        auto* a = new SVXMoveVertexAction(c);
        a->setIndex(i);
        a->setPoint(pt(x, y));
        return a;
    };
    auto insert = [&](unsigned i, int x, int y) {
        auto* a = new SVXInsertVertexAction(c);
        a->setIndex(i);
        a->setPoint(pt(x, y));
        return a;
    };
    step(move(1, 41, 42));
    step(insert(2, 43, 44));
    step(move(3, 45, 46));
    // Selecting is not a step of the history and must come before the removal that acts on it is
    // applied.
    select(c, {1, 3});
    step(new SVXRemoveSelectionAction(c));
    history().undo();
    history().undo();
    // Four steps are done at this point; two undos lead from state 4 to state 2, and the two redos
    // that follow lead back to 4.
    EXPECT_EQ(now(), states[2]);
    history().redo();
    history().redo();
    EXPECT_EQ(now(), states[4]);
    // From here on the edits write into the vertices that the redone removal left in the item. If
    // the action still shared that list, undoing the removal would bring back changed points.
    step(move(0, 47, 48));
    step([&] {
        auto* a = new SVXRemoveVertexAction(c);
        a->setIndex(0);
        return a;
    }());
    step(insert(0, 49, 50));
    select(c, {0, 1});
    step(new SVXRemoveSelectionAction(c));
    step(move(0, 51, 52));
    // Nine steps were recorded, so there are ten states and k runs from 9 down to 1, one undo for
    // each.
    for (std::size_t k = states.size() - 1; k > 0; --k) {
        history().undo();
        EXPECT_EQ(now(), states[k - 1]) << "undo to state " << k - 1;
    }
    // Compared once more with a list that does not come from a snapshot, so that an error in
    // taking snapshots cannot hide a wrong start.
    EXPECT_EQ(coordinates(c), walk(5, 10));
}

// Every action that keeps vertices aside: the kept list and the one it hands back
// share nothing with the document, whatever is written into the items after the
// first application, after an undo and after a redo.
struct SnapshotCase {
    // Becomes part of the test name, so it must be unique within the suite and made of letters,
    // digits and underscores.
    const char* name;
    // The cases are built before a fixture exists, so they hold a function that makes the action
    // from the world of the running test.
    std::function<SVXAction*(ActionWorld&)> make;
};

class SnapshotTest : public UndoExactnessTest, public testing::WithParamInterface<SnapshotCase>
{
};

TEST_P(SnapshotTest, NoStorageSharedInEitherDirection)
{
    // Called before the first snapshot because making the action may itself change the document:
    // one case adds an empty item, which must still be there after an undo.
    SVXAction* action = GetParam().make(w);
    const Content before = now();
    record(action);
    const Content after = now();
    // An action that changed nothing would pass all the comparisons below, so the test stops here
    // in that case.
    ASSERT_NE(after, before);
    disturb();
    // Confirms that the disturbance took back its own writes. What differs after the next undo
    // must then come from the list the action kept.
    EXPECT_EQ(now(), after);
    history().undo();
    EXPECT_EQ(now(), before);
    disturb();
    EXPECT_EQ(now(), before);
    history().redo();
    EXPECT_EQ(now(), after);
    // The redo may have handed over its list anew, so the items are written into once more before
    // the last undo and redo.
    disturb();
    history().undo();
    EXPECT_EQ(now(), before);
    history().redo();
    EXPECT_EQ(now(), after);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKeepingAction, SnapshotTest,
    testing::Values(
        SnapshotCase{"RemoveSelection",
                     [](ActionWorld& w) -> SVXAction* {
                         select(*w.c, {0, 3});
                         return new SVXRemoveSelectionAction(*w.c);
                     }},
        SnapshotCase{"RemoveUnselected",
                     [](ActionWorld& w) -> SVXAction* {
                         select(*w.p, {2, 5, 6});
                         auto* a = new SVXRemoveSelectionAction(*w.p);
                         a->setReverseMode();
                         return a;
                     }},
        SnapshotCase{"AttributesSplit",
                     [](ActionWorld& w) -> SVXAction* {
                         select(*w.p, {1, 2, 8});
                         ModelItemProperties wide;
                         wide.setLineWidth(3);
                         auto* a = new SVXItemSelectionAttributesAction(*w.p);
                         a->setProperties(wide);
                         return a;
                     }},
        SnapshotCase{"ConversionToANewItem",
                     [](ActionWorld& w) -> SVXAction* {
                         select(*w.p, {0, 4});
                         auto* a = new SVXItemSelectionConversionAction(*w.p);
                         // The model is added right here, so it has no items yet and the converted
                         // points need a new one.
                         a->setModel(*w.addModel("R", Polypoint));
                         return a;
                     }},
        SnapshotCase{"ConversionIntoATarget",
                     [](ActionWorld& w) -> SVXAction* {
                         select(*w.p, {3, 7});
                         auto* a = new SVXItemSelectionConversionAction(*w.p);
                         a->setModel(*w.Q);
                         return a;
                     }},
        SnapshotCase{"ConversionOfAWholeSetIntoATarget",
                     [](ActionWorld& w) -> SVXAction* {
                         w.p->selection.set(true);
                         auto* a = new SVXItemSelectionConversionAction(*w.p);
                         a->setModel(*w.Q);
                         return a;
                     }},
        SnapshotCase{"AppendToAnEmptyItem",
                     [](ActionWorld& w) -> SVXAction* {
                         // The item starts without vertices, so undo has to give back an empty
                         // list, not remove the item.
                         ModelItem* empty = w.addItem(*w.P, 1, {});
                         auto* a = new SVXItemAppendPointsAction(*empty);
                         a->setVertices(pointList(walk(4, 200)));
                         return a;
                     }},
        SnapshotCase{"AppendToAnItem",
                     [](ActionWorld& w) -> SVXAction* {
                         auto* a = new SVXItemAppendPointsAction(*w.q);
                         a->setVertices(pointList(walk(3, 210)));
                         return a;
                     }},
        SnapshotCase{"VertexListChange",
                     [](ActionWorld& w) -> SVXAction* {
                         auto* a = new SVXItemVerticesChangeAction(*w.d);
                         // The new list is taken from another item of the document. The
                         // disturbance writes into both items, so sharing with either would show.
                         a->setVertices(w.c->getVertices());
                         return a;
                     }}),
    [](const testing::TestParamInfo<SnapshotCase>& info) { return std::string(info.param.name); });

// The item dialog's step on an item, undone and redone after the selection changed
// (a click on empty canvas, a click on one vertex), behind an older step.
struct DialogCase {
    const char* name;
    // 'p' picks one item of the world; any other character picks the other one.
    char item;
    std::vector<int> selected; // empty: the whole item
};

class DialogStepTest : public UndoExactnessTest, public testing::WithParamInterface<DialogCase>
{
};

TEST_P(DialogStepTest, UndoAndRedoWorkWhateverIsSelected)
{
    ModelItem& item = GetParam().item == 'p' ? *w.p : *w.c;
    const Content start = now();
    // The older step edits an item other than the one under test. Undoing it as well shows that
    // the history goes on past the dialog's step.
    record([&] {
        auto* a = new SVXMoveVertexAction(*w.d);
        a->setIndex(0);
        a->setPoint(pt(7, 7));
        return a;
    }());
    const Content moved = now();
    if (GetParam().selected.empty())
        item.selection.set(true);
    else
        select(item, GetParam().selected);
    ModelItemProperties wide;
    wide.setLineWidth(5);
    auto& action = record([&] {
        auto* a = new SVXItemSelectionAttributesAction(item);
        a->setProperties(wide);
        return a;
    }());
    const Content done = now();
    // Holds for a partial selection too: the item under test is itself the one that ends up with
    // the new properties.
    EXPECT_EQ(item.getProperties(), wide);

    // Each round goes from the finished state back to the start and forward again. The first round
    // clears the selection before each call, the second leaves vertex 0 selected.
    for (const std::vector<int>& clicked : {std::vector<int>{}, std::vector<int>{0}}) {
        select(item, clicked);
        history().undo();
        EXPECT_TRUE(action.reverted());
        EXPECT_EQ(now(), moved);
        // Selected again because the undo just made may have put back a selection of its own.
        select(item, clicked);
        history().undo();
        EXPECT_EQ(now(), start);
        // Redoes the older move; the dialog's own step follows with the second redo, after the
        // selection has been changed once more.
        history().redo();
        select(item, clicked);
        history().redo();
        EXPECT_FALSE(action.reverted());
        EXPECT_EQ(now(), done);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfItem, DialogStepTest,
                         testing::Values(DialogCase{"WholePointSet", 'p', {}},
                                         DialogCase{"PartOfAPointSet", 'p', {1, 2, 8}},
                                         DialogCase{"PartOfAContour", 'c', {2}}),
                         [](const testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

// A part that refuses leaves the composite, and the step, as they were.
TEST_F(UndoExactnessTest, ARefusedUndoLeavesTheStepDone)
{
    w.p->selection.set(true);
    ModelItemProperties wide;
    wide.setLineWidth(5);
    auto& action = record([&] {
        auto* a = new SVXItemSelectionAttributesAction(*w.p);
        a->setProperties(wide);
        return a;
    }());
    // A vertex added outside the history: the saved selection no longer fits and
    // the new one is not complete.
    w.p->appendVertex(pt(1, 1));
    // The refusal must come before anything is changed: the action still counts as applied, the
    // step can still be undone and not redone, and the new properties stay.
    EXPECT_THROW(history().undo(), ProgramError);
    EXPECT_FALSE(action.reverted());
    EXPECT_TRUE(history().isUndoable());
    EXPECT_FALSE(history().isRedoable());
    EXPECT_EQ(w.p->getProperties(), wide);
    // Removes the last vertex, the one appended above. The saved selection fits the item again, so
    // the same undo now goes through.
    w.p->removeVertex(w.p->getSize() - 1);
    history().undo();
    EXPECT_TRUE(action.reverted());
    // The item had no properties of its own before the step, so after the undo none may be
    // defined.
    EXPECT_FALSE(w.p->getProperties().definesAny());
}

// A failure inside a step takes back what the step had already done.
TEST_F(UndoExactnessTest, AStepIsUndoneWholeOrNotAtAll)
{
    const Content start = now();
    ModelItemProperties wide;
    wide.setLineWidth(5);
    // The two actions pushed before closeStep() form one step, so a single undo has to take back
    // both.
    history().openStep();
    auto* attributes = new SVXItemSelectionAttributesAction(*w.p);
    attributes->setProperties(wide);
    // The selection is set after the action is made but before it is applied, which is when it has
    // to be in place.
    w.p->selection.set(true);
    attributes->apply();
    history().push(attributes, false);
    auto* move = new SVXMoveVertexAction(*w.c);
    move->setIndex(1);
    move->setPoint(pt(60, 61));
    // Pushed with true because, unlike the action above, the move has not been applied by hand.
    history().push(move, true);
    history().closeStep();
    const Content done = now();
    w.p->appendVertex(pt(1, 1));
    // The extra vertex makes the attributes part refuse, as in the test before, while the move
    // could be taken back. After the throw the move must still be in effect.
    EXPECT_THROW(history().undo(), ProgramError);
    // Removed before comparing, because the snapshot of the finished step was taken without this
    // vertex.
    w.p->removeVertex(w.p->getSize() - 1);
    EXPECT_EQ(now(), done);
    EXPECT_FALSE(move->reverted());
    history().undo();
    EXPECT_EQ(now(), start);
}

// Slice steps, done, undone and redone, mark their stack modified, and only it.
TEST_F(UndoExactnessTest, SliceStepsMarkTheirStackModified)
{
    // Takes no part in the steps; it would show a flag set on the wrong stack.
    SVXStack other;
    ModelItem* added = nullptr;
    // Made outside the stack, so the insertion step has a slice to bring in.
    StackSlice* inserted = w.newSlice(*w.P, added);
    const struct {
        const char* name;
        StackSlice* slice;
        bool insertion;
        int position;
    } cases[] = {{"deletion", w.stack->getSlice(1), false, 1}, {"insertion", inserted, true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* action = new SVXSliceInsertionDeletionAction(*c.slice);
        if (c.insertion)
            action->setInsertionMode();
        else
            action->setDeletionMode();
        // Mode and position must be set before record(), which applies the action at once.
        action->setSlicePosition(c.position);
        w.stack->setModified(false);
        record(action);
        EXPECT_TRUE(w.stack->isModified());
        for (int k = 0; k < 2; ++k) {
            // Cleared before each undo and redo, so that every one of them has to set the flag
            // itself and cannot pass on the mark of the one before.
            w.stack->setModified(false);
            history().undo();
            EXPECT_TRUE(w.stack->isModified()) << "undo " << k;
            w.stack->setModified(false);
            history().redo();
            EXPECT_TRUE(w.stack->isModified()) << "redo " << k;
        }
        EXPECT_FALSE(other.isModified());
    }
}

} // namespace

}  // namespace svxundoexactness_test
