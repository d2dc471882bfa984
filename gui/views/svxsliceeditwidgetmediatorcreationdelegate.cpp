/*
 * Builds a new item from mouse, tablet and key input and commits it to the stack's undo history.
 * An activate call binds a fresh item to a model and the shown slice and hands it to the canvas as
 * its extra item; events then add or remove vertices until apply or cancel ends the drawing. This
 * class owns the item while it is drawn, and apply passes it to an action or deletes it once its
 * points have joined another item. The event handlers ignore their events while the tool is
 * inactive, which lets them use item_ without a null test.
 */
#include "gui/views/svxsliceeditwidgetmediatorcreationdelegate.h"

#include <memory>

#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPointingDevice>
#include <QtGui/QTabletEvent>
#include <QtWidgets/QApplication>

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "geometry/curvedecimation.h"
#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxitemappendpointsaction.h"
#include "gui/framework/svxitemcreationaction.h"
#include "gui/framework/svxpreferences.h"
#include "gui/framework/svxstack.h"
#include "gui/views/svxsliceeditwidgetcanvas.h"
#include "gui/views/svxsliceeditwidgetmediator.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stack.h"
#include "stack/stackslice.h"

SVXSliceEditWidgetMediatorCreationDelegate::SVXSliceEditWidgetMediatorCreationDelegate(
    SVXSliceEditWidgetMediator& mediator)
    : SVXSliceEditWidgetMediatorDelegate(mediator), item_(nullptr)
{
    setBlocking(true);
}

SVXSliceEditWidgetMediatorCreationDelegate::~SVXSliceEditWidgetMediatorCreationDelegate() { delete item_; }

// Compares the model by address, and gives false when nothing is being drawn.
bool SVXSliceEditWidgetMediatorCreationDelegate::worksOn(const Model& model) const
{
    return item_ && item_->getModel() == &model;
}

// Reads item_ without a test, so callers check isActive first. Points are placed one per press,
// which is why the move handlers ask this before they extend the drawing along a drag.
bool SVXSliceEditWidgetMediatorCreationDelegate::drawsPoints() const
{
    return item_->getModel()->getProperties().getGeometry() == Polypoint;
}

void SVXSliceEditWidgetMediatorCreationDelegate::activate(Model& model)
{
    SVXSliceEditWidgetCanvas& canvas = getEditCanvas();
    SVXGuard::run(&canvas, [&] {
        SVXSliceEditWidgetMediatorDelegate::activate();
        StackSlice& slice = canvas.getSlice();
        if (!slice.getStack() || slice.getStack()->findModel(&model) < 0) {
            // The base version is named on purpose: this class's own deactivate would also pop an
            // override cursor and release a lock, neither of which has been taken yet. No item has
            // been made at this point either, so nothing needs deleting.
            SVXSliceEditWidgetMediatorDelegate::deactivate();
            ::raise<UsageError>("void SVXSliceEditWidgetMediatorCreationDelegate::activate(Model&)",
                                "The model is not in the stack");
        }
        item_ = new ModelItem;
        // Model and slice are set at the start because apply later reads the geometry through the
        // one and looks for a buddy item through the other.
        item_->setModel(&model);
        item_->setSlice(&slice);
        canvas.setExtraItem(item_);
        setEditModeInfo(QStringLiteral("CREATE"));
        getMediator()->requestLock(true);
        // Qt keeps override cursors on a stack, so this push must be matched by exactly one
        // restoreOverrideCursor, which deactivate makes.
        QApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    });
}

void SVXSliceEditWidgetMediatorCreationDelegate::activate(const QString& name)
{
    SVXSliceEditWidgetCanvas& canvas = getEditCanvas();
    Stack* stack = canvas.hasSlice() ? canvas.getSlice().getStack() : nullptr;
    // A missing slice or stack gives -1, so it ends in the same error as an unknown name.
    const int index = stack ? stack->findModel(name.toLatin1().toStdString()) : -1;
    if (index < 0) {
        SVXGuard::run(&canvas, [] {
            ::raise<UsageError>("void SVXSliceEditWidgetMediatorCreationDelegate::activate(const QString&)",
                                "No model of this name in the stack");
        });
        return;
    }
    // The stack cannot be null here, because the index is negative without one.
    activate(*stack->getModel(index));
}

// Does not touch item_ or the canvas's extra item; cancel and apply clear both before they call
// it.
void SVXSliceEditWidgetMediatorCreationDelegate::deactivate()
{
    SVXSliceEditWidgetMediatorDelegate::deactivate();
    QApplication::restoreOverrideCursor();
    setEditModeInfo(QStringLiteral("READY"));
    getMediator()->requestLock(false);
}

void SVXSliceEditWidgetMediatorCreationDelegate::cancel()
{
    if (!isActive()) return;
    // The canvas has to drop its pointer before the delete, or the overlay could draw a freed
    // item.
    getEditCanvas().setExtraItem(nullptr);
    delete item_;
    item_ = nullptr;
    getEditCanvas().updateOverlay();
    deactivate();
}

void SVXSliceEditWidgetMediatorCreationDelegate::appendVertex(const QPoint& p)
{
    SVXSliceEditWidgetCanvas& canvas = getEditCanvas();
    const Vector<int> v = SVXImageWidgetCanvas::convertToVectori(canvas.convertToImagePosition(p));
    // A point off the image is dropped, not moved to the border, so a stroke that leaves the image
    // goes on from where it comes back in.
    if (!insideImage(v)) return;
    const int n = item_->getSize();
    if (n > 0) {
        // Skips a repeat of the last vertex, as when the mouse moves within one enlarged pixel:
        // after (5, 7) another (5, 7) adds nothing, but (5, 8) does. Earlier vertices are not
        // compared, so a contour may pass through the same pixel again.
        const Vector<int>& last = item_->getVertices().vertex(n - 1);
        if (last.getSize() == v.getSize() && last[0] == v[0] && last[1] == v[1]) return;
    }
    item_->appendVertex(v);
    canvas.updateOverlay();
}

// Taking away the only vertex cancels the whole drawing. With no vertex yet nothing happens and
// the tool stays active.
void SVXSliceEditWidgetMediatorCreationDelegate::removeLastVertex()
{
    const int n = item_->getSize();
    if (n == 1) {
        cancel();
    } else if (n > 1) {
        item_->removeVertex(n - 1);
        getEditCanvas().updateOverlay();
    }
}

void SVXSliceEditWidgetMediatorCreationDelegate::mousePressEvent(QMouseEvent* event)
{
    if (!isActive()) {
        event->ignore();
        return;
    }
    // buttons() holds all pressed buttons, so a press while both left and right are down neither
    // adds a vertex nor cancels.
    if (event->buttons() == Qt::LeftButton)
        appendVertex(event->position().toPoint());
    else if (event->buttons() == Qt::RightButton)
        cancel();
    event->accept();
}

void SVXSliceEditWidgetMediatorCreationDelegate::mouseMoveEvent(QMouseEvent* event)
{
    if (!isActive()) {
        event->ignore();
        return;
    }
    if (event->buttons() == Qt::LeftButton && !drawsPoints()) appendVertex(event->position().toPoint());
    event->accept();
}

void SVXSliceEditWidgetMediatorCreationDelegate::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!isActive()) {
        event->ignore();
        return;
    }
    if (event->buttons() == Qt::LeftButton) {
        // The first click of the pair has already added its vertex through mousePressEvent; this
        // one is skipped as a repeat if the pointer is still on the same pixel.
        appendVertex(event->position().toPoint());
        apply();
    }
    event->accept();
}

namespace {

// Qt reports pressure from 0 to 1, so a touch of 0.25 or less adds nothing, and neither does the
// eraser end of the pen.
bool penDown(const QTabletEvent* event)
{
    return event->pointerType() == QPointingDevice::PointerType::Pen && event->pressure() > 0.25;
}

} // namespace

void SVXSliceEditWidgetMediatorCreationDelegate::tabletPressEvent(QTabletEvent* event)
{
    if (!isActive()) {
        event->ignore();
        return;
    }
    if (penDown(event)) appendVertex(event->position().toPoint());
    // Accepting matters even when no vertex was added: Qt turns a tablet event that is not
    // accepted into a mouse event, which would draw through the mouse handlers.
    event->accept();
}

void SVXSliceEditWidgetMediatorCreationDelegate::tabletMoveEvent(QTabletEvent* event)
{
    if (!isActive()) {
        event->ignore();
        return;
    }
    if (penDown(event) && !drawsPoints()) appendVertex(event->position().toPoint());
    event->accept();
}

void SVXSliceEditWidgetMediatorCreationDelegate::keyPressEvent(QKeyEvent* event)
{
    if (!isActive()) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        removeLastVertex();
        break;
    case Qt::Key_Return:
        apply();
        break;
    case Qt::Key_X:
        // Adds the vertex under the pointer without a click; the global position is first mapped
        // to the canvas coordinates that appendVertex takes.
        appendVertex(getCanvas().mapFromGlobal(QCursor::pos()));
        break;
    default:
        break;
    }
    event->accept();
}

void SVXSliceEditWidgetMediatorCreationDelegate::apply()
{
    if (!isActive()) return;
    SVXSliceEditWidgetCanvas& canvas = getEditCanvas();
    SVXStack* stack = getStack();
    // Without an SVXStack there is no history to record the step in, so the drawing is given up
    // just like an empty one.
    if (!stack || item_->getSize() == 0) {
        cancel();
        return;
    }
    SVXGuard::run(&canvas, [&] {
        const MPrimitive geometry = item_->getModel()->getProperties().getGeometry();
        std::unique_ptr<SVXAction> action;
        if (geometry == Polypoint) {
            // New points join the buddy item if the slice has one; otherwise the drawn item itself
            // becomes the new item.
            ModelItem* buddy = item_->getSlice()->buddyItem(item_);
            if (buddy) {
                auto append = std::make_unique<SVXItemAppendPointsAction>(*buddy);
                append->setVertices(Vertices<int>(item_->getVertices()));
                action = std::move(append);
            } else {
                action = std::make_unique<SVXItemCreationAction>(*item_);
            }
        } else {
            const bool closed = geometry == Polygon;
            const int minimum = closed ? 3 : 2;
            if (item_->getSize() < minimum) {
                message(&canvas, true, QStringLiteral("User error"),
                        closed ? QStringLiteral("Cannot create a closed contour with less than 3 points.\n\n"
                                                "Creation canceled.")
                               : QStringLiteral("Cannot create an open contour with less than 2 points.\n\n"
                                                "Creation canceled."));
                // cancel deletes the item and deactivates the tool, so item_ must not be used
                // after it and the test behind the guard finds nothing left to do.
                cancel();
                return;
            }
            // Gives closed contours one orientation whichever way they were drawn.
            if (closed) item_->setClockwise(false);
            if (SVXPreferences::autoDecimationEnabled()) {
                // A polyline keeps its ends; a result below the geometry's minimum is dropped.
                Curve<int> curve(item_->getVertices(), !closed);
                CurveDecimation<int> decimation;
                decimation.setRecursive(true);
                decimation.apply(curve);
                if (curve.getNumVertices() >= minimum) item_->setVertices(curve);
            }
            action = std::make_unique<SVXItemCreationAction>(*item_);
        }
        // The canvas lets go of the drawing before it joins the slice or goes.
        canvas.setExtraItem(nullptr);
        ModelItem* drawn = item_;
        // Cleared before the action runs, so that neither cancel nor the destructor deletes an
        // item that now belongs to the slice.
        item_ = nullptr;
        // Worked out before the release below, which leaves the pointer empty.
        const bool appended = geometry == Polypoint && dynamic_cast<SVXItemAppendPointsAction*>(action.get());
        action->apply();
        SVXActionHistory& history = stack->history();
        history.openStep();
        history.push(action.release(), false);
        history.closeStep();
        // The append action was given its own vertex list, so the drawn item is left over. With a
        // creation action it is the new item and must live on.
        if (appended) delete drawn;
        deactivate();
    });
    // A failure leaves nothing drawing.
    if (isActive()) cancel();
}
