#ifndef GUI_RENDERING_SVXRENDERINGWINDOW_H
#define GUI_RENDERING_SVXRENDERINGWINDOW_H

#include <QtWidgets/QWidget>

#include "gui/framework/svxeventclient.h"

class QAction;
class QMenu;
class QMenuBar;
class SVXRenderingMediator;
class SVXRenderingToolbar;
class SVXStack;
class ViewerCanvasGL;
class ViewerPosePanel;

// The top-level "Rendering" window of a stack: the 3-D viewer of its models with a
// pose panel and a tool bar, menus for the stack's poses, the models and the
// animation. Deleted when closed; closes when its stack is closed.
class SVXRenderingWindow : public QWidget, private SVXEventClient
{
    Q_OBJECT

public:
    explicit SVXRenderingWindow(QWidget* parent = nullptr);
    ~SVXRenderingWindow() override;

    void setStack(SVXStack& stack);
    // A new window without parent on the stack, its reconstruction brought up to date
    // first, shown; it deletes itself when closed.
    static SVXRenderingWindow* openWindow(SVXStack& stack);

    ViewerCanvasGL& canvas() const { return *canvas_; }
    ViewerPosePanel& posePanel() const { return *posePanel_; }
    SVXRenderingToolbar& toolbar() const { return *toolbar_; }
    SVXRenderingMediator& mediator() const { return *mediator_; }
    QMenu& showMenu() const { return *showMenu_; }
    QMenu& poseMenu() const { return *poseMenu_; }
    QMenu& selectMenu() const { return *selectMenu_; }
    QMenu& deleteMenu() const { return *deleteMenu_; }
    QMenuBar& menuBar() const { return *menuBar_; }

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void editModels();
    void runAnimationAngleDialog();
    void runAnimationTimeoutDialog();
    void initPoseMenu();
    void updatePoseMenu();
    void recordPose();
    void selectPose(QAction* action);
    void deletePose(QAction* action);
    void togglePanel();
    void toggleToolBar();

private:
    void stackCloseEvent(SVXStackCloseEvent& event) override;

    ViewerCanvasGL* canvas_;
    ViewerPosePanel* posePanel_;
    SVXRenderingToolbar* toolbar_;
    SVXRenderingMediator* mediator_;
    QMenu* showMenu_;
    QMenu* poseMenu_;
    QMenu* selectMenu_;
    QMenu* deleteMenu_;
    QMenuBar* menuBar_;
    QAction* toolBarAction_;
    QAction* panelAction_;
};

#endif
