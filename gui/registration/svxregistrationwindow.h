#ifndef GUI_REGISTRATION_SVXREGISTRATIONWINDOW_H
#define GUI_REGISTRATION_SVXREGISTRATIONWINDOW_H

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include "gui/framework/svxeventclient.h"
#include "gui/framework/svxstack.h"

class SVXAutomaticRegistrationPanel;
class SVXRegistrationCanvas;
class SVXRegistrationMediator;
class SVXRegistrationPanel;
class SVXRegistrationStatusBar;
class SVXRegistrationToolBar;

// The top-level "Registration" window of a stack, in which each slice is aligned on
// the slice before it. Deleted when closed; closes when its stack is closed.
class SVXRegistrationWindow : public QWidget, private SVXEventClient
{
    Q_OBJECT

public:
    SVXRegistrationWindow();
    ~SVXRegistrationWindow() override;

    // Only a stack of more than one slice; marks its window open.
    void setStack(SVXStack& stack);
    // Whether a window may be opened on the stack: more than one slice, none open.
    static bool canRegister(const SVXStack& stack);
    // A new shown window on the stack, or none when canRegister refuses.
    static SVXRegistrationWindow* open(SVXStack& stack);

    SVXStack* stack() const { return stack_.data(); }
    SVXRegistrationCanvas& canvas() const { return *canvas_; }
    SVXRegistrationMediator& mediator() const { return *mediator_; }
    SVXRegistrationPanel& panel() const { return *panel_; }
    SVXAutomaticRegistrationPanel& automaticPanel() const { return *automaticPanel_; }
    SVXRegistrationStatusBar& statusBar() const { return *statusBar_; }
    SVXRegistrationToolBar& toolBar() const { return *toolBar_; }

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void stackCloseEvent(SVXStackCloseEvent& event) override;

    // Cleared should the stack go without its close event.
    QPointer<SVXStack> stack_;
    SVXAutomaticRegistrationPanel* automaticPanel_;
    SVXRegistrationCanvas* canvas_;
    SVXRegistrationPanel* panel_;
    SVXRegistrationStatusBar* statusBar_;
    SVXRegistrationToolBar* toolBar_;
    SVXRegistrationMediator* mediator_;
};

#endif
