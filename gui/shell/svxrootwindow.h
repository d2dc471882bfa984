#ifndef GUI_SHELL_SVXROOTWINDOW_H
#define GUI_SHELL_SVXROOTWINDOW_H

#include <string>

#include <QtWidgets/QWidget>

class QAction;
class QFrame;
class QMenu;
class QMenuBar;
class QToolBar;
class SVXPanorama;
class SVXRootBrowser;
class SVXRootMediator;
class SVXRootSliceEditWidget;
class SVXRootStatusBar;
class SVXSplitter;

// The application's top-level window: menus, tool bar, the stack and slice lists,
// the panorama or the slice editor, and the status bar; its behaviour is the
// mediator's. Every main window shares the one list of open stacks; closing the last
// one, or "Quit", closes every stack with the save prompts before the loop ends.
class SVXRootWindow : public QWidget
{
    Q_OBJECT

public:
    SVXRootWindow();
    ~SVXRootWindow() override;

    static int __numRootWindows;
    static bool __uponQuitting;

    // Closes every open stack, last opened first, with the save prompts; false at
    // the first refusal.
    bool confirmQuit();
    void startupOpenStack(const std::string& fileName);

    // While one runs no main window closes: a stack is read, written or closed, or
    // the quit prompts are up. Counted over every window.
    class LongOperation
    {
    public:
        LongOperation() { ++__numLongOperations; }
        ~LongOperation() { --__numLongOperations; }
        LongOperation(const LongOperation&) = delete;
        LongOperation& operator=(const LongOperation&) = delete;
    };
    static bool longOperationRunning() { return __numLongOperations > 0; }

    SVXRootMediator& getMediator() const { return *mediator_; }
    QMenuBar& menuBar() const { return *menuBar_; }
    QToolBar& toolBar() const { return *toolBar_; }
    SVXRootStatusBar& statusBar() const { return *statusBar_; }
    SVXRootBrowser& browser() const { return *browser_; }
    SVXPanorama& panorama() const { return *panorama_; }
    SVXRootSliceEditWidget& sliceEditWidget() const { return *sliceEditWidget_; }
    SVXSplitter& splitter() const { return *splitter_; }
    QAction* toolBarAction() const { return toolBarEntry_; }
    QAction* browserAction() const { return browserEntry_; }
    QAction* statusBarAction() const { return statusBarEntry_; }


public slots:
    void newWindow();
    void quit();
    void setTitle(const std::string& text);
    void toggleBrowser();
    void toggleToolBar();
    void toggleStatusBar();
    void about();
    void openHomepage();
    void openPDFManual();
    void subscribeMailingList();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Opens the README through the desktop, or says why it cannot.
    void openReadme();
    QAction* addShowEntry(QMenu& menu, const QString& text, const QString& key, QWidget& part,
                          void (SVXRootWindow::*slot)());
    void toggle(QWidget& part, const QString& key);

    QMenuBar* menuBar_;
    QToolBar* toolBar_;
    SVXRootStatusBar* statusBar_;
    SVXRootBrowser* browser_;
    SVXPanorama* panorama_;
    SVXRootSliceEditWidget* sliceEditWidget_;
    SVXRootMediator* mediator_;
    SVXSplitter* splitter_;
    QAction* toolBarEntry_;
    QAction* browserEntry_;
    QAction* statusBarEntry_;

    static int __numLongOperations;
};

#endif
