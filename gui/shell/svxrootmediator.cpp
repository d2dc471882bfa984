/*
 * Ties the main window's menus, toolbar, lists, slice view, panorama, overview and status bar to
 * one current stack and one current slice. Commands made by newAction() and selections in the
 * lists or the panorama run through guarded(); a change of selection ends in setStack() or
 * setSlice(), which push it to the views and refresh the actions. Event handlers further down
 * adjust the same state when stacks or slices change elsewhere. slice_ is set only while stack_ is
 * set, and locked_ freezes updateActions(). The parts must be handed over and the file menu filled
 * before initialize(), which uses them unchecked. Tools of other libraries are reached through
 * static openers shared by the windows.
 */
#include "gui/shell/svxrootmediator.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QtCore/QVariant>
#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>

#include "gui/framework/blackwhitedoubleslider.h"
#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxactionstepguard.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxmenu.h"
#include "gui/framework/svxplugininterface.h"
#include "gui/framework/svxpluginserver.h"
#include "gui/framework/svxpreferencesdialog.h"
#include "gui/framework/svxsettings.h"
#include "gui/framework/svxsliceevent.h"
#include "gui/framework/svxsliceinsertiondeletionaction.h"
#include "gui/framework/svxslicelistwidget.h"
#include "gui/framework/svxsliceplugininterface.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackannotationdialog.h"
#include "gui/framework/svxstackevent.h"
#include "gui/framework/svxstacklistwidget.h"
#include "gui/framework/svxstackplugininterface.h"
#include "gui/framework/svxstackserver.h"
#include "gui/framework/svxwaitcursor.h"
#include "gui/shell/svxmodeldialog.h"
#include "gui/shell/svxmodelexchangedialog.h"
#include "gui/shell/svxmodelfilterdialog.h"
#include "gui/shell/svxpanorama.h"
#include "gui/shell/svxrooticons.h"
#include "gui/shell/svxrootsliceeditwidget.h"
#include "gui/shell/svxrootsliceeditwidgetmediator.h"
#include "gui/shell/svxrootstatusbar.h"
#include "gui/shell/svxrootwindow.h"
#include "gui/shell/svxslicepropertiesdialog.h"
#include "gui/shell/svxstackio.h"
#include "gui/shell/svxstackpropertiesdialog.h"
#include "gui/shell/svxtesmalaction1.h"
#include "gui/views/svxoverviewwidget.h"
#include "gui/views/svxoverviewwidgetmediator.h"
#include "gui/views/svxsliceeditwidgetcanvas.h"
#include "gui/views/svxsliceeditwidgetstatusbar.h"
#include "stack/stackslice.h"

namespace {

// The icons are function statics, so they are built at the first call, when the application object
// exists, and not during static initialization, when Qt cannot make pixmaps yet. Later calls
// return references to the same two icons.
const QIcon& annotationIcon(bool annotated)
{
    static const QIcon plain = SVXRootIcons::icon(QStringLiteral("text_xpm"));
    static const QIcon plus = SVXRootIcons::icon(QStringLiteral("textplus_xpm"));
    return annotated ? plus : plain;
}

// Runs the dialog, built from the arguments, modally on the target; nothing without one.
template <class Dialog, class Target, class... Args>
void execOn(Target* target, void (Dialog::*give)(Target&), Args... args)
{
    // Callers pass stack_, selectedStack() or selectedSlice() without a check, so a missing or
    // ambiguous selection ends here and no dialog appears.
    if (!target) return;
    // The dialog type and the target type are both deduced from the setter passed as give, so a
    // call such as execOn(selectedSlice(), &SVXSlicePropertiesDialog::setSlice, nullptr) needs no
    // template arguments. The remaining arguments go to the dialog's constructor.
    Dialog dialog(args...);
    (dialog.*give)(*target);
    // exec() returns when the dialog is closed, so the dialog can live on the stack and the target
    // must stay valid until then.
    dialog.exec();
}

} // namespace

// The overview widget is created in the initializer list because createFileActions() connects to
// it. The actions are made here, before any part is known, so that setStatusBar() and the
// init...Menu() methods can hand them out; the part pointers stay null until their setters run.
SVXRootMediator::SVXRootMediator(SVXRootWindow& window)
    : stack_(nullptr), slice_(nullptr), rootWindow_(&window), overview_(new SVXOverviewWidget), panorama_(nullptr),
      rootWidget_(nullptr), statusBar_(nullptr), toolBar_(nullptr), sliceList_(nullptr), stackList_(nullptr),
      menuBar_(nullptr), recentMenu_(nullptr), viewGroup_(nullptr), locked_(false), pluginsMenu_(nullptr)
{
    createFileActions();
    createEditActions();
    createProcessActions();
    createAnalyzeActions();
    reconstruct_->setEnabled(false);
}

// Detaches from the event server and the history first, so that neither calls into a
// half-destroyed mediator. The overview is created without a parent, so it has to be deleted by
// hand; the actions are children of the mediator and go with it.
SVXRootMediator::~SVXRootMediator()
{
    SVXEventServer::detach(*this);
    if (stack_) connectHistory(false);
    delete overview_;
}

// Common entry for commands and signals: the handler runs inside SVXGuard::run() with the root
// window. Handlers started from a new signal should go through here too, so that they are treated
// like the others.
template <class Handler>
void SVXRootMediator::guarded(Handler handler)
{
    SVXGuard::run(rootWindow_, handler);
}

// The action becomes a child of the mediator and is recorded in actions_, the list that
// getAction() searches and enableActions() walks. An action made without this method is missed by
// both unless it is appended by hand, as overviewView_ is.
template <class Command>
QAction* SVXRootMediator::newAction(const QString& text, const QKeySequence& shortcut, const QString& icon,
                                    Command command)
{
    auto* action = new QAction(text, this);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    if (!icon.isEmpty()) action->setIcon(SVXRootIcons::icon(icon));
    // The command is captured by value because the connection outlives this call. Only triggered
    // is connected, so setChecked() or toggle() on a checkable action changes its mark without
    // running the command.
    connect(action, &QAction::triggered, this, [this, command] { guarded(command); });
    actions_.append(action);
    return action;
}

void SVXRootMediator::createFileActions()
{
    SVXRootWindow* window = rootWindow_;
    newWindow_ = newAction(QStringLiteral("New window"), {}, {}, [window] { window->newWindow(); });
    closeWindow_ = newAction(QStringLiteral("Close window"), QKeySequence(QStringLiteral("Ctrl+W")), {},
                             [window] { window->close(); });
    quit_ = newAction(QStringLiteral("Quit"), QKeySequence(QStringLiteral("Ctrl+Q")), {}, [window] { window->quit(); });
    newStack_ = newAction(QStringLiteral("New stack"), QKeySequence(QStringLiteral("Ctrl+N")), QStringLiteral("filenew"),
                          [this] { createStack(); });
    newStackFromFile_ = newAction(QStringLiteral("New stack from file"), {}, {}, [this] { createStackFromFile(); });
    openStack_ = newAction(QStringLiteral("Open stack"), QKeySequence(QStringLiteral("Ctrl+O")),
                           QStringLiteral("fileopen_xpm"), [this] { openStack(); });
    saveStack_ = newAction(QStringLiteral("Save stack"), QKeySequence(QStringLiteral("Ctrl+S")),
                           QStringLiteral("filesave_xpm"), [this] { saveStack(); });
    saveStackAs_ = newAction(QStringLiteral("Save stack as..."), {}, {}, [this] { saveStackAs(); });
    closeStack_ = newAction(QStringLiteral("Close stack"), QKeySequence(QStringLiteral("Ctrl+C")),
                            QStringLiteral("fileclose_xpm"), [this] { closeStack(); });
    closeAll_ = newAction(QStringLiteral("Close all"), {}, {}, [this] { closeAllStacks(); });
    panoramaView_ = newAction(QStringLiteral("Display stack panorama"), {}, QStringLiteral("panorama_xpm"),
                              [this] { showPanorama(); });
    plainView_ = newAction(QStringLiteral("Display single slice"), {}, QStringLiteral("plainview_xpm"),
                           [this] { showPlainview(); });
    panoramaView_->setCheckable(true);
    plainView_->setCheckable(true);
    viewGroup_ = new QActionGroup(this);
    // Exclusive, so choosing one view unchecks the other. The single slice starts checked, which
    // matches initialize(), where the panorama is hidden.
    viewGroup_->setExclusive(true);
    viewGroup_->addAction(panoramaView_);
    viewGroup_->addAction(plainView_);
    plainView_->setChecked(true);
    // Built without newAction() because it has no command to run on triggered: its checked state
    // itself is the visibility of the overview.
    overviewView_ = new QAction(SVXRootIcons::icon(QStringLiteral("overview_xpm")), QStringLiteral("Display overview"), this);
    overviewView_->setShortcut(QKeySequence(QStringLiteral("V")));
    overviewView_->setCheckable(true);
    overviewView_->setChecked(false);
    // The two connections keep the check mark and the widget in step in both directions. They do
    // not loop, because setChecked(false) on an action that is already unchecked emits nothing.
    connect(overviewView_, &QAction::toggled, overview_, &QWidget::setVisible);
    connect(overview_, &SVXOverviewWidget::hidden, overviewView_, [this] { overviewView_->setChecked(false); });
    actions_.append(overviewView_);
}

void SVXRootMediator::createEditActions()
{
    undo_ = newAction(QStringLiteral("Undo"), QKeySequence(QStringLiteral("Ctrl+Z")), QStringLiteral("undo_xpm"),
                      [this] { undo(); });
    redo_ = newAction(QStringLiteral("Redo"), QKeySequence(QStringLiteral("Ctrl+R")), QStringLiteral("redo_xpm"),
                      [this] { redo(); });
    editModels_ = newAction(QStringLiteral("Edit models..."), {}, {}, [this] { runStackModelsDialog(); });
    insertSlice_ = newAction(QStringLiteral("Insert slice..."), {}, {}, [this] { insertSlice(); });
    deleteSlice_ = newAction(QStringLiteral("Delete slice"), {}, {}, [this] { deleteSlice(); });
    stackProperties_ = newAction(QStringLiteral("Stack properties..."), {}, {}, [this] { runStackPropertiesDialog(); });
    sliceProperties_ = newAction(QStringLiteral("Slice properties..."), {}, {}, [this] { runSlicePropertiesDialog(); });
    // Both annotation actions start with the plain icon; updateActions() swaps it for the plus
    // icon when the current stack or slice has a non-empty annotation.
    annotateStack_ = newAction(QStringLiteral("Annotate stack..."), {}, QStringLiteral("text_xpm"),
                               [this] { runStackAnnotationDialog(); });
    annotateSlice_ = newAction(QStringLiteral("Annotate slice..."), {}, QStringLiteral("text_xpm"),
                               [this] { runSliceAnnotationDialog(); });
    preferences_ = newAction(QStringLiteral("Preferences..."), {}, {}, [this] { runPreferencesDialog(); });
    firstSlice_ = newAction(QStringLiteral("Select first slice"), {}, QStringLiteral("bottom_xpm"),
                            [this] { setFirstSlice(); });
    lastSlice_ = newAction(QStringLiteral("Select last slice"), {}, QStringLiteral("top_xpm"), [this] { setLastSlice(); });
    nextSlice_ = newAction(QStringLiteral("Select next slice"), {}, QStringLiteral("up_xpm"), [this] { setNextSlice(); });
    previousSlice_ = newAction(QStringLiteral("Select previous slice"), {}, QStringLiteral("down_xpm"),
                               [this] { setPreviousSlice(); });
}

void SVXRootMediator::createProcessActions()
{
    register_ = newAction(QStringLiteral("Register"), {}, QStringLiteral("registration_xpm"),
                          [this] { registerCurrentStack(); });
    reconstruct_ = newAction(QStringLiteral("Reconstruct"), {}, QStringLiteral("threedimensions_xpm"),
                             [this] { renderCurrentStack(); });
    findSpots_ = newAction(QStringLiteral("Find spots"), {}, {}, [this] { runSpotExtraction(); });
    normalize_ = newAction(QStringLiteral("Normalize"), {}, {}, [this] { runFusion(); });
    transferModels_ = newAction(QStringLiteral("Transfer models..."), {}, {}, [this] { runStackModelExchangeDialog(); });
    filterModels_ = newAction(QStringLiteral("Filter models..."), {}, {}, [this] { runModelFilterDialog(); });
}

void SVXRootMediator::createAnalyzeActions()
{
    run_ = newAction(QStringLiteral("Run"), QKeySequence(QStringLiteral("Ctrl+M")), {}, [this] { runAnalysis(); });
    spatialAnalysis_ = newAction(QStringLiteral("Spatial analysis"), {}, {}, [this] { runSpatialAnalysis(); });
    tesmalAction1_ = newAction(QStringLiteral("Tesmal action1"), {}, {}, [this] { runTesmalAction1(); });
}

// Matches the full text exactly, including trailing dots: "Insert slice..." is found, "Insert
// slice" is not. The first match wins and an unknown text gives nullptr. Plugin actions are kept
// in pluginActions_ and are not found here.
QAction* SVXRootMediator::getAction(const QString& text) const
{
    for (QAction* action : actions_)
        if (action->text() == text) return action;
    return nullptr;
}

// -- parts and menus ---------------------------------------------------------------

void SVXRootMediator::setMenuBar(QMenuBar& menuBar)
{
    menuBar_ = &menuBar;
}

void SVXRootMediator::setSliceListWidget(SVXSliceListWidget& list)
{
    sliceList_ = &list;
    // The signal carries no slice into the handler; sliceSelectionChange() asks the list what is
    // selected. The same holds for the stack list.
    connect(sliceList_, &SVXSliceListWidget::selectionChanged, this, [this] { guarded([this] { sliceSelectionChange(); }); });
}

void SVXRootMediator::setStackListWidget(SVXStackListWidget& list)
{
    stackList_ = &list;
    connect(stackList_, &SVXStackListWidget::selectionChanged, this, [this] { guarded([this] { stackSelectionChange(); }); });
}

void SVXRootMediator::setPanorama(SVXPanorama& panorama)
{
    panorama_ = &panorama;
    connect(panorama_, &SVXPanorama::sliceSelected, this,
            [this](StackSlice& slice) { guarded([this, &slice] { setSlice(slice); }); });
    connect(panorama_, &SVXPanorama::sliceActivated, this,
            [this](StackSlice& slice) { guarded([this, &slice] { showPlainview(slice); }); });
    // In an exclusive group only the unchecked one changes: the single slice is checked.
    connect(panorama_, &SVXPanorama::sliceActivated, panoramaView_, &QAction::toggle);
    // toggle() emits toggled but not triggered, so these connections only move the check marks;
    // the switch of views itself is done by showPlainview(slice) in the connection above.
    connect(panorama_, &SVXPanorama::sliceActivated, plainView_, &QAction::toggle);
}

void SVXRootMediator::setRootWidget(SVXRootSliceEditWidget& widget)
{
    rootWidget_ = &widget;
}

void SVXRootMediator::setStatusBar(SVXRootStatusBar& statusBar)
{
    statusBar_ = &statusBar;
    // The status bar gets the same action objects as the menus, so enabling and icon changes made
    // in updateActions() show in both places.
    statusBar_->setStackAnnotationAction(annotateStack_);
    statusBar_->setSliceAnnotationAction(annotateSlice_);
}

void SVXRootMediator::setToolBar(QToolBar& toolBar)
{
    toolBar_ = &toolBar;
}

// Creates recentMenu_, which updateActions() and enableActions() use without a check. It must
// therefore run before initialize() and before anything else that refreshes the actions.
void SVXRootMediator::initFileMenu(QMenu& menu)
{
    recentMenu_ = new SVXMenu(QStringLiteral("Recent stacks..."), rootWindow_);
    // The entries are rebuilt each time the menu is about to open, so it shows the list as the
    // settings hold it at that moment.
    connect(recentMenu_, &QMenu::aboutToShow, this, &SVXRootMediator::updateRecentFilesMenu);
    connect(recentMenu_, &SVXMenu::triggered, this,
            [this](const QString& path) { guarded([this, path] { openStack(path); }); });
    menu.addAction(newStack_);
    menu.addAction(newStackFromFile_);
    menu.addAction(openStack_);
    menu.addMenu(recentMenu_);
    menu.addAction(saveStack_);
    menu.addAction(saveStackAs_);
    menu.addAction(closeStack_);
    menu.addAction(closeAll_);
    menu.addSeparator();
    menu.addAction(newWindow_);
    menu.addAction(closeWindow_);
    menu.addSeparator();
    menu.addAction(quit_);
}

void SVXRootMediator::initEditMenu(QMenu& menu)
{
    menu.addActions({undo_, redo_});
    menu.addSeparator();
    menu.addActions({editModels_, insertSlice_, deleteSlice_, stackProperties_, sliceProperties_, annotateStack_,
                     annotateSlice_});
    menu.addSeparator();
    menu.addAction(preferences_);
}

void SVXRootMediator::initProcessMenu(QMenu& menu)
{
    menu.addActions({register_, reconstruct_, transferModels_, findSpots_, normalize_, filterModels_});
}

void SVXRootMediator::initAnalyzeMenu(QMenu& menu)
{
    menu.addActions({run_, tesmalAction1_, spatialAnalysis_});
}

// The menu pointer has to be stored before the first createPluginsActions(), which clears that
// menu. After that, the actions are rebuilt whenever the plugin server reports a change.
void SVXRootMediator::initPluginsMenu(QMenu& menu)
{
    pluginsMenu_ = &menu;
    createPluginsActions();
    connect(&SVXPluginServer::pluginServer, &SVXPluginServer::pluginsChanged, this,
            &SVXRootMediator::createPluginsActions);
}

// Call once, after the setters for the toolbar, root widget, status bar, panorama and lists and
// after initFileMenu(). The root widget is given its slider, toolbar and status bar before its own
// initialize(), and its mediator and image server are used only afterwards.
void SVXRootMediator::initialize()
{
    updateActions();
    toolBar_->addActions(
        {openStack_, saveStack_, closeStack_, panoramaView_, plainView_, register_, reconstruct_, undo_, redo_, overviewView_});

    auto* slider = new BlackWhiteDoubleSlider(toolBar_);
    toolBar_->addWidget(slider);
    rootWidget_->setBlackWhiteDoubleSlider(*slider);
    rootWidget_->setToolBar(*toolBar_);
    rootWidget_->setStatusBar(statusBar_->getSliceEditWidgetStatusBar());
    rootWidget_->initialize();

    SVXRootSliceEditWidgetMediator& root = rootWidget_->getMediator();
    root.addContextualMenuAction(sliceProperties_);
    root.addContextualMenuAction(annotateSlice_);
    // A canvas mode chosen in the single slice view is passed on to the panorama through
    // setCanvasMode(), so both views work in the same mode.
    connect(&root, &SVXSliceWidgetMediator::canvasModeChanged, this, &SVXRootMediator::setCanvasMode);
    connect(&root, &SVXSliceEditWidgetMediator::lockRequested, this,
            [this](bool on) { guarded([this, on] { lockRequest(on); }); });

    // Toolbar entries appear in the order they are added, so the navigation arrows come after the
    // slider and not beside the actions added at the top.
    toolBar_->addActions({firstSlice_, previousSlice_, nextSlice_, lastSlice_});

    root.addMonitor(*statusBar_);
    panorama_->addMonitor(*statusBar_);

    overview_->initialize();
    overview_->setImageServer(rootWidget_->getImageServer());
    overview_->hide();
    // The two views follow each other: a change of the visible part in the main view moves the
    // frame in the overview, and moving the frame sets the origin of the main view.
    connect(rootWidget_, &SVXImageWidget::viewChanged, overview_, &SVXOverviewWidget::setLocalView);
    connect(overview_, &SVXOverviewWidget::localViewOriginChanged, rootWidget_, &SVXRootSliceEditWidget::setViewOrigin);

    // The single slice is shown first.
    panorama_->hide();

    // Stacks opened before this window existed were announced before it could listen, so they are
    // read from the server here. Later ones arrive through stackOpenEvent().
    for (int i = 0; i < SVXStackServer::stackServer.getNumStacks(); ++i)
        stackList_->addStack(*SVXStackServer::stackServer.getStack(i));
}

void SVXRootMediator::updateRecentFilesMenu()
{
    recentMenu_->clear();
    for (const QString& file : SVXSettings::getRecentFilesList()) recentMenu_->addAction(file);
}

// Rebuilds the plugin part of the menu from nothing. Clearing the menu deletes only the actions it
// owns, such as the separator; the plugin actions belong to the mediator, so they are deleted
// separately and their list is emptied before it is filled again.
void SVXRootMediator::createPluginsActions()
{
    pluginsMenu_->clear();
    qDeleteAll(pluginActions_);
    pluginActions_.clear();
    const QStringList names = SVXPluginServer::pluginServer.getPluginNames();
    for (int i = 0; i < names.size(); ++i) {
        auto* action = new QAction(names[i], this);
        // Stores the position in the server's list, not a pointer to the plugin.
        // updatePluginActions() and pluginActionTriggered() look the plugin up again by this
        // number and check its range.
        action->setData(i);
        pluginsMenu_->addAction(action);
        connect(action, &QAction::triggered, this, &SVXRootMediator::pluginActionTriggered);
        pluginActions_.append(action);
    }
    updatePluginActions();
    pluginsMenu_->addSeparator();
    pluginsMenu_->addAction(QStringLiteral("Refresh"), &SVXPluginServer::pluginServer, &SVXPluginServer::loadPlugins);
}

// -- enabling ----------------------------------------------------------------------

void SVXRootMediator::enable(QAction* action, bool on)
{
    // The windows and tools of the other graphical libraries exist once the entry point
    // has given their openers.
    const bool available = action == reconstruct_ ? static_cast<bool>(__renderingOpener)
                           : action == register_   ? static_cast<bool>(__registrationOpener)
                           : action == findSpots_  ? static_cast<bool>(spotExtractionOpener_)
                           : action == normalize_  ? static_cast<bool>(fusionOpener_)
                           : action == run_        ? static_cast<bool>(analysisOpener_)
                           : action == spatialAnalysis_ ? static_cast<bool>(spatialAnalysisOpener_)
                                                        : true;
    // Both conditions must hold. With an empty analysisOpener_, enable(run_, true) still leaves
    // the action disabled; for an action without an opener, on alone decides.
    action->setEnabled(on && available);
}

// Recomputes the enabled state from the current stack, slice and number of open stacks, so it can
// be called at any time after a change. While locked_ is set it does nothing, since otherwise any
// event during a lock would switch actions back on; sliceLockEvent() calls it again after the
// unlock.
void SVXRootMediator::updateActions()
{
    if (locked_) return;
    const bool stack = stack_ != nullptr;
    const bool slice = slice_ != nullptr;
    const int numStacks = SVXStackServer::stackServer.getNumStacks();
    // An empty stack gives false here, which keeps the comparisons below from asking it for a
    // first or last slice.
    const bool hasSlices = stack && stack_->getNumSlices() > 0;
    // With three slices and the first one current, first is true and last is false: first and
    // previous are disabled, next and last enabled. With a single slice both are true and all four
    // are disabled.
    const bool first = hasSlices && slice_ == stack_->getFirstSlice();
    const bool last = hasSlices && slice_ == stack_->getLastSlice();

    recentMenu_->menuAction()->setEnabled(true);
    enable(newWindow_, true);
    enable(closeWindow_, true);
    enable(quit_, true);
    enable(saveStack_, stack && stack_->isModified());
    enable(saveStackAs_, stack);
    enable(closeStack_, stack);
    enable(closeAll_, numStacks > 0);
    enable(overviewView_, slice);
    enable(undo_, stack && stack_->history().isUndoable());
    enable(redo_, stack && stack_->history().isRedoable());
    enable(editModels_, stack);
    enable(insertSlice_, stack);
    enable(deleteSlice_, slice);
    enable(stackProperties_, stack);
    enable(sliceProperties_, slice);
    enable(annotateStack_, stack);
    annotateStack_->setIcon(annotationIcon(stack && !stack_->getAnnotation().empty()));
    enable(annotateSlice_, slice);
    annotateSlice_->setIcon(annotationIcon(slice && !slice_->getAnnotation().empty()));
    enable(preferences_, true);
    enable(firstSlice_, stack && !first);
    enable(lastSlice_, stack && !last);
    enable(previousSlice_, slice && !first);
    enable(nextSlice_, slice && !last);
    // Registration needs at least two slices in the stack, while normalizing and transferring
    // models need at least two open stacks.
    enable(register_, stack && stack_->getNumSlices() > 1);
    enable(reconstruct_, stack);
    enable(findSpots_, stack);
    enable(normalize_, numStacks > 1);
    enable(transferModels_, numStacks > 1);
    enable(filterModels_, stack);
    enable(run_, stack);
    enable(spatialAnalysis_, true);
    updatePluginActions();
}

// Stack plugins follow stack_ and slice plugins follow slice_. An action whose plugin has neither
// interface, or whose index is out of range, keeps its present state.
void SVXRootMediator::updatePluginActions()
{
    const QList<QObject*> plugins = SVXPluginServer::pluginServer.getPlugins();
    for (QAction* action : pluginActions_) {
        const int index = action->data().toInt();
        QObject* plugin = index >= 0 && index < plugins.size() ? plugins[index] : nullptr;
        if (qobject_cast<SVXStackPluginInterface*>(plugin))
            action->setEnabled(stack_ != nullptr);
        else if (qobject_cast<SVXSlicePluginInterface*>(plugin))
            action->setEnabled(slice_ != nullptr);
    }
}

// Switches the actions as a block for the lock. Going through enable() means that even with on
// set, a tool without an opener stays disabled. The two excluded actions keep the state they had,
// so they are not affected by a lock.
void SVXRootMediator::enableActions(bool on)
{
    recentMenu_->menuAction()->setEnabled(on);
    for (QAction* action : actions_)
        if (action != spatialAnalysis_ && action != tesmalAction1_) enable(action, on);
    enablePluginActions(on);
}

void SVXRootMediator::enablePluginActions(bool on)
{
    for (QAction* action : pluginActions_) action->setEnabled(on);
}

// Runs when the history signals a change and once at the end of setStack(). During a lock the
// enabled states are left alone, but the tooltips still follow the history, so they are right when
// the lock ends.
void SVXRootMediator::stackHistoryChange()
{
    if (!stack_) {
        undo_->setEnabled(false);
        redo_->setEnabled(false);
        return;
    }
    const SVXActionHistory& history = stack_->history();
    if (!locked_) {
        undo_->setEnabled(history.isUndoable());
        redo_->setEnabled(history.isRedoable());
    }
    undo_->setToolTip(undo_->text() + QStringLiteral(" ") + history.getUndoDescription(false));
    redo_->setToolTip(redo_->text() + QStringLiteral(" ") + history.getRedoDescription(false));
}

// Works on the history of the present stack_, so it must be called with false before stack_ is
// replaced or set to null, and with true only after the new stack is in place. Disconnecting
// removes every connection from that history to this mediator.
void SVXRootMediator::connectHistory(bool on)
{
    SVXActionHistory& history = stack_->history();
    if (on)
        connect(&history, &SVXActionHistory::changed, this, &SVXRootMediator::stackHistoryChange);
    else
        disconnect(&history, nullptr, this, nullptr);
}

// -- file commands -----------------------------------------------------------------

template <class Operation>
void SVXRootMediator::withStackIO(bool monitored, Operation operation)
{
    // Declared before the SVXStackIO object, so it is destroyed after it and spans the whole
    // operation, including a setStack() made inside the callback. The callbacks may capture by
    // reference because they run before this method returns.
    const SVXRootWindow::LongOperation running;
    SVXStackIO io(rootWindow_);
    if (monitored) io.addMonitor(*statusBar_);
    operation(io);
}

void SVXRootMediator::createStack()
{
    withStackIO(false, [this](SVXStackIO& io) {
        // A null result means there is no stack to show, and the current one stays. The other
        // commands that create or open a stack follow the same rule.
        if (SVXStack* stack = io.newStack()) setStack(*stack);
    });
}

void SVXRootMediator::createStackFromFile()
{
    withStackIO(false, [this](SVXStackIO& io) {
        if (SVXStack* stack = io.newStackFromFile()) setStack(*stack);
    });
}

void SVXRootMediator::openStack()
{
    withStackIO(true, [this](SVXStackIO& io) {
        if (SVXStack* stack = io.openStack()) setStack(*stack);
    });
}

void SVXRootMediator::openStack(const QString& path)
{
    withStackIO(true, [this, &path](SVXStackIO& io) {
        if (SVXStack* stack = io.openStack(SVXStackIO::toFileName(path))) setStack(*stack);
    });
}

void SVXRootMediator::saveStack()
{
    if (stack_) withStackIO(true, [this](SVXStackIO& io) { io.saveStack(*stack_); });
}

void SVXRootMediator::saveStackAs()
{
    if (stack_) withStackIO(true, [this](SVXStackIO& io) { io.saveStackAs(*stack_); });
}

void SVXRootMediator::closeStack()
{
    if (stack_) withStackIO(true, [this](SVXStackIO& io) { io.closeStack(*stack_); });
}

void SVXRootMediator::closeAllStacks()
{
    withStackIO(true, [](SVXStackIO& io) { io.closeAllStacks(); });
}

void SVXRootMediator::insertSlice()
{
    if (!stack_) return;
    withStackIO(false, [this](SVXStackIO& io) {
        // With a current slice its position in the stack is passed along; without one, as in an
        // empty stack, the overload without a position is used.
        if (slice_)
            io.insertSlice(*stack_, stack_->findSlice(slice_));
        else
            io.insertSlice(*stack_);
    });
}

// -- current stack and slice -------------------------------------------------------

void SVXRootMediator::setStack(SVXStack& stack)
{
    setStack(stack, nullptr);
}

// Makes the stack current and then selects a slice: the given one, else one chosen from the
// segmentation, else none if the stack is empty.
void SVXRootMediator::setStack(SVXStack& stack, StackSlice* slice)
{
    // Besides saving work, this ends the echo from the stack list: if setSelectedStack() below
    // raises a selection signal, stackSelectionChange() comes back with the same stack and returns
    // here, since stack_ is already set.
    if (&stack == stack_) return;
    if (stack_) connectHistory(false);
    stack_ = &stack;
    // The old slice belongs to the previous stack. Dropping it before the lists and the panorama
    // are filled keeps slice_ from pointing into a stack that is no longer current.
    slice_ = nullptr;
    panorama_->setStack(stack);
    stackList_->setSelectedStack(stack);
    sliceList_->setStack(stack);
    if (slice) {
        setSlice(*slice);
    } else if (stack.getNumSlices() > 0) {
        // Starts at the last segmented slice. If it is found at position 4, slice 4 is shown; if
        // the search gives 0 or a negative number, slice 0 is shown.
        const int position = stack.findSlice(stack.getLastSegmentedSlice());
        setSlice(*stack.getSlice(position >= 1 ? position : 0));
    } else {
        clearSliceViews();
    }
    updateStatusBarDisplay();
    updateActions();
    // The history is connected only after the switch, so the one explicit call below sets the undo
    // and redo state and tooltips for the new stack.
    connectHistory(true);
    stackHistoryChange();
}

// Accepts a slice of any stack. For one outside the current stack it calls setStack() with the
// slice, which makes that stack current and calls back here, this time reaching the second branch.
// A slice whose stack is not an SVXStack leaves the selection as it is.
void SVXRootMediator::setSlice(StackSlice& slice)
{
    if (!stack_ || slice.getStack() != static_cast<Stack*>(stack_)) {
        if (auto* stack = dynamic_cast<SVXStack*>(slice.getStack())) setStack(*stack, &slice);
    } else if (&slice != slice_) {
        // Set before the list is told, so a selection signal caused by setSelectedSlice() finds
        // the same slice and changes nothing.
        slice_ = &slice;
        const SVXWaitCursor cursor;
        sliceList_->setSelectedSlice(slice);
        rootWidget_->setSlice(slice);
        panorama_->setSlice(slice);
        // clearViews() takes the image server away from the overview. It is given back here, after
        // the root widget has received its slice and before the overview gets the same one.
        if (!overview_->getMediator().hasImageServer()) overview_->setImageServer(rootWidget_->getImageServer());
        overview_->setSlice(slice);
        updateStatusBarDisplay();
    }
    updateActions();
}

void SVXRootMediator::setFirstSlice()
{
    if (stack_ && stack_->getNumSlices() > 0) setSlice(*stack_->getFirstSlice());
}

void SVXRootMediator::setLastSlice()
{
    if (stack_ && stack_->getNumSlices() > 0) setSlice(*stack_->getLastSlice());
}

void SVXRootMediator::setNextSlice()
{
    // Checking slice_ is enough: it is set only together with a current stack and cleared when
    // that stack goes. setPreviousSlice() and deleteSlice() rely on the same rule.
    if (slice_) setSlice(*stack_->getNextSlice(slice_));
}

void SVXRootMediator::setPreviousSlice()
{
    if (slice_) setSlice(*stack_->getPreviousSlice(slice_));
}

void SVXRootMediator::sliceSelectionChange()
{
    const std::vector<StackSlice*> selected = sliceList_->selectedSlices();
    // Only a single selected entry changes the current slice. An empty selection, as when the list
    // is cleared for a rebuild, or one of several slices leaves the views alone.
    if (selected.size() == 1) setSlice(*selected.front());
}

void SVXRootMediator::stackSelectionChange()
{
    const std::vector<SVXStack*> selected = stackList_->selectedStacks();
    if (selected.size() == 1) setStack(*selected.front());
}

// For a stack that is still current but has no slices: stack_ and its entries in the lists stay.
// Unchecking the action also hides the overview through its toggled signal.
void SVXRootMediator::clearSliceViews()
{
    slice_ = nullptr;
    rootWidget_->clear();
    overview_->clear();
    overviewView_->setChecked(false);
}

// For the case that no stack is current any more. The history is disconnected while stack_ still
// points to it. The enabled states are not refreshed here; stackCloseEvent() does that right
// afterwards.
void SVXRootMediator::clearViews()
{
    if (stack_) connectHistory(false);
    sliceList_->clear();
    rootWidget_->clear();
    panorama_->clear();
    overview_->clear();
    overviewView_->setChecked(false);
    overview_->removeImageServer();
    stack_ = nullptr;
    slice_ = nullptr;
    updateStatusBarDisplay();
}

// Picks a neighbour for a current slice that has left the stack; position is where it used to be.
// Removing position 2 of 5 selects the slice that has moved up to 2; removing position 4 leaves n
// = 4, and the clamp gives 3, the new last one.
void SVXRootMediator::replaceRemovedSlice(int position)
{
    slice_ = nullptr;
    const int n = stack_->getNumSlices();
    // The empty stack is handled apart because std::clamp needs a lower bound not above the upper
    // one, and n - 1 would be -1.
    if (n == 0) {
        clearSliceViews();
        updateStatusBarDisplay();
    } else {
        setSlice(*stack_->getSlice(std::clamp(position, 0, n - 1)));
    }
}

void SVXRootMediator::updateStatusBarDisplay()
{
    // "[*]" is Qt's placeholder in window titles for the modified mark, which setWindowModified()
    // on the next line shows or hides. Without a stack the title is empty and the mark is off.
    rootWindow_->setTitle(stack_ ? stack_->getFilename() + "[*]" : std::string());
    rootWindow_->setWindowModified(stack_ && stack_->isModified());
    statusBar_->setStack(stack_ ? QString::fromStdString(stack_->getName()) : QString());
    statusBar_->setSlice(slice_ ? QString::fromStdString(slice_->getName()) : QString());
}

// -- views and history -------------------------------------------------------------

void SVXRootMediator::showPlainview()
{
    const SVXWaitCursor cursor;
    // Only the widgets are switched here. The check marks come from the action group when the user
    // picks the action, or from the connections in setPanorama() when a slice is activated.
    panorama_->hide();
    rootWidget_->show();
    updateStatusBarDisplay();
}

void SVXRootMediator::showPlainview(StackSlice& slice)
{
    // The slice is set while the panorama is still showing, so the single slice view already has
    // the right slice when it appears.
    setSlice(slice);
    showPlainview();
}

void SVXRootMediator::showPanorama()
{
    const SVXWaitCursor cursor;
    rootWidget_->hide();
    panorama_->show();
    updateStatusBarDisplay();
}

void SVXRootMediator::setCanvasMode(CanvasMode mode)
{
    panorama_->setCanvasMode(mode);
}

void SVXRootMediator::undo()
{
    if (stack_) stack_->history().undo();
}

void SVXRootMediator::redo()
{
    if (stack_) stack_->history().redo();
}

// Deletes the current slice as an undoable step on the history of its stack. Until release() the
// unique_ptr owns the action, so it is freed if something throws before it is handed to the
// history.
void SVXRootMediator::deleteSlice()
{
    if (!slice_) return;
    SVXStack& stack = *stack_;
    auto action = std::make_unique<SVXSliceInsertionDeletionAction>(*slice_);
    action->setDeletionMode();
    // The position has to be read before apply(), because a slice that has left the stack can no
    // longer be found. processSliceInsertionDeletionAction() uses it to choose the slice to show
    // next.
    action->setSlicePosition(stack.findSlice(slice_));
    SVXActionStepGuard step(stack.history());
    action->apply();
    stack.history().push(action.release(), false);
    step.close();
    stack.setModified(true);
}

// -- lock --------------------------------------------------------------------------

void SVXRootMediator::lockRequest(bool on)
{
    if (!slice_) return;
    SVXSliceLockEvent event(*slice_);
    event.setLockOn(on);
    // Nothing is locked here directly. The state changes in sliceLockEvent(), which tells by the
    // sender whether the request came from this window.
    notifyEvent(event);
}

void SVXRootMediator::sliceLockEvent(SVXSliceLockEvent& event)
{
    const bool on = event.isLockOn();
    // Set before the branches, because updateActions() returns at once while locked_ is true and
    // would do nothing at the unlock.
    locked_ = on;
    if (event.getSender() == static_cast<SVXEventClient*>(this)) {
        if (on) {
            enableActions(false);
        } else {
            // Both calls are needed. The first one turns on actions that updateActions() does not
            // handle, such as newStack_, openStack_ and the two view actions; the second then
            // disables those that do not fit the current stack and slice.
            enableActions(true);
            updateActions();
        }
        // In the window that asked for the lock only the actions and lists are disabled, so its
        // slice view stays usable and can ask for the unlock. Any other window is disabled as a
        // whole.
        stackList_->setEnabled(!on);
        sliceList_->setEnabled(!on);
    } else {
        rootWindow_->setEnabled(!on);
    }
}

// -- bus events --------------------------------------------------------------------

void SVXRootMediator::stackOpenEvent(SVXStackOpenEvent& event)
{
    // The new stack is only listed. It becomes current when the command that opened it calls
    // setStack() or the user selects it.
    stackList_->addStack(event.getStack());
}

void SVXRootMediator::stackCloseEvent(SVXStackCloseEvent& event)
{
    SVXStack& stack = event.getStack();
    stackList_->removeStack(stack);
    // No other stack is chosen in place of the closed one: the views stay empty until the next
    // selection. Closing a stack that is not current only removes its list entry.
    if (&stack == stack_) clearViews();
    updateActions();
    // Replaces the state updateActions() has just set, with a higher threshold: a count of 1 at
    // this moment disables the action here. The lock is checked because this line bypasses the
    // check in updateActions().
    if (!locked_) closeAll_->setEnabled(SVXStackServer::stackServer.getNumStacks() > 1);
}

void SVXRootMediator::stackNameEvent(SVXStackNameEvent& event)
{
    if (&event.getStack() == stack_) updateStatusBarDisplay();
}

void SVXRootMediator::stackFileNameEvent(SVXStackFileNameEvent& event)
{
    if (&event.getStack() == stack_) updateStatusBarDisplay();
}

void SVXRootMediator::stackModifyEvent(SVXStackModifyEvent& event)
{
    // Changes to stacks that are not current affect neither this window's actions nor its title
    // mark.
    if (&event.getStack() != stack_) return;
    updateActions();
    rootWindow_->setWindowModified(stack_->isModified());
}

void SVXRootMediator::sliceAnnotationEvent(SVXSliceAnnotationEvent& event)
{
    if (&event.getSlice() == slice_) updateActions();
}

void SVXRootMediator::sliceNameEvent(SVXSliceNameEvent& event)
{
    if (&event.getSlice() == slice_) updateStatusBarDisplay();
}

// Called for insertions and deletions alike. The slice list and panorama are emptied and filled
// again from the stack, which loses their selection, so it is set again below.
void SVXRootMediator::processSliceInsertionDeletionAction(SVXSliceInsertionDeletionAction& action)
{
    if (!stack_ || &action.getStack() != stack_) return;
    updateActions();
    sliceList_->clear();
    sliceList_->setStack(*stack_);
    panorama_->clear();
    panorama_->setStack(*stack_);
    // A slice that is still found keeps its place as the current one, even if its index has
    // shifted. A negative result means it was the one removed, and a neighbour at the recorded
    // position takes over.
    if (slice_ && stack_->findSlice(slice_) >= 0) {
        sliceList_->setSelectedSlice(*slice_);
        panorama_->setSlice(*slice_);
    } else if (slice_) {
        replaceRemovedSlice(action.getSlicePosition());
    }
    updateActions();
}

// -- dialogs and tools -------------------------------------------------------------

// -- tool commands -----------------------------------------------------------------

std::function<void(SVXStack&)> SVXRootMediator::__renderingOpener;

// The openers are static, so one registration serves all root windows. An empty function counts as
// false, which is what enable() and the run methods test.
std::function<void(SVXStack&)> SVXRootMediator::__registrationOpener;

std::function<void(Stack&, SVXSliceEditWidgetCanvas&)> SVXRootMediator::spotExtractionOpener_;

std::function<void()> SVXRootMediator::fusionOpener_;

std::function<void(SVXStack&)> SVXRootMediator::analysisOpener_;

// The only opener that also receives the mediator, so the tool can reach the window it was started
// from.
std::function<void(SVXRootMediator&, SVXStack&)> SVXRootMediator::spatialAnalysisOpener_;

namespace {

// An opener may be set when windows are already open with the matching action disabled. Each root
// window among the top-level widgets recomputes its actions; a locked one skips this and catches
// up at the unlock.
void updateEveryRootWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<SVXRootWindow*>(widget)) window->getMediator().updateActions();
}

} // namespace

// Stores the opener first and refreshes afterwards, since enable() reads it. Setting an empty
// function disables the action again. The setters below work the same way.
void SVXRootMediator::setRenderingOpener(std::function<void(SVXStack&)> opener)
{
    __renderingOpener = std::move(opener);
    updateEveryRootWindow();
}

void SVXRootMediator::setRegistrationOpener(std::function<void(SVXStack&)> opener)
{
    __registrationOpener = std::move(opener);
    updateEveryRootWindow();
}

void SVXRootMediator::setSpotExtractionOpener(std::function<void(Stack&, SVXSliceEditWidgetCanvas&)> opener)
{
    spotExtractionOpener_ = std::move(opener);
    updateEveryRootWindow();
}

void SVXRootMediator::setFusionOpener(std::function<void()> opener)
{
    fusionOpener_ = std::move(opener);
    updateEveryRootWindow();
}

void SVXRootMediator::setAnalysisOpener(std::function<void(SVXStack&)> opener)
{
    analysisOpener_ = std::move(opener);
    updateEveryRootWindow();
}

void SVXRootMediator::setSpatialAnalysisOpener(std::function<void(SVXRootMediator&, SVXStack&)> opener)
{
    spatialAnalysisOpener_ = std::move(opener);
    updateEveryRootWindow();
}

// Reads the selection of the list, which can differ from stack_: with two stacks selected, stack_
// stays as it was but the result here is nullptr. The property and annotation dialogs use this,
// the model dialogs use stack_.
SVXStack* SVXRootMediator::selectedStack() const
{
    if (!stackList_) return nullptr;
    const std::vector<SVXStack*> stacks = stackList_->selectedStacks();
    return stacks.size() == 1 ? stacks.front() : nullptr;
}

StackSlice* SVXRootMediator::selectedSlice() const
{
    if (!sliceList_) return nullptr;
    const std::vector<StackSlice*> slices = sliceList_->selectedSlices();
    return slices.size() == 1 ? slices.front() : nullptr;
}

void SVXRootMediator::runStackModelsDialog() { execOn(stack_, &SVXModelDialog::setStack, nullptr); }

void SVXRootMediator::runStackModelExchangeDialog()
{
    SVXModelExchangeDialog dialog(nullptr);
    dialog.exec();
}

void SVXRootMediator::runModelFilterDialog() { execOn(stack_, &SVXModelFilterDialog::setStack); }

void SVXRootMediator::runStackPropertiesDialog()
{
    execOn(selectedStack(), &SVXStackPropertiesDialog::setStack, nullptr);
}

void SVXRootMediator::runSlicePropertiesDialog()
{
    execOn(selectedSlice(), &SVXSlicePropertiesDialog::setSlice, nullptr);
}

void SVXRootMediator::runStackAnnotationDialog()
{
    execOn(selectedStack(), &SVXStackAnnotationDialog::setStack, nullptr);
}

void SVXRootMediator::runSliceAnnotationDialog()
{
    execOn(selectedSlice(), &SVXStackAnnotationDialog::setSlice, nullptr);
}

void SVXRootMediator::runPreferencesDialog()
{
    SVXPreferencesDialog dialog;
    dialog.exec();
}

void SVXRootMediator::registerCurrentStack()
{
    // Repeats the conditions under which updateActions() enables the action, so a direct call with
    // a single slice or without an opener does nothing.
    if (stack_ && stack_->getNumSlices() > 1 && __registrationOpener) __registrationOpener(*stack_);
}

void SVXRootMediator::renderCurrentStack()
{
    if (stack_ && __renderingOpener) __renderingOpener(*stack_);
}

void SVXRootMediator::runSpotExtraction()
{
    // The opener needs the concrete canvas type. The static_cast does no check at run time, so the
    // root widget's canvas must be an SVXSliceEditWidgetCanvas.
    if (stack_ && rootWidget_ && spotExtractionOpener_)
        spotExtractionOpener_(*stack_, static_cast<SVXSliceEditWidgetCanvas&>(rootWidget_->getCanvas()));
}

void SVXRootMediator::runFusion()
{
    if (fusionOpener_) fusionOpener_();
}

void SVXRootMediator::runAnalysis()
{
    if (stack_ && analysisOpener_) analysisOpener_(*stack_);
}

void SVXRootMediator::runSpatialAnalysis()
{
    // updateActions() enables this action even without a stack, so the test of stack_ here decides
    // whether choosing it has an effect.
    if (stack_ && spatialAnalysisOpener_) spatialAnalysisOpener_(*this, *stack_);
}

void SVXRootMediator::pluginActionTriggered()
{
    // All plugin actions share this slot, so sender() tells which one was chosen. Called directly
    // rather than by a signal, it returns without doing anything.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action) return;
    const QList<QObject*> plugins = SVXPluginServer::pluginServer.getPlugins();
    const int index = action->data().toInt();
    // The index was stored when the menu was built. If the list has become shorter since then, the
    // range check gives nullptr and nothing runs.
    QObject* plugin = index >= 0 && index < plugins.size() ? plugins[index] : nullptr;
    if (!plugin) return;
    guarded([this, plugin] {
        // The first interface that matches decides, so a plugin with both a stack and a slice
        // interface runs as a stack plugin. The plugin receives its stack and the mediator, or its
        // slice, before run().
        if (auto* stackPlugin = qobject_cast<SVXStackPluginInterface*>(plugin)) {
            if (!stack_) return;
            stackPlugin->setStack(*stack_);
            stackPlugin->setMediator(*this);
            stackPlugin->run();
        } else if (auto* slicePlugin = qobject_cast<SVXSlicePluginInterface*>(plugin)) {
            if (!slice_) return;
            slicePlugin->setSlice(*slice_);
            slicePlugin->run();
        } else if (auto* plainPlugin = qobject_cast<SVXPluginInterface*>(plugin)) {
            plainPlugin->run();
        }
    });
}

void SVXRootMediator::runTesmalAction1()
{
    auto* text = new QTextEdit;
    // The window has no parent and no pointer to it is kept, so it deletes itself when the user
    // closes it.
    text->setAttribute(Qt::WA_DeleteOnClose);
    text->show();
    // Works on the stack server as a whole, not on the current stack, and writes into the text
    // window that is already on screen.
    SVXTesmalAction1::run(SVXStackServer::stackServer, *text);
}
