#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxitemappendpointsaction.h"
#include "gui/framework/svxitemselectionconversionaction.h"
#include "gui/framework/svxitemverticeschangeaction.h"
#include "gui/framework/svxmodeldeletionaction.h"
#include "gui/framework/svxmovevertexaction.h"
#include "gui/framework/svxsliceinsertiondeletionaction.h"
#include "stack/stack.h"
#include "tests/gui/framework/actionworld.h"
#include "tests/gui/qtprinters.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxhistoryforget_test {

namespace {

// The actions of one step, built and applied as a command does.
using Edit = std::function<std::vector<SVXAction*>(ActionWorld&)>;

SVXAction* moveFirstVertex(ModelItem& item)
{
    auto* a = new SVXMoveVertexAction(item);
    a->setIndex(0);
    a->setPoint(pt(1, 1));
    a->apply();
    return a;
}

SVXAction* append(ModelItem& item, int offset)
{
    auto* a = new SVXItemAppendPointsAction(item);
    a->setVertices(pointList(walk(2, offset)));
    a->apply();
    return a;
}

// Moves the item's first two vertices (a contour: the whole item) to the model.
SVXAction* convert(ModelItem& item, Model& model)
{
    select(item, {0, 1});
    auto* a = new SVXItemSelectionConversionAction(item);
    a->setModel(model);
    a->apply();
    return a;
}

SVXAction* deleteSlice(ActionWorld& w, int position)
{
    auto* a = new SVXSliceInsertionDeletionAction(*w.stack->getSlice(position));
    a->setDeletionMode();
    a->setSlicePosition(position);
    a->apply();
    return a;
}

const Edit moveC = [](ActionWorld& w) { return std::vector<SVXAction*>{moveFirstVertex(*w.c)}; };
const Edit moveD = [](ActionWorld& w) { return std::vector<SVXAction*>{moveFirstVertex(*w.d)}; };
const Edit moveP = [](ActionWorld& w) { return std::vector<SVXAction*>{moveFirstVertex(*w.p)}; };
const Edit moveQ = [](ActionWorld& w) { return std::vector<SVXAction*>{moveFirstVertex(*w.q)}; };
const Edit changeD = [](ActionWorld& w) {
    auto* a = new SVXItemVerticesChangeAction(*w.d);
    a->setVertices(pointList(walk(6, 40)));
    a->apply();
    return std::vector<SVXAction*>{a};
};
const Edit appendP = [](ActionWorld& w) { return std::vector<SVXAction*>{append(*w.p, 500)}; };
const Edit appendQ = [](ActionWorld& w) { return std::vector<SVXAction*>{append(*w.q, 600)}; };
// Two points of p join q, which holds exactly Q's item properties.
const Edit pToQ = [](ActionWorld& w) { return std::vector<SVXAction*>{convert(*w.p, *w.Q)}; };
const Edit cToP = [](ActionWorld& w) { return std::vector<SVXAction*>{convert(*w.c, *w.P)}; };
// Slice 1 holds d.
const Edit deleteS1 = [](ActionWorld& w) { return std::vector<SVXAction*>{deleteSlice(w, 1)}; };
const Edit deleteS2AndMoveP = [](ActionWorld& w) {
    return std::vector<SVXAction*>{deleteSlice(w, 2), moveFirstVertex(*w.p)};
};

struct Case {
    const char* name;
    std::vector<Edit> steps;
    int undos;       // undone before the deletion
    char deleted;    // 'C', 'P' or 'Q'
    std::vector<int> kept;
    // The dropped steps changed only the deleted model's items: every state that
    // undo and redo reach is the one recorded at that point, without that model.
    bool sameStates;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

Model* modelNamed(ActionWorld& w, char name) { return name == 'C' ? w.C : name == 'P' ? w.P : w.Q; }

// The state without the model and its items, and without the vertex selections,
// which the edits set outside the history before they run.
StackState without(StackState s, const Model* model)
{
    for (std::vector<ItemState>& items : s.sliceItems) {
        std::erase_if(items, [model](const ItemState& item) { return item.model == model; });
        for (ItemState& item : items) item.selection.clear();
    }
    for (std::size_t m = s.models.size(); m-- > 0;) {
        if (s.models[m] != model) continue;
        s.models.erase(s.models.begin() + static_cast<std::ptrdiff_t>(m));
        s.modelItems.erase(s.modelItems.begin() + static_cast<std::ptrdiff_t>(m));
    }
    return s;
}

// As the model dialog deletes a model: outside the history, after telling it.
void deleteModel(ActionWorld& w, Model* model)
{
    w.stack->history().forgetModels({model});
    for (int i = 0; i < model->getNumItems(); ++i) model->getItem(i)->detachFromSlice();
    w.stack->deleteModel(w.stack->findModel(model));
}

class ForgetModelTest : public testing::TestWithParam<Case>
{
};

} // namespace

TEST_P(ForgetModelTest, OnlyTheStepsReachedGoAndTheOthersUndoAndRedo)
{
    const Case& c = GetParam();
    ActionWorld w;
    SVXActionHistory& history = w.stack->history();
    std::vector<StackState> states{w.state()};
    for (const Edit& edit : c.steps) {
        const std::vector<SVXAction*> actions = edit(w);
        history.openStep();
        for (SVXAction* action : actions) history.push(action, false);
        history.closeStep();
        states.push_back(w.state());
    }
    for (int k = 0; k < c.undos; ++k) history.undo();
    Model* gone = modelNamed(w, c.deleted);
    const int done = static_cast<int>(c.steps.size()) - c.undos;
    std::vector<int> undoable, redoable;
    for (int i : c.kept) (i < done ? undoable : redoable).push_back(i);

    QSignalSpy changed(&history, &SVXActionHistory::changed);
    QSignalSpy undoEnabled(&history, &SVXActionHistory::undoEnabled);
    QSignalSpy redoEnabled(&history, &SVXActionHistory::redoEnabled);
    deleteModel(w, gone);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(undoEnabled.count(), 1);
    EXPECT_EQ(undoEnabled.front().front().toBool(), !undoable.empty());
    ASSERT_EQ(redoEnabled.count(), 1);
    EXPECT_EQ(redoEnabled.front().front().toBool(), !redoable.empty());
    EXPECT_EQ(w.stack->findModel(gone), -1);

    // Every step left is undone, redone and undone again, each landing where it did.
    std::vector<StackState> down{w.state()};
    for (std::size_t k = undoable.size(); k-- > 0;) {
        ASSERT_TRUE(history.isUndoable()) << "step " << undoable[k];
        history.undo();
        down.push_back(w.state());
        if (c.sameStates) {
            EXPECT_EQ(without(down.back(), gone), without(states[undoable[k]], gone)) << "undo " << undoable[k];
        }
    }
    EXPECT_FALSE(history.isUndoable());
    std::vector<StackState> up{w.state()};
    for (int i : c.kept) {
        ASSERT_TRUE(history.isRedoable()) << "step " << i;
        history.redo();
        up.push_back(w.state());
        if (c.sameStates) {
            EXPECT_EQ(without(up.back(), gone), without(states[i + 1], gone)) << "redo " << i;
        }
    }
    EXPECT_FALSE(history.isRedoable());
    for (std::size_t k = 0; k < down.size(); ++k) EXPECT_EQ(up[down.size() - 1 - k], down[k]) << k;
    for (std::size_t k = c.kept.size(); k-- > 0;) {
        history.undo();
        EXPECT_EQ(w.state(), up[k]) << "undo again " << c.kept[k];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ForgetModelTest,
    testing::Values(
        Case{"UnrelatedStepsStay", {moveC, moveP, changeD, appendP}, 0, 'P', {0, 2}, true},
        Case{"UnrelatedUndoneStepsStay", {moveC, moveP, changeD, appendP}, 2, 'P', {0, 2}, true},
        Case{"EverythingUndoneStays", {moveC, moveP, changeD, appendP}, 4, 'P', {0, 2}, true},
        // The conversion leaves its points in q: the older step on q cannot be undone
        // over them.
        Case{"OlderStepOnAnItemAConversionChangedGoes", {moveQ, pToQ, moveC}, 0, 'P', {2}, false},
        Case{"AppendedPointsAreNotTakenFromTheWrongEnd", {appendQ, pToQ}, 0, 'P', {}, false},
        Case{"TheDestinationGoesWithItsSteps", {moveQ, pToQ, moveC}, 0, 'Q', {2}, false},
        Case{"AConversionBetweenOtherModelsStays", {moveQ, pToQ, moveC}, 0, 'C', {0, 1}, true},
        // Newer steps on q were made with the conversion's points in it: they stay.
        Case{"NewerStepOnTheItemStays", {moveC, pToQ, moveQ}, 0, 'P', {0, 2}, false},
        // Undone, the conversion never comes back: what was done after it cannot be redone.
        Case{"LaterUndoneStepOnTheItemGoes", {moveC, pToQ, moveQ}, 3, 'P', {0}, true},
        Case{"AContourConvertedIntoTheModelGoesWithIt", {changeD, cToP, moveC}, 0, 'P', {0}, false},
        Case{"AContourConvertedOutOfTheModelStaysWhereItIs", {changeD, cToP, moveC}, 0, 'C', {2}, false},
        // The deleted slice comes back without the model's item.
        Case{"DeletedSliceComesBackWithoutTheModelsItems", {moveD, deleteS1, moveC}, 0, 'C', {1}, true},
        Case{"UndoneSliceDeletionStays", {moveD, deleteS1, moveC}, 3, 'C', {1}, true},
        // A step that moved slices and goes takes every step beyond it in the walk.
        Case{"StepsBeforeARemovedSliceStepGo", {moveQ, deleteS2AndMoveP, moveC}, 0, 'P', {2}, false},
        Case{"StepsAfterARemovedSliceStepGo", {moveQ, deleteS2AndMoveP, moveC}, 3, 'P', {0}, true}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ForgetModel, AModelNoStepReachesChangesNothingAndSaysNothing)
{
    ActionWorld w;
    SVXActionHistory& history = w.stack->history();
    for (const Edit& edit : {moveC, moveQ}) {
        const std::vector<SVXAction*> actions = edit(w);
        history.openStep();
        for (SVXAction* action : actions) history.push(action, false);
        history.closeStep();
    }
    history.undo();
    const StackState before = w.state();
    QSignalSpy changed(&history, &SVXActionHistory::changed);
    deleteModel(w, w.P);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(without(w.state(), w.P), without(before, w.P));
    EXPECT_EQ(history.getUndoDescription(false), QStringLiteral("Move item vertex"));
    EXPECT_EQ(history.getRedoDescription(false), QStringLiteral("Move item vertex"));
}

TEST(ForgetModel, AStepRemovingTheModelItselfGoesWhileUndone)
{
    // The model filter's removal of P, undone: P is in the stack again and the dialog
    // may delete it; the step that would take it out once more goes.
    ActionWorld w;
    SVXActionHistory& history = w.stack->history();
    auto* removal = new SVXModelDeletionAction(*w.stack, *w.P);
    removal->apply();
    history.openStep();
    history.push(removal, false);
    history.closeStep();
    history.openStep();
    history.push(moveFirstVertex(*w.c), false);
    history.closeStep();
    history.undo();
    history.undo();
    ASSERT_GE(w.stack->findModel(w.P), 0);
    deleteModel(w, w.P);
    ASSERT_TRUE(history.isRedoable());
    history.redo();
    EXPECT_FALSE(history.isRedoable());
    EXPECT_EQ(w.stack->getNumModels(), 2);
    EXPECT_EQ(w.c->getVertices().vertex(0), pt(1, 1));
}

} // namespace svxhistoryforget_test
