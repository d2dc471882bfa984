#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxmodellistwidget.h"
#include "gui/shell/svxmodelfilterdialog.h"
#include "tests/gui/framework/actionworld.h"
#include "tests/gui/framework/recordingclient.h"
#include "tests/gui/shell/modelfixture.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxmodelfilterdialog_test {

using namespace modeltest;

namespace {

// The stack's state with each slice's items in pointer order: an undone deletion
// puts the item back at the end of its slice.
StackState unordered(const Stack& stack)
{
    StackState state = snapshot(stack);
    for (auto& items : state.sliceItems)
        std::sort(items.begin(), items.end(), [](const ItemState& a, const ItemState& b) { return std::less<const ModelItem*>()(a.item, b.item); });
    return state;
}

// The square (10, 10)-(20, 20) as a closed contour.
const Points square{{10, 10}, {20, 10}, {20, 20}, {10, 20}};

// n points, the first inside inside the square (a vertex of it counts as inside),
// the others to the right of it.
Points mixed(int n, int inside)
{
    Points points;
    for (int k = 0; k < n; ++k) points.emplace_back(k < inside ? 10 + k : 30 + k, k < inside ? 10 + k % 10 : 15);
    return points;
}

// A stack of three slices: reference polygon model R with the square on slices 0
// and 1, nothing on slice 2.
class ModelFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stack = makeStack("S", 3);
        R = addModel(*stack, "R", Polygon);
        addItem(*stack, R, 0, square);
        addItem(*stack, R, 1, square);
        dialog = std::make_unique<SVXModelFilterDialog>();
    }
    void TearDown() override { dialog.reset(); }

    // Selects the reference and the models, chooses the mode and presses Apply.
    void apply(int mode, const QString& reference, const QStringList& models)
    {
        dialog->setStack(*stack);
        dialog->modeButton(mode).click();
        selectRows(dialog->referenceList(), {reference});
        selectRows(dialog->modelList(), models);
        ASSERT_TRUE(dialog->applyButton().isEnabled());
        QTest::mouseClick(&dialog->applyButton(), Qt::LeftButton);
    }

    std::unique_ptr<SVXStack> stack;
    Model* R = nullptr;
    std::unique_ptr<SVXModelFilterDialog> dialog;
};

} // namespace

TEST_F(ModelFilterTest, ListsAndTheApplyRule)
{
    Model* P = addModel(*stack, "P", Polypoint);
    addModel(*stack, "L", Polyline);
    addModel(*stack, "Q", Polygon);
    addItem(*stack, P, 0, {{12, 12}});
    dialog->setStack(*stack);
    EXPECT_EQ(dialog->windowTitle(), "Filtering models");
    EXPECT_EQ(rows(dialog->referenceList()), QStringList({"Q", "R"}));
    EXPECT_EQ(rows(dialog->modelList()), QStringList({"L", "P", "Q", "R"}));
    EXPECT_EQ(dialog->referenceList().selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(dialog->modelList().selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(dialog->modeButton(0).isChecked());
    EXPECT_FALSE(dialog->applyButton().isEnabled());
    selectRows(dialog->modelList(), {"P"});
    EXPECT_FALSE(dialog->applyButton().isEnabled());
    selectRows(dialog->referenceList(), {"R"});
    EXPECT_TRUE(dialog->applyButton().isEnabled());
    dialog->modelList().clearSelection();
    EXPECT_FALSE(dialog->applyButton().isEnabled());
    windowtest::screenshot(*dialog, "model-filter-dialog");
}

TEST_F(ModelFilterTest, WithoutPolygonModelsNothingCanBeApplied)
{
    auto points = makeStack("T", 1);
    addModel(*points, "P", Polypoint);
    addModel(*points, "L", Polyline);
    dialog->setStack(*points);
    EXPECT_EQ(dialog->referenceList().count(), 0);
    selectRows(dialog->modelList(), {"P", "L"});
    EXPECT_FALSE(dialog->applyButton().isEnabled());
}

TEST_F(ModelFilterTest, ModeZeroDeletesModelsThatMissTheReferenceInOneUndoStep)
{
    Model* inside = addModel(*stack, "In", Polypoint);
    addItem(*stack, inside, 0, {{40, 40}, {15, 15}});
    // Inside the square, but on the slice where the reference has no contour.
    Model* elsewhere = addModel(*stack, "Elsewhere", Polypoint);
    addItem(*stack, elsewhere, 2, {{15, 15}});
    Model* outside = addModel(*stack, "Out", Polyline);
    addItem(*stack, outside, 1, {{30, 30}, {40, 40}});
    const StackState before = snapshot(*stack);

    apply(0, "R", {"R", "In", "Elsewhere", "Out"});
    EXPECT_NE(stack->findModel(R), -1);
    EXPECT_NE(stack->findModel(inside), -1);
    EXPECT_EQ(stack->findModel(elsewhere), -1);
    EXPECT_EQ(stack->findModel(outside), -1);
    EXPECT_EQ(rows(dialog->modelList()), QStringList({"In", "R"}));
    EXPECT_FALSE(dialog->applyButton().isEnabled());
    EXPECT_TRUE(dialog->modeButton(0).isChecked());

    ASSERT_TRUE(stack->history().isUndoable());
    stack->history().undo();
    EXPECT_FALSE(stack->history().isUndoable());
    const StackState after = snapshot(*stack);
    // Undone deletions put the models back at the end of the list.
    EXPECT_EQ(after.slices, before.slices);
    EXPECT_EQ(after.sliceItems.size(), before.sliceItems.size());
    EXPECT_EQ(stack->getNumModels(), 4);
    EXPECT_EQ(stack->getSlice(2)->getNumItems(), 1);
}

TEST_F(ModelFilterTest, ModeOneRemovesWhatLiesOutsideTheReferenceContours)
{
    // Per item: model geometry, slice, vertices; then the vertices expected to
    // remain, none meaning the item is deleted whole.
    struct Case {
        const char* name;
        MPrimitive geometry;
        int slice;
        Points points;
        std::optional<Points> kept;
    };
    const std::vector<Case> cases{
        {"polygon 8 of 10 outside", Polygon, 0, mixed(10, 2), std::nullopt},
        {"polygon 7 of 10 outside", Polygon, 0, mixed(10, 3), Points{{10, 10}, {11, 11}, {12, 12}}},
        {"polyline 4 of 5 outside", Polyline, 1, mixed(5, 1), std::nullopt},
        {"polyline 3 of 5 outside", Polyline, 1, mixed(5, 2), Points{{10, 10}, {11, 11}}},
        {"points all but one outside", Polypoint, 0, mixed(6, 1), Points{{10, 10}}},
        {"points wholly inside", Polypoint, 1, {{12, 12}, {20, 20}, {15, 11}}, Points{{12, 12}, {20, 20}, {15, 11}}},
        {"points wholly outside", Polypoint, 1, {{0, 0}, {21, 15}}, std::nullopt},
        {"slice without reference", Polypoint, 2, {{12, 12}, {15, 15}}, std::nullopt},
        {"polygon on slice without reference", Polygon, 2, square, std::nullopt},
    };
    std::vector<ModelItem*> items;
    QStringList names;
    for (const Case& c : cases) {
        Model* model = addModel(*stack, c.name, c.geometry);
        items.push_back(addItem(*stack, model, c.slice, c.points));
        names << c.name;
    }
    const StackState before = unordered(*stack);
    const std::size_t sizeBefore = stack->getSlice(0)->getNumItems() + stack->getSlice(1)->getNumItems() +
                                   stack->getSlice(2)->getNumItems();
    ASSERT_EQ(sizeBefore, cases.size() + 2);

    std::vector<Delivery> log;
    RecordingClient client("c", log);
    apply(1, "R", names);
    ASSERT_FALSE(log.empty());
    for (const Delivery& d : log) {
        if (d.handler != "atEventBatchEnd") {
            EXPECT_TRUE(d.batchOpen) << d.handler;
        }
    }
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const Delivery& d) { return d.handler == "atEventBatchEnd"; }),
              1);
    EXPECT_EQ(log.back().handler, "atEventBatchEnd");
    EXPECT_FALSE(SVXEventClient::eventBatchEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        const StackSlice& slice = *stack->getSlice(c.slice);
        bool listed = false;
        for (int i = 0; i < slice.getNumItems(); ++i) listed = listed || slice.getItem(i) == items[k];
        EXPECT_EQ(listed, c.kept.has_value()) << c.name;
        if (listed) {
            EXPECT_EQ(itemPoints(*items[k]), *c.kept) << c.name;
        }
    }
    // The reference stays whole.
    EXPECT_EQ(R->getNumItems(), 2);

    // One undo puts everything back as it was.
    stack->history().undo();
    EXPECT_FALSE(stack->history().isUndoable());
    EXPECT_EQ(unordered(*stack), before);
}

TEST_F(ModelFilterTest, AnApplicationThatChangesNothingLeavesNoStep)
{
    Model* P = addModel(*stack, "P", Polypoint);
    addItem(*stack, P, 0, {{12, 12}});
    for (int mode : {0, 1}) {
        apply(mode, "R", {"P", "R"});
        EXPECT_FALSE(stack->history().isUndoable()) << mode;
        EXPECT_EQ(P->getNumItems(), 1);
    }
    // The mode chosen last persists between applications.
    EXPECT_TRUE(dialog->modeButton(1).isChecked());
}

TEST_F(ModelFilterTest, EachRowOfADoubledNameFiltersItsOwnModel)
{
    // Two point models named P, the first inside the square, the second outside;
    // two polygon references named Q, the first with no contour, the second the square.
    Model* inside = addModel(*stack, "P", Polypoint);
    addItem(*stack, inside, 0, {{12, 12}});
    Model* outside = addModel(*stack, "P", Polypoint);
    addItem(*stack, outside, 0, {{40, 40}});
    addModel(*stack, "Q", Polygon);
    Model* square2 = addModel(*stack, "Q", Polygon);
    addItem(*stack, square2, 0, square);
    dialog->setStack(*stack);
    EXPECT_EQ(rows(dialog->referenceList()), QStringList({"Q", "Q (2)", "R"}));
    EXPECT_EQ(rows(dialog->modelList()), QStringList({"P", "P (2)", "Q", "Q (2)", "R"}));

    // Against the second Q, only the second P misses.
    apply(0, "Q (2)", {"P", "P (2)"});
    EXPECT_NE(stack->findModel(inside), -1);
    EXPECT_EQ(stack->findModel(outside), -1);
    EXPECT_EQ(rows(dialog->modelList()), QStringList({"P", "Q", "Q (2)", "R"}));
    // Points outside the first Q, which has no contour, all go.
    apply(1, "Q", {"P"});
    EXPECT_EQ(inside->getNumItems(), 0);
}

TEST_F(ModelFilterTest, TheGeometryIsRestoredFromTheSettings)
{
    QSettings().remove("modelFilterDialog/geometry");
    dialog->show();
    dialog->setGeometry(40, 60, 420, 330);
    QApplication::processEvents();
    const QRect shown = dialog->geometry();
    dialog.reset();
    EXPECT_TRUE(QSettings().contains("modelFilterDialog/geometry"));
    SVXModelFilterDialog again;
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(again.size(), shown.size());
}

}  // namespace svxmodelfilterdialog_test
