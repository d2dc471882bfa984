/*
 * Drives the drawing and vertex edition tools of the slice view with synthetic mouse, key, pen and
 * action events, then checks the vertices, undo history, lock signals, messages and edit mode that
 * result. The tests add slices and models to the stack, call open() and show(), and start a tool,
 * mostly through DrawingTest::start() or EditionTest::edit(). A drawing lives in an item of its
 * own, reached by drawn(), and goes into the slice as one undo step when it is completed; a
 * cancelled one leaves no trace there. Edition works on an item already in the slice and records
 * one step per drag, insertion or deletion. Expected coordinates are slice pixels, which at()
 * turns into canvas positions.
 */
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QPointingDevice>
#include <QtGui/QTabletEvent>
#include <QtTest/QSignalSpy>

#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxmodelevent.h"
#include "gui/framework/svxstackserver.h"
#include "gui/framework/svxvertexeditiontoolbar.h"
#include "stack/stack.h"
#include "tests/gui/views/sliceeditfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxsliceeditdrawing_test {

namespace {

using namespace sliceedit;
using stackfixture::addItem;
using stackfixture::addModel;

// Twice the signed area of the contour (the shoelace sum): negative for a clockwise
// contour, in the axes of the coordinates.
long long area2(const Points& p)
{
    // For (20,20), (80,20), (80,80) the terms are -1200, 4800 and 0, so the result is 3600, twice
    // the triangle's area of 1800. An empty contour gives 0.
    long long a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto& [x0, y0] = p[i];
        // The modulo pairs the last vertex with the first, so the closing edge is counted too.
        const auto& [x1, y1] = p[(i + 1) % p.size()];
        // The casts come before the multiplications, so the products are computed in long long and
        // cannot overflow int.
        a += static_cast<long long>(x0) * y1 - static_cast<long long>(x1) * y0;
    }
    return a;
}

class DrawingTest : public SliceEditTest
{
protected:
    // Selects everything first, so that each drawing begins with a selection to cancel, then picks
    // the model by name in the manual menu. The fatal assertion leaves only this helper: a calling
    // test runs on after a failure here.
    void start(const char* model)
    {
        mediator().selectAllAction()->trigger();
        choose(mediator().manualMenu(), model);
        ASSERT_TRUE(creation().isActive());
    }
    // Valid only while a drawing is active, since the item pointer is dereferenced unchecked. Once
    // the drawing has ended, read the item stored in the slice instead.
    const ModelItem& drawn() { return *creation().getItem(); }
    void tablet(QEvent::Type type, QPoint c, qreal pressure)
    {
        // Static, so that every event of a stroke comes from one and the same device object, which
        // also outlives the events pointing to it.
        static const QPointingDevice pen(QStringLiteral("pen"), 7, QInputDevice::DeviceType::Stylus,
                                         QPointingDevice::PointerType::Pen,
                                         QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1,
                                         3);
        // The event carries the position twice, in canvas and in global coordinates, and both must
        // name the same point. sendEvent() delivers it before returning, so an event on the stack
        // is enough.
        QTabletEvent event(type, &pen, QPointF(c), QPointF(canvas().mapToGlobal(c)), pressure, 0, 0, 0, 0, 0,
                           Qt::NoModifier, Qt::LeftButton, Qt::LeftButton);
        QApplication::sendEvent(&canvas(), &event);
    }
};

// The drawn contour has an area2() of -7200, so it must be reversed when stored. The triangle
// added beforehand is item 0, which puts the new item at index 1.
TEST_F(DrawingTest, AClockwiseContourIsStoredAnticlockwiseInOneStep)
{
    StackSlice* slice = addSlice(200, 200);
    addModel(*stack, "cells", Polygon);
    Model* other = addModel(*stack, "other", Polygon);
    ModelItem* selected = addItem(other, slice, {{150, 150}, {190, 150}, {190, 190}});
    open();
    show(*slice);
    QSignalSpy locks(&mediator(), &SVXSliceEditWidgetMediator::lockRequested);
    start("cells");
    // Starting a drawing cancels the selection.
    EXPECT_EQ(selected->selection.getSize(), 0);
    EXPECT_EQ(editMode(), QStringLiteral("CREATE"));
    EXPECT_EQ(canvas().getExtraItem(), &drawn());
    ASSERT_EQ(locks.size(), 1);
    EXPECT_TRUE(locks[0].at(0).toBool());
    // Clockwise: down, right, up. A repeated pixel and a point outside add nothing.
    click(at(20, 20));
    click(at(20, 20));
    click(at(20, 80));
    // Moves with the button down add a vertex each, unlike the move with Qt::NoButton further
    // down.
    move(at(50, 80));
    move(at(80, 80));
    host->frame();
    windowtest::screenshot(host->window, QStringLiteral("views-slice-edit-drawing"));
    EXPECT_EQ(pointsOf(drawn()), (Points{{20, 20}, {20, 80}, {50, 80}, {80, 80}}));
    // No button held: a move adds nothing.
    move(at(50, 90), Qt::NoButton);
    // The double click does two things: it adds the last vertex (80,20) and completes the drawing.
    doubleClick(at(80, 20));
    EXPECT_FALSE(creation().isActive());
    EXPECT_EQ(canvas().getExtraItem(), nullptr);
    EXPECT_EQ(editMode(), QStringLiteral("READY"));
    ASSERT_EQ(locks.size(), 2);
    EXPECT_FALSE(locks[1].at(0).toBool());
    ASSERT_EQ(slice->getNumItems(), 2);
    const Points stored = pointsOf(*slice->getItem(1));
    // The drawn order read backwards, so the last vertex comes first. (50,80) stays although it
    // lies on the line between its neighbours: nothing is decimated here.
    EXPECT_EQ(stored, (Points{{80, 20}, {80, 80}, {50, 80}, {20, 80}, {20, 20}}));
    EXPECT_GT(area2(stored), 0);
    EXPECT_EQ(history().getUndoDescription(false), QStringLiteral("Item creation"));
    history().undo();
    // One undo takes away the whole contour and leaves only the triangle, which was added without
    // an undo step.
    EXPECT_EQ(slice->getNumItems(), 1);
    EXPECT_FALSE(history().isUndoable());
}

// The triangle's area2() is +3600, so its order is already the one wanted and the first click
// stays the first vertex.
TEST_F(DrawingTest, AnAnticlockwiseContourAndAPolylineAreKeptAsDrawn)
{
    StackSlice* slice = addSlice(200, 200);
    addModel(*stack, "cells", Polygon);
    addModel(*stack, "lines", Polyline);
    open();
    show(*slice);
    start("cells");
    for (auto [x, y] : Points{{20, 20}, {80, 20}, {80, 80}}) click(at(x, y));
    key(Qt::Key_Return);
    ASSERT_EQ(slice->getNumItems(), 1);
    EXPECT_EQ(pointsOf(*slice->getItem(0)), (Points{{20, 20}, {80, 20}, {80, 80}}));
    start("lines");
    click(at(100, 100));
    click(at(150, 100));
    click(at(150, 150));
    // Backspace removes the last vertex; X adds one at the pointer.
    key(Qt::Key_Backspace);
    // A key press carries no position, so the cursor itself is placed over (120,130) before X is
    // sent. It needs global coordinates.
    QCursor::setPos(canvas().mapToGlobal(at(120, 130)));
    key(Qt::Key_X);
    EXPECT_EQ(pointsOf(drawn()), (Points{{100, 100}, {150, 100}, {120, 130}}));
    key(Qt::Key_Return);
    ASSERT_EQ(slice->getNumItems(), 2);
    EXPECT_EQ(pointsOf(*slice->getItem(1)), (Points{{100, 100}, {150, 100}, {120, 130}}));
}

TEST_F(DrawingTest, TooFewVerticesAreRefused)
{
    StackSlice* slice = addSlice(200, 200);
    addModel(*stack, "cells", Polygon);
    addModel(*stack, "lines", Polyline);
    open();
    show(*slice);
    // Must exist before the first refusal, as it answers the message boxes and keeps the last
    // title and text with a running count.
    MessageAnswerer answers;
    QSignalSpy locks(&mediator(), &SVXSliceEditWidgetMediator::lockRequested);
    start("cells");
    click(at(20, 20));
    click(at(60, 20));
    key(Qt::Key_Return);
    EXPECT_EQ(answers.last.title, QStringLiteral("User error"));
    EXPECT_EQ(answers.last.text, QStringLiteral("Cannot create a closed contour with less than 3 points.\n\nCreation canceled."));
    EXPECT_FALSE(creation().isActive());
    start("lines");
    // A double click with nothing drawn before it leaves one vertex, one short of what an open
    // contour needs.
    doubleClick(at(20, 20));
    EXPECT_EQ(answers.last.text, QStringLiteral("Cannot create an open contour with less than 2 points.\n\nCreation canceled."));
    EXPECT_FALSE(creation().isActive());
    EXPECT_EQ(answers.last.count, 2);
    // Return with no vertex, Backspace on the only one, a right click and Escape end silently.
    start("cells");
    key(Qt::Key_Return);
    EXPECT_FALSE(creation().isActive());
    start("cells");
    click(at(20, 20));
    key(Qt::Key_Backspace);
    EXPECT_FALSE(creation().isActive());
    EXPECT_EQ(editMode(), QStringLiteral("READY"));
    start("cells");
    click(at(20, 20));
    press(at(30, 30), Qt::NoModifier, Qt::RightButton);
    EXPECT_FALSE(creation().isActive());
    start("cells");
    click(at(20, 20));
    mediator().cancelAction()->trigger();
    EXPECT_FALSE(creation().isActive());
    EXPECT_EQ(canvas().getExtraItem(), nullptr);
    // Still the two messages of the refusals above, so none of the four endings since then has
    // shown another.
    EXPECT_EQ(answers.last.count, 2);
    EXPECT_EQ(slice->getNumItems(), 0);
    EXPECT_FALSE(history().isUndoable());
    // Every start locked, every end released.
    ASSERT_EQ(locks.size(), 12);
    // Six drawings were started, each giving a lock followed by a release: even indices carry
    // true, odd ones false.
    for (int i = 0; i < locks.size(); ++i) EXPECT_EQ(locks[i].at(0).toBool(), i % 2 == 0) << i;
}

TEST_F(DrawingTest, AutoDecimationKeepsTheCornersOfATracedSquare)
{
    StackSlice* slice = addSlice(200, 200);
    addModel(*stack, "cells", Polygon);
    open();
    show(*slice);
    // Must be on before the drawing is completed, because the vertices are thinned out at that
    // point and not while tracing.
    SVXPreferences::enableAutoDecimation(true);
    start("cells");
    // Traced anticlockwise from a corner: right, down, left, up, a vertex at every pixel.
    press(at(20, 20));
    for (int x = 21; x <= 80; ++x) move(at(x, 20));
    for (int y = 21; y <= 80; ++y) move(at(80, y));
    for (int x = 79; x >= 20; --x) move(at(x, 80));
    // Stops at y = 21, so the trace never returns to its starting pixel.
    for (int y = 79; y > 20; --y) move(at(20, y));
    release(at(20, 21));
    // The press gives 1 vertex, three sides give 60 each and the last gives 59, 240 in all. The
    // release repeats the last pixel and adds none.
    EXPECT_EQ(drawn().getSize(), 240);
    key(Qt::Key_Return);
    ASSERT_EQ(slice->getNumItems(), 1);
    EXPECT_EQ(pointsOf(*slice->getItem(0)), (Points{{20, 20}, {80, 20}, {80, 80}, {20, 80}}));
    // Three collinear vertices stay as drawn.
    start("cells");
    // Dropping the middle vertex would leave two, fewer than the three a closed contour needs.
    for (auto [x, y] : Points{{100, 100}, {120, 100}, {140, 100}}) click(at(x, y));
    key(Qt::Key_Return);
    ASSERT_EQ(slice->getNumItems(), 2);
    EXPECT_EQ(pointsOf(*slice->getItem(1)), (Points{{100, 100}, {120, 100}, {140, 100}}));
    history().undo();
    history().undo();
    EXPECT_EQ(slice->getNumItems(), 0);
}

// The buddy is an item of the same model already in the slice. Completing the drawing appends the
// new points to it, so the item count stays at 1 and undo must restore its old points.
TEST_F(DrawingTest, PointsJoinTheirBuddy)
{
    StackSlice* slice = addSlice(200, 200);
    StackSlice* bare = addSlice(200, 200);
    Model* dots = addModel(*stack, "dots", Polypoint);
    ModelItem* buddy = addItem(dots, slice, {{10, 10}});
    open();
    show(*slice);
    start("dots");
    click(at(50, 50));
    // Dragging adds nothing to a point set.
    press(at(60, 60));
    move(at(70, 70));
    release(at(70, 70));
    doubleClick(at(90, 90));
    ASSERT_EQ(slice->getNumItems(), 1);
    // (60,60) comes from the press that began the drag; (70,70), where the drag ended, is absent.
    EXPECT_EQ(pointsOf(*buddy), (Points{{10, 10}, {50, 50}, {60, 60}, {90, 90}}));
    EXPECT_EQ(history().getUndoDescription(false), QStringLiteral("Append points to item"));
    history().undo();
    EXPECT_EQ(pointsOf(*buddy), (Points{{10, 10}}));
    // Without a buddy the points make a new item.
    show(*bare);
    start("dots");
    click(at(50, 50));
    key(Qt::Key_Return);
    ASSERT_EQ(bare->getNumItems(), 1);
    // For a point set a single point is enough, where contours need two or three.
    EXPECT_EQ(pointsOf(*bare->getItem(0)), (Points{{50, 50}}));
    EXPECT_EQ(history().getUndoDescription(false), QStringLiteral("Item creation"));
}

// The limit is exclusive: 0.25 adds nothing and 0.26 adds a vertex, for presses and moves alike.
TEST_F(DrawingTest, APenAddsVerticesAbovePressureOneQuarter)
{
    StackSlice* slice = addSlice(200, 200);
    addModel(*stack, "cells", Polygon);
    open();
    show(*slice);
    start("cells");
    tablet(QEvent::TabletPress, at(20, 20), 0.25);
    tablet(QEvent::TabletMove, at(30, 20), 0.25);
    EXPECT_EQ(drawn().getSize(), 0);
    tablet(QEvent::TabletPress, at(20, 20), 0.26);
    tablet(QEvent::TabletMove, at(30, 20), 0.26);
    tablet(QEvent::TabletMove, at(30, 30), 0.26);
    // The pressure falls back to the limit in mid-stroke, so (40,40) is left out although the pen
    // has not been released.
    tablet(QEvent::TabletMove, at(40, 40), 0.25);
    tablet(QEvent::TabletRelease, at(40, 40), 0.0);
    EXPECT_EQ(pointsOf(drawn()), (Points{{20, 20}, {30, 20}, {30, 30}}));
    key(Qt::Key_Return);
    EXPECT_EQ(slice->getNumItems(), 1);
}

// The host of the views: a closing stack leaves the view empty, as the main window does.
class ClosingHost : public SVXEventClient
{
public:
    explicit ClosingHost(SVXSliceEditWidget& view) : view_(view) {}
    void stackCloseEvent(SVXStackCloseEvent&) override { view_.clear(); }

private:
    // Not owned: the view must outlive this object.
    SVXSliceEditWidget& view_;
};

TEST_F(DrawingTest, AToolEndsBeforeWhatItEditsGoes)
{
    StackSlice* slice = addSlice(200, 200);
    Model* cells = addModel(*stack, "cells", Polygon);
    Model* doomed = addModel(*stack, "doomed", Polygon);
    ModelItem* item = addItem(doomed, slice, {{20, 20}, {80, 20}, {80, 80}});
    open();
    show(*slice);
    // A model deleted under a drawing of it: the drawing goes first.
    start("doomed");
    click(at(20, 100));
    {
        // The event goes out while the model still exists; it is removed and deleted only further
        // down. Tools must let go of it on the event, not on the deletion.
        SVXModelDeleteEvent event(*doomed);
        SVXEventServer::notifyEvent(event);
    }
    EXPECT_FALSE(creation().isActive());
    EXPECT_EQ(canvas().getExtraItem(), nullptr);
    // And under a vertex edition of one of its items.
    item->selection.set(true);
    // An action that was explicitly disabled ignores trigger(). The selection is set directly on
    // the item here, so the action is enabled by hand.
    mediator().editPointsAction()->setEnabled(true);
    mediator().editPointsAction()->trigger();
    ASSERT_TRUE(edition().isActive());
    {
        // The control case: the edited item belongs to another model, so the edition must go on.
        SVXModelDeleteEvent event(*cells);
        SVXEventServer::notifyEvent(event);
    }
    EXPECT_TRUE(edition().isActive());
    {
        SVXModelDeleteEvent event(*doomed);
        SVXEventServer::notifyEvent(event);
    }
    EXPECT_FALSE(edition().isActive());
    // Only after the tools have let go. Once removed from the stack, the model is deleted by the
    // test itself.
    stack->removeModel(doomed);
    delete doomed;
    host->frame();

    // The stack closed while a drawing is under way.
    ClosingHost closing(*host->view);
    start("cells");
    click(at(20, 20));
    click(at(60, 20));
    // release() gives up the fixture's ownership before the server takes the stack, so the fixture
    // does not delete it later. The closing host is already in place to clear the view when the
    // close event arrives.
    SVXStackServer::stackServer.addStack(*stack.release());
    SVXStackServer::stackServer.removeStack(*SVXStackServer::stackServer.getStack(0));
    EXPECT_FALSE(creation().isActive());
    EXPECT_FALSE(canvas().hasSlice());
    host->frame();
}

// Changing the slice drops the drawing and brings the selection tool back, while clear() leaves no
// tool active at all. Neither unfinished drawing reaches a slice.
TEST_F(SliceEditTest, ClearAndAnotherSliceCancelTheTools)
{
    StackSlice* slice = addSlice(200, 200);
    StackSlice* next = addSlice(200, 200);
    addModel(*stack, "cells", Polygon);
    open();
    show(*slice);
    choose(mediator().manualMenu(), "cells");
    click(at(20, 20));
    show(*next);
    EXPECT_FALSE(creation().isActive());
    EXPECT_TRUE(selection().isActive());
    choose(mediator().manualMenu(), "cells");
    click(at(20, 20));
    host->view->clear();
    EXPECT_FALSE(creation().isActive());
    EXPECT_FALSE(selection().isActive());
    EXPECT_EQ(slice->getNumItems() + next->getNumItems(), 0);
}

class EditionTest : public SliceEditTest
{
protected:
    // Select only the given item beforehand, as the last assertion expects the edition to take
    // exactly this one. An edition still running must be ended first, since a second activation is
    // ignored.
    void edit(ModelItem& item)
    {
        item.selection.set(true);
        mediator().editPointsAction()->setEnabled(true);
        mediator().editPointsAction()->trigger();
        ASSERT_TRUE(edition().isActive());
        ASSERT_EQ(edition().getItem(), &item);
    }
};

TEST_F(EditionTest, MovingAVertexIsOneStep)
{
    StackSlice* slice = addSlice(200, 200);
    Model* cells = addModel(*stack, "cells", Polygon);
    const Points square = {{20, 20}, {80, 20}, {80, 80}, {20, 80}};
    ModelItem* item = addItem(cells, slice, square);
    open();
    show(*slice);
    QSignalSpy locks(&mediator(), &SVXSliceEditWidgetMediator::lockRequested);
    edit(*item);
    EXPECT_EQ(editMode(), QStringLiteral("MOVE"));
    EXPECT_EQ(edition().getMode(), SVXSliceEditWidgetMediatorEditionDelegate::MoveMode);
    EXPECT_TRUE(edition().moveAction()->isChecked());
    ASSERT_EQ(locks.size(), 1);
    EXPECT_TRUE(locks[0].at(0).toBool());
    // 11 pixels from the nearest vertex, whatever the zoom and preference: nothing.
    SVXPreferences::setClickTolerance(30);
    press(at(91, 80));
    // Nothing was picked by the press, so this drag must leave the square alone.
    move(at(100, 100));
    release(at(100, 100));
    EXPECT_EQ(pointsOf(*item), square);
    // A press and release without a move records nothing.
    click(at(85, 85));
    EXPECT_FALSE(history().isUndoable());
    // A drag: the vertex follows, one step.
    press(at(88, 86));
    move(at(100, 100));
    move(at(120, 110));
    host->frame();
    windowtest::screenshot(host->window, QStringLiteral("views-slice-edit-moving"));
    release(at(120, 110));
    // The vertex lands on the pointer itself. Keeping the offset of the press would have given
    // (112,104).
    EXPECT_EQ(pointsOf(*item), (Points{{20, 20}, {80, 20}, {120, 110}, {20, 80}}));
    EXPECT_EQ(history().getUndoDescription(false), QStringLiteral("Move item vertex"));
    history().undo();
    EXPECT_EQ(pointsOf(*item), square);
    // Two moves made up the drag, yet a single undo has emptied the history.
    EXPECT_FALSE(history().isUndoable());
    // The item keeps its selection; Escape ends the edition as "End edition" does.
    EXPECT_TRUE(item->selection.isComplete());
    mediator().cancelAction()->trigger();
    EXPECT_FALSE(edition().isActive());
    EXPECT_EQ(editMode(), QString());
    EXPECT_FALSE(edition().toolBar().isVisible());
    ASSERT_EQ(locks.size(), 2);
    EXPECT_FALSE(locks[1].at(0).toBool());
}

TEST_F(EditionTest, InsertingFollowsTheEdges)
{
    StackSlice* slice = addSlice(200, 200);
    Model* cells = addModel(*stack, "cells", Polygon);
    Model* dots = addModel(*stack, "dots", Polypoint);
    ModelItem* item = addItem(cells, slice, {{20, 20}, {80, 20}, {80, 80}, {20, 80}});
    ModelItem* points = addItem(dots, slice, {{150, 150}});
    open();
    show(*slice);
    edit(*item);
    edition().insertAction()->trigger();
    EXPECT_EQ(editMode(), QStringLiteral("INSERT"));
    // Near no edge: nothing; near the closing edge: after the last vertex.
    click(at(50, 50));
    EXPECT_FALSE(history().isUndoable());
    // 4 pixels from the edge that joins (20,80) to (20,20). The new vertex takes the clicked
    // position and is not projected onto the edge.
    click(at(24, 50));
    EXPECT_EQ(pointsOf(*item), (Points{{20, 20}, {80, 20}, {80, 80}, {20, 80}, {24, 50}}));
    // 2 pixels from the first edge, so the vertex goes between indices 0 and 1 and shifts the
    // later ones, including the one just inserted.
    click(at(50, 18));
    EXPECT_EQ(pointsOf(*item), (Points{{20, 20}, {50, 18}, {80, 20}, {80, 80}, {20, 80}, {24, 50}}));
    // The inserted vertices are selected as well, otherwise the selection would now be partial.
    EXPECT_TRUE(item->selection.isComplete());
    history().undo();
    history().undo();
    EXPECT_EQ(pointsOf(*item), (Points{{20, 20}, {80, 20}, {80, 80}, {20, 80}}));
    edition().endAction()->trigger();
    EXPECT_FALSE(edition().isActive());
    // In a point set a click anywhere appends a point.
    item->selection.set(false);
    edit(*points);
    edition().insertAction()->trigger();
    click(at(10, 190));
    EXPECT_EQ(pointsOf(*points), (Points{{150, 150}, {10, 190}}));
    history().undo();
    EXPECT_EQ(pointsOf(*points), (Points{{150, 150}}));
}

TEST_F(EditionTest, DeletingStopsAtTheMinimum)
{
    StackSlice* slice = addSlice(200, 200);
    Model* cells = addModel(*stack, "cells", Polygon);
    Model* lines = addModel(*stack, "lines", Polyline);
    Model* dots = addModel(*stack, "dots", Polypoint);
    // Ten vertices along a line of the pentagon's spread, 10 pixels apart.
    Points ten;
    // A zigzag from (20,20) through (30,30) and (40,20) to (110,30). The drag at y = 25 passes 5
    // pixels from each vertex, within picking distance.
    for (int i = 0; i < 10; ++i) ten.emplace_back(20 + 10 * i, i % 2 ? 30 : 20);
    ModelItem* item = addItem(cells, slice, ten);
    ModelItem* line = addItem(lines, slice, {{20, 150}, {80, 150}});
    ModelItem* dot = addItem(dots, slice, {{150, 150}});
    open();
    show(*slice);
    MessageAnswerer answers;
    edit(*item);
    edition().deleteAction()->trigger();
    EXPECT_EQ(editMode(), QStringLiteral("DELETE"));
    // A drag along the contour deletes one vertex a step until 3 remain, then warns.
    press(at(20, 20));
    for (int x = 21; x <= 110; ++x) move(at(x, 25));
    release(at(110, 25));
    EXPECT_EQ(item->getSize(), 3);
    // A lower bound only, because the drag may go on past the first refusal and meet another.
    EXPECT_GE(answers.last.count, 1);
    EXPECT_EQ(answers.last.title, QStringLiteral("Warning"));
    EXPECT_EQ(answers.last.text, QStringLiteral("You cannot remove any vertex from this contour.\n\n"
                                                "Reason: cannot make a closed contour with less than 3 vertices."));
    // Ten vertices down to three makes seven deletions, each a step of its own. The history is
    // empty afterwards, so refused deletions record nothing.
    for (int i = 0; i < 7; ++i) history().undo();
    EXPECT_EQ(pointsOf(*item), ten);
    EXPECT_FALSE(history().isUndoable());
    edition().cancel();

    // Items already at their minimum size, two vertices for the open contour and one for the point
    // set, each with its own message.
    const struct {
        ModelItem* item;
        QPoint at;
        QString text;
    } refusals[] = {
        {line, at(20, 150),
         "You cannot remove any vertex from this contour.\n\nReason: cannot make an open contour with less than 2 "
         "vertices."},
        {dot, at(150, 150), "You cannot remove this vertex.\n\nReason: it is the last one."},
    };
    for (const auto& r : refusals) {
        // Clears what the previous edition left selected, so that the edited item is the only one.
        for (ModelItem* i : {item, line, dot}) i->selection.set(false);
        edit(*r.item);
        edition().deleteAction()->trigger();
        // The drag above may have shown several warnings, so only the increase is compared.
        const int before = answers.last.count;
        click(r.at);
        EXPECT_EQ(answers.last.count, before + 1);
        EXPECT_EQ(answers.last.text, r.text);
        EXPECT_EQ(r.item->getSize(), r.item == dot ? 1 : 2);
        edition().cancel();
    }
    EXPECT_FALSE(history().isUndoable());
}

TEST_F(EditionTest, TheToolWindowAndTheContextMenu)
{
    StackSlice* slice = addSlice(200, 200);
    Model* cells = addModel(*stack, "cells", Polygon);
    ModelItem* item = addItem(cells, slice, {{20, 20}, {80, 20}, {80, 80}});
    open();
    show(*slice);
    // Without a selected item the tool ends at once.
    mediator().editPointsAction()->setEnabled(true);
    mediator().editPointsAction()->trigger();
    EXPECT_FALSE(edition().isActive());
    edit(*item);
    SVXVertexEditionToolBar& tools = edition().toolBar();
    EXPECT_TRUE(tools.isVisible());
    EXPECT_TRUE(tools.windowFlags() & Qt::Tool);
    EXPECT_EQ(tools.pos(), canvas().mapToGlobal(QPoint(10, 10)));
    EXPECT_EQ(tools.size(), tools.sizeHint());
    QStringList texts;
    for (QAction* a : tools.toolBar().actions()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{"Move points", "Insert points", "Delete points", "End edition"}));
    for (QAction* a : {edition().moveAction(), edition().insertAction(), edition().deleteAction()}) {
        EXPECT_TRUE(a->isCheckable());
        EXPECT_EQ(a->icon().pixmap(32, 32).size(), QSize(32, 32));
    }
    windowtest::screenshot(tools, QStringLiteral("views-slice-edit-vertex-tools"));
    // Its own context menu replaces the Edit menu.
    QStringList entries;
    // Scheduled before the menu is opened, because sendEvent() below returns only once the menu is
    // closed. The callback runs while the menu is up, and the locals it captures by reference are
    // still alive.
    QTimer::singleShot(50, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        for (QAction* a : popup->actions()) entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
        windowtest::screenshot(*popup, QStringLiteral("views-slice-edit-vertex-menu"));
        // Choosing "Insert points" there.
        popup->actions()[1]->trigger();
        // Triggering an action from code does not close the menu, and the test would wait in
        // sendEvent() without this.
        popup->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 50), canvas().mapToGlobal(QPoint(50, 50)));
    QApplication::sendEvent(&canvas(), &event);
    // The menu has a separator before its last entry and the tool bar has none, so "End edition"
    // is index 4 here but index 3 in the tool bar.
    EXPECT_EQ(entries, (QStringList{"Move points", "Insert points", "Delete points", "-", "End edition"}));
    EXPECT_EQ(edition().getMode(), SVXSliceEditWidgetMediatorEditionDelegate::InsertMode);
    // While it runs, the canvas's input does not reach the selection.
    click(at(150, 150));
    EXPECT_TRUE(item->selection.isComplete());
    // Activating again is ignored.
    edition().activate();
    tools.toolBar().actions()[3]->trigger();
    EXPECT_FALSE(edition().isActive());
    EXPECT_FALSE(tools.isVisible());
}

} // namespace

}  // namespace svxsliceeditdrawing_test
