/*
 * Keeps the canvas, the status bar and the display mode actions in step with the slice shown. The
 * canvas holds the slice, and the mediator asks it each time instead of keeping a copy. Events
 * about models, items and calibration are first tested against that slice; those that concern it
 * make the canvas redraw and, where counts may change, the status text is built anew. An item
 * about to go must be taken off the canvas as floating item before the next frame.
 */
#include "gui/views/svxslicewidgetmediator.h"

#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtWidgets/QToolBar>

#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxmodelevent.h"
#include "gui/framework/svxmodelitemevent.h"
#include "gui/framework/svxsliceevent.h"
#include "gui/views/svxslicewidget.h"
#include "gui/views/svxslicewidgetcanvas.h"
#include "gui/views/svxslicewidgetstatusbar.h"
#include "gui/views/svxviewicons.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stackslice.h"

SVXSliceWidgetMediator::SVXSliceWidgetMediator(SVXSliceWidget& widget) : SVXImageWidgetMediator(widget)
{
    modes_ = new QActionGroup(this);
    modes_->setExclusive(true);
    // The actions are children of the mediator, which therefore deletes them; the exclusive group
    // keeps one mode checked at a time.
    const auto add = [this](const QString& text, const char* icon, void (SVXSliceWidgetMediator::*slot)()) {
        auto* action = new QAction(SVXViewIcons::icon(QLatin1String(icon)), text, this);
        action->setCheckable(true);
        modes_->addAction(action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    background_ = add(tr("Display images only"), "modebg_xpm", &SVXSliceWidgetMediator::setBackgroundMode);
    foreground_ = add(tr("Display items only"), "modefg_xpm", &SVXSliceWidgetMediator::setForegroundMode);
    allground_ = add(tr("Display images and items"), "modebgfg_xpm", &SVXSliceWidgetMediator::setAllgroundMode);
    // Matches the mode a new canvas starts in. setChecked() does not emit triggered(), so no slot
    // asks for the canvas during construction.
    allground_->setChecked(true);
}

SVXSliceWidgetMediator::~SVXSliceWidgetMediator()
{
    // Leaves the event server while the object is still whole, so that no event is delivered to a
    // destroyed mediator.
    SVXEventServer::detach(*this);
}

void SVXSliceWidgetMediator::initialize()
{
    SVXImageWidgetMediator::initialize();
    // The actions are added after the base class has done its own setup, and only if there is a
    // tool bar.
    if (hasToolBar())
        for (QAction* action : {background_, foreground_, allground_}) getToolBar().addAction(action);
}

SVXSliceWidgetCanvas& SVXSliceWidgetMediator::getCanvas()
{
    // Throws std::bad_cast if the widget's newCanvas() returned something other than a slice
    // canvas.
    return dynamic_cast<SVXSliceWidgetCanvas&>(SVXImageWidgetMediator::getCanvas());
}

SVXSliceWidgetStatusBar& SVXSliceWidgetMediator::getStatusBar()
{
    return dynamic_cast<SVXSliceWidgetStatusBar&>(SVXImageWidgetMediator::getStatusBar());
}

StackSlice& SVXSliceWidgetMediator::getSlice() { return getCanvas().getSlice(); }

void SVXSliceWidgetMediator::setSlice(StackSlice& slice)
{
    SVXSliceWidgetCanvas& canvas = getCanvas();
    // Setting the slice already shown keeps the floating item and the cached layer.
    if (canvas.hasSlice() && &canvas.getSlice() == &slice) return;
    // The source is asked first, so that a slice without one changes nothing.
    const ImageSource& source = slice.getImageSource();
    // The canvas takes the slice first, because updateSliceInfo() reads it from there.
    canvas.setSlice(slice);
    setPixelCalibration(slice.getPixelCalibration());
    setImageSource(source);
    updateSliceInfo();
}

void SVXSliceWidgetMediator::clear()
{
    getCanvas().clear();
    SVXImageWidgetMediator::clear();
    // Comes last: the canvas has no slice by now, so the field is emptied.
    updateSliceInfo();
}

void SVXSliceWidgetMediator::setMode(CanvasMode mode)
{
    getCanvas().setMode(mode);
    // The canvas only stores the mode, so the repaint has to be asked for here.
    getCanvas().updateGL();
    emit canvasModeChanged(mode);
}

void SVXSliceWidgetMediator::setBackgroundMode() { setMode(BackgroundMode); }
void SVXSliceWidgetMediator::setForegroundMode() { setMode(ForegroundMode); }
void SVXSliceWidgetMediator::setAllgroundMode() { setMode(AllgroundMode); }

void SVXSliceWidgetMediator::updateSliceInfo() { updateSliceInfo(nullptr); }

// Counts the slice's items, leaving out those of the model given, which may still be on the slice
// while it is being deleted; null leaves out nothing.
void SVXSliceWidgetMediator::updateSliceInfo(const Model* leaving)
{
    if (!hasStatusBar()) return;
    QString text;
    SVXSliceWidgetCanvas& canvas = getCanvas();
    if (canvas.hasSlice()) {
        const StackSlice& slice = canvas.getSlice();
        long long contours = 0;
        long long points = 0;
        for (int i = 0; i < slice.getNumItems(); ++i) {
            const ModelItem& item = *slice.getItem(i);
            const Model* model = item.getModel();
            // Without the first test an item that has no model would equal a null leaving and drop
            // out of the normal count.
            if (model && model == leaving) continue;
            // Point sets count by vertex and anything else by item. An item with no model or no
            // defined geometry is a contour, as it is for the canvas.
            if (model && model->getProperties().definesGeometry() && model->getProperties().getGeometry() == Polypoint)
                points += item.getSize();
            else
                ++contours;
        }
        // Two contours and point sets of 5 and 3 vertices give "2 contour(s), 8 point(s)"; a count
        // of zero is left out, and an empty slice gives an empty text.
        if (contours > 0) text = QString::number(contours) + QStringLiteral(" contour(s)");
        if (points > 0) {
            if (contours > 0) text += QStringLiteral(", ");
            text += QString::number(points) + QStringLiteral(" point(s)");
        }
    }
    getStatusBar().setSliceInfo(text);
}

bool SVXSliceWidgetMediator::shows(const ModelItem& item)
{
    // Relies on the item's own link to its slice, so an item that has already left is not shown.
    return getCanvas().hasSlice() && item.getSlice() == &getCanvas().getSlice();
}

bool SVXSliceWidgetMediator::showsItemsOf(const Model& model)
{
    if (!getCanvas().hasSlice()) return false;
    const StackSlice& slice = getCanvas().getSlice();
    for (int i = 0; i < slice.getNumItems(); ++i)
        if (slice.getItem(i)->getModel() == &model) return true;
    return false;
}

void SVXSliceWidgetMediator::itemChanged(const ModelItem& item)
{
    if (!shows(item)) return;
    getCanvas().updateGL();
    updateSliceInfo();
}

void SVXSliceWidgetMediator::sliceImageCalibrationEvent(SVXSliceImageCalibrationEvent& event)
{
    // Calibrations of other slices are ignored.
    if (!getCanvas().hasSlice() || &event.getSlice() != &getCanvas().getSlice()) return;
    setPixelCalibration(event.getSlice().getPixelCalibration());
    getCanvas().updateGL();
}

#define SERIVO_MODEL_REACTION(handler, Event)                  \
    void SVXSliceWidgetMediator::handler(Event& event)         \
    {                                                          \
        if (!showsItemsOf(event.getModel())) return;           \
        getCanvas().updateGL();                                \
        updateSliceInfo();                                     \
    }

// Both handlers do nothing for a model without items on the shown slice, which spares a redraw of
// the layer.
SERIVO_MODEL_REACTION(modelCreateEvent, SVXModelCreateEvent)
SERIVO_MODEL_REACTION(modelPropertiesEvent, SVXModelPropertiesEvent)

#undef SERIVO_MODEL_REACTION

void SVXSliceWidgetMediator::modelDeleteEvent(SVXModelDeleteEvent& event)
{
    // The model's items may have left the slice before the event or leave it after:
    // either way the view no longer draws or counts them.
    SVXSliceWidgetCanvas& canvas = getCanvas();
    if (!canvas.hasSlice()) return;
    const Model& model = event.getModel();
    // Checked first, while the item can still be followed, so that no later frame reads a pointer
    // to a deleted item.
    const ModelItem* floating = canvas.getFloatingItem();
    if (floating && floating->getModel() == &model) canvas.setFloatingItem(nullptr);
    // The first test finds items still on the slice, the second those that have left it but are
    // still visible in the cached layer.
    if (showsItemsOf(model) || canvas.layerShows(model)) canvas.updateGL();
    updateSliceInfo(&model);
}

void SVXSliceWidgetMediator::modelItemCreateEvent(SVXModelItemCreateEvent& event) { itemChanged(event.getItem()); }
void SVXSliceWidgetMediator::modelItemDeleteEvent(SVXModelItemDeleteEvent& event)
{
    // Done before and apart from the test in itemChanged(), since the item may have left the slice
    // already and would then be passed over.
    if (getCanvas().getFloatingItem() == &event.getItem()) getCanvas().setFloatingItem(nullptr);
    itemChanged(event.getItem());
}

void SVXSliceWidgetMediator::modelItemVertexEvent(SVXModelItemVertexEvent& event)
{
    const ModelItem& item = event.getItem();
    if (!shows(item)) return;
    // A contour's vertices do not change the counts; the floating item keeps the layer.
    if (getCanvas().getFloatingItem() == &item)
        getCanvas().updateOverlay();
    else
        getCanvas().updateGL();
    // Adding or removing a vertex changes the point count of a point set, so the text is rebuilt
    // for those.
    const Model* model = item.getModel();
    if (!model || (model->getProperties().definesGeometry() && model->getProperties().getGeometry() == Polypoint))
        updateSliceInfo();
}
// Colours, line widths and selection marks are all part of the layer, so these events need a full
// redraw and not just the overlay.
void SVXSliceWidgetMediator::modelItemAttributeEvent(SVXModelItemAttributeEvent& event) { itemChanged(event.getItem()); }
void SVXSliceWidgetMediator::modelItemSelectEvent(SVXModelItemSelectEvent& event) { itemChanged(event.getItem()); }
void SVXSliceWidgetMediator::modelItemConvertEvent(SVXModelItemConvertEvent& event) { itemChanged(event.getItem()); }
