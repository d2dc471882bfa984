/*
 * Drives two list widgets the way a user and a program would, and compares what they show, what
 * they hold as selected and when they signal. The fixtures own the stacks and models while the
 * widgets work on references and pointers to them, so a row can be checked by object identity as
 * well as by text. Rows are read back through texts() and clicked through clickRow(), which needs
 * a widget already on screen. A QSignalSpy made or emptied before the calls that must be silent
 * tells the user's selection from the program's.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QListWidget>

#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxmodellistwidget.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackevent.h"
#include "gui/framework/svxstacklistwidget.h"
#include "stack/model.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxlistwidgets_test {

namespace {

QStringList texts(const QListWidget& list)
{
    QStringList out;
    for (int r = 0; r < list.count(); ++r) out << list.item(r)->text();
    return out;
}

// Clicks the row as the user does, with the modifiers given.
void clickRow(QListWidget& list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
    // list, whose origin can differ by its frame. The row must exist and lie in the visible area,
    // or the click misses it.
    const QRect rect = list.visualItemRect(list.item(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, rect.center());
}

struct StackList : testing::Test {
    // Held through pointers so that a reference from newStack stays valid when the vector grows.
    // The fixture outlives the locals of a test body, so the widgets are gone before the stacks.
    std::vector<std::unique_ptr<SVXStack>> stacks;

    SVXStack& newStack(const std::string& name)
    {
        stacks.push_back(std::make_unique<SVXStack>());
        stacks.back()->setName(name);
        return *stacks.back();
    }
    static void show(QWidget& widget)
    {
        widget.resize(240, 200);
        widget.show();
        // A failure here leaves this function but not the calling test, which runs on with the
        // failure recorded.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }
};

} // namespace

TEST_F(StackList, LabelCountsTheRowsAndEachRowKeepsItsStack)
{
    SVXStackListWidget widget(nullptr);
    EXPECT_EQ(widget.label().text(), "Stacks [0]");
    EXPECT_EQ(widget.label().textFormat(), Qt::PlainText);
    SVXStack& a = newStack("alpha");
    SVXStack& b = newStack("<b>beta</b>");
    SVXStack& c = newStack("gamma");
    for (SVXStack* s : {&a, &b, &c}) widget.addStack(*s);
    EXPECT_EQ(widget.label().text(), "Stacks [3]");
    EXPECT_EQ(texts(widget.list()), QStringList({"alpha", "<b>beta</b>", "gamma"}));
    // The row carries the stack's pointer as user data, so identity does not depend on the text.
    EXPECT_EQ(widget.list().item(1)->data(Qt::UserRole).value<SVXStack*>(), &b);
    show(widget);
    // The label over the list, nothing between them or around them.
    EXPECT_EQ(widget.layout()->spacing(), 0);
    EXPECT_EQ(widget.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(widget.label().y(), 0);
    // QRect::bottom() is top + height - 1, the last pixel row of the label, so a list placed
    // directly below starts at bottom + 1.
    EXPECT_EQ(widget.list().y(), widget.label().geometry().bottom() + 1);
    EXPECT_EQ(widget.list().selectionMode(), QAbstractItemView::SingleSelection);
    windowtest::screenshot(widget, QStringLiteral("stack-list-widget"));

    widget.removeStack(b);
    EXPECT_EQ(widget.label().text(), "Stacks [2]");
    EXPECT_EQ(texts(widget.list()), QStringList({"alpha", "gamma"}));
    // A stack without a row changes nothing.
    widget.removeStack(b);
    EXPECT_EQ(widget.list().count(), 2);
}

TEST_F(StackList, ANewNameReachesEveryWidgetShowingTheStack)
{
    SVXStackListWidget browser(nullptr), transfer(nullptr);
    SVXStack& a = newStack("a");
    SVXStack& b = newStack("b");
    for (SVXStackListWidget* w : {&browser, &transfer}) {
        w->addStack(a);
        w->addStack(b);
    }
    b.setName("renamed");
    // The event goes out after the name is set, so a receiver that reads the name from the stack
    // gets the new one. One notification has to serve both widgets, and the row of the other stack
    // stays as it was.
    SVXStackNameEvent event(b);
    SVXEventServer::notifyEvent(event);
    for (SVXStackListWidget* w : {&browser, &transfer}) EXPECT_EQ(texts(w->list()), QStringList({"a", "renamed"}));
}

TEST_F(StackList, OnlyTheUsersSelectionEmitsTheSignal)
{
    SVXStackListWidget widget(nullptr);
    SVXStack& a = newStack("a");
    SVXStack& b = newStack("b");
    SVXStack& c = newStack("c");
    for (SVXStack* s : {&a, &b, &c}) widget.addStack(*s);
    show(widget);
    QSignalSpy spy(&widget, &SVXStackListWidget::selectionChanged);

    // Selecting and clearing from the program changes what selectedStacks() returns but leaves the
    // spy at 0.
    widget.setSelectedStack(b);
    EXPECT_EQ(widget.selectedStacks(), std::vector<SVXStack*>({&b}));
    widget.clearSelected();
    EXPECT_TRUE(widget.selectedStacks().empty());
    EXPECT_EQ(spy.count(), 0);

    clickRow(widget.list(), 2);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(widget.selectedStacks(), std::vector<SVXStack*>({&c}));

    // With several rows allowed, setSelectedStack still leaves only its own.
    widget.setSelectionMode(QAbstractItemView::MultiSelection);
    // In MultiSelection a plain click toggles its row, so a joins c, which is still selected from
    // the click on row 2.
    clickRow(widget.list(), 0);
    EXPECT_EQ(widget.selectedStacks().size(), 2u);
    spy.clear();
    // Since a is already selected, the call has to drop c to meet its rule, and it does so without
    // a signal.
    widget.setSelectedStack(a);
    EXPECT_EQ(widget.selectedStacks(), std::vector<SVXStack*>({&a}));
    EXPECT_EQ(spy.count(), 0);
}

namespace {

struct ModelList : testing::Test {
    // Kept in creation order over several calls of models(), so owned[i] is the model of the i-th
    // name asked for in the test. Models stay alive until the test ends, even after their rows are
    // removed.
    std::vector<std::unique_ptr<Model>> owned;
    std::vector<const Model*> models(const std::vector<std::string>& names)
    {
        std::vector<const Model*> out;
        for (const std::string& name : names) {
            owned.push_back(std::make_unique<Model>());
            owned.back()->setName(name);
            out.push_back(owned.back().get());
        }
        return out;
    }
};

} // namespace

TEST_F(ModelList, RowsAreSortedNamesAndTheUserSelectsSeveral)
{
    SVXModelListWidget list(nullptr);
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::ExtendedSelection);
    list.addModels(models({"b", "a"}));
    EXPECT_EQ(texts(list), QStringList({"a", "b"}));
    list.addModels(models({"e", "c", "d"}));
    EXPECT_EQ(texts(list), QStringList({"a", "b", "c", "d", "e"}));
    // The names came as b, a, so a is owned[1] although it sorts into row 0.
    EXPECT_EQ(SVXModelListWidget::modelOf(*list.item(0)), owned[1].get());
    list.resize(200, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    QSignalSpy spy(&list, &QListWidget::itemSelectionChanged);
    // The first click selects b and sets the anchor, and the Shift click extends from there to b,
    // c, d. The Control clicks then add a and take c away, which leaves a, b, d after four signals
    // for four clicks.
    clickRow(list, 1);
    clickRow(list, 3, Qt::ShiftModifier);
    EXPECT_EQ(list.selectedItems().size(), 3);
    clickRow(list, 0, Qt::ControlModifier);
    clickRow(list, 2, Qt::ControlModifier);
    QStringList selected = list.selectedModels();
    // Sorted first, because the order in which the selected rows are returned is not what is
    // tested.
    selected.sort();
    EXPECT_EQ(selected, QStringList({"a", "b", "d"}));
    EXPECT_EQ(spy.count(), 4);
    windowtest::screenshot(list, QStringLiteral("model-list-widget"));

    // A plain click keeps only its row.
    clickRow(list, 4);
    EXPECT_EQ(list.selectedModels(), QStringList({"e"}));
}

TEST_F(ModelList, RemovalsAndDeselectionEmitNothing)
{
    SVXModelListWidget list(nullptr);
    list.addModels(models({"m1", "m2", "m3", "m4"}));
    QSignalSpy spy(&list, &QListWidget::itemSelectionChanged);

    // With no row selected this is a no-op.
    list.removeSelectedModels();
    EXPECT_EQ(texts(list), QStringList({"m1", "m2", "m3", "m4"}));

    list.item(1)->setSelected(true);
    list.item(3)->setSelected(true);
    // Selecting rows in code makes QListWidget emit as well, so those signals are dropped before
    // the call under test.
    spy.clear();
    list.removeSelectedModels();
    EXPECT_EQ(texts(list), QStringList({"m1", "m3"}));
    EXPECT_TRUE(list.selectedModels().isEmpty());
    EXPECT_EQ(spy.count(), 0);

    list.item(0)->setSelected(true);
    list.item(1)->setSelected(true);
    spy.clear();
    list.clearSelected();
    EXPECT_TRUE(list.selectedItems().isEmpty());
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(spy.count(), 0);

    // A selected row is needed here: removing it changes the selection, which is what could raise
    // a signal.
    list.item(0)->setSelected(true);
    spy.clear();
    list.removeModels();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(spy.count(), 0);
}

// Models that share a name each keep their own row, numbered from 2 in the order
// they were added, past any number that a model's own name takes.
TEST_F(ModelList, EachRowStandsForItsOwnModelWhateverTheNames)
{
    struct Case {
        std::vector<std::string> names;
        QStringList texts; // of the models in the order given
    };
    // In the fourth case the second C cannot become C (2), because the third model has that name
    // itself, so it takes C (3). In the third case the same holds for the last C.
    const Case cases[] = {
        {{"C", "C"}, {"C", "C (2)"}},
        {{"C", "C", "C"}, {"C", "C (2)", "C (3)"}},
        {{"C", "C (2)", "C"}, {"C", "C (2)", "C (3)"}},
        {{"C", "C", "C (2)"}, {"C", "C (3)", "C (2)"}},
        {{"b", "a", "b"}, {"b", "a", "b (2)"}},
    };
    for (const Case& c : cases) {
        SVXModelListWidget list(nullptr);
        const std::vector<const Model*> given = models(c.names);
        list.addModels(given);
        ASSERT_EQ(list.count(), static_cast<int>(given.size()));
        for (std::size_t m = 0; m < given.size(); ++m) {
            // Exactly one match shows that the text is unique in the list, and modelOf then ties
            // that row to the model at the same place in the input.
            const QList<QListWidgetItem*> found = list.findItems(c.texts[static_cast<int>(m)], Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << c.texts[static_cast<int>(m)].toStdString();
            EXPECT_EQ(SVXModelListWidget::modelOf(*found.front()), given[m]) << c.texts[static_cast<int>(m)].toStdString();
        }
        QStringList sorted = c.texts;
        sorted.sort();
        EXPECT_EQ(texts(list), sorted);
    }
}

TEST_F(ModelList, TwinsAreRenumberedWhenOneLeavesOrIsRenamed)
{
    SVXModelListWidget list(nullptr);
    const std::vector<const Model*> twins = models({"C", "C", "C"});
    list.addModels(twins);
    QSignalSpy spy(&list, &QListWidget::itemSelectionChanged);

    // The second row of the name chosen alone: its own model, not the first C.
    list.findItems("C (2)", Qt::MatchExactly).front()->setSelected(true);
    list.findItems("C (3)", Qt::MatchExactly).front()->setSelected(true);
    std::vector<const Model*> selected = list.selectedModelObjects();
    // Both sides are sorted by pointer, so the comparison does not depend on the order of the
    // selection.
    std::sort(selected.begin(), selected.end());
    std::vector<const Model*> expected = {twins[1], twins[2]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(selected, expected);
    list.clearSelected();

    spy.clear();
    // With twins[0] gone the numbers close up: twins[1] becomes plain C and twins[2] becomes C
    // (2).
    list.removeModel(twins[0]);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(texts(list), QStringList({"C", "C (2)"}));
    EXPECT_EQ(SVXModelListWidget::modelOf(*list.item(0)), twins[1]);
    EXPECT_EQ(SVXModelListWidget::modelOf(*list.item(1)), twins[2]);

    // owned[1] is the same object as twins[1], reached here without const. After the rename
    // twins[2] is the sole C and loses its number, while D sorts behind it.
    owned[1]->setName("D");
    list.updateNames();
    EXPECT_EQ(texts(list), QStringList({"C", "D"}));
    EXPECT_EQ(SVXModelListWidget::modelOf(*list.item(0)), twins[2]);

    list.item(1)->setSelected(true);
    list.removeSelectedModels();
    EXPECT_EQ(texts(list), QStringList({"C"}));
    // twins[1] was row D and has just been removed, so this second removal finds no row and
    // changes nothing.
    list.removeModel(twins[1]);
    EXPECT_EQ(list.count(), 1);
}

}  // namespace svxlistwidgets_test
