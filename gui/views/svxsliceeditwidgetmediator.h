/*
 * Declares a mediator that owns its actions as child objects and its menus through unique_ptr, and
 * keeps plain pointers to the tools. Construction gives usable actions and menus but null tools;
 * initialize() must run before setSlice(), which uses the selection tool untested. Selection
 * events and setSlice() both end in selectionChange(), so the enabled states have one source.
 * Tools report back through requestLock(), which becomes the lockRequested() signal for whoever
 * hosts the view.
 */
#ifndef GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATOR_H
#define GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATOR_H

#include <memory>

#include <QtCore/QList>

#include "gui/views/svxslicewidgetmediator.h"

class QContextMenuEvent;
class QMenu;
class Model;
class StackSliceSelectionInfo;
class SVXMenu;
class SVXSliceEditWidget;
class SVXSliceEditWidgetCanvas;
class SVXSliceEditWidgetMediatorCreationDelegate;
class SVXSliceEditWidgetMediatorDelegate;
class SVXSliceEditWidgetMediatorDouglasPeuckerDecimationDelegate;
class SVXSliceEditWidgetMediatorEditionDelegate;
class SVXSliceEditWidgetMediatorFourierDelegate;
class SVXSliceEditWidgetMediatorPreviewDelegate;
class SVXSliceEditWidgetMediatorReoriginDelegate;
class SVXSliceEditWidgetMediatorResamplingDelegate;
class SVXSliceEditWidgetMediatorSelectionDelegate;
class SVXSliceEditWidgetMediatorSnakeDelegate;
class SVXSliceEditWidgetMediatorSplitDelegate;
class SVXSliceEditWidgetMediatorThresholdingDelegate;
class SVXSliceEditWidgetStatusBar;

// The editing behaviour of a slice edit view: the edit actions with their shortcuts
// and enabling rules, the Draw, Edit, Select and Convert menus, the canvas's context
// menu, the edit tools and the lock requests of the tools.
class SVXSliceEditWidgetMediator : public SVXSliceWidgetMediator
{
    Q_OBJECT

public:
    explicit SVXSliceEditWidgetMediator(SVXSliceEditWidget& widget);
    ~SVXSliceEditWidgetMediator() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Needs the edit canvas to exist already, since the actions are added to it. A second call
    // would create a second set of tools and connections.
    void initialize() override;
    // Cancels the tools and stops the selection tool before the base class clears the view;
    // setSlice() starts the selection again.
    void clear() override;
    // Tools survive only if the slice is the one already shown.
    void setSlice(StackSlice& slice) override;
    void sliceItemSelectionEvent(SVXSliceItemSelectionEvent& event) override;
    // Ends the tools that work on the model at once, but refreshes the commands later through a
    // queued call, so their states lag behind the event until the event loop runs.
    void modelDeleteEvent(SVXModelDeleteEvent& event) override;
    void stackCloseEvent(SVXStackCloseEvent& event) override;

    // Only emits the signal: the mediator keeps no lock state, so a tool that asks for a lock has
    // to ask for its release too.
    void requestLock(bool on);
    // The action appears after Delete in each later context menu. Only the pointer is kept, so the
    // action must stay alive as long as the menu can open, and adding it twice stores it twice.
    void addContextualMenuAction(QAction* action) { contextualActions_.append(action); }
    // The menu rule: the menus, then the actions, from a selection summary.
    void selectionChange(const StackSliceSelectionInfo& info);
    // A model entry of the Draw, Select and Convert menus, and the model it stands for.
    static QAction* addModelEntry(QMenu& menu, const QString& text, Model& model);
    // Reads what addModelEntry() stored; null for an entry made in another way.
    static Model* modelOf(const QAction& entry);

    // Null without a canvas or with one of another type, unlike the base class version, which
    // returns a reference. This one hides that version.
    SVXSliceEditWidgetCanvas* getCanvas();
    SVXSliceEditWidgetStatusBar* getStatusBar();

    QAction* cancelAction() const { return cancel_; }
    QAction* deleteAction() const { return delete_; }
    QAction* editPointsAction() const { return editPoints_; }
    QAction* decimateAction() const { return decimate_; }
    QAction* douglasPeuckerAction() const { return douglasPeucker_; }
    QAction* changeOriginAction() const { return changeOrigin_; }
    QAction* resampleAction() const { return resample_; }
    QAction* snakeAction() const { return snake_; }
    QAction* fourierAction() const { return fourier_; }
    QAction* selectAllAction() const { return selectAll_; }
    QAction* splitAction() const { return split_; }
    QAction* propertiesAction() const { return properties_; }

    // The menus live as long as the mediator, but the entries of the model menus are replaced when
    // a context menu opens, so a QAction taken from them must not be kept.
    QMenu& drawMenu() const { return *draw_; }
    SVXMenu& manualMenu() const { return *manual_; }
    SVXMenu& automaticMenu() const { return *automatic_; }
    QMenu& editMenu() const { return *edit_; }
    SVXMenu& selectMenu() const { return *select_; }
    SVXMenu& convertMenu() const { return *convert_; }

    // Like the other tool getters, gives null before initialize().
    SVXSliceEditWidgetMediatorSelectionDelegate* getSelectionDelegate() const { return selectionDelegate_; }
    SVXSliceEditWidgetMediatorCreationDelegate* getCreationDelegate() const { return creationDelegate_; }
    SVXSliceEditWidgetMediatorEditionDelegate* getEditionDelegate() const { return editionDelegate_; }
    SVXSliceEditWidgetMediatorFourierDelegate* getFourierDelegate() const { return fourierDelegate_; }
    SVXSliceEditWidgetMediatorReoriginDelegate* getReoriginDelegate() const { return reoriginDelegate_; }
    SVXSliceEditWidgetMediatorResamplingDelegate* getResamplingDelegate() const { return resamplingDelegate_; }
    SVXSliceEditWidgetMediatorSnakeDelegate* getSnakeDelegate() const { return snakeDelegate_; }
    SVXSliceEditWidgetMediatorSplitDelegate* getSplitDelegate() const { return splitDelegate_; }
    SVXSliceEditWidgetMediatorThresholdingDelegate* getThresholdingDelegate() const { return thresholdingDelegate_; }
    SVXSliceEditWidgetMediatorDouglasPeuckerDecimationDelegate* getDouglasPeuckerDelegate() const
    {
        return douglasPeuckerDelegate_;
    }

signals:
    void lockRequested(bool on);

private:
    // Expects a canvas with a slice; eventFilter() checks both before it calls.
    void contextMenu(QContextMenuEvent* event);
    // The active tools but the selection, which works on the slice's items.
    QList<SVXSliceEditWidgetMediatorDelegate*> tools() const;
    // Calls cancel() on what tools() returns, so a new tool must be added to that list or it will
    // outlive a change of slice.
    void cancelTools();

    // Children of the mediator, deleted by QObject after the destructor body has already released
    // the menus that show them.
    QAction* cancel_;
    QAction* delete_;
    QAction* editPoints_;
    QAction* decimate_;
    QAction* douglasPeucker_;
    QAction* changeOrigin_;
    QAction* resample_;
    QAction* snake_;
    QAction* fourier_;
    QAction* selectAll_;
    QAction* split_;
    QAction* properties_;

    // Declared before the submenus it holds, and the destructor resets those explicitly first; a
    // menu added here needs its place in that order.
    std::unique_ptr<QMenu> draw_;
    std::unique_ptr<SVXMenu> manual_;
    std::unique_ptr<SVXMenu> automatic_;
    std::unique_ptr<QMenu> edit_;
    std::unique_ptr<SVXMenu> select_;
    std::unique_ptr<SVXMenu> convert_;

    // In their order of creation.
    SVXSliceEditWidgetMediatorSelectionDelegate* selectionDelegate_;
    SVXSliceEditWidgetMediatorCreationDelegate* creationDelegate_;
    SVXSliceEditWidgetMediatorSnakeDelegate* snakeDelegate_;
    SVXSliceEditWidgetMediatorFourierDelegate* fourierDelegate_;
    SVXSliceEditWidgetMediatorReoriginDelegate* reoriginDelegate_;
    SVXSliceEditWidgetMediatorResamplingDelegate* resamplingDelegate_;
    SVXSliceEditWidgetMediatorSplitDelegate* splitDelegate_;
    SVXSliceEditWidgetMediatorDouglasPeuckerDecimationDelegate* douglasPeuckerDelegate_;
    SVXSliceEditWidgetMediatorThresholdingDelegate* thresholdingDelegate_;
    SVXSliceEditWidgetMediatorEditionDelegate* editionDelegate_;

    // Not owned, and cleared in the destructor without deleting the actions.
    QList<QAction*> contextualActions_;
};

#endif
