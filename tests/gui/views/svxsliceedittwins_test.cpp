#include <gtest/gtest.h>

#include <QtGui/QAction>

#include "stack/stack.h"
#include "tests/gui/views/sliceeditfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxsliceedittwins_test {

namespace {

using namespace sliceedit;
using stackfixture::addItem;
using stackfixture::addModel;

using TwinsTest = SliceEditTest;

QStringList texts(const QMenu& menu)
{
    QStringList t;
    for (const QAction* a : menu.actions()) t << a->text();
    return t;
}

// Two models of one name: the menus tell them apart, and the one chosen is the one
// drawn into, selected and converted to.
TEST_F(TwinsTest, TheChosenTwinIsTheOneDrawnIntoSelectedAndConvertedTo)
{
    StackSlice* slice = addSlice(200, 200);
    Model* first = addModel(*stack, "C", Polygon);
    Model* second = addModel(*stack, "C", Polygon);
    ModelItem* old = addItem(first, slice, {{150, 150}, {190, 150}, {190, 190}});
    open();
    show(*slice);
    zoom(1.0f);

    fillContextMenu();
    EXPECT_EQ(texts(mediator().manualMenu()), (QStringList{"C", "C (2)"}));
    windowtest::screenshot(mediator().manualMenu(), QStringLiteral("views-slice-edit-twins-menu"));
    choose(mediator().manualMenu(), QStringLiteral("C (2)"));
    ASSERT_TRUE(creation().isActive());
    for (auto [x, y] : Points{{20, 20}, {20, 80}, {80, 80}}) click(at(x, y));
    doubleClick(at(80, 20));
    ASSERT_FALSE(creation().isActive());
    EXPECT_EQ(first->getNumItems(), 1);
    ASSERT_EQ(second->getNumItems(), 1);
    const ModelItem* drawn = second->getItem(0);

    // Select > C selects the first twin's item only.
    fillContextMenu();
    EXPECT_EQ(texts(mediator().selectMenu()), (QStringList{"C", "C (2)"}));
    choose(mediator().selectMenu(), QStringLiteral("C"));
    EXPECT_EQ(old->selection.getSize(), 3);
    EXPECT_EQ(drawn->selection.getSize(), 0);

    // Convert > C (2) moves it into the second twin.
    announce(*slice);
    fillContextMenu();
    choose(mediator().convertMenu(), QStringLiteral("C (2)"));
    EXPECT_EQ(first->getNumItems(), 0);
    EXPECT_EQ(second->getNumItems(), 2);
}

} // namespace

} // namespace svxsliceedittwins_test
