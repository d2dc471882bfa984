/*
 * These tests drive slice editing through simulated mouse input on the canvas and through the
 * mediator's actions and menus, then read the result from the selection, geometry and undo history
 * of the model items. Most of them build a stack of slices, models and items first, then open the
 * widget and show a slice, because the actions work on the slice being shown. Tests that set a
 * selection directly on an item announce it before triggering an action, since the enabled state
 * follows selection events. A listener counts those events, so the tests fix how often a change is
 * announced as well as what it does. Modal dialogs and popups are answered by handlers armed
 * before the call that opens them.
 */
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>

#include "gui/framework/svxeventclient.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxmenu.h"
#include "gui/framework/svxsliceevent.h"
#include "stack/stacksliceselectioninfo.h"
#include "tests/gui/views/sliceeditfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxsliceeditselection_test {

namespace {

using namespace sliceedit;
using stackfixture::addItem;
using stackfixture::addModel;

// Counts the slice item selection events and keeps the last one's summary.
class SelectionListener : public SVXEventClient
{
public:
    // No registration call is made anywhere: a listener counts from its construction, so tests
    // create it after the setup whose events they do not want. `info` is held by value, so the
    // last summary can still be read once the event object is gone.
    void sliceItemSelectionEvent(SVXSliceItemSelectionEvent& event) override
    {
        ++count;
        sender = event.getSender();
        info = event.getSelectionInfo();
    }
    int count = 0;
    SVXEventClient* sender = nullptr;
    StackSliceSelectionInfo info;
};

// Counts selected vertices, not items: a fully selected triangle gives 3, and a fully selected
// two-point line gives 2.
int selected(const ModelItem& item) { return item.selection.getSize(); }

TEST_F(SliceEditTest, ClickToleranceFollowsTheZoom)
{
    StackSlice* slice = addSlice(200, 200);
    Model* lines = addModel(*stack, "lines", Polyline);
    // Both coordinates of the click column and the line, 48, are multiples of 4, so the line can
    // be hit exactly at zoom 0.25, where only every fourth image pixel is reachable. All clicks
    // fall between the end points 20 and 80, so the distance is purely vertical.
    ModelItem* line = addItem(lines, slice, {{20, 48}, {80, 48}});
    open(QSize(400, 400));
    show(*slice);
    // Tolerance 10 + floor(1 / z): 11 at zoom 1, 10 at zoom 4, 14 at zoom 0.25 (where
    // the canvas reaches every fourth image pixel).
    const struct {
        // `hit` and `miss` are vertical distances in image pixels. At zoom 0.25 the tolerance of
        // 14 cannot be bracketed tightly, because clicks land on multiples of 4: 48 + 12 = 60 is
        // inside and 48 + 16 = 64 is the next reachable row outside.
        float zoom;
        int hit;
        int miss;
    } cases[] = {{1.0f, 11, 12}, {4.0f, 10, 11}, {0.25f, 12, 16}};
    for (const auto& c : cases) {
        zoom(c.zoom);
        // The miss comes first, while nothing is selected, and each round ends with the selection
        // cleared. A later zoom therefore cannot pass on a selection left over from an earlier
        // one.
        click(at(48, 48 + c.miss));
        EXPECT_EQ(selected(*line), 0) << c.zoom;
        click(at(48, 48 + c.hit));
        EXPECT_EQ(selected(*line), 2) << c.zoom;
        // Clicking it again clears it.
        click(at(48, 48 + c.hit));
        EXPECT_EQ(selected(*line), 0) << c.zoom;
    }
    // The preference enters the tolerance.
    zoom(1.0f);
    // With the preference at 3 and zoom 1 the tolerance is 3 + 1 = 4: row 53 is 5 away from the
    // line and misses, row 52 is 4 away and hits, so the limit itself counts as inside.
    SVXPreferences::setClickTolerance(3);
    click(at(48, 53));
    EXPECT_EQ(selected(*line), 0);
    click(at(48, 52));
    EXPECT_EQ(selected(*line), 2);
    // Selecting is not an editing step: after all these clicks the history must still be empty.
    EXPECT_FALSE(history().isUndoable());
}

TEST_F(SliceEditTest, ShiftKeepsOtherSelectionsAndPointsToggle)
{
    StackSlice* slice = addSlice(200, 200);
    Model* contours = addModel(*stack, "contours", Polygon);
    Model* points = addModel(*stack, "points", Polypoint);
    ModelItem* a = addItem(contours, slice, {{10, 10}, {40, 10}, {40, 40}, {10, 40}});
    ModelItem* b = addItem(contours, slice, {{100, 10}, {140, 10}, {140, 40}, {100, 40}});
    ModelItem* p = addItem(points, slice, {{50, 150}, {80, 150}, {110, 150}});
    open();
    show(*slice);
    SelectionListener listener;
    // The click is 2 pixels below the top side of `a` and far from its vertices. For a contour,
    // being near an edge is enough, and all 4 vertices become selected.
    click(at(25, 12));
    EXPECT_EQ(selected(*a), 4);
    // Without Shift the other contour is cleared by the same click; with Shift it stays.
    click(at(120, 12));
    EXPECT_EQ(selected(*a), 0);
    EXPECT_EQ(selected(*b), 4);
    click(at(25, 12), Qt::ShiftModifier);
    EXPECT_EQ(selected(*a), 4);
    EXPECT_EQ(selected(*b), 4);
    // The sender must be the selection object itself, which lets a client tell these events from
    // those raised elsewhere.
    EXPECT_EQ(listener.sender, &selection());
    EXPECT_TRUE(listener.info.multipleSelection());

    // Points: the nearest one only, exclusive without Shift, accumulating with it.
    click(at(53, 152));
    // The contours selected before are cleared by a plain click on a point, so exclusivity holds
    // across models and not just within the point set.
    EXPECT_EQ(selected(*a), 0);
    EXPECT_EQ(selected(*b), 0);
    EXPECT_TRUE(p->selection.isSelected(0));
    EXPECT_EQ(selected(*p), 1);
    // Position 84 is 4 away from the point at 80 and 26 from the one at 110, so index 1 is added
    // to index 0. The next Shift click, 2 away from the point at 50, takes index 0 out again.
    click(at(84, 150), Qt::ShiftModifier);
    EXPECT_EQ(selected(*p), 2);
    click(at(52, 150), Qt::ShiftModifier);
    EXPECT_FALSE(p->selection.isSelected(0));
    EXPECT_TRUE(p->selection.isSelected(1));
    // Without Shift, a click 4 away from the point at 110 clears index 1 and leaves index 2 alone.
    click(at(106, 150));
    EXPECT_EQ(selected(*p), 1);
    EXPECT_TRUE(p->selection.isSelected(2));

    // A click exactly on a point toggles it at the press and again at the release.
    const int before = listener.count;
    // The two toggles cancel out: index 0 ends unselected as before, and index 2 is kept by Shift.
    // Only the two extra events show that anything happened.
    click(at(50, 150), Qt::ShiftModifier);
    EXPECT_FALSE(p->selection.isSelected(0));
    EXPECT_TRUE(p->selection.isSelected(2));
    EXPECT_EQ(listener.count, before + 2);

    // Outside the image nothing is selected and no box starts.
    zoom(0.5f);
    const int outside = listener.count;
    // This is a raw canvas position, not one passed through `at`. At zoom 0.5 the 200 pixel image
    // covers 100 canvas pixels, so 150 lies beyond its edge. The selection of one point survives,
    // so such a click does not clear either.
    click(QPoint(150, 150));
    EXPECT_EQ(listener.count, outside);
    EXPECT_EQ(selected(*p), 1);
    EXPECT_FALSE(history().isUndoable());
}

TEST_F(SliceEditTest, BoxesToggleTheVerticesInside)
{
    StackSlice* slice = addSlice(200, 200);
    Model* contours = addModel(*stack, "contours", Polygon);
    ModelItem* a = addItem(contours, slice, {{10, 10}, {40, 10}, {40, 40}, {10, 40}});
    ModelItem* b = addItem(contours, slice, {{100, 100}, {140, 100}, {140, 140}, {100, 140}});
    open();
    show(*slice);
    // One vertex of `b` is selected beforehand so that the clearing done by the press can be told
    // apart from the selecting done by the release.
    b->selection.set(true, 0, false);
    // From far from every item: the press clears, the release selects what the box holds.
    press(at(150, 5));
    EXPECT_EQ(selected(*b), 0);
    // The drag runs to the left and downwards, so the box has to cope with corners in any order.
    // It ends up spanning x 30 to 150 and y 5 to 50, which holds (40, 10) and (40, 40), indices 1
    // and 2 of `a`, but not its two vertices at x 10.
    move(at(100, 20));
    move(at(30, 50));
    const QImage shot = windowtest::screenshot(host->window, QStringLiteral("views-slice-edit-box"));
    release(at(30, 50));
    EXPECT_EQ(selected(*a), 2);
    EXPECT_TRUE(a->selection.isSelected(1));
    EXPECT_TRUE(a->selection.isSelected(2));
    windowtest::screenshot(host->window, QStringLiteral("views-slice-edit-selection"));
    // With Shift the same box toggles the same vertices back.
    press(at(150, 5), Qt::ShiftModifier);
    move(at(30, 50));
    release(at(30, 50));
    // Zero also proves that the Shift press cleared nothing: had it done so, the release would
    // have selected the two vertices afresh and left 2.
    EXPECT_EQ(selected(*a), 0);
}

TEST_F(SliceEditTest, SelectAllByModelAndCancelAnnounce)
{
    StackSlice* slice = addSlice(200, 200);
    StackSlice* empty = addSlice(200, 200);
    Model* contours = addModel(*stack, "contours", Polygon);
    Model* others = addModel(*stack, "others", Polygon);
    const Model* nothing = addModel(*stack, "nothing", Polygon);
    ModelItem* a = addItem(contours, slice, {{10, 10}, {40, 10}, {40, 40}});
    ModelItem* b = addItem(others, slice, {{100, 100}, {140, 100}, {140, 140}});
    open();
    show(*slice);
    SelectionListener listener;
    selection().selectModelItems(*others);
    EXPECT_EQ(selected(*a), 0);
    EXPECT_EQ(selected(*b), 3);
    EXPECT_EQ(listener.count, 1);
    // A model without items on the slice sends no event, so the count stays at 1.
    selection().selectModelItems(*nothing);
    EXPECT_EQ(listener.count, 1);
    mediator().selectAllAction()->trigger();
    EXPECT_EQ(selected(*a), 3);
    EXPECT_EQ(listener.count, 2);
    // Two items are cleared here with a single event: announcements are made per operation, not
    // per item.
    mediator().cancelAction()->trigger();
    EXPECT_EQ(selected(*a) + selected(*b), 0);
    EXPECT_EQ(listener.count, 3);
    // Cancel announces even when nothing was selected; select all on an empty slice does not.
    mediator().cancelAction()->trigger();
    EXPECT_EQ(listener.count, 4);
    EXPECT_TRUE(listener.info.emptySelection());
    show(*empty);
    mediator().selectAllAction()->trigger();
    EXPECT_EQ(listener.count, 4);
    EXPECT_FALSE(history().isUndoable());
}

TEST_F(SliceEditTest, DeleteWarnsForTooShortContoursAndUndoes)
{
    StackSlice* slice = addSlice(200, 200);
    Model* contours = addModel(*stack, "cells", Polygon);
    Model* points = addModel(*stack, "dots", Polypoint);
    ModelItem* whole = addItem(contours, slice, {{10, 10}, {40, 10}, {40, 40}});
    const Points five = {{100, 100}, {120, 90}, {140, 100}, {140, 140}, {100, 140}};
    ModelItem* partial = addItem(contours, slice, five);
    ModelItem* dots = addItem(points, slice, {{10, 150}, {20, 150}, {30, 150}});
    open();
    show(*slice);
    whole->selection.set(true);
    // Three of five vertices are selected, which would leave 2, below the minimum of 3 for a
    // closed contour. The triangle `whole` is fully selected instead, and that removes the item
    // rather than breaking the minimum.
    for (int i : {0, 1, 2}) partial->selection.set(true, i, false);
    dots->selection.set(true, 1, false);
    announce(*slice);
    MessageAnswerer answers;
    SelectionListener listener;
    mediator().deleteAction()->trigger();
    // A refused contour does not stop the others: `partial` keeps all five vertices, while the
    // triangle and the middle dot go in the same operation, with one message and one selection
    // event.
    EXPECT_EQ(answers.last.count, 1);
    EXPECT_EQ(answers.last.title, QStringLiteral("Vertex suppresion"));
    EXPECT_EQ(answers.last.text,
              QStringLiteral("cells:\n\nCould not remove selected vertices since this would leave only 2 vertices on "
                             "the contour (the minimum number of vertices per contour is 3 in this model)."));
    ASSERT_EQ(slice->getNumItems(), 2);
    EXPECT_EQ(pointsOf(*partial), five);
    EXPECT_EQ(pointsOf(*dots), (Points{{10, 150}, {30, 150}}));
    EXPECT_EQ(listener.count, 1);
    ASSERT_TRUE(history().isUndoable());
    history().undo();
    ASSERT_EQ(slice->getNumItems(), 3);
    ASSERT_EQ(contours->getNumItems(), 2);
    // The restored triangle is looked up through the model, not through `whole`, whose item was
    // deleted. Either index is accepted, since undo need not put it back at its former place.
    EXPECT_TRUE(pointsOf(*contours->getItem(0)) == (Points{{10, 10}, {40, 10}, {40, 40}}) ||
                pointsOf(*contours->getItem(1)) == (Points{{10, 10}, {40, 10}, {40, 40}}));
    EXPECT_EQ(pointsOf(*dots), (Points{{10, 150}, {20, 150}, {30, 150}}));
    // One undo brought back both the deleted triangle and the shortened point set, so the whole
    // delete is a single history step.
    EXPECT_FALSE(history().isUndoable());

    // A whole point set goes.
    mediator().cancelAction()->trigger();
    // For points there is no minimum to respect: selecting all three removes the item without
    // leaving an empty one on the slice.
    dots->selection.set(true);
    announce(*slice);
    mediator().deleteAction()->trigger();
    EXPECT_EQ(slice->getNumItems(), 2);
    history().undo();
    EXPECT_EQ(slice->getNumItems(), 3);
}

TEST_F(SliceEditTest, ConvertMovesTheSelectionToAnotherModel)
{
    StackSlice* slice = addSlice(200, 200);
    Model* cells = addModel(*stack, "cells", Polygon);
    Model* nuclei = addModel(*stack, "nuclei", Polygon);
    ModelItem* item = addItem(cells, slice, {{10, 10}, {40, 10}, {40, 40}});
    ModelItem* already = addItem(nuclei, slice, {{100, 100}, {140, 100}, {140, 140}});
    open();
    show(*slice);
    SelectionListener listener;
    already->selection.set(true);
    // Already in the destination: nothing recorded, nothing sent.
    selection().convertSelection(*nuclei);
    EXPECT_FALSE(history().isUndoable());
    EXPECT_EQ(listener.count, 0);
    // `already` is deselected so that the real conversion has just the one item to move, from
    // `cells` to `nuclei`.
    already->selection.set(false);
    item->selection.set(true);
    selection().convertSelection(*nuclei);
    EXPECT_EQ(listener.count, 1);
    ASSERT_EQ(nuclei->getNumItems(), 2);
    EXPECT_EQ(cells->getNumItems(), 0);
    history().undo();
    ASSERT_EQ(cells->getNumItems(), 1);
    EXPECT_EQ(nuclei->getNumItems(), 1);
    EXPECT_EQ(pointsOf(*cells->getItem(0)), (Points{{10, 10}, {40, 10}, {40, 40}}));
}

// Convert through the menu, then the destination's geometry changed through the
// library (the model dialog's box is disabled): undo and redo give back the exact
// vertices, whatever the destination has become. A clockwise closed contour (as vertex
// moves can leave one) turns anticlockwise into closed contours; an open one stays.
TEST_F(SliceEditTest, ConvertIsUndoneAndRedoneAsFirstDone)
{
    // The shoelace sum of `drawn` is 300 - 1200 - 1200 + 300 = -1800, a negative orientation.
    // `turned` is the same list read backwards, with sum +1800, so an exact comparison detects
    // both the direction and the starting vertex.
    const Points drawn{{10, 10}, {10, 40}, {40, 40}, {40, 10}};
    const Points turned{{40, 10}, {40, 40}, {10, 40}, {10, 10}};
    const struct {
        const char* name;
        // `geometry` is shared by source and destination during the conversion; `later` is what
        // the destination becomes before undo and redo. Redoing by converting anew would fail in
        // both cases: an open destination would no longer turn the vertices, and a closed one
        // would turn those that had stayed as drawn.
        MPrimitive geometry, later;
        Points converted;
    } cases[] = {
        {"closed, destination made open", Polygon, Polyline, turned},
        {"open, destination made closed", Polyline, Polygon, drawn},
    };
    StackSlice* slice = addSlice(200, 200);
    open();
    show(*slice);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Models of the first case stay in the stack, so the case name is part of each model name;
        // the menu entry is chosen by that name.
        Model* source = addModel(*stack, std::string("C ") + c.name, c.geometry);
        Model* destination = addModel(*stack, std::string("D ") + c.name, c.geometry);
        ModelItem* item = addItem(source, slice, drawn);
        item->selection.set(true);
        announce(*slice);
        fillContextMenu();
        choose(mediator().convertMenu(), destination->getName().c_str());
        ASSERT_EQ(item->getModel(), destination);
        EXPECT_EQ(pointsOf(*item), c.converted);
        ModelProperties properties = destination->getProperties();
        properties.setGeometry(c.later);
        destination->setProperties(properties);
        history().undo();
        EXPECT_EQ(item->getModel(), source);
        EXPECT_EQ(pointsOf(*item), drawn);
        history().redo();
        EXPECT_EQ(item->getModel(), destination);
        EXPECT_EQ(pointsOf(*item), c.converted);
        // The next case converts whatever is selected on the same slice, so this item must be
        // deselected or it would move along.
        item->selection.set(false);
    }
}

// The square of side 50 at (10, 10) with a vertex every 2 pixels, starting on its
// top side: 100 vertices, of which every one but the corners and the first lies on the
// line through its neighbours.
Points dottedSquare()
{
    Points square;
    // Each loop stops one step before its end corner and leaves it to the next loop. That gives 4
    // x 25 = 100 vertices with no corner twice.
    for (int x = 10; x < 60; x += 2) square.emplace_back(x, 10);
    for (int y = 10; y < 60; y += 2) square.emplace_back(60, y);
    for (int x = 60; x > 10; x -= 2) square.emplace_back(x, 60);
    for (int y = 60; y > 10; y -= 2) square.emplace_back(10, y);
    // The rotation by 5 makes (20, 10) the first vertex, in the middle of the top side. This shows
    // that the first vertex is kept even though it lies on a straight line.
    std::rotate(square.begin(), square.begin() + 5, square.end());
    return square;
}

TEST_F(SliceEditTest, DecimateReportsTheRemovedVertices)
{
    StackSlice* slice = addSlice(200, 200);
    Model* cells = addModel(*stack, "cells", Polygon);
    Model* lines = addModel(*stack, "lines", Polyline);
    const Points square = dottedSquare();
    ASSERT_EQ(square.size(), 100u);
    ModelItem* item = addItem(cells, slice, square);
    ModelItem* triangle = addItem(cells, slice, {{100, 100}, {140, 100}, {140, 140}});
    // A straight polyline keeps both ends: decimated as an open curve.
    ModelItem* line = addItem(lines, slice, {{100, 150}, {110, 150}, {120, 150}, {130, 150}});
    open();
    show(*slice);
    // A single selected vertex is enough to have the entire contour decimated.
    item->selection.set(true, 7, false);
    triangle->selection.set(true);
    line->selection.set(true);
    announce(*slice);
    MessageAnswerer answers;
    SelectionListener listener;
    mediator().decimateAction()->trigger();
    // The square keeps its 4 corners and its first vertex, so 100 - 5 = 95 are removed. The
    // triangle has nothing to remove, and its 3 vertices are not part of the total of 100 in the
    // message.
    EXPECT_EQ(answers.last.count, 2);
    EXPECT_EQ(answers.last.title, QStringLiteral("Contour decimation"));
    EXPECT_EQ(answers.last.text, QStringLiteral("cells\n\nRemoved 95 vertices out of 100 (95%)"));
    EXPECT_EQ(pointsOf(*item), (Points{{20, 10}, {60, 10}, {60, 60}, {10, 60}, {10, 10}}));
    EXPECT_EQ(pointsOf(*triangle), (Points{{100, 100}, {140, 100}, {140, 140}}));
    EXPECT_EQ(pointsOf(*line), (Points{{100, 150}, {130, 150}}));
    // Decimation changes geometry without sending a selection event, and a single undo restores
    // the square and the line together.
    EXPECT_EQ(listener.count, 0);
    history().undo();
    EXPECT_EQ(pointsOf(*item), square);
    EXPECT_EQ(pointsOf(*line), (Points{{100, 150}, {110, 150}, {120, 150}, {130, 150}}));
    EXPECT_FALSE(history().isUndoable());
}

TEST_F(SliceEditTest, ThePropertiesDialogOpensOnTheSelectedItem)
{
    StackSlice* slice = addSlice(200, 200);
    Model* cells = addModel(*stack, "cells", Polygon);
    addItem(cells, slice, {{10, 10}, {40, 10}, {40, 40}});
    ModelItem* item = addItem(cells, slice, {{100, 100}, {140, 100}, {140, 140}});
    open();
    show(*slice);
    item->selection.set(true);
    bool shown = false;
    // The handler is armed first because the dialog is modal and would otherwise block the call
    // below. `shown` catches the case where no dialog opens, in which the checks inside would be
    // skipped silently.
    windowtest::answerModal<QDialog>([&](QDialog& dialog) {
        shown = true;
        EXPECT_EQ(dialog.parentWidget(), &canvas());
        windowtest::screenshot(dialog, QStringLiteral("views-slice-edit-properties"));
        dialog.reject();
    });
    selection().editSelectionProperties();
    EXPECT_TRUE(shown);
}

// Which actions and menus the selection enables.
TEST_F(SliceEditTest, TheMenuRuleFollowsTheSelection)
{
    StackSlice* slice = addSlice(200, 200);
    Model* cells = addModel(*stack, "cells", Polygon);
    Model* lines = addModel(*stack, "lines", Polyline);
    Model* points = addModel(*stack, "points", Polypoint);
    ModelItem* polygon = addItem(cells, slice, {{10, 10}, {40, 10}, {40, 40}, {10, 40}});
    ModelItem* polygon2 = addItem(cells, slice, {{100, 10}, {140, 10}, {140, 40}});
    ModelItem* polyline = addItem(lines, slice, {{10, 100}, {40, 100}, {40, 140}});
    ModelItem* pointSet = addItem(points, slice, {{100, 100}, {120, 120}});
    open();
    // At construction.
    SVXSliceEditWidgetMediator& m = mediator();
    EXPECT_FALSE(m.editMenu().isEnabled());
    EXPECT_FALSE(m.convertMenu().isEnabled());
    show(*slice);
    // The order of this list defines the positions in the `enabled` strings below; a change to one
    // needs the same change to the other. For example, "1111000001" means delete, edit points,
    // decimate, Douglas-Peucker and properties.
    const QList<QAction*> actions = {m.deleteAction(), m.editPointsAction(), m.decimateAction(),
                                     m.douglasPeuckerAction(), m.changeOriginAction(), m.resampleAction(),
                                     m.snakeAction(), m.fourierAction(), m.splitAction(), m.propertiesAction()};
    const struct {
        const char* name;
        std::function<void()> select;
        // Delete, Edit points, Decimate, Douglas-Peucker, origin, resample, snake, Fourier, split, properties.
        std::string enabled;
        bool edit, select_, convert;
    } cases[] = {
        {"nothing", [] {}, "0000000001", false, true, false},
        {"whole polygon", [&] { polygon->selection.set(true); }, "1111111111", true, false, true},
        {"whole polyline", [&] { polyline->selection.set(true); }, "1111000001", true, false, true},
        {"part of a polygon", [&] { polygon->selection.set(true, 1, false); }, "1110000001", true, false, true},
        {"points", [&] { pointSet->selection.set(true); }, "1110000000", true, false, true},
        {"two polygons", [&] { polygon->selection.set(true); polygon2->selection.set(true); }, "1010000000", true,
         false, true},
        {"polygon and polyline", [&] { polygon->selection.set(true); polyline->selection.set(true); }, "1010000000",
         true, false, false},
    };
    for (const auto& c : cases) {
        // Every item is cleared before the case selects its own, and the summary is built only
        // after that, since it has to describe the final selection.
        for (int i = 0; i < slice->getNumItems(); ++i) slice->getItem(i)->selection.set(false);
        c.select();
        StackSliceSelectionInfo info;
        info.setSlice(slice);
        SVXSliceItemSelectionEvent event(*slice);
        event.setSelectionInfo(info);
        SVXEventServer::notifyEvent(event);
        std::string enabled;
        for (QAction* a : actions) enabled += a->isEnabled() ? '1' : '0';
        EXPECT_EQ(enabled, c.enabled) << c.name;
        EXPECT_EQ(m.editMenu().isEnabled(), c.edit) << c.name;
        EXPECT_EQ(m.selectMenu().isEnabled(), c.select_) << c.name;
        EXPECT_EQ(m.convertMenu().isEnabled(), c.convert) << c.name;
        EXPECT_TRUE(m.drawMenu().isEnabled());
        EXPECT_TRUE(m.cancelAction()->isEnabled());
        EXPECT_TRUE(m.selectAllAction()->isEnabled());
    }
    // An event about another slice changes nothing; setSlice re-applies the rule.
    StackSlice* other = addSlice(200, 200);
    SVXSliceItemSelectionEvent elsewhere(*other);
    // The last case left a polygon and a polyline selected, so delete is enabled here. An event
    // naming a slice that is not shown must not switch it off.
    SVXEventServer::notifyEvent(elsewhere);
    EXPECT_TRUE(m.deleteAction()->isEnabled());
    show(*other);
    EXPECT_FALSE(m.deleteAction()->isEnabled());
    EXPECT_TRUE(m.selectMenu().isEnabled());

    // The Edit menu's entries, in order, and the shortcuts on the canvas.
    QStringList texts;
    for (QAction* a : m.editMenu().actions()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{"Properties...", "Edit points", "Decimate", "Decimate (Douglas-Peucker)", "Resample",
                                  "Change origin", "Split contour", "Smooth (Fourier)", "Run Snake"}));
    EXPECT_EQ(m.cancelAction()->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(m.deleteAction()->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(m.editPointsAction()->shortcut(), QKeySequence(Qt::Key_E));
    EXPECT_EQ(m.resampleAction()->shortcut(), QKeySequence(Qt::Key_R));
    EXPECT_EQ(m.snakeAction()->shortcut(), QKeySequence(Qt::Key_S));
    EXPECT_EQ(m.selectAllAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    // Qt fires an action's shortcut only through a widget the action was added to, so these have
    // to be on the canvas. The three in the next loop are reachable by menu alone.
    for (QAction* a : {m.cancelAction(), m.deleteAction(), m.editPointsAction(), m.changeOriginAction(),
                       m.resampleAction(), m.snakeAction(), m.fourierAction(), m.selectAllAction(), m.splitAction()})
        EXPECT_TRUE(canvas().actions().contains(a)) << a->text().toStdString();
    for (QAction* a : {m.decimateAction(), m.douglasPeuckerAction(), m.propertiesAction()})
        EXPECT_FALSE(canvas().actions().contains(a)) << a->text().toStdString();
}

// The context menu's entries, read from the popup and closed.
TEST_F(SliceEditTest, TheContextMenuListsTheModels)
{
    StackSlice* slice = addSlice(200, 200);
    Model* b = addModel(*stack, "b-cells", Polygon);
    addModel(*stack, "a-lines", Polyline);
    addModel(*stack, "C-cells", Polygon);
    addItem(b, slice, {{10, 10}, {40, 10}, {40, 40}});
    addItem(b, slice, {{100, 10}, {140, 10}, {140, 40}});
    open();
    auto* extra = new QAction(QStringLiteral("Extra"), &host->window);
    mediator().addContextualMenuAction(extra);
    const auto rightClick = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 50), canvas().mapToGlobal(QPoint(50, 50)));
        QApplication::sendEvent(&canvas(), &event);
        return event.isAccepted();
    };
    // No slice: no menu.
    bool popped = false;
    // The timer is set before the right click so that it fires even if a popup blocks in its own
    // event loop. Should one appear, it is closed, and the test fails instead of hanging.
    QTimer::singleShot(50, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popped = true;
            popup->close();
        }
    });
    rightClick();
    QTest::qWait(100);
    EXPECT_FALSE(popped);

    show(*slice);
    QStringList entries;
    QTimer::singleShot(50, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A fatal assertion leaves just this lambda, not the test; `entries` then stays empty and
        // the comparison below fails too.
        ASSERT_NE(popup, nullptr);
        for (QAction* a : popup->actions()) entries << a->text();
        windowtest::screenshot(*popup, QStringLiteral("views-slice-edit-context-menu"));
        popup->close();
    });
    EXPECT_TRUE(rightClick());
    EXPECT_EQ(entries, (QStringList{"Draw", "Edit", "Select", "Convert", "Delete", "Extra"}));
    const auto texts = [](QMenu& menu) {
        QStringList t;
        for (QAction* a : menu.actions()) t << a->text();
        return t;
    };
    // Names are in byte order, capitals before lower case, and not in the order the models were
    // added. The manual menu takes every model, the automatic one leaves out the polyline model,
    // and Select lists only the model with items, once although it has two.
    EXPECT_EQ(texts(mediator().manualMenu()), (QStringList{"C-cells", "a-lines", "b-cells"}));
    EXPECT_EQ(texts(mediator().automaticMenu()), (QStringList{"C-cells", "b-cells"}));
    EXPECT_EQ(texts(mediator().selectMenu()), (QStringList{"b-cells"}));

    // With a polygon selected, Convert offers only polygon models.
    mediator().selectAllAction()->trigger();
    QTimer::singleShot(50, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    // The popup is opened again because the Convert entries are checked against the selection just
    // made. The polygons' own model stays enabled as well.
    rightClick();
    QStringList enabled;
    for (QAction* a : mediator().convertMenu().actions())
        if (a->isEnabled()) enabled << a->text();
    EXPECT_EQ(enabled, (QStringList{"C-cells", "b-cells"}));
    // Choosing a model in Select selects its items.
    mediator().cancelAction()->trigger();
    choose(mediator().selectMenu(), QStringLiteral("b-cells"));
    EXPECT_EQ(b->getItem(0)->selection.getSize(), 3);
}

} // namespace

}  // namespace svxsliceeditselection_test
