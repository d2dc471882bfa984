/*
 * Turns one left-button drag into a cut through the selected item. The press starts line_, moves
 * drag its far end and paint() draws it; the release hands it to splitModelItem() and ends the
 * tool whether or not a cut was made, so another cut needs a new activation. line_ is kept in
 * image coordinates and is set only during a drag. Activation requests the mediator's lock and
 * sets an application-wide cursor, and deactivation gives both back.
 */
#include "gui/views/svxsliceeditwidgetmediatorsplitdelegate.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxitemcreationaction.h"
#include "gui/framework/svxitemdeletionaction.h"
#include "gui/framework/svxpreferences.h"
#include "gui/framework/svxstack.h"
#include "gui/views/svxsliceeditwidgetcanvas.h"
#include "gui/views/svxsliceeditwidgetmediator.h"
#include "stack/modelitem.h"
#include "stack/stackslice.h"

SVXSliceEditWidgetMediatorSplitDelegate::SVXSliceEditWidgetMediatorSplitDelegate(SVXSliceEditWidgetMediator& mediator)
    : SVXSliceEditWidgetMediatorDelegate(mediator), item_(nullptr)
{
}

SVXSliceEditWidgetMediatorSplitDelegate::~SVXSliceEditWidgetMediatorSplitDelegate() = default;

bool SVXSliceEditWidgetMediatorSplitDelegate::worksOn(const Model& model) const
{
    return item_ && item_->getModel() == &model;
}

void SVXSliceEditWidgetMediatorSplitDelegate::activate()
{
    // Override cursors stack in Qt: a second activation would push another one, and the single
    // restore in deactivate() would leave it in place.
    if (isActive()) return;
    SVXSliceEditWidgetCanvas& canvas = getEditCanvas();
    ModelItem* item = canvas.hasSlice() ? canvas.getSlice().getSelectedItem() : nullptr;
    if (!item) return;
    SVXSliceEditWidgetMediatorDelegate::activate();
    item_ = item;
    getMediator()->requestLock(true);
    QApplication::setOverrideCursor(Qt::PointingHandCursor);
}

void SVXSliceEditWidgetMediatorSplitDelegate::deactivate()
{
    SVXSliceEditWidgetMediatorDelegate::deactivate();
    // Pops one override cursor, so cancel() and the mouse release check isActive() first to keep
    // it paired with activate().
    QApplication::restoreOverrideCursor();
    getMediator()->requestLock(false);
    item_ = nullptr;
    line_.reset();
}

void SVXSliceEditWidgetMediatorSplitDelegate::cancel()
{
    if (!isActive()) return;
    deactivate();
    getEditCanvas().updateOverlay();
}

void SVXSliceEditWidgetMediatorSplitDelegate::mousePressEvent(QMouseEvent* event)
{
    if (isActive() && event->buttons() == Qt::LeftButton) {
        const QPoint p = getCanvas().convertToImagePosition(event->position().toPoint());
        line_ = std::make_unique<std::pair<QPoint, QPoint>>(p, p);
        event->accept();
    } else if (line_) {
        // Another button pressed during the drag is swallowed and the line stays.
        event->accept();
    } else {
        SVXSliceEditWidgetMediatorDelegate::mousePressEvent(event);
    }
}

void SVXSliceEditWidgetMediatorSplitDelegate::mouseMoveEvent(QMouseEvent* event)
{
    if (line_ && event->buttons() == Qt::LeftButton) {
        line_->second = getCanvas().convertToImagePosition(event->position().toPoint());
        getEditCanvas().updateOverlay();
        event->accept();
    } else {
        SVXSliceEditWidgetMediatorDelegate::mouseMoveEvent(event);
    }
}

void SVXSliceEditWidgetMediatorSplitDelegate::mouseReleaseEvent(QMouseEvent* event)
{
    // button() names the button that was let go; buttons() no longer contains it on a release.
    if (!line_ || event->button() != Qt::LeftButton) {
        SVXSliceEditWidgetMediatorDelegate::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    Curve<int> line(2, 0, 2, 2, true);
    line.append(SVXImageWidgetCanvas::convertToVectori(line_->first));
    line.append(SVXImageWidgetCanvas::convertToVectori(line_->second));
    // Cleared before the split, so a repaint under its message box no longer draws the line.
    line_.reset();
    SVXSliceEditWidgetCanvas& canvas = getEditCanvas();
    SVXGuard::run(&canvas, [&] { splitModelItem(line); });
    canvas.updateOverlay();
    if (isActive()) deactivate();
}

void SVXSliceEditWidgetMediatorSplitDelegate::paint()
{
    if (!line_) return;
    SVXImageWidgetCanvas& canvas = getCanvas();
    QPainter painter(canvas.paintDevice());
    QPen pen(SVXPreferences::getSelectionColor());
    pen.setCosmetic(true);
    pen.setWidth(3);
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.drawLine(canvas.convertToCanvasPosition(line_->first), canvas.convertToCanvasPosition(line_->second));
    painter.end();
}

// Leaves the item alone without a message when fewer than two crossings are found, as one crossing
// cannot separate a contour; a cut that leaves too small a piece is refused with a message.
void SVXSliceEditWidgetMediatorSplitDelegate::splitModelItem(const Curve<int>& line)
{
    if (!item_) return;
    const Curve<int> contour(item_->getVertices(), false);
    const std::vector<int> indexes = contour.intersectionIndexes(line, 0, 1);
    if (indexes.size() < 2) return;
    const std::vector<Curve<int>> pieces = contour.split(indexes);
    if (!validCurves(pieces)) {
        message(&getEditCanvas(), true, QStringLiteral("Split contour"), QStringLiteral("Contour could not be split."));
        return;
    }
    replaceModelItemByCurves(pieces);
}

// A piece needs at least three vertices to enclose an area; a single smaller one rejects the whole
// cut.
bool SVXSliceEditWidgetMediatorSplitDelegate::validCurves(const std::vector<Curve<int>>& pieces)
{
    for (const Curve<int>& piece : pieces)
        if (piece.getNumVertices() <= 2) return false;
    return true;
}

// The actions are all built before the first is applied, since the new items take their model and
// slice from item_, which the last action deletes. Two pieces give two creations and one deletion,
// applied and then pushed in that order, inside one step so that a single undo brings the contour
// back.
void SVXSliceEditWidgetMediatorSplitDelegate::replaceModelItemByCurves(const std::vector<Curve<int>>& pieces)
{
    SVXStack* stack = getStack();
    if (!stack) return;
    std::vector<std::unique_ptr<SVXAction>> actions;
    for (const Curve<int>& piece : pieces) {
        auto item = std::make_unique<ModelItem>();
        item->setModel(item_->getModel());
        item->setSlice(item_->getSlice());
        item->setVertices(piece);
        actions.push_back(std::make_unique<SVXItemCreationAction>(*item.release()));
    }
    actions.push_back(std::make_unique<SVXItemDeletionAction>(*item_));
    for (auto& action : actions) action->apply();
    SVXActionHistory& history = stack->history();
    history.openStep();
    for (auto& action : actions) history.push(action.release(), false);
    history.closeStep();
}
