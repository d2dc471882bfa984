#ifndef GUI_SHELL_SVXROOTMEDIATOR_H
#define GUI_SHELL_SVXROOTMEDIATOR_H

#include <functional>
#include <vector>

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include "gui/framework/canvasmode.h"
#include "gui/framework/svxeventclient.h"

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QTextEdit;
class QToolBar;
class Stack;
class StackSlice;
class SVXMenu;
class SVXOverviewWidget;
class SVXPanorama;
class SVXRootSliceEditWidget;
class SVXRootStatusBar;
class SVXRootWindow;
class SVXSliceEditWidgetCanvas;
class SVXSliceListWidget;
class SVXStack;
class SVXStackIO;
class SVXStackListWidget;

// The behaviour of a main window: its commands as actions in the menus and the tool
// bar, kept enabled by the current stack, slice, history and lock; which stack and
// slice are current and how the views and lists follow them; the file commands; the
// deletion of a slice as one undo step; and the slice lock spread over every window.
class SVXRootMediator : public QObject, private SVXEventClient
{
    Q_OBJECT

public:
    explicit SVXRootMediator(SVXRootWindow& window);
    ~SVXRootMediator() override;

    void setMenuBar(QMenuBar& menuBar);
    void setSliceListWidget(SVXSliceListWidget& list);
    void setStackListWidget(SVXStackListWidget& list);
    void setPanorama(SVXPanorama& panorama);
    void setRootWidget(SVXRootSliceEditWidget& widget);
    void setStatusBar(SVXRootStatusBar& statusBar);
    void setToolBar(QToolBar& toolBar);

    void initFileMenu(QMenu& menu);
    void initEditMenu(QMenu& menu);
    void initProcessMenu(QMenu& menu);
    void initAnalyzeMenu(QMenu& menu);
    void initPluginsMenu(QMenu& menu);
    void initialize();

    void updateActions();
    void enableActions(bool on);
    void updatePluginActions();
    void enablePluginActions(bool on);
    void updateStatusBarDisplay();

    SVXStack* getStack() const { return stack_; }
    StackSlice* getSlice() const { return slice_; }
    bool isLocked() const { return locked_; }
    SVXOverviewWidget& getOverview() const { return *overview_; }
    SVXMenu& getRecentMenu() const { return *recentMenu_; }
    // The actions of the window in their order of creation.
    const QList<QAction*>& getActions() const { return actions_; }
    // The action of that text, null when there is none.
    QAction* getAction(const QString& text) const;
    const QList<QAction*>& getPluginActions() const { return pluginActions_; }

    // What "Reconstruct" opens on the current stack, given by the application's entry
    // point; the command stays disabled without one. Every main window's actions follow.
    static void setRenderingOpener(std::function<void(SVXStack&)> opener);
    // What "Register" opens on the current stack, likewise; it refuses a stack that a
    // registration window already works on.
    static void setRegistrationOpener(std::function<void(SVXStack&)> opener);
    // What "Find spots" runs on the current stack, previewing on the window's slice
    // edit canvas, likewise.
    static void setSpotExtractionOpener(std::function<void(Stack&, SVXSliceEditWidgetCanvas&)> opener);
    // What "Normalize" opens, likewise.
    static void setFusionOpener(std::function<void()> opener);
    // What "Run" opens on the current stack, likewise.
    static void setAnalysisOpener(std::function<void(SVXStack&)> opener);
    // What "Spatial analysis" runs on the current stack with this mediator; the command
    // is enabled by the opener alone.
    static void setSpatialAnalysisOpener(std::function<void(SVXRootMediator&, SVXStack&)> opener);

    void stackOpenEvent(SVXStackOpenEvent& event) override;
    void stackCloseEvent(SVXStackCloseEvent& event) override;
    void stackNameEvent(SVXStackNameEvent& event) override;
    void stackFileNameEvent(SVXStackFileNameEvent& event) override;
    void stackModifyEvent(SVXStackModifyEvent& event) override;
    void sliceAnnotationEvent(SVXSliceAnnotationEvent& event) override;
    void processSliceInsertionDeletionAction(SVXSliceInsertionDeletionAction& action) override;
    void sliceLockEvent(SVXSliceLockEvent& event) override;
    void sliceNameEvent(SVXSliceNameEvent& event) override;

public slots:
    void createStack();
    void createStackFromFile();
    void openStack();
    void openStack(const QString& path);
    void saveStack();
    void saveStackAs();
    void closeStack();
    void closeAllStacks();
    void setStack(SVXStack& stack, StackSlice* slice);
    void setStack(SVXStack& stack);
    void setSlice(StackSlice& slice);
    void setFirstSlice();
    void setNextSlice();
    void setPreviousSlice();
    void setLastSlice();
    void insertSlice();
    void deleteSlice();
    void setCanvasMode(CanvasMode mode);
    void showPlainview();
    void showPlainview(StackSlice& slice);
    void showPanorama();
    void undo();
    void redo();
    void stackHistoryChange();
    void runStackModelsDialog();
    void runStackModelExchangeDialog();
    void runModelFilterDialog();
    void runStackPropertiesDialog();
    void runSlicePropertiesDialog();
    void runPreferencesDialog();
    void registerCurrentStack();
    void renderCurrentStack();
    void runSpotExtraction();
    void runFusion();
    void runAnalysis();
    void runSpatialAnalysis();

private slots:
    void runStackAnnotationDialog();
    void runSliceAnnotationDialog();
    void sliceSelectionChange();
    void stackSelectionChange();
    void updateRecentFilesMenu();
    void lockRequest(bool on);
    void createPluginsActions();
    void pluginActionTriggered();
    void runTesmalAction1();

private:
    // An action of the window whose command runs in the framework's guard.
    template <class Command>
    QAction* newAction(const QString& text, const QKeySequence& shortcut, const QString& icon, Command command);
    template <class Handler>
    void guarded(Handler handler);
    // A file operation for the lifetime of the call, reporting to the status bar
    // when monitored; no main window closes meanwhile.
    template <class Operation>
    void withStackIO(bool monitored, Operation operation);
    void createFileActions();
    void createEditActions();
    void createProcessActions();
    void createAnalyzeActions();
    // Enabled when on and the command's window exists in this build.
    void enable(QAction* action, bool on);
    // Every view and list shows nothing; no current stack or slice is kept.
    void clearViews();
    void clearSliceViews();
    // After the current slice left the stack: the slice now at its place, else the
    // new last one, else none.
    void replaceRemovedSlice(int position);
    void connectHistory(bool on);
    // The one stack, or slice, selected in this window's list; null otherwise.
    SVXStack* selectedStack() const;
    StackSlice* selectedSlice() const;

    SVXStack* stack_;
    StackSlice* slice_;
    SVXRootWindow* rootWindow_;
    SVXOverviewWidget* overview_;
    SVXPanorama* panorama_;
    SVXRootSliceEditWidget* rootWidget_;
    SVXRootStatusBar* statusBar_;
    QToolBar* toolBar_;
    SVXSliceListWidget* sliceList_;
    SVXStackListWidget* stackList_;
    QMenuBar* menuBar_;
    SVXMenu* recentMenu_;

    QList<QAction*> actions_;
    QAction* newWindow_;
    QAction* closeWindow_;
    QAction* quit_;
    QAction* newStack_;
    QAction* newStackFromFile_;
    QAction* openStack_;
    QAction* saveStack_;
    QAction* saveStackAs_;
    QAction* closeStack_;
    QAction* closeAll_;
    QAction* panoramaView_;
    QAction* plainView_;
    QAction* overviewView_;
    QAction* undo_;
    QAction* redo_;
    QAction* editModels_;
    QAction* insertSlice_;
    QAction* deleteSlice_;
    QAction* stackProperties_;
    QAction* sliceProperties_;
    QAction* annotateStack_;
    QAction* annotateSlice_;
    QAction* preferences_;
    QAction* firstSlice_;
    QAction* lastSlice_;
    QAction* nextSlice_;
    QAction* previousSlice_;
    QAction* register_;
    QAction* reconstruct_;
    QAction* findSpots_;
    QAction* normalize_;
    QAction* transferModels_;
    QAction* filterModels_;
    QAction* run_;
    QAction* spatialAnalysis_;
    QAction* tesmalAction1_;
    QActionGroup* viewGroup_;

    bool locked_;
    QList<QAction*> pluginActions_;
    QMenu* pluginsMenu_;

    static std::function<void(SVXStack&)> __renderingOpener;
    static std::function<void(SVXStack&)> __registrationOpener;
    static std::function<void(Stack&, SVXSliceEditWidgetCanvas&)> spotExtractionOpener_;
    static std::function<void()> fusionOpener_;
    static std::function<void(SVXStack&)> analysisOpener_;
    static std::function<void(SVXRootMediator&, SVXStack&)> spatialAnalysisOpener_;
};

#endif
