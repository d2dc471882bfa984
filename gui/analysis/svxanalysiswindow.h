#ifndef GUI_ANALYSIS_SVXANALYSISWINDOW_H
#define GUI_ANALYSIS_SVXANALYSISWINDOW_H

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include "gui/framework/svxeventclient.h"

class Model;
class QMenuBar;
class QTabWidget;
class SVXAnalysisWindowMediator;
class SVXModelAnalysisWidget;
class SVXModelItemAnalysisWidget;
class SVXSliceAnalysisTable;
class SVXStack;

// The top-level "Serivo - Analysis" window: item, slice and model sheets of one
// stack, computed when the stack is given. It follows the stack's models: a model
// added, deleted, renamed or given another geometry gets, loses or renames its rows,
// and the sheets are computed again once the change is done. Deleted when closed;
// closes when its stack is closed.
class SVXAnalysisWindow : public QWidget, private SVXEventClient
{
    Q_OBJECT

public:
    // Builds and shows the window, empty.
    SVXAnalysisWindow();
    ~SVXAnalysisWindow() override;

    // Fills the three sheets; the window keeps this stack.
    void setStack(const SVXStack& stack);
    // A new shown window on the stack.
    static SVXAnalysisWindow* open(const SVXStack& stack);

    const SVXStack* stack() const { return stack_; }
    SVXAnalysisWindowMediator& mediator() const { return *mediator_; }
    QTabWidget& tabs() const { return *tabs_; }
    QMenuBar& menuBar() const { return *menuBar_; }
    SVXModelItemAnalysisWidget& itemSheet() const { return *items_; }
    SVXSliceAnalysisTable& sliceSheet() const { return *slices_; }
    SVXModelAnalysisWidget& modelSheet() const { return *models_; }

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void stackCloseEvent(SVXStackCloseEvent& event) override;
    void modelCreateEvent(SVXModelCreateEvent& event) override;
    void modelDeleteEvent(SVXModelDeleteEvent& event) override;
    void modelPropertiesEvent(SVXModelPropertiesEvent& event) override;
    bool ownsModel(const Model& model) const;
    // Computes the sheets again from the event loop, once for any number of changes:
    // a model's events come before the change is complete (a deleted model is still
    // in the stack, a new one has not got its items yet).
    void refreshLater();

    const SVXStack* stack_;
    // The models' texts in the sheets as last computed.
    QStringList names_;
    bool refreshPending_;
    SVXModelItemAnalysisWidget* items_;
    SVXSliceAnalysisTable* slices_;
    SVXModelAnalysisWidget* models_;
    SVXAnalysisWindowMediator* mediator_;
    QTabWidget* tabs_;
    QMenuBar* menuBar_;
};

#endif
