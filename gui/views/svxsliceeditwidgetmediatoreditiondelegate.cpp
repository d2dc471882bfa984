/*
 * Edits the vertices of a selected item in place. activate picks the item, makes it the canvas's
 * floating item and shows the tool window; from then on the mode decides what a press or drag
 * does. Insertions and deletions are applied and recorded at once, while a move is applied all
 * through the drag as one pending action and recorded on release. item_ is set from activate to
 * deactivate, and the event handlers check isActive before they use it.
 */
#include "gui/views/svxsliceeditwidgetmediatoreditiondelegate.h"

#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxinsertvertexaction.h"
#include "gui/framework/svxmovevertexaction.h"
#include "gui/framework/svxremovevertexaction.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxvertexeditiontoolbar.h"
#include "gui/views/svxsliceeditwidgetcanvas.h"
#include "gui/views/svxsliceeditwidgetmediator.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stackslice.h"

namespace {

// Fixed tolerance of a vertex drag, in image pixels.
constexpr int moveTolerance = 10;

// A rounded contour with vertex marks and an arrow moving a vertex; a sign for the
// insertion and deletion modes. Four colours on transparency, no antialiasing.
QIcon modeIcon(int sign)
{
    const QColor grey(70, 70, 70);
    const QColor blue(30, 90, 210);
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(grey, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRect(3, 8, 20, 18), 7, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(grey);
    // Each mark is a 5 by 5 square centred on its point: (3, 17) gives the pixels from (1, 15) to
    // (5, 19).
    for (const QPoint& c : {QPoint(3, 17), QPoint(13, 8), QPoint(23, 17), QPoint(13, 26)})
        p.drawRect(QRect(c - QPoint(2, 2), QSize(5, 5)));
    p.setPen(QPen(blue, 2));
    p.drawLine(QPoint(23, 17), QPoint(29, 11));
    p.setBrush(blue);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygon({QPoint(30, 9), QPoint(25, 10), QPoint(29, 14)}));
    if (sign != 0) {
        p.setBrush(blue);
        p.drawRect(QRect(20, 1, 11, 3));
        // Crosses the bar above at its middle, (25, 2), to turn the minus into a plus. The part
        // above y = 0 is cut off by the pixmap's edge.
        if (sign > 0) p.drawRect(QRect(24, -3, 3, 11));
    }
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    return QIcon(pixmap);
}

} // namespace

SVXSliceEditWidgetMediatorEditionDelegate::SVXSliceEditWidgetMediatorEditionDelegate(
    SVXSliceEditWidgetMediator& mediator)
    : SVXSliceEditWidgetMediatorDelegate(mediator), mode_(MoveMode), item_(nullptr), moved_(false)
{
    setBlocking(true);
    createActions();
}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
SVXSliceEditWidgetMediatorEditionDelegate::~SVXSliceEditWidgetMediatorEditionDelegate() = default;

void SVXSliceEditWidgetMediatorEditionDelegate::createActions()
{
    modes_ = new QActionGroup(this);
    // The tool window and the context menu show the same action objects, so checking one mode
    // unchecks the others in both places.
    modes_->setExclusive(true);
    const auto mode = [this](const char* text, int sign, void (SVXSliceEditWidgetMediatorEditionDelegate::*slot)()) {
        auto* action = new QAction(modeIcon(sign), QString::fromLatin1(text), this);
        action->setCheckable(true);
        modes_->addAction(action);
        // triggered is sent for a user's choice but not by setChecked, so code that checks an
        // action has to set the mode itself, as activate does.
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    move_ = mode("Move points", 0, &SVXSliceEditWidgetMediatorEditionDelegate::setMoveMode);
    insert_ = mode("Insert points", 1, &SVXSliceEditWidgetMediatorEditionDelegate::setInsertMode);
    delete_ = mode("Delete points", -1, &SVXSliceEditWidgetMediatorEditionDelegate::setDeleteMode);
    move_->setChecked(true);
    end_ = new QAction(QStringLiteral("End edition"), this);
    connect(end_, &QAction::triggered, this, [this] {
        if (isActive()) deactivate();
    });
    toolBar_ = std::make_unique<SVXVertexEditionToolBar>();
    for (QAction* action : {move_, insert_, delete_, end_}) toolBar_->addAction(action);
    // The size hint counts the actions, so the size is fixed only after they have been added.
    toolBar_->setFixedSize(toolBar_->sizeHint());
    toolBar_->hide();
}

bool SVXSliceEditWidgetMediatorEditionDelegate::worksOn(const Model& model) const
{
    return item_ && item_->getModel() == &model;
}

void SVXSliceEditWidgetMediatorEditionDelegate::activate()
{
    if (isActive()) return;
    SVXSliceEditWidgetCanvas& canvas = getEditCanvas();
    if (!canvas.hasSlice()) return;
    StackSlice& slice = canvas.getSlice();
    ModelItem* item = nullptr;
    // The loop does not stop at the first hit: if several items have a selection, the last in the
    // slice's order is edited.
    for (int i = 0; i < slice.getNumItems(); ++i)
        if (!slice.getItem(i)->selection.isEmpty()) item = slice.getItem(i);
    // Without a selected item the tool ends at once.
    if (!item) return;
    // Starts only after the slice and item tests, so an early return leaves no cursor, lock or
    // floating item to undo.
    SVXSliceEditWidgetMediatorDelegate::activate();
    item_ = item;
    canvas.setFloatingItem(item_);
    setMoveMode();
    move_->setChecked(true);
    QApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
    toolBar_->move(canvas.mapToGlobal(QPoint(10, 10)));
    toolBar_->show();
    getMediator()->requestLock(true);
}

// Expects an active tool, which cancel and the end action check, because it pops one override
// cursor and releases the lock that activate requested.
void SVXSliceEditWidgetMediatorEditionDelegate::deactivate()
{
    SVXSliceEditWidgetMediatorDelegate::deactivate();
    // A drag cut short puts its vertex back: nothing changes that is not recorded.
    if (pending_ && moved_) pending_->revert();
    // The pending move was made on item_, so it is dealt with before the item is let go below.
    pending_.reset();
    moved_ = false;
    QApplication::restoreOverrideCursor();
    setEditModeInfo(QString());
    item_ = nullptr;
    getEditCanvas().setFloatingItem(nullptr);
    toolBar_->hide();
    getMediator()->requestLock(false);
}

void SVXSliceEditWidgetMediatorEditionDelegate::cancel()
{
    if (isActive()) deactivate();
}

// This slot and the two after it also update the status text, which the plain setMode does not.
void SVXSliceEditWidgetMediatorEditionDelegate::setMoveMode()
{
    mode_ = MoveMode;
    setEditModeInfo(QStringLiteral("MOVE"));
}

void SVXSliceEditWidgetMediatorEditionDelegate::setInsertMode()
{
    mode_ = InsertMode;
    setEditModeInfo(QStringLiteral("INSERT"));
}

void SVXSliceEditWidgetMediatorEditionDelegate::setDeleteMode()
{
    mode_ = DeleteMode;
    setEditModeInfo(QStringLiteral("DELETE"));
}

void SVXSliceEditWidgetMediatorEditionDelegate::contextMenuEvent(QContextMenuEvent* event)
{
    if (!isActive()) {
        event->ignore();
        return;
    }
    QMenu* menu = new QMenu(&getCanvas());
    menu->addAction(move_);
    menu->addAction(insert_);
    menu->addAction(delete_);
    menu->addSeparator();
    menu->addAction(end_);
    // exec blocks until the menu closes, and the end action may have deactivated the tool by then,
    // so item_ must not be used after it.
    menu->exec(event->globalPos());
    // A menu does not own actions added this way, so deleting it leaves them to the tool window.
    delete menu;
    event->accept();
}

void SVXSliceEditWidgetMediatorEditionDelegate::mousePressEvent(QMouseEvent* event)
{
    if (!isActive()) {
        event->ignore();
        return;
    }
    if (event->buttons() == Qt::LeftButton) {
        const Vector<int> p =
            SVXImageWidgetCanvas::convertToVectori(getCanvas().convertToImagePosition(event->position().toPoint()));
        // The position is converted to image coordinates before the guard, so the mode handlers
        // work in image pixels whatever the zoom.
        SVXGuard::run(&getCanvas(), [&] {
            switch (mode_) {
            case MoveMode:
                moveModePressEvent(p);
                break;
            case InsertMode:
                insertModePressEvent(p);
                break;
            case DeleteMode:
                deleteModePressEvent(p);
                break;
            }
        });
    }
    event->accept();
}

void SVXSliceEditWidgetMediatorEditionDelegate::mouseMoveEvent(QMouseEvent* event)
{
    if (!isActive()) {
        event->ignore();
        return;
    }
    // Insertion answers to presses alone, or a drag would add a vertex at move after move. In
    // delete mode a drag removes the vertices it passes over.
    if (event->buttons() == Qt::LeftButton && mode_ != InsertMode) {
        const Vector<int> p =
            SVXImageWidgetCanvas::convertToVectori(getCanvas().convertToImagePosition(event->position().toPoint()));
        SVXGuard::run(&getCanvas(), [&] {
            if (mode_ == MoveMode)
                moveModeMoveEvent(p);
            else
                deleteModePressEvent(p);
        });
    }
    event->accept();
}

void SVXSliceEditWidgetMediatorEditionDelegate::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isActive()) {
        event->ignore();
        return;
    }
    // Tests button(), not buttons(): on a release the button that went up is no longer in the
    // pressed set.
    if (event->button() == Qt::LeftButton && mode_ == MoveMode)
        SVXGuard::run(&getCanvas(), [&] { moveModeReleaseEvent(); });
    event->accept();
}

void SVXSliceEditWidgetMediatorEditionDelegate::record(SVXAction* action)
{
    // Takes ownership first, so the action is freed if there is no stack to record it in.
    std::unique_ptr<SVXAction> owned(action);
    SVXStack* stack = getStack();
    if (!stack) return;
    SVXActionHistory& history = stack->history();
    history.openStep();
    history.push(owned.release(), false);
    history.closeStep();
}

void SVXSliceEditWidgetMediatorEditionDelegate::moveModePressEvent(const Vector<int>& p)
{
    // With no vertex near enough nothing becomes pending, and the moves and the release that
    // follow do nothing.
    const int index = item_->findNearestVertex(p, moveTolerance);
    if (index < 0) return;
    pending_ = std::make_unique<SVXMoveVertexAction>(*item_);
    pending_->setIndex(static_cast<unsigned>(index));
    // Stays false until the first move, so a click without a drag records no step.
    moved_ = false;
}

void SVXSliceEditWidgetMediatorEditionDelegate::moveModeMoveEvent(const Vector<int>& p)
{
    if (!pending_) return;
    // The same action is applied again with each new point, so a drag over many pixels still makes
    // a single undo step.
    pending_->setPoint(p);
    pending_->apply();
    moved_ = true;
}

void SVXSliceEditWidgetMediatorEditionDelegate::moveModeReleaseEvent()
{
    if (!pending_) return;
    // Taken out of the member first, so pending_ is empty whatever happens next and a later
    // deactivate cannot revert a recorded move.
    std::unique_ptr<SVXMoveVertexAction> move = std::move(pending_);
    const bool moved = moved_;
    moved_ = false;
    if (moved && !move->isNull()) record(move.release());
}

void SVXSliceEditWidgetMediatorEditionDelegate::insertModePressEvent(const Vector<int>& p)
{
    // The index found is passed to the action unchanged; a negative one means the press was too
    // far from the contour.
    const int index = item_->findInsertion(p, clickTolerance());
    if (index < 0) return;
    auto action = std::make_unique<SVXInsertVertexAction>(*item_);
    action->setIndex(static_cast<unsigned>(index));
    action->setPoint(p);
    action->apply();
    record(action.release());
}

void SVXSliceEditWidgetMediatorEditionDelegate::deleteModePressEvent(const Vector<int>& p)
{
    // Uses the click tolerance, which varies with the zoom, where a vertex drag has its fixed one.
    const int index = item_->findNearestVertex(p, clickTolerance());
    if (index < 0) return;
    const int n = item_->getSize();
    QString refusal;
    // Keeps each geometry at its smallest valid size: a Polygon goes from 4 vertices to 3 but no
    // lower, a Polyline stops at 2 and other geometries at 1. An item is therefore never emptied
    // here.
    switch (item_->getModel()->getProperties().getGeometry()) {
    case Polygon:
        if (n == 3)
            refusal = QStringLiteral("You cannot remove any vertex from this contour.\n\n"
                                     "Reason: cannot make a closed contour with less than 3 vertices.");
        break;
    case Polyline:
        if (n == 2)
            refusal = QStringLiteral("You cannot remove any vertex from this contour.\n\n"
                                     "Reason: cannot make an open contour with less than 2 vertices.");
        break;
    default:
        if (n == 1) refusal = QStringLiteral("You cannot remove this vertex.\n\nReason: it is the last one.");
        break;
    }
    // The refusal comes before an action is made, so neither the item nor the history changes.
    if (!refusal.isEmpty()) {
        message(&getCanvas(), true, QStringLiteral("Warning"), refusal);
        return;
    }
    auto action = std::make_unique<SVXRemoveVertexAction>(*item_);
    action->setIndex(static_cast<unsigned>(index));
    action->apply();
    record(action.release());
}
