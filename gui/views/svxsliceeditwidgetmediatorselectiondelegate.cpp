/*
 * Turns clicks, drags and commands into selection changes on the current slice's items, and into
 * edits of what is selected. A press toggles near the pointer and opens a box, moving stretches
 * it, and the release toggles the vertices inside. Selection changes go through select item by
 * item, followed by one announce for the slice. Removal, conversion and decimation instead apply
 * an action per item and push it to the stack's history inside one step. The commands do nothing
 * unless the tool is active.
 */
#include "gui/views/svxsliceeditwidgetmediatorselectiondelegate.h"

#include <functional>
#include <memory>
#include <vector>

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include "geometry/boundingbox.h"
#include "geometry/curve.h"
#include "geometry/curvedecimation.h"
#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxactionstepguard.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxitemdeletionaction.h"
#include "gui/framework/svxitemselectionconversionaction.h"
#include "gui/framework/svxitemverticeschangeaction.h"
#include "gui/framework/svxmodelitemdialog.h"
#include "gui/framework/svxpreferences.h"
#include "gui/framework/svxremoveselectionaction.h"
#include "gui/framework/svxselectionaction.h"
#include "gui/framework/svxsliceevent.h"
#include "gui/framework/svxstack.h"
#include "gui/views/svximagewidgetmediatorpandelegate.h"
#include "gui/views/svxsliceeditwidgetcanvas.h"
#include "gui/views/svxsliceeditwidgetmediator.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stackslice.h"
#include "stack/stacksliceselectioninfo.h"

namespace {

// The fewest vertices a contour may keep under its model's geometry. With the default of 1 a
// partial selection can always be removed, since at least one vertex stays.
int minimumVertices(const ModelItem& item)
{
    switch (item.getModel()->getProperties().getGeometry()) {
    case Polygon:
        return 3;
    case Polyline:
        return 2;
    default:
        return 1;
    }
}

QString modelName(const ModelItem& item) { return QString::fromLatin1(item.getModel()->getName().c_str()); }

} // namespace

SVXSliceEditWidgetMediatorSelectionDelegate::SVXSliceEditWidgetMediatorSelectionDelegate(
    SVXSliceEditWidgetMediator& mediator)
    : SVXSliceEditWidgetMediatorDelegate(mediator)
{
}

SVXSliceEditWidgetMediatorSelectionDelegate::~SVXSliceEditWidgetMediatorSelectionDelegate() = default;

// The action is built while the item still has its old selection, then given the new one and
// applied. It lives only for this call and is not pushed to the history, unlike the actions of the
// editing commands.
void SVXSliceEditWidgetMediatorSelectionDelegate::select(ModelItem& item, const ModelItemSelection& selection)
{
    SVXSelectionAction action(item);
    item.selection = selection;
    action.setSelection(item.selection);
    action.apply();
}

// Called once after a loop over the items rather than for each of them, so the event goes out when
// the whole slice has its new selection.
void SVXSliceEditWidgetMediatorSelectionDelegate::announce()
{
    StackSlice& slice = getEditCanvas().getSlice();
    SVXSliceItemSelectionEvent event(slice);
    StackSliceSelectionInfo info;
    info.setSlice(&slice);
    event.setSelectionInfo(info);
    notifyEvent(event);
}

void SVXSliceEditWidgetMediatorSelectionDelegate::mousePressEvent(QMouseEvent* event)
{
    // The left button must be the only one held. While a box is open, a press with a further
    // button is accepted but changes nothing here.
    if (isActive() && event->buttons() == Qt::LeftButton) {
        SVXGuard::run(&getCanvas(), [&] {
            SVXSliceEditWidgetCanvas& canvas = getEditCanvas();
            const QPoint p = canvas.convertToImagePosition(event->position().toPoint());
            const Vector<int> v = SVXImageWidgetCanvas::convertToVectori(p);
            if (canvas.hasSlice() && insideImage(v)) {
                selectItemsNearPosition(v, event->modifiers() & Qt::ShiftModifier);
                // Both corners are kept in image coordinates and converted back in paint, so the
                // box stays with the image if the view changes.
                box_ = std::make_pair(p, p);
            }
        });
        event->accept();
        return;
    }
    if (box_)
        event->accept();
    else
        event->ignore();
}

void SVXSliceEditWidgetMediatorSelectionDelegate::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::LeftButton && box_) {
        box_->second = getCanvas().convertToImagePosition(event->position().toPoint());
        getEditCanvas().updateOverlay();
        event->accept();
        return;
    }
    event->ignore();
}

void SVXSliceEditWidgetMediatorSelectionDelegate::mouseReleaseEvent(QMouseEvent* event)
{
    // On a release, button() names the button let go, which buttons() no longer contains; hence
    // the different test from the press.
    if (event->button() == Qt::LeftButton && box_) {
        BoundingBox<int> box(SVXImageWidgetCanvas::convertToVectori(box_->first),
                             SVXImageWidgetCanvas::convertToVectori(box_->second));
        box.rectify();
        // The box is copied and closed before the selection runs, so an error there cannot leave
        // the drag open.
        box_.reset();
        SVXGuard::run(&getCanvas(), [&] {
            if (getEditCanvas().hasSlice()) selectItemsWithinBox(box);
        });
        getEditCanvas().updateOverlay();
        event->accept();
        return;
    }
    event->ignore();
}

void SVXSliceEditWidgetMediatorSelectionDelegate::paint()
{
    // A pan begun during the drag takes the rest of the gesture, release included:
    // the box ends unused and is not drawn.
    const SVXImageWidgetMediatorPanDelegate* pan = getMediator()->getPanDelegate();
    if (box_ && pan && pan->isActive()) box_.reset();
    if (!box_) return;
    SVXImageWidgetCanvas& canvas = getCanvas();
    QPainter painter(canvas.paintDevice());
    QColor colour = SVXPreferences::getSelectionColor();
    QPen pen(colour);
    // A cosmetic pen keeps its width of 3 whatever the painter's scale. It took the colour before
    // the alpha was lowered, so the outline keeps the colour's own opacity while the fill gets 64
    // of 255, about a quarter.
    pen.setCosmetic(true);
    pen.setWidth(3);
    colour.setAlpha(64);
    const QRect rect =
        QRect(canvas.convertToCanvasPosition(box_->first), canvas.convertToCanvasPosition(box_->second)).normalized();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
    painter.fillRect(rect, QBrush(colour, Qt::SolidPattern));
    painter.end();
}

// On a connected item, a vertex within the tolerance inverts the selection of the whole contour;
// any other item toggles just its nearest vertex. The loop does not stop at the first hit, so one
// click can change several items. Items that are not hit lose their selection on a plain click and
// keep it with Shift.
void SVXSliceEditWidgetMediatorSelectionDelegate::selectItemsNearPosition(const Vector<int>& v, bool shift)
{
    StackSlice& slice = getEditCanvas().getSlice();
    const int t = clickTolerance();
    bool changed = false;
    for (int i = 0; i < slice.getNumItems(); ++i) {
        ModelItem& item = *slice.getItem(i);
        ModelItemSelection selection = item.selection;
        bool hit = false;
        if (item.isConnected()) {
            if (item.findNearVertex(v, t) >= 0) {
                selection.invert();
                hit = true;
            }
        } else {
            const int index = item.findNearestVertex(v, t);
            if (index >= 0) {
                selection.set(!selection.isSelected(index), index, !shift);
                hit = true;
            }
        }
        if (!hit) {
            // Skipping empty selections as well means that a click on nothing, with nothing
            // selected, applies no action and sends no event.
            if (shift || item.selection.isEmpty()) continue;
            selection.set(false);
        }
        select(item, selection);
        changed = true;
    }
    if (changed) announce();
}

// The bounds are inclusive: with x from 10 to 20, a vertex at 20 counts and one at 21 does not.
// Unlike a click, the box works vertex by vertex on connected items too, and it leaves items
// without a vertex inside as they are.
void SVXSliceEditWidgetMediatorSelectionDelegate::selectItemsWithinBox(const BoundingBox<int>& box)
{
    StackSlice& slice = getEditCanvas().getSlice();
    const int x0 = box.min(0), x1 = box.max(0), y0 = box.min(1), y1 = box.max(1);
    bool changed = false;
    for (int i = 0; i < slice.getNumItems(); ++i) {
        ModelItem& item = *slice.getItem(i);
        const Vertices<int>& vertices = item.getVertices();
        // Copied from the item at the first vertex found inside; still null after the loop, it
        // means there is nothing to apply.
        std::unique_ptr<ModelItemSelection> selection;
        const int n = vertices.getNumVertices();
        if (n == 0) continue;
        auto toggle = [&](auto at) {
            for (int k = 0; k < n; ++k) {
                // k is the position in the contour, which the selection uses; getIndex turns it
                // into the vertex's place in the server.
                const int* p = at(vertices.getIndex(k));
                if (p[0] < x0 || p[0] > x1 || p[1] < y0 || p[1] > y1) continue;
                if (!selection) selection = std::make_unique<ModelItemSelection>(item.selection);
                selection->set(!selection->isSelected(k), k, false);
            }
            return 0;
        };
        const VertexServer<int>& server = *vertices.getServer();
        // The same loop runs over either accessor: the server's coordinates directly when its
        // space is at least 2, otherwise a lookup of each vertex, as p[0] and p[1] are both read.
        if (server.getSpace() >= 2)
            server.withCoordinates(toggle);
        else
            toggle([&vertices](int i) { return vertices.getServer()->vertex(i).data(); });
        if (!selection) continue;
        select(item, *selection);
        changed = true;
    }
    if (changed) announce();
}

// The items accepted by which become entirely selected or entirely unselected. With always set,
// the event is sent even if no item matched.
void SVXSliceEditWidgetMediatorSelectionDelegate::selectWhole(bool on, const std::function<bool(const ModelItem&)>& which,
                                                              bool always)
{
    SVXSliceEditWidgetCanvas& canvas = getEditCanvas();
    if (!isActive() || !canvas.hasSlice()) return;
    SVXGuard::run(&canvas, [&] {
        StackSlice& slice = canvas.getSlice();
        bool changed = false;
        for (int i = 0; i < slice.getNumItems(); ++i) {
            ModelItem& item = *slice.getItem(i);
            if (!which(item)) continue;
            ModelItemSelection selection = item.selection;
            selection.set(on);
            select(item, selection);
            changed = true;
        }
        if (changed || always) announce();
    });
}

void SVXSliceEditWidgetMediatorSelectionDelegate::selectAllModelItems()
{
    selectWhole(true, [](const ModelItem&) { return true; }, false);
}

void SVXSliceEditWidgetMediatorSelectionDelegate::selectModelItems(const Model& model)
{
    selectWhole(true, [&model](const ModelItem& item) { return item.getModel() == &model; }, false);
}

void SVXSliceEditWidgetMediatorSelectionDelegate::cancelSelection()
{
    // Only items with something selected get an action, but the event is sent regardless.
    selectWhole(false, [](const ModelItem& item) { return !item.selection.isEmpty(); }, true);
}

void SVXSliceEditWidgetMediatorSelectionDelegate::removeSelection()
{
    SVXSliceEditWidgetCanvas& canvas = getEditCanvas();
    SVXStack* stack = getStack();
    if (!isActive() || !stack) return;
    SVXGuard::run(&canvas, [&] {
        StackSlice& slice = canvas.getSlice();
        int recorded = 0;
        SVXActionStepGuard step(stack->history());
        // Goes from the last item down because a deletion shortens the slice's list; the items
        // still to visit keep their indices.
        for (int i = slice.getNumItems() - 1; i >= 0; --i) {
            ModelItem& item = *slice.getItem(i);
            if (item.selection.isEmpty()) continue;
            SVXAction* action = nullptr;
            // A complete selection deletes the item itself, so the minimum matters only for
            // partial ones. A polygon of 5 vertices with 3 selected would keep 2, fewer than 3:
            // the user is told and the loop goes on with the next item.
            if (item.selection.isComplete()) {
                action = new SVXItemDeletionAction(item);
            } else {
                const int n = item.getSize();
                const int s = item.selection.getSize();
                const int m = minimumVertices(item);
                if (n - s < m) {
                    message(nullptr, true, QStringLiteral("Vertex suppresion"),
                            modelName(item) + QStringLiteral(":\n\nCould not remove selected vertices since ") +
                                QStringLiteral("this would leave only ") + QString::number(n - s) +
                                QStringLiteral(" vertices on the contour (the minimum number of vertices per "
                                               "contour is ") +
                                QString::number(m) + QStringLiteral(" in this model)."));
                    continue;
                }
                action = new SVXRemoveSelectionAction(item);
            }
            // Owns the action in case apply throws; the history receives it only once it has been
            // applied.
            std::unique_ptr<SVXAction> owned(action);
            action->apply();
            stack->history().push(owned.release(), false);
            ++recorded;
        }
        // Closed before the announcement, so that whoever receives the event finds the step
        // complete.
        step.close();
        if (recorded > 0) announce();
    });
}

void SVXSliceEditWidgetMediatorSelectionDelegate::convertSelection(Model& destination)
{
    SVXSliceEditWidgetCanvas& canvas = getEditCanvas();
    SVXStack* stack = getStack();
    if (!isActive() || !stack) return;
    SVXGuard::run(&canvas, [&] {
        // The destination has to be one of this stack's models; otherwise no step is opened and no
        // item changes.
        if (stack->findModel(&destination) < 0) return;
        StackSlice& slice = canvas.getSlice();
        int recorded = 0;
        SVXActionStepGuard step(stack->history());
        for (int i = slice.getNumItems() - 1; i >= 0; --i) {
            ModelItem& item = *slice.getItem(i);
            // Items that already belong to the destination would not change model, so they add
            // nothing to the history.
            if (item.selection.isEmpty() || item.getModel() == &destination) continue;
            auto action = std::make_unique<SVXItemSelectionConversionAction>(item);
            action->setModel(destination);
            action->apply();
            stack->history().push(action.release(), false);
            ++recorded;
        }
        step.close();
        if (recorded > 0) announce();
    });
}

// One selected vertex is enough for the whole contour to be decimated, and unconnected items are
// passed over. Each changed item gets its own action and its own message, while a single step
// covers them all.
void SVXSliceEditWidgetMediatorSelectionDelegate::decimateSelection()
{
    SVXSliceEditWidgetCanvas& canvas = getEditCanvas();
    SVXStack* stack = getStack();
    if (!isActive() || !stack) return;
    SVXGuard::run(&canvas, [&] {
        StackSlice& slice = canvas.getSlice();
        SVXActionStepGuard step(stack->history());
        for (int i = slice.getNumItems() - 1; i >= 0; --i) {
            ModelItem& item = *slice.getItem(i);
            if (item.selection.isEmpty() || !item.isConnected()) continue;
            // A polyline keeps its ends; a result below the geometry's minimum is dropped.
            Curve<int> curve(item.getVertices(), !item.isClosed());
            CurveDecimation<int> decimation;
            decimation.setRecursive(true);
            decimation.apply(curve);
            const int n = item.getSize();
            const int m = curve.getNumVertices();
            // An equal count means that nothing was removed, so neither an action nor a message is
            // produced.
            if (m == n || m < minimumVertices(item)) continue;
            auto action = std::make_unique<SVXItemVerticesChangeAction>(item);
            action->setVertices(curve);
            action->apply();
            stack->history().push(action.release(), false);
            // The share is an integer division that drops the fraction: 50 out of 200 gives 25%, 1
            // out of 300 gives 0%.
            message(nullptr, false, QStringLiteral("Contour decimation"),
                    modelName(item) + QStringLiteral("\n\nRemoved ") + QString::number(n - m) +
                        QStringLiteral(" vertices out of ") + QString::number(n) + QStringLiteral(" (") +
                        QString::number((n - m) * 100 / n) + QStringLiteral("%)"));
        }
        step.close();
    });
}

void SVXSliceEditWidgetMediatorSelectionDelegate::editSelectionProperties()
{
    SVXSliceEditWidgetCanvas& canvas = getEditCanvas();
    if (!isActive() || !canvas.hasSlice()) return;
    SVXGuard::run(&canvas, [&] {
        StackSlice& slice = canvas.getSlice();
        SVXModelItemDialog dialog(&canvas);
        // The dialog gets the selected item with the lowest index, even if several are selected.
        // With none selected it still opens, without setItem having been called.
        for (int i = 0; i < slice.getNumItems(); ++i) {
            if (slice.getItem(i)->selection.isEmpty()) continue;
            dialog.setItem(*slice.getItem(i));
            break;
        }
        dialog.exec();
    });
}
