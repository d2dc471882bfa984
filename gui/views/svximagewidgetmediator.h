/*
 * Declares the object that ties an image view together: it keeps pointers to the widget, canvas,
 * bars, slider and image server, which the setters take by reference. The canvas has to be in
 * place before a delegate is built, since the delegate's constructor reads it through getCanvas().
 * From then on control runs both ways: delegates filter the canvas's input and call back here, as
 * panning does with setViewOrigin() followed by notifyViewChange(). Optional parts are null while
 * unset, and the has-queries tell whether the matching getter may be used.
 */
#ifndef GUI_VIEWS_SVXIMAGEWIDGETMEDIATOR_H
#define GUI_VIEWS_SVXIMAGEWIDGETMEDIATOR_H

#include <QtCore/QObject>

#include "foundation/progressproxy.h"
#include "gui/framework/svxeventclient.h"

class BlackWhiteDoubleSlider;
class ImageSource;
class PixelCalibration;
class QAction;
class QEvent;
class QScrollBar;
class QToolBar;
class SVXImageProxy;
class SVXImageServer;
class SVXImageWidget;
class SVXImageWidgetCanvas;
class SVXImageWidgetMediatorPanDelegate;
class SVXImageWidgetMediatorPixelInfoDelegate;
class SVXImageWidgetMediatorRulerDelegate;
class SVXImageWidgetStatusBar;

// The behaviour of an image view: its actions and shortcuts, the zoom and scroll
// commands, the upkeep of scroll bars, status texts and actions, the image server
// and the delegates.
class SVXImageWidgetMediator : public QObject, public ProgressProxy, public SVXEventClient
{
    Q_OBJECT

public:
    explicit SVXImageWidgetMediator(SVXImageWidget& widget);
    ~SVXImageWidgetMediator() override;

    // Must come before any delegate is created: a delegate's constructor calls getCanvas() and at
    // once registers itself with the canvas it gets.
    virtual void setCanvas(SVXImageWidgetCanvas& canvas);
    virtual void setStatusBar(SVXImageWidgetStatusBar& statusBar);
    virtual void setToolBar(QToolBar& toolBar);
    virtual void initialize();
    virtual void clear();
    void preferencesEvent(SVXPreferencesEvent& event) override;

    void setScrollBars(QScrollBar& horizontal, QScrollBar& vertical);
    void setBlackWhiteDoubleSlider(BlackWhiteDoubleSlider& slider);

    void setImageServer(SVXImageServer& server);
    SVXImageServer& getImageServer();
    bool hasImageServer() const { return server_ != nullptr; }
    void removeImageServer();
    void setImageSource(const ImageSource& source);
    void setPixelCalibration(const PixelCalibration& calibration);

    SVXImageProxy& getImageProxy();
    // Dereferences the pointer without a test, so the canvas must have been set; hasCanvas()
    // answers that beforehand.
    SVXImageWidgetCanvas& getCanvas() { return *canvas_; }
    SVXImageWidget& getWidget() { return *widget_; }
    // A view may have no status bar. The pixel information delegate therefore asks hasStatusBar()
    // and gives up quietly before it calls this.
    SVXImageWidgetStatusBar& getStatusBar() { return *statusBar_; }
    QToolBar& getToolBar() { return *toolBar_; }
    // The two scroll bars have no has-query of their own, so a caller must know that both pointers
    // are set.
    QScrollBar& getHorizontalScrollBar() { return *horizontal_; }
    QScrollBar& getVerticalScrollBar() { return *vertical_; }
    bool hasCanvas() const { return canvas_ != nullptr; }
    bool hasStatusBar() const { return statusBar_ != nullptr; }
    bool hasToolBar() const { return toolBar_ != nullptr; }

    // Off, the actions stay disabled whatever updateActions() would give them.
    void setActionsEnabled(bool on);
    // The canvas origin (rectified), repainted, and the scroll bars moved silently.
    void setViewOrigin(const QPoint& origin);

    void updateScrollBars();
    void updateActions();
    void updateImageTypeInfo();
    void updateImageSizeInfo();
    void updateZoomInfo();
    // The widget announces the canvas's current view.
    void notifyViewChange();

    QAction* zoomInAction() const { return zoomIn_; }
    QAction* zoomOutAction() const { return zoomOut_; }
    QAction* bestFitAction() const { return bestFit_; }
    QAction* pageUpAction() const { return pageUp_; }
    QAction* pageDownAction() const { return pageDown_; }
    QAction* pageRightAction() const { return pageRight_; }
    QAction* pageLeftAction() const { return pageLeft_; }
    QAction* rulerAction() const { return ruler_; }
    // The twelve actions attached to the canvas, in their order of creation.
    QList<QAction*> canvasActions() const;

    // The delegates name the mediator as their QObject parent and are destroyed with it, so
    // callers borrow these pointers and must not delete them.
    SVXImageWidgetMediatorRulerDelegate* getRulerDelegate() const { return rulerDelegate_; }
    SVXImageWidgetMediatorPanDelegate* getPanDelegate() const { return panDelegate_; }
    SVXImageWidgetMediatorPixelInfoDelegate* getPixelInfoDelegate() const { return pixelInfoDelegate_; }

public slots:
    void increaseZoomFactor();
    void decreaseZoomFactor();
    void bestFitZoomFactor();
    void stepScrollUp();
    void stepScrollDown();
    void stepScrollRight();
    void stepScrollLeft();
    void pageScrollUp();
    void pageScrollDown();
    void pageScrollRight();
    void pageScrollLeft();
    void centerView();
    void scrollBarChange();
    void imageProxyChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The slot type admits just void members of this class without parameters; a handler that
    // wants an action's checked state does not fit here.
    QAction* newAction(const QString& text, const char* icon, const QKeySequence& shortcut, void (SVXImageWidgetMediator::*slot)());
    // The origin moved by (dx, dy), the bar of that direction set to it, the view announced.
    void scrollBy(int dx, int dy);
    void zoomBy(bool in);

    SVXImageWidget* widget_;
    SVXImageWidgetCanvas* canvas_;
    SVXImageWidgetStatusBar* statusBar_;
    QToolBar* toolBar_;
    QScrollBar* horizontal_;
    QScrollBar* vertical_;
    BlackWhiteDoubleSlider* slider_;
    // Null means that the view has no server, which is what hasImageServer() tests.
    SVXImageServer* server_;
    // Kept as state because the switch has to outlast the call that set it: a later
    // updateActions() must still respect it.
    bool actionsEnabled_;

    // Thirteen actions are held, one more than canvasActions() promises, so that list is not
    // simply all of these fields. The four step actions and the centring action have no accessor
    // of their own.
    QAction* zoomIn_;
    QAction* zoomOut_;
    QAction* bestFit_;
    QAction* stepUp_;
    QAction* stepDown_;
    QAction* stepRight_;
    QAction* stepLeft_;
    QAction* pageUp_;
    QAction* pageDown_;
    QAction* pageRight_;
    QAction* pageLeft_;
    QAction* center_;
    QAction* ruler_;

    // Each delegate installs itself as an event filter on the canvas. Qt runs the filter installed
    // last first, so the order in which the delegates are created decides which of them sees an
    // event first and may keep it from the others.
    SVXImageWidgetMediatorRulerDelegate* rulerDelegate_;
    SVXImageWidgetMediatorPanDelegate* panDelegate_;
    SVXImageWidgetMediatorPixelInfoDelegate* pixelInfoDelegate_;
};

#endif
