#ifndef GUI_VIEWS_SVXIMAGEWIDGETMEDIATORDELEGATE_H
#define GUI_VIEWS_SVXIMAGEWIDGETMEDIATORDELEGATE_H

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include "gui/views/svximagewidgetcanvasextrapainter.h"

class QContextMenuEvent;
class QEvent;
class QKeyEvent;
class QMouseEvent;
class QTabletEvent;
class SVXImageWidgetCanvas;
class SVXImageWidgetMediator;

// An interaction tool of an image canvas: an event filter of the canvas that may
// consume its input (an accepted event goes no further) and an extra painter over
// the image. The mediator is its parent.
class SVXImageWidgetMediatorDelegate : public QObject, public SVXImageWidgetCanvasExtraPainter
{
    Q_OBJECT

public:
    explicit SVXImageWidgetMediatorDelegate(SVXImageWidgetMediator& mediator);
    ~SVXImageWidgetMediatorDelegate() override;

    virtual void activate();
    virtual void deactivate();
    // The delegate's filter run on the event as if the canvas had received it.
    virtual bool process(QEvent* event);
    virtual void mouseDoubleClickEvent(QMouseEvent* event);
    virtual void mousePressEvent(QMouseEvent* event);
    virtual void mouseMoveEvent(QMouseEvent* event);
    virtual void mouseReleaseEvent(QMouseEvent* event);
    virtual void tabletMoveEvent(QTabletEvent* event);
    virtual void tabletPressEvent(QTabletEvent* event);
    virtual void tabletReleaseEvent(QTabletEvent* event);
    virtual void keyPressEvent(QKeyEvent* event);
    virtual void keyReleaseEvent(QKeyEvent* event);
    virtual void contextMenuEvent(QContextMenuEvent* event);

    void setActive(bool on);
    bool isActive() const { return active_; }
    void setBlocking(bool on) { blocking_ = on; }
    bool isBlocking() const { return blocking_; }
    SVXImageWidgetMediator& getMediator() const { return *mediator_; }
    SVXImageWidgetCanvas& getCanvas() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    // Accepted when the canvas is disabled or the delegate is active and blocking.
    void anyEvent(QEvent* event);

private:
    SVXImageWidgetMediator* mediator_;
    QPointer<SVXImageWidgetCanvas> canvas_;
    bool active_;
    bool blocking_;
};

#endif
