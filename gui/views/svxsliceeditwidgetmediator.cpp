/*
 * Connects the edit commands of a slice view to the tools that carry them out. The constructor
 * builds actions and menus, initialize() creates the tools and connects them, and setSlice() then
 * starts the selection tool on a slice. From there each selection summary goes through
 * selectionChange(), which alone decides what is enabled after construction, and contextMenu()
 * reads those states when it fills the model menus. Tools are cancelled whenever what they work on
 * goes away: another slice, a deleted model, a closing stack or the end of the view.
 */
#include "gui/views/svxsliceeditwidgetmediator.h"

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <QtGui/QAction>
#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QMenu>

#include "gui/framework/svxmenu.h"
#include "gui/framework/svxmodelevent.h"
#include "gui/framework/svxmodellistwidget.h"
#include "gui/framework/svxsliceevent.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackevent.h"
#include "gui/views/svxsliceeditwidget.h"
#include "gui/views/svxsliceeditwidgetcanvas.h"
#include "gui/views/svxsliceeditwidgetmediatorcreationdelegate.h"
#include "gui/views/svxsliceeditwidgetmediatordouglaspeuckerdecimationdelegate.h"
#include "gui/views/svxsliceeditwidgetmediatoreditiondelegate.h"
#include "gui/views/svxsliceeditwidgetmediatorfourierdelegate.h"
#include "gui/views/svxsliceeditwidgetmediatorreorigindelegate.h"
#include "gui/views/svxsliceeditwidgetmediatorresamplingdelegate.h"
#include "gui/views/svxsliceeditwidgetmediatorselectiondelegate.h"
#include "gui/views/svxsliceeditwidgetmediatorsnakedelegate.h"
#include "gui/views/svxsliceeditwidgetmediatorsplitdelegate.h"
#include "gui/views/svxsliceeditwidgetmediatorthresholdingdelegate.h"
#include "gui/views/svxsliceeditwidgetstatusbar.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stack.h"
#include "stack/stackslice.h"
#include "stack/stacksliceselectioninfo.h"

namespace {

// Each byte becomes one character, so a name is read as Latin-1 and not as UTF-8.
QString nameOf(const Model& model) { return QString::fromLatin1(model.getName().c_str()); }

// Each model of the stack with its entry text: models that share a name are told
// apart as the model lists do, "C", "C (2)", ..., in the stack's order.
std::map<const Model*, QString> entryTexts(const Stack& stack)
{
    // names, distinct and the stack share one index, which is how a text finds its way back to its
    // model in the second loop.
    QStringList names;
    for (int i = 0; i < stack.getNumModels(); ++i) names.append(nameOf(*stack.getModel(i)));
    const QStringList distinct = SVXModelListWidget::distinctNames(names);
    std::map<const Model*, QString> texts;
    for (int i = 0; i < stack.getNumModels(); ++i) texts[stack.getModel(i)] = distinct[i];
    return texts;
}

using Entries = std::vector<std::pair<QString, Model*>>;

// The entries in ascending order of their texts.
void fill(QMenu& menu, Entries entries)
{
    // The comparison goes by character code, so "Z" sorts before "a" and "C (10)" before "C (2)".
    // The list is taken by value, so sorting leaves the caller's order alone.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0; });
    // Drops the entries of the previous popup, which would otherwise pile up and could still point
    // to models deleted since.
    menu.clear();
    for (const auto& [text, model] : entries) SVXSliceEditWidgetMediator::addModelEntry(menu, text, *model);
}

} // namespace

// The tools stay null until initialize(); code that may run earlier, such as tools(), clear() and
// the destructor, tests for that.
SVXSliceEditWidgetMediator::SVXSliceEditWidgetMediator(SVXSliceEditWidget& widget)
    : SVXSliceWidgetMediator(widget), selectionDelegate_(nullptr), creationDelegate_(nullptr),
      snakeDelegate_(nullptr), fourierDelegate_(nullptr), reoriginDelegate_(nullptr), resamplingDelegate_(nullptr),
      splitDelegate_(nullptr), douglasPeuckerDelegate_(nullptr), thresholdingDelegate_(nullptr),
      editionDelegate_(nullptr)
{
    // The mediator is the parent of each action and deletes it, so the menus and the canvas only
    // refer to it.
    const auto action = [this](const char* text, const QKeySequence& shortcut, bool enabled) {
        auto* a = new QAction(QString::fromLatin1(text), this);
        a->setShortcut(shortcut);
        // Lists and fields of the window keep their own keys.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setEnabled(enabled);
        return a;
    };
    // Cancel and Select all need no selection: they start enabled and selectionChange() leaves
    // them alone. The others wait for a selection that suits them.
    cancel_ = action("Cancel", QKeySequence(Qt::Key_Escape), true);
    delete_ = action("Delete", QKeySequence(Qt::Key_Delete), false);
    editPoints_ = action("Edit points", QKeySequence(Qt::Key_E), false);
    decimate_ = action("Decimate", QKeySequence(), false);
    douglasPeucker_ = action("Decimate (Douglas-Peucker)", QKeySequence(), false);
    changeOrigin_ = action("Change origin", QKeySequence(), false);
    resample_ = action("Resample", QKeySequence(Qt::Key_R), false);
    snake_ = action("Run Snake", QKeySequence(Qt::Key_S), false);
    fourier_ = action("Smooth (Fourier)", QKeySequence(), false);
    selectAll_ = action("Select all", QKeySequence(Qt::CTRL | Qt::Key_A), true);
    split_ = action("Split contour", QKeySequence(), false);
    properties_ = action("Properties...", QKeySequence(), false);

    draw_ = std::make_unique<QMenu>(QStringLiteral("Draw"));
    manual_ = std::make_unique<SVXMenu>(QStringLiteral("Manual"), nullptr);
    automatic_ = std::make_unique<SVXMenu>(QStringLiteral("Automatic"), nullptr);
    // addMenu() takes no ownership of a QMenu, so the unique_ptr members go on owning the
    // submenus.
    draw_->addMenu(manual_.get());
    draw_->addMenu(automatic_.get());
    edit_ = std::make_unique<QMenu>(QStringLiteral("Edit"));
    for (QAction* a : {properties_, editPoints_, decimate_, douglasPeucker_, resample_, changeOrigin_, split_,
                       fourier_, snake_})
        edit_->addAction(a);
    select_ = std::make_unique<SVXMenu>(QStringLiteral("Select"), nullptr);
    convert_ = std::make_unique<SVXMenu>(QStringLiteral("Convert"), nullptr);
    // Matches an empty selection, the state before the first summary arrives: Draw and Select
    // usable, Edit and Convert not.
    edit_->setEnabled(false);
    convert_->setEnabled(false);
}

SVXSliceEditWidgetMediator::~SVXSliceEditWidgetMediator()
{
    // No tool may outlive the view: the drawing tools drop what they hold.
    cancelTools();
    // Undoes the addMonitor() of initialize(), so the snake tool is not left with a reference to a
    // destroyed monitor.
    if (snakeDelegate_) snakeDelegate_->removeMonitor(*this);
    // cancelTools() passes over the selection tool, so it is stopped here; the creation and
    // edition tools are stopped too if they are still active after their cancel().
    for (SVXImageWidgetMediatorDelegate* d : std::initializer_list<SVXImageWidgetMediatorDelegate*>{
             selectionDelegate_, creationDelegate_, editionDelegate_})
        if (d && d->isActive()) d->deactivate();
    contextualActions_.clear();
    // The submenus go before the menus that hold them.
    manual_.reset();
    automatic_.reset();
    draw_.reset();
    edit_.reset();
    select_.reset();
    convert_.reset();
}

// Gives null when there is no canvas or it is of another type. initialize(), setSlice() and
// contextMenu() dereference the result untested, so they need the edit canvas in place.
SVXSliceEditWidgetCanvas* SVXSliceEditWidgetMediator::getCanvas()
{
    return hasCanvas() ? dynamic_cast<SVXSliceEditWidgetCanvas*>(&SVXImageWidgetMediator::getCanvas()) : nullptr;
}

SVXSliceEditWidgetStatusBar* SVXSliceEditWidgetMediator::getStatusBar()
{
    return hasStatusBar() ? dynamic_cast<SVXSliceEditWidgetStatusBar*>(&SVXImageWidgetMediator::getStatusBar())
                          : nullptr;
}

void SVXSliceEditWidgetMediator::initialize()
{
    SVXSliceEditWidgetCanvas& canvas = *getCanvas();
    // A shortcut with this context works only in a widget that holds the action, and in its
    // children, so each action with a key has to be added here. An action with a new key must join
    // the list.
    canvas.addActions({cancel_, delete_, editPoints_, changeOrigin_, resample_, snake_, fourier_, selectAll_, split_});

    // The edition tool, created last, is offered canvas events first among them.
    selectionDelegate_ = new SVXSliceEditWidgetMediatorSelectionDelegate(*this);
    creationDelegate_ = new SVXSliceEditWidgetMediatorCreationDelegate(*this);
    snakeDelegate_ = new SVXSliceEditWidgetMediatorSnakeDelegate(*this);
    fourierDelegate_ = new SVXSliceEditWidgetMediatorFourierDelegate(*this);
    reoriginDelegate_ = new SVXSliceEditWidgetMediatorReoriginDelegate(*this);
    resamplingDelegate_ = new SVXSliceEditWidgetMediatorResamplingDelegate(*this);
    splitDelegate_ = new SVXSliceEditWidgetMediatorSplitDelegate(*this);
    douglasPeuckerDelegate_ = new SVXSliceEditWidgetMediatorDouglasPeuckerDecimationDelegate(*this);
    thresholdingDelegate_ = new SVXSliceEditWidgetMediatorThresholdingDelegate(*this);
    editionDelegate_ = new SVXSliceEditWidgetMediatorEditionDelegate(*this);
    // A run's progress reaches the host's monitors.
    snakeDelegate_->addMonitor(*this);

    SVXSliceEditWidgetMediatorSelectionDelegate* selection = selectionDelegate_;
    // One Cancel reaches the selection and then the creation, edition and snake tools, since Qt
    // calls directly connected slots in the order of their connection.
    connect(cancel_, &QAction::triggered, selection, &SVXSliceEditWidgetMediatorSelectionDelegate::cancelSelection);
    connect(cancel_, &QAction::triggered, creationDelegate_, &SVXSliceEditWidgetMediatorCreationDelegate::cancel);
    connect(cancel_, &QAction::triggered, editionDelegate_, &SVXSliceEditWidgetMediatorEditionDelegate::cancel);
    connect(cancel_, &QAction::triggered, snakeDelegate_, &SVXSliceEditWidgetMediatorSnakeDelegate::cancel);
    connect(snake_, &QAction::triggered, snakeDelegate_, &SVXSliceEditWidgetMediatorSnakeDelegate::activate);
    connect(delete_, &QAction::triggered, selection, &SVXSliceEditWidgetMediatorSelectionDelegate::removeSelection);
    // activate is overloaded in the edition tool, so qOverload picks the form without arguments.
    connect(editPoints_, &QAction::triggered, editionDelegate_,
            qOverload<>(&SVXSliceEditWidgetMediatorEditionDelegate::activate));
    connect(decimate_, &QAction::triggered, selection,
            &SVXSliceEditWidgetMediatorSelectionDelegate::decimateSelection);
    // These tools share the preview base class, so one connection to its activate serves them all.
    // The first pair spells out its type so that the others can be plain braces.
    for (auto [action, tool] : {std::pair<QAction*, SVXSliceEditWidgetMediatorPreviewDelegate*>{fourier_, fourierDelegate_},
                                {changeOrigin_, reoriginDelegate_},
                                {resample_, resamplingDelegate_},
                                {douglasPeucker_, douglasPeuckerDelegate_}})
        connect(action, &QAction::triggered, tool, &SVXSliceEditWidgetMediatorPreviewDelegate::activate);
    connect(split_, &QAction::triggered, splitDelegate_, &SVXSliceEditWidgetMediatorSplitDelegate::activate);
    connect(selectAll_, &QAction::triggered, selection,
            &SVXSliceEditWidgetMediatorSelectionDelegate::selectAllModelItems);
    connect(properties_, &QAction::triggered, selection,
            &SVXSliceEditWidgetMediatorSelectionDelegate::editSelectionProperties);
    // The entries carry their models: twins are told apart by the entry, not the name.
    const auto onModel = [this](SVXMenu& menu, const std::function<void(Model&)>& use) {
        // The callback is captured by value because the parameter use is gone once onModel
        // returns, long before an entry is triggered. An entry without a model yields null and is
        // ignored.
        connect(&menu, qOverload<QAction*>(&QMenu::triggered), this, [use](QAction* entry) {
            if (Model* model = modelOf(*entry)) use(*model);
        });
    };
    // Both Draw menus cancel the selection before they start their tool, so the tool does not
    // begin on top of a selection still in use.
    onModel(*manual_, [this](Model& model) {
        selectionDelegate_->cancelSelection();
        creationDelegate_->activate(model);
    });
    onModel(*automatic_, [this](Model& model) {
        selectionDelegate_->cancelSelection();
        thresholdingDelegate_->activate(model);
    });
    onModel(*select_, [selection](Model& model) { selection->selectModelItems(model); });
    onModel(*convert_, [selection](Model& model) { selection->convertSelection(model); });

    SVXSliceWidgetMediator::initialize();
}

// Returns a list of its own, so a caller can cancel each tool in a loop although cancelling
// changes which ones are active. Tools not yet created are skipped.
QList<SVXSliceEditWidgetMediatorDelegate*> SVXSliceEditWidgetMediator::tools() const
{
    QList<SVXSliceEditWidgetMediatorDelegate*> active;
    for (SVXSliceEditWidgetMediatorDelegate* d : std::initializer_list<SVXSliceEditWidgetMediatorDelegate*>{
             creationDelegate_, snakeDelegate_, fourierDelegate_, reoriginDelegate_, resamplingDelegate_,
             splitDelegate_, douglasPeuckerDelegate_, thresholdingDelegate_, editionDelegate_})
        if (d && d->isActive()) active.append(d);
    return active;
}

void SVXSliceEditWidgetMediator::cancelTools()
{
    for (SVXSliceEditWidgetMediatorDelegate* d : tools()) d->cancel();
}

void SVXSliceEditWidgetMediator::setSlice(StackSlice& slice)
{
    SVXSliceEditWidgetCanvas& canvas = *getCanvas();
    // Setting the shown slice again keeps a running tool alive; only a different slice, or the
    // first one, ends the tools. This must come before the base call, while the canvas still has
    // the old slice.
    if (!canvas.hasSlice() || &canvas.getSlice() != &slice) cancelTools();
    // clear() deactivates the selection tool, so it has to be started again when a slice returns.
    if (!selectionDelegate_->isActive()) selectionDelegate_->activate();
    SVXSliceWidgetMediator::setSlice(slice);
    // No selection event comes with a new slice, so the summary is read from the slice itself;
    // without it the commands would still follow the previous slice's selection.
    StackSliceSelectionInfo info;
    info.setSlice(&slice);
    selectionChange(info);
}

void SVXSliceEditWidgetMediator::clear()
{
    cancelTools();
    // The selection tool is not among tools(), so it needs its own stop.
    if (selectionDelegate_ && selectionDelegate_->isActive()) selectionDelegate_->deactivate();
    SVXSliceWidgetMediator::clear();
}

void SVXSliceEditWidgetMediator::sliceItemSelectionEvent(SVXSliceItemSelectionEvent& event)
{
    SVXSliceEditWidgetCanvas* canvas = getCanvas();
    // Slices are compared by address: a selection made on another slice must not change the
    // commands of this view.
    if (!canvas || !canvas->hasSlice() || &event.getSlice() != &canvas->getSlice()) return;
    selectionChange(event.getSelectionInfo());
}

void SVXSliceEditWidgetMediator::modelDeleteEvent(SVXModelDeleteEvent& event)
{
    // The event goes out while the model is whole: a tool on its items ends first.
    for (SVXSliceEditWidgetMediatorDelegate* d : tools())
        if (d->worksOn(event.getModel())) d->cancel();
    SVXSliceWidgetMediator::modelDeleteEvent(event);
    // Its selected items leave the slice, before the event or just after it: the
    // commands follow the selection that stays once the deletion is done.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // By the time this queued call runs the view may have been cleared or given another
            // slice, so both are looked up again. With this as context object, Qt drops the call
            // if the mediator is destroyed first.
            SVXSliceEditWidgetCanvas* canvas = getCanvas();
            if (!canvas || !canvas->hasSlice()) return;
            StackSliceSelectionInfo info;
            info.setSlice(&canvas->getSlice());
            selectionChange(info);
        },
        Qt::QueuedConnection);
}

void SVXSliceEditWidgetMediator::stackCloseEvent(SVXStackCloseEvent& event)
{
    SVXSliceEditWidgetCanvas* canvas = getCanvas();
    // Only a view that shows a slice of the closing stack ends its tools; a view on another stack
    // goes on undisturbed.
    if (canvas && canvas->hasSlice() && canvas->getSlice().getStack() == static_cast<Stack*>(&event.getStack())) cancelTools();
}

// With empty false, one and whole true and geometry Polyline, delete_, editPoints_, decimate_,
// douglasPeucker_ and properties_ are enabled, while wholePolygon is false and keeps resample_,
// snake_, fourier_, split_ and changeOrigin_ off.
void SVXSliceEditWidgetMediator::selectionChange(const StackSliceSelectionInfo& info)
{
    const bool empty = info.emptySelection();
    draw_->setEnabled(true);
    edit_->setEnabled(!empty);
    // Edit and Select exclude each other: Select offers models only while nothing is selected.
    select_->setEnabled(empty);
    convert_->setEnabled(info.homogeneousSelection());

    const bool one = !info.multipleSelection();
    const bool whole = !info.partialSelection();
    const int geometry = info.selectionGeometry();
    const bool wholePolygon = one && whole && geometry == Polygon;
    delete_->setEnabled(!empty);
    // Needs a single item but not a whole one, so a partial selection will do. Decimation is laxer
    // still and also takes several items.
    editPoints_->setEnabled(!empty && one);
    decimate_->setEnabled(!empty);
    // The only simplification open to lines as well as polygons, hence its own test instead of
    // wholePolygon.
    douglasPeucker_->setEnabled(one && whole && (geometry == Polygon || geometry == Polyline));
    changeOrigin_->setEnabled(wholePolygon);
    resample_->setEnabled(wholePolygon);
    snake_->setEnabled(wholePolygon);
    fourier_->setEnabled(wholePolygon);
    split_->setEnabled(wholePolygon);
    properties_->setEnabled(one && geometry != Polypoint);
}

void SVXSliceEditWidgetMediator::requestLock(bool on) { emit lockRequested(on); }

bool SVXSliceEditWidgetMediator::eventFilter(QObject* watched, QEvent* event)
{
    SVXSliceEditWidgetCanvas* canvas = getCanvas();
    if (canvas && watched == canvas && event->type() == QEvent::ContextMenu) {
        // Without a slice there is nothing to build the menus from, and contextMenu() would call
        // getSlice() regardless, so the base class gets the event.
        if (!canvas->hasSlice()) return SVXSliceWidgetMediator::eventFilter(watched, event);
        contextMenu(static_cast<QContextMenuEvent*>(event));
        event->accept();
        // Returning true ends the delivery here, so the canvas does not handle the same event a
        // second time.
        return true;
    }
    return SVXSliceWidgetMediator::eventFilter(watched, event);
}

QAction* SVXSliceEditWidgetMediator::addModelEntry(QMenu& menu, const QString& text, Model& model)
{
    QAction* entry = menu.addAction(text);
    // Stored as void*, a type QVariant already knows, so Model needs no registration; modelOf()
    // must read back exactly that type. The entry does not keep the model alive.
    entry->setData(QVariant::fromValue(static_cast<void*>(&model)));
    return entry;
}

// An entry without such data gives null, which callers have to expect unless they filled the menu
// themselves.
Model* SVXSliceEditWidgetMediator::modelOf(const QAction& entry) { return static_cast<Model*>(entry.data().value<void*>()); }

void SVXSliceEditWidgetMediator::contextMenu(QContextMenuEvent* event)
{
    SVXSliceEditWidgetCanvas& canvas = *getCanvas();
    StackSlice& slice = canvas.getSlice();
    std::map<const Model*, QString> texts;
    Entries models;
    Entries polygons;
    // A slice that belongs to no stack leaves the lists empty, and the menus filled from them come
    // out empty too.
    if (Stack* stack = slice.getStack()) {
        texts = entryTexts(*stack);
        for (int i = 0; i < stack->getNumModels(); ++i) {
            Model* model = stack->getModel(i);
            models.emplace_back(texts[model], model);
            // The Automatic menu, which starts the thresholding tool, offers polygon models only.
            if (model->getProperties().getGeometry() == Polygon) polygons.emplace_back(texts[model], model);
        }
    }
    StackSliceSelectionInfo info;
    info.setSlice(&slice);
    if (draw_->isEnabled()) {
        fill(*manual_, models);
        fill(*automatic_, polygons);
    }
    if (select_->isEnabled()) {
        Entries onSlice;
        // Walks the models rather than the items, and stops at the first match, so a model with
        // three items on the slice still gets one entry.
        for (const auto& entry : models)
            for (int i = 0; i < slice.getNumItems(); ++i)
                if (slice.getItem(i)->getModel() == entry.second) {
                    onSlice.push_back(entry);
                    break;
                }
        fill(*select_, onSlice);
    }
    if (convert_->isEnabled()) {
        fill(*convert_, models);
        // Other geometries stay visible but disabled: with a polygon selection, a polyline model
        // is listed and cannot be chosen.
        for (QAction* entry : convert_->actions())
            entry->setEnabled(static_cast<int>(modelOf(*entry)->getProperties().getGeometry()) ==
                              info.selectionGeometry());
    }
    // Built afresh for each popup. It only refers to the submenus and actions, so deleting it
    // below leaves them ready for the next one.
    auto* menu = new QMenu(&canvas);
    menu->addMenu(draw_.get());
    menu->addMenu(edit_.get());
    menu->addMenu(select_.get());
    menu->addMenu(convert_.get());
    menu->addAction(delete_);
    for (QAction* a : contextualActions_) menu->addAction(a);
    // Blocks until the menu closes; the slots of a chosen entry run before it returns, while the
    // menu and its entries still exist.
    menu->exec(event->globalPos());
    delete menu;
}
